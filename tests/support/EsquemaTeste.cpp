/*
 * Builds the complete MySQL schema on a connection and turns an ErroSistema raised on the way into
 * a test failure. The suite fixture must create its database first, since conexao() goes through
 * the object made there.
 */
#include "tests/support/EsquemaTeste.h"

#include "core/Globais.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/util/Erros.h"

void CriaEsquemaCompleto(const QSqlDatabase& db)
{
    Globais::TipoBanco = TiposBanco::MySQL;
    Globais::SufixoNoLock.clear();
    try {
        TdmCriaBanco(db, TiposBanco::MySQL, SenhaAdministradorTeste).CriaBanco();
        AtualizaVersaoBanco(db, TiposBanco::MySQL);
    } catch (const ErroSistema& e) {
        ADD_FAILURE() << "creating the schema: " << e.mensagem().toStdString();
    }
}

void TesteComEsquema::SetUpTestSuite()
{
    TesteComBanco::SetUpTestSuite();
    CriaEsquemaCompleto(conexao());
}

#include "service/BancoServico.h"

#include "core/util/Erros.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class BancoServicoTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        banco().executar(QStringLiteral("delete from tbconectividade"));
        banco().executar(QStringLiteral("delete from tblogsincronizador"));
        banco().executar(QStringLiteral("delete from tblogenviafunc"));
    }
};

TEST_F(BancoServicoTest, FalhaGravaLinhaEStatus)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    servico.garanteConectividade(7);
    servico.garanteConectividade(7);
    EXPECT_EQ(banco().linhas(QStringLiteral("select status from tbconectividade where idcoletor = 7")),
              QStringList{QStringLiteral("OK")});
    servico.registraFalha(7, 28, QStringLiteral("[28] Equipamento não possui eventos"));
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(status, '|', iderrorep, '|', logdescricao) from "
                                      "tblogsincronizador where idcoletor = 7 and datahora is not null")),
        QStringList{QStringLiteral("FALHA|28|[28] Equipamento não possui eventos")});
    EXPECT_EQ(banco().linhas(QStringLiteral("select status from tbconectividade where idcoletor = 7 and "
                                            "datahoraultimostatus is not null")),
              QStringList{QStringLiteral("FALHA")});
}

TEST_F(BancoServicoTest, LogDoColaborador)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    servico.gravaLogUsuario(3, 11, QStringLiteral("Inclusão"), true, QString());
    servico.gravaLogUsuario(3, 12, QStringLiteral("Exclusão"), false, QStringLiteral("[22]"));
    EXPECT_EQ(banco().linhas(
                  QStringLiteral("select concat(idcolaborador, '|', acao, '|', status, '|', motivo) from "
                                 "tblogenviafunc where idcoletor = 3 and datahora is not null "
                                 "order by idcolaborador")),
              (QStringList{QStringLiteral("11|Inclusão|OK|"), QStringLiteral("12|Exclusão|FALHA|[22]")}));
}

TEST_F(BancoServicoTest, SemHoraDoServidorNadaEGravado)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QString());
    servico.garanteConectividade(8);
    servico.registraFalha(8, 28, QStringLiteral("x"));
    servico.gravaLogUsuario(8, 1, QStringLiteral("Inclusão"), true, QString());
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tbconectividade")).isEmpty());
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tblogsincronizador")).isEmpty());
    EXPECT_TRUE(banco().linhas(QStringLiteral("select idcoletor from tblogenviafunc")).isEmpty());
}

TEST_F(BancoServicoTest, ReabreAposPerderOServidor)
{
    BancoServico servico(QStringLiteral("servico"), banco().parametros(), QStringLiteral("now()"));
    QSqlQuery q(servico.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("select connection_id()")) && q.next());
    banco().executar(QStringLiteral("kill %1").arg(q.value(0).toInt()));
    EXPECT_THROW(servico.intervaloEmpresa(1), ErroSistema);
    EXPECT_NO_THROW(servico.intervaloEmpresa(1));
}

} // namespace

/*
 * Checks that a transaction object keeps its work once confirmed and undoes it when its scope ends
 * without confirmation, by return or by exception. The rows are written and read through the
 * fixture's one connection, so a transaction left open would disturb the steps that follow.
 */
#include "core/db/Transacao.h"
#include "core/db/ErroBanco.h"
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>

#include <stdexcept>

namespace {

class TransacaoTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        banco().executar(QStringLiteral("drop table if exists tbtransacao"));
        // InnoDB is named because rollback needs a transactional engine; on another one the rows 2
        // and 3 would stay.
        banco().executar(QStringLiteral("create table tbtransacao (valor int) engine=InnoDB"));
    }

    void insere(int valor)
    {
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbtransacao values (%1)").arg(valor)));
    }
    QStringList valores() const { return banco().linhas(QStringLiteral("select valor from tbtransacao")); }
};

} // namespace

TEST_F(TransacaoTest, ConfirmadaGravaDesfeitaAoSairSemConfirmar)
{
    {
        Transacao transacao(conexao());
        insere(1);
        transacao.confirma();
        transacao.confirma(); // a second call does nothing
    }
    {
        Transacao transacao(conexao());
        insere(2); // leaves the scope unconfirmed, as an early return does
    }
    try {
        Transacao transacao(conexao());
        insere(3);
        // Stack unwinding destroys the transaction before the catch block runs, so row 3 is
        // already undone there.
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(valores(), QStringList{QStringLiteral("1")});

    // The connection is free again for the next unit of work.
    Transacao transacao(conexao());
    insere(4);
    transacao.confirma();
    EXPECT_EQ(valores(), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
}

TEST_F(TransacaoTest, ConexaoFechadaNaoComecaENomeiaOPasso)
{
    // A separate connection is closed here, so the fixture's own stays usable.
    QSqlDatabase fechada = banco().novaConexao(QStringLiteral("transacao_fechada"));
    fechada.close();
    try {
        Transacao transacao(fechada, QStringLiteral("gravação de teste"));
        ADD_FAILURE() << "began on a closed connection";
    } catch (const ErroBanco& e) {
        // The step name given to the constructor must appear in the message, to tell which
        // operation failed to begin.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Iniciar transação (gravação de teste)")))
            << e.what();
    }
}

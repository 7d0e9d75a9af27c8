#include "tests/service/DrennicTeste.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// drennic with the debug log off, a clock of the company collected every minute whose row
// holds 127.0.0.1 and its MAC, and a stranger behind that address (a NAT shared with the
// clock) that states the clock's number and holds punches of its own at the same NSRs.
class DrennicEstranhoTest : public DrennicTeste
{
protected:
    static constexpr const char* NrRep = "00014003750000201";

    void SetUp() override
    {
        DrennicTeste::SetUp();
        for (const char* tabela : {"tbafd", "tbconectividade", "tbempresarep", "tbconfigrepsup", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(ini, Chaves::Debug, false);
        id = cadastraRelogioCliente(NrRep, cadastraEmpresaDeUmMinuto(QStringLiteral("EMPRESA")));
        banco().executar(
            QStringLiteral("update tbcoletor set ip = '127.0.0.1' where idcoletor = %1").arg(id));
        relogio.nrRep = NrRep;
        relogio.origem = QHostAddress(QStringLiteral("127.0.0.1"));
        relogio.memoria.adicionaMarcacoes(Registros);
        estranho.nrRep = NrRep;
        estranho.origem = relogio.origem;
        estranho.memoria.adicionaMarcacoes(Registros, QStringLiteral("999999999999"));
        QObject::connect(&estranho, &RelogioClienteFake::desconectado, [this] { ++estranhoFechado; });
    }

    // The stranger redials whenever it is closed until `pronto`; so does the clock when
    // `relogioChama`.
    bool chamamAte(const std::function<bool()>& pronto, bool relogioChama = true)
    {
        QElapsedTimer tempo;
        tempo.start();
        while (!pronto() && tempo.elapsed() < 60000) {
            if (relogioChama && !relogio.conectado())
                relogio.conecta(porta);
            if (!estranho.conectado())
                estranho.conecta(porta);
            QTest::qWait(10);
        }
        return pronto();
    }
    // The lines stored for the clock are its own, every one of them.
    void soOsDoRelogio() const
    {
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = %1").arg(id)));
        int linhas = 0;
        while (q.next()) {
            ++linhas;
            EXPECT_EQ(q.value(1).toString().toLatin1(), relogio.memoria.registros.value(q.value(0).toInt()));
        }
        EXPECT_EQ(linhas, Registros);
    }
    int armazenados() const
    {
        return banco()
            .linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(id))
            .value(0)
            .toInt();
    }
    bool identificado() const
    {
        return !banco()
                    .linhas(QStringLiteral("select status from tbconectividade where idcoletor = %1").arg(id))
                    .isEmpty();
    }
    QString textoLog() const
    {
        return QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt"))));
    }

    static constexpr int Registros = 20;
    int id = 0;
    RelogioClienteFake relogio;
    RelogioClienteFake estranho;
    int estranhoFechado = 0;
};

// Its MAC is not the row's: refused before the clock calls and while it calls, asked
// nothing but RC; the clock's punches are collected. (Before: the stranger was served
// first, its punches stored as the clock's, and the clock's at the same NSRs never.)
TEST_F(DrennicEstranhoTest, OutroMacRecusadoAntesEDuranteAsChamadasDoRelogio)
{
    estranho.mac = "66:77:88:99:AA:BB";
    ASSERT_NO_FATAL_FAILURE(inicia());
    estranho.conecta(porta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return estranhoFechado == 1; }, 10000));
    EXPECT_FALSE(identificado());

    EXPECT_TRUE(chamamAte([&] { return armazenados() == Registros && estranhoFechado >= 5; }))
        << armazenados() << " " << estranhoFechado;
    soOsDoRelogio();
    EXPECT_EQ(estranho.contaPedidos("RC"), estranho.pedidos.size());
    const QString log = textoLog();
    const qsizetype linhas =
        log.count(QStringLiteral("Relógio 00014003750000201 recusado: conexão de 127.0.0.1 "
                                 "informa o MAC 66:77:88:99:AA:BB, cadastrado "
                                 "00:11:22:33:44:55"));
    EXPECT_GE(linhas, 1) << log.toStdString();
    EXPECT_LT(linhas, estranhoFechado) << "once a while, not once a call";
}

// With the clock's MAC, calling while the clock's session lives: the live session answers,
// so the stranger is closed having been asked nothing but RC, and the clock's collection
// goes on. (Before: each identification closed the other session, and the stranger was
// served.)
TEST_F(DrennicEstranhoTest, MesmoMacRecusadoEnquantoORelogioResponde)
{
    ASSERT_NO_FATAL_FAILURE(inicia());
    ASSERT_TRUE(atendeAte(
        relogio, [&] { return identificado(); }, 15000));
    bool relogioFechado = false;
    QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { relogioFechado = true; });

    EXPECT_TRUE(chamamAte([&] { return armazenados() == Registros && estranhoFechado >= 5; }, false))
        << armazenados() << " " << estranhoFechado;
    EXPECT_FALSE(relogioFechado);
    soOsDoRelogio();
    EXPECT_EQ(estranho.contaPedidos("RC"), estranho.pedidos.size());
    EXPECT_TRUE(
        textoLog().contains(QStringLiteral("Relógio 00014003750000201: nova conexão de 127.0.0.1 recusada; "
                                           "a sessão ativa, de 127.0.0.1, responde")))
        << textoLog().toStdString();
}

// A number no row holds: the peer is closed and the refusal written with the debug log off,
// one line per address and minute, counting the others. (Before: nothing was written.)
TEST_F(DrennicEstranhoTest, NumeroNaoCadastradoNoLogUmaVezPorEnderecoEMinuto)
{
    ASSERT_NO_FATAL_FAILURE(inicia());
    const auto chama = [&](const char* origem) {
        RelogioClienteFake par;
        par.nrRep = "99999999999999999";
        par.origem = QHostAddress(QString::fromLatin1(origem));
        bool fechado = false;
        QObject::connect(&par, &RelogioClienteFake::desconectado, [&] { fechado = true; });
        par.conecta(porta);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fechado; }, 10000));
        EXPECT_EQ(par.pedidos.size(), 1);
    };
    constexpr int Chamadas = 6;
    for (int i = 0; i < Chamadas; ++i)
        chama("127.0.0.2");
    chama("127.0.0.3");
    QTest::qWait(1300); // a minute, scaled
    chama("127.0.0.2");

    const QString log = textoLog();
    const QRegularExpression linha(
        QStringLiteral("Conexão de 127\\.0\\.0\\.2 encerrada: relógio 99999999999999999 "
                       "não cadastrado(?: \\(e mais (\\d+) desde o aviso anterior\\))?"));
    int linhas = 0;
    int contadas = 0;
    for (auto it = linha.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++linhas;
        contadas += 1 + m.captured(1).toInt();
    }
    EXPECT_GE(linhas, 2) << log.toStdString();
    EXPECT_LE(linhas, 3) << log.toStdString();
    EXPECT_EQ(contadas, Chamadas + 1) << log.toStdString();
    EXPECT_EQ(
        log.count(QStringLiteral("Conexão de 127.0.0.3 encerrada: relógio 99999999999999999 não cadastrado")),
        1);
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("log*.txt")}, QDir::Files),
              QStringList{QStringLiteral("log.txt")});
}

} // namespace

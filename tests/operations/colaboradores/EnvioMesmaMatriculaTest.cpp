#include "drivers/henry/prisma/TfmPrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/colaboradores/EnvioPrismaGeral.h"
#include "operations/colaboradores/TrocaRelogio.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/fakes/superfacil/RelogioSuperfacilFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <functional>

namespace {

// Two companies use one matricula (the fixture's OUTRA and ZELIA): ZELIA, of the
// clock's company, is to be included in the clock.
class EnvioMesmaMatriculaTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        cadastraMesmaMatricula();
    }

    void defineRelogio(const QString& modelo, quint16 porta)
    {
        insere(QStringLiteral("update tbcoletor set tipoequipamento = :pm, ip = '127.0.0.1', portaip = :pp, "
                              "ativo = 'S' "
                              "where idcoletor = :pc"),
               {{QStringLiteral("pm"), modelo},
                {QStringLiteral("pp"), QString::number(porta)},
                {QStringLiteral("pc"), idRelogio}});
        posiciona(idRelogio);
    }

    // "Enviar" of the clock's employee list with ZELIA's row ticked.
    void enviaDaLista()
    {
        QList<LinhaColaborador> linhas = linhasMarcadas(QStringLiteral("ZELIA"));
        ASSERT_EQ(linhas.size(), 1);
        EnvioColaboradores envio(*dm, linhas, false);
        envio.PausaMs = 1;
        envio.IdEmpresa = idEmpresa;
        envio.Envia({idRelogio});
    }

    // The general list's row of ZELIA, sent.
    void enviaGeral()
    {
        EnvioPrismaGeral envio(*dm);
        envio.PausaMs = 1;
        envio.MontaListaGeral();
        envio.Linhas.removeIf([](const LinhaGeral& l) { return l.nome != u"ZELIA"; });
        ASSERT_EQ(envio.Linhas.size(), 1);
        envio.Envia();
    }

    // The replacement clock's sends: every employee it must hold.
    void enviaTroca()
    {
        TrocaRelogio troca(*dm);
        troca.PausaMs = 1;
        troca.EnviaColaboradores();
    }
};

} // namespace

// Each send of ZELIA takes her document, name and reference code, not OUTRA's, and
// marks her, not OUTRA, as sent.
TEST_F(EnvioMesmaMatriculaTest, CadaEnvioLevaSoOColaboradorDaLinha)
{
    const struct
    {
        const char* caminho;
        const char* modelo;
        std::function<void()> envia;
        QString documento; // what the clock keeps as ZELIA's PIS (the CPF on a 671 clock)
    } casos[] = {
        {"lista", "PRISMA", [this] { enviaDaLista(); }, QStringLiteral("010000000300")},
        {"lista", "REPSUP671", [this] { enviaDaLista(); }, QStringLiteral("30000001600")},
        {"geral", "PRISMA", [this] { enviaGeral(); }, QStringLiteral("010000000300")},
        {"troca", "PRISMA", [this] { enviaTroca(); }, QStringLiteral("010000000300")},
        {"troca", "REPSUP671", [this] { enviaTroca(); }, QStringLiteral("30000001600")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.caminho) + ' ' + caso.modelo);
        const bool superfacil = QByteArrayView(caso.modelo) != "PRISMA";
        std::unique_ptr<RelogioPrismaFake> relogio =
            superfacil ? std::make_unique<RelogioSuperfacilFake>() : std::make_unique<RelogioPrismaFake>();
        defineRelogio(QString::fromLatin1(caso.modelo), relogio->porta());
        // Each case includes her anew: the clock of the case before holds her.
        banco().executar(
            QStringLiteral("delete from tbcolabrep where pis in ('010000000300', '30000001600')"));
        banco().executar(QStringLiteral("update tbcolaborador set status = 'INCLUIDO'"));
        MensagensRoteirizadas caixas;
        caixas.aceitaQualquer();
        caso.envia();
        const int posicao = relogio->memoria.posicaoPorMatricula(MatriculaComum);
        ASSERT_GE(posicao, 0);
        const ColaboradorFake& recebido = relogio->memoria.colaboradores[posicao];
        EXPECT_EQ(recebido.nome, QStringLiteral("ZELIA"));
        EXPECT_EQ(recebido.pis, caso.documento);
        EXPECT_EQ(recebido.referencias, QStringList{QStringLiteral("222")});
        EXPECT_EQ(banco().linhas(QStringLiteral("select concat(nome, '/', status) from tbcolaborador where "
                                                "nome in ('OUTRA', 'ZELIA') order by nome")),
                  (QStringList{QStringLiteral("OUTRA/INCLUIDO"), QStringLiteral("ZELIA/BROWSE")}));
    }
}

// A send that names the employee by matricula alone cannot tell ZELIA from OUTRA: it is
// refused and the clock gets nothing.
TEST_F(EnvioMesmaMatriculaTest, MatriculaDeDoisColaboradoresSemOColaboradorEhRecusada)
{
    RelogioPrismaFake relogio;
    defineRelogio(QStringLiteral("PRISMA"), relogio.porta());
    TfmPrisma janela;
    janela.IndiceLista = 0;
    janela.AbreComunicacao(QStringLiteral("127.0.0.1"), relogio.porta(), QStringLiteral("EU"),
                           {{MatriculaComum, QStringLiteral("Não"), QStringLiteral("Inclusão")}});
    EXPECT_EQ(janela.exec(), QDialog::Rejected);
    EXPECT_EQ(janela.TextoRetorno(),
              QStringLiteral("A matrícula %1 pertence a mais de um colaborador; colaborador não enviado.")
                  .arg(MatriculaComum));
    EXPECT_FALSE(relogio.comandos().contains("EU"));
    EXPECT_TRUE(relogio.memoria.colaboradores.isEmpty());
}

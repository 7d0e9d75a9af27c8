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

const QString MatriculaComum = QStringLiteral("00000000000000000777");

// Two companies use one matricula: OUTRA, of the other company, registered first, and
// ZELIA, of the clock's company, to be included in the clock. Each has her own PIS, CPF
// and reference code.
class EnvioMesmaMatriculaTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        for (const auto& [nome, empresa, pis, cpf, codigo] :
             {std::tuple{QStringLiteral("OUTRA"), idOutra, QStringLiteral("10000000202"),
                         QStringLiteral("30000001180"), QStringLiteral("111")},
              std::tuple{QStringLiteral("ZELIA"), idEmpresa, QStringLiteral("10000000300"),
                         QStringLiteral("30000001260"), QStringLiteral("222")}}) {
            const int id = insereColaborador(nome, empresa, pis, cpf);
            insere(QStringLiteral("update tbcolaborador set matricula = :pm where idcolaborador = :pi"),
                   {{QStringLiteral("pm"), MatriculaComum}, {QStringLiteral("pi"), id}});
            insere(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (:pi, :pc)"),
                   {{QStringLiteral("pi"), id}, {QStringLiteral("pc"), codigo}});
        }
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

// Each send of ZELIA takes her document, name and reference code, not OUTRA's.
TEST_F(EnvioMesmaMatriculaTest, CadaEnvioLevaSoOColaboradorDaLinha)
{
    const struct
    {
        const char* caminho;
        const char* modelo;
        std::function<void()> envia;
        QString documento; // what the clock keeps as ZELIA's PIS (the CPF on a 671 clock)
    } casos[] = {
        {"lista", "PRISMA", [this] { enviaDaLista(); }, QStringLiteral("10000000300")},
        {"lista", "REPSUP671", [this] { enviaDaLista(); }, QStringLiteral("30000001260")},
        {"geral", "PRISMA", [this] { enviaGeral(); }, QStringLiteral("10000000300")},
        {"troca", "PRISMA", [this] { enviaTroca(); }, QStringLiteral("10000000300")},
        {"troca", "REPSUP671", [this] { enviaTroca(); }, QStringLiteral("30000001260")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.caminho) + ' ' + caso.modelo);
        const bool superfacil = QByteArrayView(caso.modelo) != "PRISMA";
        std::unique_ptr<RelogioPrismaFake> relogio =
            superfacil ? std::make_unique<RelogioSuperfacilFake>() : std::make_unique<RelogioPrismaFake>();
        defineRelogio(QString::fromLatin1(caso.modelo), relogio->porta());
        // Each case includes her anew: the clock of the case before holds her.
        banco().executar(
            QStringLiteral("delete from tbcolabrep where pis in ('10000000300', '30000001260')"));
        MensagensRoteirizadas caixas;
        caixas.aceitaQualquer();
        caso.envia();
        const int posicao = relogio->memoria.posicaoPorMatricula(MatriculaComum);
        ASSERT_GE(posicao, 0);
        const ColaboradorFake& recebido = relogio->memoria.colaboradores[posicao];
        EXPECT_EQ(recebido.nome, QStringLiteral("ZELIA"));
        EXPECT_EQ(recebido.pis, caso.documento);
        EXPECT_EQ(recebido.referencias, QStringList{QStringLiteral("222")});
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

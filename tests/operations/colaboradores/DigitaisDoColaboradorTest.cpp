/*
 * Checks that sending one employee's templates picks them by employee and not by matricula, on
 * several clock models. The fixture gives two employees the same matricula but templates that can
 * be told apart, so a mix-up shows in what the fake or simulated clock received. One test sends
 * through EnvioColaboradores, the other through TransferenciaDigitais with the rows of
 * DigitaisBanco. Both point the same tbcoletor row at one model after another. The waiting times
 * changed in SetUp are shared by the process, so TearDown has to put them back.
 */
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/vendor/ServicosDriver.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/digitais/DigitaisREP.h"
#include "platform/kernel7x/HamsterSimulado.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "platform/kernel7x/Relogio7xSimulado.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <functional>

namespace {

// Also the key under which the Prisma and Hexa fakes' memories are searched for the templates
// received.
const QString Matricula = QStringLiteral("00000000000000000777");

// Two companies use one matricula: ZELIA, of the clock's company and in the clock, and
// OUTRA, of the other company, registered first. Each has her own templates; whatever
// sends ZELIA's templates sends hers alone.
class DigitaisDoColaboradorTest : public ColaboradoresREPTeste
{
protected:
    // The base goes first: the companies, the clock and the name maps it fills are needed below.
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        SessaoHexa::TemposPadrao() = {300, 5, 2000, 1000, 0};
        // std::exchange sets 0 and hands back the former value in one step, kept for TearDown
        // because these variables outlive the test.
        esperaID671_ = std::exchange(TfID671::EsperaStatusMs(), 0);
        escala_ = std::exchange(EscalaEsperas, 0);
        for (const auto& [nome, empresa, pis, cpf] :
             {std::tuple{QStringLiteral("OUTRA"), idOutra, QStringLiteral("10000000148"),
                         QStringLiteral("30000001180")},
              std::tuple{QStringLiteral("ZELIA"), idEmpresa, QStringLiteral("10000000156"),
                         QStringLiteral("30000001260")}}) {
            // insereColaborador runs while the arguments are built, so the row exists before the
            // update. The matriculas map is not changed here: matricula("ZELIA") still gives the
            // running number, so tests use Matricula.
            insere(
                QStringLiteral(
                    "update tbcolaborador set matricula = :pm, usadigital = 'S' where idcolaborador = :pi"),
                {{QStringLiteral("pm"), Matricula},
                 {QStringLiteral("pi"), insereColaborador(nome, empresa, pis, cpf)}});
            // Other fingers for OUTRA: a clock that keeps one template per finger keeps both.
            digital(nome, QStringLiteral("PRISMA"), Bytes(nome).toHex().toUpper(), nome == u"OUTRA" ? 3 : 1);
            // Readable text holding the name, which the CI671 case looks for in the request
            // bodies. Both use finger 2, so here only the text tells them apart.
            digital(nome, QStringLiteral("CLASS"), "TPL-" + nome.toLatin1(), 2);
        }
        noRelogio(QStringLiteral("10000000156"), idRelogio);
    }
    void TearDown() override
    {
        TfID671::EsperaStatusMs() = esperaID671_;
        EscalaEsperas = escala_;
        // Not saved in SetUp as the other two are: an empty initialiser brings back the type's
        // defaults.
        SessaoHexa::TemposPadrao() = {};
        ColaboradoresREPTeste::TearDown();
    }

    // The template bytes of each employee: 384 times her initial.
    static QByteArray Bytes(const QString& nome) { return QByteArray(384, nome.at(0).toLatin1()); }

    // Turns the one clock into another model. Keeping the same row keeps its company and
    // department links, and so ZELIA's place in its list. The login has to match the one the tests
    // give their fakes.
    void defineRelogio(const QString& modelo, quint16 porta)
    {
        insere(QStringLiteral("update tbcoletor set tipoequipamento = :pm, ip = '127.0.0.1', portaip = :pp, "
                              "loginhexa = 'admin', senhahexa = 'admin' where idcoletor = :pc"),
               {{QStringLiteral("pm"), modelo},
                {QStringLiteral("pp"), QString::number(porta)},
                {QStringLiteral("pc"), idRelogio}});
        // After the update, so that dm->tbColetor is opened on the new model and port.
        posiciona(idRelogio);
    }

    // ZELIA's row of the clock's employee list, ticked.
    QList<LinhaColaborador> linhaDaZelia()
    {
        // Exactly one row is expected: the shared matricula must neither double her nor hide her.
        QList<LinhaColaborador> linhas = linhasMarcadas(QStringLiteral("ZELIA"));
        EXPECT_EQ(linhas.size(), 1);
        return linhas;
    }

private:
    int esperaID671_ = 0;
    int escala_ = 100;
};

} // namespace

// "Enviar" of the employee list with templates, on each model that takes them.
TEST_F(DigitaisDoColaboradorTest, EnvioDoColaboradorLevaSoAsDigitaisDele)
{
    RelogioPrismaFake prisma;
    RelogioHexaFake hexa;
    hexa.login = QStringLiteral("admin");
    hexa.senha = QStringLiteral("admin");
    RelogioControlidFake controlid;
    controlid.login = QStringLiteral("admin");
    controlid.senha = QStringLiteral("admin");
    Kernel7xSimulado kernel;
    HamsterSimulado hamster;
    SComConfig conexao;
    conexao.tipoConexao = SComConfig::TcpIp;
    conexao.tcpip = {QStringLiteral("10.0.0.7"), 3000};
    int indice = -1;
    ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
    ServicosColaboradores servicos;
    servicos.Kernel = &kernel;
    // Only this clock's id leads to the registered index; any other gets -1.
    servicos.IndiceKernel = [&](int id) { return id == idRelogio ? indice : -1; };
    servicos.Hamster1 = &hamster;

    // What each clock got as ZELIA's templates.
    const auto doRelogio = [](const QList<QByteArray>& digitais) {
        // One letter per template is enough: 384 times "Z" becomes "Z", and one of OUTRA's would
        // show as "O". The number of templates is kept, so an extra one fails the comparison too.
        QList<QByteArray> iniciais;
        for (const QByteArray& d : digitais)
            iniciais << d.left(1);
        return iniciais;
    };
    // recebidas is a function because what arrived can only be read after the sending; it is
    // called at the end of each round.
    const struct
    {
        const char* modelo;
        quint16 porta;
        std::function<QList<QByteArray>()> recebidas;
        QList<QByteArray> esperadas;
    } casos[] = {
        {"PRISMA",
         prisma.porta(),
         [&] { return doRelogio(prisma.memoria.digitais.value(Matricula)); },
         {"Z"}},
        {"HEXA", hexa.porta(), [&] { return doRelogio(hexa.memoria.digitais.value(Matricula)); }, {"Z"}},
        {"7X",
         3000,
         [&] {
             // The clock keeps converted templates: one for ZELIA's one PRISMA template.
             return QList<QByteArray>(kernel.relogio(indice)->digitais.size(), "T");
         },
         {"T"}},
        {"CI671",
         controlid.porta(),
         [&] {
             // Adds a name for each request whose body holds it, so the single expected entry also
             // means that her template went in one request only.
             QList<QByteArray> r;
             for (const auto& q : controlid.requisicoes())
                 for (const QByteArray& nome : {QByteArray("TPL-ZELIA"), QByteArray("TPL-OUTRA")})
                     if (q.corpo.contains(nome))
                         r << nome;
             return r;
         },
         {"TPL-ZELIA"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        defineRelogio(QString::fromLatin1(caso.modelo), caso.porta);
        // Stored in every round, though only the CI671 round points the row at that fake's port.
        insere(QStringLiteral("update tbcoletor set impressaocertificado = :pi where idcoletor = :pc"),
               {{QStringLiteral("pi"), controlid.impressao()}, {QStringLiteral("pc"), idRelogio}});
        QList<LinhaColaborador> linhas = linhaDaZelia();
        // The rows are taken again for each model, after the clock's row has changed.
        EnvioColaboradores envio(*dm, linhas, false);
        envio.PausaMs = 1;
        envio.EnviarDigitais = true;
        envio.Servicos = servicos;
        envio.IdEmpresa = idEmpresa;
        MensagensRoteirizadas caixas;
        // Any message is accepted: the test judges by what the clock received, not by what the
        // user is told.
        caixas.aceitaQualquer();
        envio.Envia({idRelogio});
        EXPECT_EQ(caso.recebidas(), caso.esperadas);
    }
}

// "Enviar" of the template window: ZELIA's rows send her templates.
TEST_F(DigitaisDoColaboradorTest, JanelaDeDigitaisEnviaSoAsDigitaisDoColaboradorDaLinha)
{
    RelogioPrismaFake prisma;
    RelogioHexaFake hexa;
    hexa.login = QStringLiteral("admin");
    hexa.senha = QStringLiteral("admin");
    // Both fakes keep their data in a MemoriaPrisma, so a pointer to it lets one body check either
    // clock.
    for (const auto& [modelo, porta, memoria] :
         {std::tuple<const char*, quint16, MemoriaPrisma*>{"PRISMA", prisma.porta(), &prisma.memoria},
          std::tuple<const char*, quint16, MemoriaPrisma*>{"HEXA", hexa.porta(), &hexa.memoria}}) {
        SCOPED_TRACE(modelo);
        memoria->colaboradores.append(
            {QStringLiteral("10000000156"), QStringLiteral("ZELIA"), true, Matricula, {}}); // the clock holds her
        defineRelogio(QString::fromLatin1(modelo), porta);
        // The transfer is chosen from the row tbColetor stands on, so defineRelogio has to come
        // before it.
        auto transferencia = TransferenciaDigitais::Para(*dm, RelogioDigitaisDe(*dm->tbColetor));
        transferencia->PausaMs = 1;
        QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor));
        // Stops here on an empty list, for which the loop below would check nothing.
        ASSERT_FALSE(banco.isEmpty());
        // By reference, so that the ticks stay in the list handed to Envia. The name check shows
        // that OUTRA's templates are already left out when the rows are read, before anything is
        // sent.
        for (LinhaDigital& l : banco) {
            EXPECT_EQ(l.nome, QStringLiteral("ZELIA"));
            l.marcado = true;
        }
        MensagensRoteirizadas caixas;
        caixas.aceitaQualquer();
        transferencia->Envia(banco);
        // The Hexa form D carries the PRISMA template; the CLASS one is left out.
        EXPECT_EQ(memoria->digitais.value(Matricula), QList<QByteArray>{Bytes(QStringLiteral("ZELIA"))});
    }
}

/*
 * Tests the import of AFD files, from the parsing of single lines up to the window with its
 * message boxes. The fixture clears the tables, registers clocks, writes a file and drives the
 * real window with typed text and mouse clicks; tests then compare the boxes shown and the lines
 * stored. An import finds the clock by the REP number of the header, sorts lines into records,
 * skipped lines and refused ones, and asks before storing past a leap in the numbering. Boxes must
 * be scripted before the import starts, since it blocks while one is open.
 */
#include "registers/afd/ImportacaoAFD.h"
#include "registers/afd/ArquivoAFDImportado.h"
#include "registers/afd/TfImportaAFD.h"
#include "registers/afd/TfSelecioneRelogio.h"

#include "core/Globais.h"
#include "drivers/afd/CamposRegistroAFD.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "tests/registers/tarvelon/AFDTeste.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"
#include "tests/support/RoteiroDialogos.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>

using namespace AFDTeste;
using Mensagens::Tipo;

namespace {

// The REP numbers the helper headers carry when a test passes none: Rep1510 from cabecalho, Rep671
// from cabecalho671. Clocks registered with them are found by those headers.
const QString Rep1510 = QStringLiteral("00004000000001234");
const QString Rep671 = QStringLiteral("00004000000005678");

struct CasoCabecalho
{
    const char* nome;
    QByteArray linha;
    // Empty when the line does not identify a REP, whether it is no header at all or a header with
    // an unusable number.
    std::optional<QString> numero;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name
// instead of the bytes of the structure.
void PrintTo(const CasoCabecalho& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class CabecalhoTest : public ::testing::TestWithParam<CasoCabecalho>
{
};

// The refused lines each miss one condition: full length, a header's type, or a REP number that is
// neither blank nor all zeros. The last case keeps the NSR of zeros and the whole header body but
// has type 3 in the tenth character, so zeros alone do not make a header.
INSTANTIATE_TEST_SUITE_P(
    Casos, CabecalhoTest,
    ::testing::Values(
        CasoCabecalho{"layout1510", cabecalho(QStringLiteral("12345678000190"), {}).toLatin1(), Rep1510},
        CasoCabecalho{"layout671", cabecalho671(QStringLiteral("12345678000190")).toLatin1(), Rep671},
        CasoCabecalho{"curto", cabecalho(QStringLiteral("12345678000190"), {}).left(200).toLatin1(),
                      std::nullopt},
        CasoCabecalho{"semCabecalho", ponto(1).toLatin1(), std::nullopt},
        CasoCabecalho{"repEmBranco", cabecalho(QStringLiteral("1"), {}, QString(17, u' ')).toLatin1(),
                      std::nullopt},
        CasoCabecalho{"repZerado", cabecalho671(QStringLiteral("1"), QString(17, u'0')).toLatin1(),
                      std::nullopt},
        CasoCabecalho{"vazio", QByteArray(), std::nullopt},
        CasoCabecalho{"nsrZeradoDeOutroTipo",
                      (QStringLiteral("0000000003") + cabecalho(QStringLiteral("12345678000190"), {}).mid(10))
                          .toLatin1(),
                      std::nullopt}));

TEST_P(CabecalhoTest, NumeroREPDoCabecalho)
{
    EXPECT_EQ(ArquivoAFDImportado::NumeroREPDoCabecalho(GetParam().linha), GetParam().numero);
}

TEST(ArquivoAFDImportadoTest, UltimoCabecalhoELinhasDePonto)
{
    // The file carries two headers with different REP numbers, and the second one decides. Five
    // lines in give five lines out, so the end of the last line adds no empty one.
    const QList<QByteArray> linhas = ArquivoAFDImportado::Linhas(arquivo(
        {cabecalho(QStringLiteral("12345678000190"), {}), ponto(1), cabecalho671(QStringLiteral("1")), ponto(2),
         trailer(0, 2, 0, 0)}));
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas.at(1), ponto(1).toLatin1()); // no CR left
    EXPECT_EQ(ArquivoAFDImportado::NumeroREP(linhas), Rep671);

    // Le has three outcomes: a record, a defect text, or neither for a line that is passed over in
    // silence. The import stores the first and names the second in the end box.
    const ArquivoAFDImportado::LinhaLida lida = ArquivoAFDImportado::Le(ponto(7).toLatin1());
    ASSERT_TRUE(lida.registro);
    EXPECT_EQ(lida.registro->nsr, 7);
    EXPECT_EQ(lida.registro->linha, ponto(7).toLatin1());
    EXPECT_TRUE(lida.defeito.isEmpty());
    // These lines are legitimate parts of a file without being punches or other records. The third
    // is a trailer with two more nine-digit counts before its closing 9, the longer form of the
    // 671 layout.
    for (const QByteArray& passada :
         {cabecalho(QStringLiteral("1"), {}).toLatin1(), trailer(0, 1, 0, 0).toLatin1(),
          (trailer(0, 1, 0, 0).chopped(1) + QStringLiteral("000000002000000003") + u'9').toLatin1(), QByteArray()}) {
        const ArquivoAFDImportado::LinhaLida l = ArquivoAFDImportado::Le(passada);
        EXPECT_FALSE(l.registro) << passada.constData();
        EXPECT_TRUE(l.defeito.isEmpty()) << passada.constData();
    }
    // Starting like a trailer is not enough: nine nines alone, a punch with that NSR and a trailer
    // with one extra character are all refused, as are an NSR with a letter or a leading blank.
    for (const QByteArray& recusada :
         {QByteArray("00000001a3020120260800"), QByteArray("12345"), QByteArray(" 00000001"),
          ponto(999999999).toLatin1(), QByteArray("999999999"), (trailer(0, 1, 0, 0) + u'9').toLatin1()}) {
        const ArquivoAFDImportado::LinhaLida l = ArquivoAFDImportado::Le(recusada);
        EXPECT_FALSE(l.registro) << recusada.constData();
        EXPECT_FALSE(l.defeito.isEmpty()) << recusada.constData();
    }
}

// Base of the import tests. It offers the clock, the file and the window as helpers, so that a
// test states only its lines and the boxes it expects.
class ImportacaoAFDTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // The import looks for the REP in the clock table and in the configuration tables, so a
        // row left there could match a REP that the test means to be unknown.
        for (const char* tabela :
             {"tbafd", "tbempresarep", "tbconfighexa", "tbconfigrepsup", "tbconfigprisma", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        // A clock created by the import is linked to the current company, and the test of the
        // unknown REP looks for this 4 in tbempresarep.
        Globais::IdEmpresaAtual = 4;
        ASSERT_TRUE(pasta_.isValid());
    }

    // Registers an active clock and returns its generated id. The description is fixed to R
    // because Conclusao expects that name in the end box. The code is one of the places where a
    // REP number is looked up; left out, the clock can be found only through a configuration
    // table.
    int coletor(const QString& modelo, const QString& codigo = {})
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, codigocoletor, ativo) values "
                                 "('R', :m, :c, 'S')"));
        q.bindValue(QStringLiteral(":m"), modelo);
        q.bindValue(QStringLiteral(":c"), codigo);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }

    // Every call overwrites the same afd.txt, so a path from an earlier call then leads to the new
    // content. The file is closed when this returns, which puts all bytes on disk before the
    // window reads them.
    QString grava(const QStringList& linhas)
    {
        const QString caminho = pasta_.filePath(QStringLiteral("afd.txt"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivo(linhas));
        return caminho;
    }

    QStringList armazenadas(int idColetor)
    {
        QStringList linhas;
        for (const QByteArray& l : LinhasArmazenadas(conexao(), idColetor))
            linhas.append(QString::fromLatin1(l));
        return linhas;
    }

    int contaColetores()
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select count(*) from tbcoletor"));
        q.next();
        return q.value(0).toInt();
    }

    // Stands for a user who gives up choosing a model. As the default of importa it makes a REP
    // that is unexpectedly unknown end in a refusal instead of a new clock.
    static std::optional<QString> semModelo(QWidget*) { return std::nullopt; }

    // The end box of an import into clock "R" of the REP: the records stored, then `demais`.
    static QString Conclusao(const QString& rep, qsizetype gravados, const QStringList& demais = {})
    {
        // Builds the complete text for a plain result; when more lines follow in the box, tests
        // compare it with startsWith. With 3 records stored the last line reads "3 registro(s)
        // gravado(s).".
        return (QStringList{QStringLiteral("Importação concluída!"), QStringLiteral("Relógio: R (REP %1)").arg(rep),
                            QStringLiteral("%1 registro(s) gravado(s).").arg(gravados)}
                << demais)
            .join(u'\n');
    }

    // The lines an end box names as not stored.
    static QStringList Recusadas(const QString& conclusao)
    {
        QStringList recusadas;
        for (const QString& linha : conclusao.split(u'\n')) {
            // The trailing blank in the prefix keeps this to numbered lines such as "Linha 3:
            // ..."; the line that counts the refused ones starts with a digit.
            if (linha.startsWith(QStringLiteral("Linha ")))
                recusadas << linha;
        }
        return recusadas;
    }

    // Opens the window, types the path and clicks "&Importar" on its toolbar. With
    // `caixas`, the boxes are real and answered by the script it writes.
    void importa(const QString& caminho, TfImportaAFD::EscolheModelo escolhe = semModelo,
                 const std::function<void(RoteiroDialogos&)>& caixas = {})
    {
        // Without caixas the boxes are expected to be taken by a MensagensRoteirizadas object of
        // the calling test, which must already exist. With it, a script answers the real boxes.
        TfImportaAFD janela(conexao(), std::move(escolhe));
        janela.show();
        std::optional<RoteiroDialogos> roteiro; // after the window shows: it answers the boxes alone
        if (caixas)
            caixas(roteiro.emplace());
        QTest::keyClicks(janela.Edit1, caminho);
        // ASSERT leaves only this helper, not the test that called it, so the caller goes on to
        // its own checks after such a failure.
        auto* barra = janela.findChild<QToolBar*>();
        ASSERT_TRUE(barra);
        QWidget* botao = barra->widgetForAction(janela.actImportar);
        ASSERT_TRUE(botao);
        QTest::mouseClick(botao, Qt::LeftButton);
        // Holds after each outcome, a refusal included: the action can be used again and no
        // progress bar stays behind.
        EXPECT_TRUE(janela.actImportar->isEnabled());
        EXPECT_FALSE(janela.ProgressBar1->isVisible());
    }

    QTemporaryDir pasta_;
};

} // namespace

TEST_F(ImportacaoAFDTest, HexaPeloNumeroDoREPGravaUmaVez)
{
    const int hexa = coletor(QStringLiteral("HEXA"));
    // Both clocks match the REP, this one by its code and the other by its configuration. The
    // configured Hexa must win, or the records would land in the wrong clock.
    const int outro = coletor(QStringLiteral("PRISMA"), Rep1510); // tbconfighexa comes first
    banco().executar(
        QStringLiteral("insert into tbconfighexa (idcoletor, nr_rep) values (%1, '%2')").arg(hexa).arg(Rep1510));
    const QString caminho =
        grava({cabecalho(QStringLiteral("12345678000190"), {}), ponto(1), ponto(2), ponto(3), trailer(0, 3, 0, 0)});
    // The second pass imports the same file over its own result: nothing new is stored, the three
    // records are counted as already there, and no question about the numbering comes up.
    for (int vez = 0; vez < 2; ++vez) {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao,
                         vez == 0 ? Conclusao(Rep1510, 3)
                                  : Conclusao(Rep1510, 0, {QStringLiteral("3 registro(s) do arquivo já estavam gravados.")}));
        importa(caminho);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(armazenadas(hexa), QStringList({ponto(1), ponto(2), ponto(3)}));
    EXPECT_TRUE(armazenadas(outro).isEmpty());
}

TEST_F(ImportacaoAFDTest, LinhaLongaDemaisEAvisadaEORestoGravado)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep671);
    // A punch has 34 characters, so the line has 634. It still starts with a valid NSR and type,
    // which is why the message can name type 3.
    const QString longa = ponto(2) + QString(600, u'X');
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    // This file has no trailer, and the import completes all the same.
    importa(grava({cabecalho671(QStringLiteral("12345678000190")), ponto(1), longa, ponto(3)}));
    EXPECT_EQ(armazenadas(relogio), QStringList({ponto(1), ponto(3)}));
    // The refused line holds place 2: NSR 3 starts no leap, nothing is asked.
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas().at(0).tipo, Tipo::Aviso);
    EXPECT_TRUE(mensagens.caixas().at(0).texto.startsWith(Conclusao(Rep671, 2) + u'\n'));
    const QStringList recusadas = Recusadas(mensagens.caixas().at(0).texto);
    ASSERT_EQ(recusadas.size(), 1);
    EXPECT_TRUE(recusadas.at(0).startsWith(QStringLiteral("Linha 3: registro do tipo 3 com 634 caracteres")));
    EXPECT_TRUE(recusadas.at(0).endsWith(QStringLiteral("XXX\"... (634 bytes)"))) << recusadas.at(0).toStdString();
}

TEST_F(ImportacaoAFDTest, RecusasAntesDeQualquerMudanca)
{
    MensagensRoteirizadas mensagens;
    // The expected box is queued before each import because it is answered while importa is still
    // running. The four cases go further each time: no file, no header, a header cut short, and a
    // valid header whose unknown REP gets no model.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo inválido!"));
    importa(pasta_.filePath(QStringLiteral("nao-existe.txt")));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo informado não possui identificação do REP!"));
    importa(grava({ponto(1), ponto(2)}));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo informado não possui identificação do REP!"));
    importa(grava({cabecalho(QStringLiteral("1"), {}).left(195), ponto(1)}));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não é possível continuar sem incluir o REP."));
    importa(grava({cabecalho(QStringLiteral("1"), {}), ponto(1)}));
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Not even the last case, which got as far as the question for a model, may leave a clock
    // behind.
    EXPECT_EQ(contaColetores(), 0);
}

TEST_F(ImportacaoAFDTest, REPDesconhecidoViraRelogioDoModeloEscolhido)
{
    MensagensRoteirizadas mensagens;
    // The new clock takes the REP number as its description, so the same number fills both places
    // of the text.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Importação concluída!\nRelógio: %1 (REP %1)\n"
                                                      "2 registro(s) gravado(s).")
                                           .arg(Rep1510));
    // The model dialog as the user sees it: "Hexa" clicked, then "OK".
    importa(grava({cabecalho(QStringLiteral("12345678000190"), {}), ponto(1), ponto(2)}), [](QWidget* pai) {
        TfSelecioneRelogio dialogo(pai);
        // Scheduled before exec, which blocks until the dialog closes; the clicks run inside its
        // event loop.
        aoAbrirModal<TfSelecioneRelogio>([](TfSelecioneRelogio* d) {
            auto* hexa = d->findChild<QRadioButton*>(QStringLiteral("HEXA"));
            // The click goes near the left edge, onto the indicator. A radio button reacts only
            // over its indicator and text, and the centre of a wide one may be empty.
            QTest::mouseClick(hexa, Qt::LeftButton, {}, QPoint(8, hexa->height() / 2));
            QTest::mouseClick(d->findChild<QAbstractButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        return dialogo.exec() == QDialog::Accepted ? std::optional(dialogo.Modelo()) : std::nullopt;
    });
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select c.idcoletor, c.descricao, c.codigocoletor, c.tipoequipamento, "
                                      "c.tipocomunicacao, c.portaip, r.idempresa from tbcoletor c "
                                      "left join tbempresarep r on r.idcoletor = c.idcoletor")));
    // The left join keeps the clock's row even without a company link, which would then show up as
    // 0 instead of 4 below. The check for no second row proves that one clock was created.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString().trimmed(), Rep1510);
    EXPECT_EQ(q.value(2).toString(), Rep1510);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("HEXA"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("T"));
    EXPECT_EQ(q.value(5).toString().trimmed(), QStringLiteral("3000"));
    EXPECT_EQ(q.value(6).toInt(), 4);
    EXPECT_EQ(armazenadas(q.value(0).toInt()), QStringList({ponto(1), ponto(2)}));
    EXPECT_FALSE(q.next());
}

TEST_F(ImportacaoAFDTest, LinhasQueNaoSaoRegistrosInteirosSaoNomeadasENadaGuardam)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    // One line that must be refused. The text in motivo needs to be only a part of the reason, so
    // the wording around it may change.
    struct Ruim
    {
        const char* nome;
        QString linha;
        const char* motivo; // part of the reason given
    };
    // A valid punch that several cases alter in one field: characters 0-8 hold the NSR, 9 the
    // type, 10-17 the date, 18-21 the time and 22-33 the PIS. Replacing 18-21 with 2460, for
    // example, leaves the length at 34 and only the time wrong.
    const QString pontoCerto = ponto(20);
    // The order matters: the position in this list gives the line number expected in the warning.
    const QList<Ruim> ruins{
        {"curta", QStringLiteral("0000000023"), "com 10 caracteres"},
        {"dezCaracteres", QStringLiteral("999999998X"), "tipo de registro inválido"},
        {"longa", ponto(21) + u' ', "com 35 caracteres"},
        {"dataQueNaoExiste", pontoCerto.left(10) + QStringLiteral("31022026") + pontoCerto.mid(18), "campo data inválido"},
        {"horaQueNaoExiste", pontoCerto.left(18) + QStringLiteral("2460") + pontoCerto.mid(22), "campo hora inválido"},
        {"letraNoNsr", QStringLiteral("00000A022") + pontoCerto.mid(9), "sem NSR válido"},
        {"letraNoPis", pontoCerto.left(30) + QStringLiteral("X") + pontoCerto.mid(31), "campo PIS inválido"},
        {"semTipo", QStringLiteral("000000024 020120260800012345678900XX"), "tipo de registro inválido"},
        {"operacaoDesconhecida", colaborador(25, u'X', QStringLiteral("12345678901")), "campo operação inválido"},
        {"671ComCpfComLetra",
         QStringLiteral("0000000263") + QStringLiteral("2026-02-01T08:00:00-0300") + QStringLiteral("01234567890Z") +
             QStringLiteral("1A2B"),
         "campo CPF inválido"},
        {"671ComFusoInvalido",
         QStringLiteral("0000000273") + QStringLiteral("2026-02-01T08:00:00 0300") + QStringLiteral("012345678901") +
             QStringLiteral("1A2B"),
         "campo data e hora inválido"},
        {"controle", colaborador(28, u'I', QStringLiteral("12345678901")).left(35) + QStringLiteral("FULANO\tTAL").leftJustified(52),
         "campo nome inválido"},
    };
    // NSR 3: the next in the file's sequence, after the two records taken.
    const QString ponto671 = QStringLiteral("0000000033") + QStringLiteral("2026-02-01T08:00:00-0300") +
                             QStringLiteral("012345678901") + QStringLiteral("1a2B");
    // Records of both layouts and of two types, all accepted under a header of the 1510 layout.
    // They stand before and after the bad lines, so the import has to carry on past the refusals.
    const QStringList boas{ponto(1), colaborador(2, u'I', QStringLiteral("12345678901")), ponto671};
    QStringList linhas{cabecalho(QStringLiteral("12345678000190"), {}), boas.at(0), boas.at(1)};
    for (const Ruim& ruim : ruins)
        linhas << ruim.linha;
    linhas << boas.at(2) << trailer(0, 2, 0, 1);

    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    importa(grava(linhas));
    EXPECT_EQ(armazenadas(relogio), boas);
    // A single box means that no question was asked: the high NSRs on the refused lines do not
    // count as leaps.
    ASSERT_EQ(mensagens.caixas().size(), 1);
    const QString aviso = mensagens.caixas().at(0).texto;
    EXPECT_EQ(mensagens.caixas().at(0).tipo, Tipo::Aviso);
    EXPECT_TRUE(aviso.startsWith(Conclusao(Rep1510, 3) + QStringLiteral("\n\n%1 linha(s) não foram importadas:\n")
                                                              .arg(ruins.size())))
        << aviso.toStdString();
    for (int i = 0; i < ruins.size(); ++i) {
        const QString esperado = QStringLiteral("Linha %1: ").arg(i + 4);
        const qsizetype onde = aviso.indexOf(esperado);
        ASSERT_GE(onde, 0) << ruins.at(i).nome;
        // Cuts out this line's own message, so that a reason given for another line cannot satisfy
        // the check.
        const QString motivo = aviso.mid(onde, aviso.indexOf(u'\n', onde) - onde);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(ruins.at(i).motivo))) << ruins.at(i).nome << ": "
                                                                          << motivo.toStdString();
        // The message closes with the bytes of the line, which lets the user find it in the file.
        EXPECT_TRUE(motivo.endsWith(ArquivoAFDImportado::TextoDosBytes(ruins.at(i).linha.toLatin1())))
            << motivo.toStdString();
    }
}

TEST_F(ImportacaoAFDTest, REPEmBrancoOuZeradoNaoIdentificaRelogioNemCriaOutro)
{
    coletor(QStringLiteral("PRISMA")); // an empty codigocoletor, which blanks would match
    for (const QString& rep : {QString(17, u' '), QString(17, u'0')}) {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo informado não possui identificação do REP!"));
        // The callback fails the test if it is asked, and still returns a model: a wrongly
        // accepted REP would then also create a clock and break the count below.
        importa(grava({cabecalho(QStringLiteral("12345678000190"), {}, rep), ponto(1)}), [](QWidget*) {
            ADD_FAILURE() << "model asked";
            return std::optional(QStringLiteral("PRISMA"));
        });
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(contaColetores(), 1);
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tbafd")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(ImportacaoAFDTest, PrismaPeloNumeroDoREPDaSuaConfiguracao)
{
    // The code 1 does not match the REP, which leaves nr_rep in tbconfigprisma as the only way to
    // find this clock. Without that lookup the import would ask for a model and end in a refusal.
    const int prisma = coletor(QStringLiteral("PRISMA"), QStringLiteral("1")); // its own id, as the wizard keeps it
    banco().executar(
        QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '%2')").arg(prisma).arg(Rep671));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, Conclusao(Rep671, 1));
    importa(grava({cabecalho671(QStringLiteral("12345678000190")), ponto(1)}));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(contaColetores(), 1);
    EXPECT_EQ(armazenadas(prisma), QStringList({ponto(1)}));
}

// A line whose NSR is 000000000 outside the header, or 999999999 outside the trailer, is
// named in the warning and not stored; the records around it are.
TEST_F(ImportacaoAFDTest, NsrZeradoOuDoTrailerENomeadoENaoGravado)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    const struct
    {
        const char* nome;
        QStringList registros;
        QList<int> recusadas; // line numbers (the header is line 1)
    } casos[] = {
        {"nsrZeradoForaDoCabecalho", {ponto(1), ponto(0), ponto(2)}, {3}},
        // Lines that start as the trailer but are none.
        {"nsrDoTrailerForaDoTrailer", {ponto(1), ponto(999999999), QStringLiteral("999999999"), ponto(2)}, {3, 4}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one clock. Records 1 and 2 left from the first case would be reported as
        // already stored in the second.
        banco().executar(QStringLiteral("delete from tbafd"));
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        importa(grava(QStringList{cabecalho(QStringLiteral("12345678000190"), {})}
                      << caso.registros << trailer(0, int(caso.registros.size()), 0, 0)));
        EXPECT_EQ(armazenadas(relogio), QStringList({ponto(1), ponto(2)}));
        // One box also means no question: the refused lines between NSR 1 and NSR 2 do not break
        // the sequence.
        ASSERT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(mensagens.caixas().at(0).tipo, Tipo::Aviso);
        EXPECT_TRUE(mensagens.caixas().at(0).texto.startsWith(Conclusao(Rep1510, 2)));
        const QStringList recusadas = Recusadas(mensagens.caixas().at(0).texto);
        ASSERT_EQ(recusadas.size(), caso.recusadas.size());
        for (qsizetype i = 0; i < recusadas.size(); ++i)
            EXPECT_TRUE(recusadas.at(i).startsWith(QStringLiteral("Linha %1: sem NSR válido: \"").arg(caso.recusadas.at(i))))
                << recusadas.at(i).toStdString();
    }
}

namespace {

// Punches with both ends included; an upper end below the lower one gives an empty list.
QStringList Pontos(int de, int ate)
{
    QStringList pontos;
    for (int nsr = de; nsr <= ate; ++nsr)
        pontos << ponto(nsr);
    return pontos;
}

// One file of the tables below: the clock holds the records `armazenados` (both ends;
// none when 0) before the import, and the file has the header, `registros` and the
// trailer. `saltos`: the lines of the question that name the leaps, none when the file
// imports without one; `antes`: the records before the first leap.
struct CasoSalto
{
    const char* nome;
    FaixaNsr armazenados;
    // May hold empty strings, which become blank lines in the file. They are not records and are
    // left out of every expected count.
    QStringList registros;
    QStringList saltos;
    // Counts the non-blank lines of the file, including repeated ones and those the clock already
    // holds. With 1-300 stored and 200-400 in the file it is 201, although only 100 of them are
    // new.
    int antes = 0;
};

void PrintTo(const CasoSalto& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

// The count covers the run that starts at the target and ends before the next leap. In 1, 2,
// 999999998, 3 each of the two leaps is followed by one record.
QString Salto(const QString& de, int para, int registros)
{
    return QStringLiteral("%1 ao NSR %2: %3 registro(s) a partir dele").arg(de).arg(para).arg(registros);
}

QString Do(int nsr)
{
    return QStringLiteral("do NSR %1").arg(nsr);
}

// Used when the leap comes at the first record of the file, where the highest stored NSR stands in
// for a preceding record.
QString DoMaiorGravado(int nsr)
{
    return QStringLiteral("do NSR %1 (o maior já gravado)").arg(nsr);
}

// The same place with an empty clock: there is no NSR to leap from, and a file that starts at 1 is
// no leap.
const QString DoInicio = QStringLiteral("do início (nenhum NSR gravado)");

// Adds parameters to the import fixture through the interface class, because the fixture already
// derives from a test class.
class SaltoTest : public ImportacaoAFDTest, public ::testing::WithParamInterface<CasoSalto>
{
};

// The stored lines expected: the clock's and the records, once each, in NSR order.
QStringList Gravadas(QStringList armazenadas, const QStringList& registros)
{
    for (const QString& registro : registros) {
        if (!registro.isEmpty())
            armazenadas << registro;
    }
    // Sorting the text sorts by number, since each line starts with its NSR padded to nine digits.
    // It also brings equal lines together, which unique needs in order to drop repeats.
    std::sort(armazenadas.begin(), armazenadas.end());
    armazenadas.erase(std::unique(armazenadas.begin(), armazenadas.end()), armazenadas.end());
    return armazenadas;
}

} // namespace

// The file is read in its own order: a record that is not one past the record before
// it (the first one: past the highest stored NSR), and is not stored already, starts a
// leap. Every leap is named in one question before anything is stored; "Sim" stores
// every record, "Não" (the default) those before the first leap.
TEST_P(SaltoTest, PerguntaNomeiaCadaSaltoSimGravaTudoNaoAteOPrimeiro)
{
    const CasoSalto& caso = GetParam();
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    const QStringList armazenados =
        caso.armazenados.inicio > 0 ? Pontos(caso.armazenados.inicio, caso.armazenados.fim) : QStringList();
    // Takes the first `antes` records of the file, which is what "Não" may store. Blank lines are
    // skipped without using up the count, as in the case with 2000 of them.
    QStringList registrosAntes;
    for (const QString& linha : caso.registros) {
        if (!linha.isEmpty() && registrosAntes.size() < caso.antes)
            registrosAntes << linha;
    }
    const QStringList todas = Gravadas(armazenados, caso.registros);
    const QStringList antes = Gravadas(armazenados, registrosAntes);

    // Each case runs with both answers. Where no question is expected the answer has no part, and
    // both passes must store everything.
    for (const QMessageBox::StandardButton resposta : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(resposta == QMessageBox::Yes ? "Sim" : "Não");
        banco().executar(QStringLiteral("delete from tbafd"));
        if (caso.armazenados.inicio > 0) {
            QList<RegistroAFD> registros;
            for (int nsr = caso.armazenados.inicio; nsr <= caso.armazenados.fim; ++nsr)
                registros.append({nsr, ponto(nsr).toLatin1()});
            // Fills the clock through the same writer class that the other tests of this suite
            // use, so the stored rows have the form a reading would leave.
            GravaRegistrosAFD(conexao(), relogio).grava(registros);
        }
        QStringList linhas{cabecalho(QStringLiteral("12345678000190"), {})};
        linhas << caso.registros << trailer(0, int(caso.registros.size()), 0, 0);
        const QString caminho = grava(linhas);
        QString pergunta;
        QString conclusao;
        QAbstractButton* padrao = nullptr;
        QAbstractButton* nao = nullptr;
        importa(caminho, semModelo, [&](RoteiroDialogos& caixas) {
            if (!caso.saltos.isEmpty()) {
                // The question comes before the end box, so it is scripted first. Its text and
                // buttons are read here, while the box is still open.
                caixas.depois<QMessageBox>([&](QMessageBox* c) {
                    padrao = c->defaultButton();
                    nao = c->button(QMessageBox::No);
                    pergunta = c->text();
                    EXPECT_EQ(c->icon(), QMessageBox::Question);
                    QAbstractButton* botao = c->button(resposta);
                    // A box without the wanted button is not the question. The failure is recorded
                    // and its first button clicked, since the import would otherwise stay blocked
                    // in the open box.
                    if (!botao) {
                        ADD_FAILURE() << "no question, but: " << c->text().toStdString();
                        botao = c->buttons().value(0);
                    }
                    QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
                });
            }
            // Presses OK on the end box and keeps its text for the checks after the import.
            caixas.caixa(QMessageBox::Ok, &conclusao);
        });
        const QStringList& esperadas = resposta == QMessageBox::Yes || caso.saltos.isEmpty() ? todas : antes;
        // What each answer stores, counted in the question and the end box: records not stored yet.
        const qsizetype novasComSim = todas.size() - armazenados.size();
        const qsizetype novasComNao = antes.size() - armazenados.size();
        EXPECT_TRUE(conclusao.startsWith(Conclusao(Rep1510, esperadas.size() - armazenados.size())))
            << conclusao.toStdString();
        // The line about records left out appears only after "Não" and only when something was
        // left out. After "Sim", or without a leap, the text must be absent.
        EXPECT_EQ(conclusao.contains(
                      QStringLiteral("\n%1 registro(s) deixado(s) de fora: a partir do primeiro salto da numeração.")
                          .arg(novasComSim - novasComNao)),
                  resposta == QMessageBox::No && novasComSim > novasComNao)
            << conclusao.toStdString();
        if (!caso.saltos.isEmpty()) {
            const QStringList texto = pergunta.split(u'\n');
            EXPECT_EQ(texto.value(0),
                      QStringLiteral("A numeração (NSR) do arquivo salta em %1 ponto(s):").arg(caso.saltos.size()));
            // The leaps follow the heading directly, in file order and without gaps, so a missing
            // or additional one shifts the comparison.
            EXPECT_EQ(texto.mid(1, caso.saltos.size()), caso.saltos);
            EXPECT_TRUE(texto.contains(
                QStringLiteral("Sim: grava todos os %1 registro(s) do arquivo ainda não gravados.").arg(novasComSim)))
                << pergunta.toStdString();
            EXPECT_TRUE(texto.contains(
                QStringLiteral("Não: grava só os %1 registro(s) antes do primeiro salto.").arg(novasComNao)))
                << pergunta.toStdString();
            EXPECT_EQ(padrao, nao);
        }
        // The qualifier is needed because the local variable hides the method of the same name,
        // even within its own initialiser.
        const QStringList armazenadas = this->armazenadas(relogio);
        EXPECT_EQ(armazenadas.size(), esperadas.size());
        // Compared as a plain condition so that a failure reports the count and the first and last
        // NSR instead of printing lists of up to ten thousand lines.
        EXPECT_TRUE(armazenadas == esperadas) << "gravados: " << armazenadas.size() << ", do NSR "
                                              << armazenadas.value(0).left(9).toStdString() << " ao "
                                              << armazenadas.value(armazenadas.size() - 1).left(9).toStdString();
    }
}

// Forged numbers: a number far past the file's, after the real records, before them or
// among them; a chain of steps; a pair after blank lines that pad the file; a file of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Forjados, SaltoTest,
    ::testing::Values(
        CasoSalto{"parDepoisDeAFDReal",
                  {},
                  Pontos(1, 10000) << ponto(20000) << ponto(20001),
                  {Salto(Do(10000), 20000, 2)},
                  10000},
        CasoSalto{"cadeiaDeDezMilPorRegistro",
                  {},
                  Pontos(1, 9995) << ponto(19995) << ponto(29995) << ponto(39995) << ponto(49995),
                  {Salto(Do(9995), 19995, 1), Salto(Do(19995), 29995, 1), Salto(Do(29995), 39995, 1),
                   Salto(Do(39995), 49995, 1)},
                  9995},
        CasoSalto{"parDepoisDeDuasMilLinhasEmBranco",
                  {},
                  Pontos(1, 3) << QStringList(2000, QString()) << ponto(1500) << ponto(1501),
                  {Salto(Do(3), 1500, 2)},
                  3},
        CasoSalto{"arquivoForjadoSozinho",
                  {1, 50},
                  {ponto(999999997), ponto(999999998)},
                  {Salto(DoMaiorGravado(50), 999999997, 2)},
                  0},
        CasoSalto{"saltoNoMeio",
                  {},
                  {ponto(1), ponto(2), ponto(999999998), ponto(3)},
                  {Salto(Do(2), 999999998, 1), Salto(Do(999999998), 3, 1)},
                  2},
        CasoSalto{"parAntesDosRegistros",
                  {},
                  {ponto(999999997), ponto(999999998), ponto(1), ponto(2)},
                  {Salto(DoInicio, 999999997, 2), Salto(Do(999999998), 1, 2)},
                  0}),
    [](const ::testing::TestParamInfo<CasoSalto>& info) { return std::string(info.param.nome); });

// Files as clocks write them: from NSR 1, again, over the stored records, past them, one
// record, a gap of the clock's numbering, a repeated line.
INSTANTIATE_TEST_SUITE_P(
    Genuinos, SaltoTest,
    ::testing::Values(
        CasoSalto{"afdCompletoDoNsr1", {}, Pontos(1, 3000), {}, 3000},
        CasoSalto{"reimportacao", {1, 300}, Pontos(1, 300), {}, 300},
        CasoSalto{"sobreOsArmazenados", {1, 300}, Pontos(200, 400), {}, 201},
        CasoSalto{"umRegistroSeguindoOsArmazenados", {1, 300}, {ponto(301)}, {}, 1},
        CasoSalto{"linhaRepetida", {}, Pontos(1, 5) << ponto(4) << ponto(5) << ponto(6), {}, 8},
        CasoSalto{"comecaAlemDosArmazenados",
                  {1, 300},
                  Pontos(5000, 5200),
                  {Salto(DoMaiorGravado(300), 5000, 201)},
                  0},
        CasoSalto{"umRegistroAlemDosArmazenados",
                  {1, 300},
                  {ponto(5000)},
                  {Salto(DoMaiorGravado(300), 5000, 1)},
                  0},
        CasoSalto{"comecaAdiantadoSemNadaArmazenado",
                  {},
                  {ponto(5000000), ponto(5000001)},
                  {Salto(DoInicio, 5000000, 2)},
                  0},
        CasoSalto{"lacunaCurtaDoRelogio",
                  {1, 300},
                  Pontos(250, 310) << Pontos(312, 320),
                  {Salto(Do(310), 312, 9)},
                  61},
        CasoSalto{"anteriorAosArmazenados",
                  {500, 600},
                  Pontos(1, 600),
                  {Salto(DoMaiorGravado(600), 1, 600)},
                  0}),
    [](const ::testing::TestParamInfo<CasoSalto>& info) { return std::string(info.param.nome); });

// A clock holding NSRs 1-29 gets a file of the issue's forms, its boxes clicked with the mouse. A line cut
// short or with a trailing blank is refused and named with its bytes in the end box; it holds its place, so
// the records after it start no leap and are stored. A record stored with other bytes is named and keeps the
// stored bytes. A file whose first part is stored counts in "Não" only what it would store.
TEST_F(ImportacaoAFDTest, LinhaRuimNaoSaltaEDivergenteENomeado)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    // Punch 20 with another time in characters 18-21. NSR, type, date and PIS stay the same, so
    // only a comparison of the full bytes can tell it from the record in the file.
    const QString outro20 = ponto(20).left(18) + QStringLiteral("0900") + ponto(20).mid(22);
    // Cut after three of the twelve PIS digits. The NSR, date and time are still readable, but the
    // line is refused as a whole.
    const QString cortada = ponto(80).left(25);
    const QString comBranco = ponto(80) + u' ';
    // Takes the reason and the quoted bytes from the functions of the program, so this test checks
    // the line number and the composition of the message; the wording of the reasons is checked
    // with the table of bad lines above.
    const auto recusa = [](int linha, const QString& bytes) {
        return QStringLiteral("Linha %1: %2: %3")
            .arg(linha)
            .arg(CamposRegistroAFD::Defeito(bytes.toLatin1()), ArquivoAFDImportado::TextoDosBytes(bytes.toLatin1()));
    };
    // Swaps punch 80 for the bad line in place, so the line numbers stay unchanged. The list must
    // contain punch 80, since the result of indexOf is used directly.
    const auto sem80 = [](QStringList pontos, const QString& no80) {
        pontos[pontos.indexOf(ponto(80))] = no80;
        return pontos;
    };
    const QString divergente = QStringLiteral("Linha 21 (NSR 20): o NSR já está gravado com outro conteúdo: gravado "
                                              "\"%1\", no arquivo \"%2\"")
                                   .arg(outro20, ponto(20));
    const QStringList ate129 = Pontos(1, 79) << Pontos(81, 129);
    const struct
    {
        const char* nome;
        QStringList registros;
        QMessageBox::StandardButton resposta; // to the question; NoButton: none asked
        QStringList pergunta;                 // lines the question holds
        // Compared in full, unlike the question. An empty entry is the blank line that sets the
        // refused lines apart, and those are listed in file order.
        QStringList conclusao;                // the end box after the clock's line
        QStringList gravadas;
    } casos[] = {
        {"cortada",
         sem80(Pontos(30, 129), cortada),
         QMessageBox::NoButton,
         {},
         {QStringLiteral("99 registro(s) gravado(s)."), {}, QStringLiteral("1 linha(s) não foram importadas:"),
          recusa(52, cortada)},
         ate129},
        {"brancoNoFim",
         sem80(Pontos(30, 129), comBranco),
         QMessageBox::NoButton,
         {},
         {QStringLiteral("99 registro(s) gravado(s)."), {}, QStringLiteral("1 linha(s) não foram importadas:"),
          recusa(52, comBranco)},
         ate129},
        {"gravadoComOutrosBytes",
         Pontos(1, 129),
         QMessageBox::NoButton,
         {},
         {QStringLiteral("100 registro(s) gravado(s)."), QStringLiteral("28 registro(s) do arquivo já estavam gravados."), {},
          QStringLiteral("1 linha(s) não foram importadas:"), divergente},
         Pontos(1, 129)},
        {"primeiraParteGravadaCortadaESaltoNao",
         sem80(Pontos(1, 129), cortada) << ponto(5000) << ponto(5001),
         QMessageBox::No,
         {QStringLiteral("do NSR 129 ao NSR 5000: 2 registro(s) a partir dele"),
          QStringLiteral("Sim: grava todos os 101 registro(s) do arquivo ainda não gravados."),
          QStringLiteral("Não: grava só os 99 registro(s) antes do primeiro salto.")},
         {QStringLiteral("99 registro(s) gravado(s)."), QStringLiteral("28 registro(s) do arquivo já estavam gravados."),
          QStringLiteral("2 registro(s) deixado(s) de fora: a partir do primeiro salto da numeração."), {},
          QStringLiteral("2 linha(s) não foram importadas:"), divergente, recusa(81, cortada)},
         ate129},
        {"primeiraParteGravadaCortadaESaltoSim",
         sem80(Pontos(1, 129), cortada) << ponto(5000) << ponto(5001),
         QMessageBox::Yes,
         {QStringLiteral("do NSR 129 ao NSR 5000: 2 registro(s) a partir dele")},
         {QStringLiteral("101 registro(s) gravado(s)."), QStringLiteral("28 registro(s) do arquivo já estavam gravados."), {},
          QStringLiteral("2 linha(s) não foram importadas:"), divergente, recusa(81, cortada)},
         QStringList(ate129) << ponto(5000) << ponto(5001)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco().executar(QStringLiteral("delete from tbafd"));
        QList<RegistroAFD> gravados;
        // Of these 29 records the files repeat 28 byte for byte, and those count as already
        // stored. NSR 20 is counted neither as stored nor as new: 129 records give 28 known, 1
        // divergent and 100 new.
        for (int nsr = 1; nsr <= 29; ++nsr)
            gravados.append({nsr, (nsr == 20 ? outro20 : ponto(nsr)).toLatin1()});
        GravaRegistrosAFD(conexao(), relogio).grava(gravados);
        const QString caminho = grava(QStringList{cabecalho(QStringLiteral("12345678000190"), {})}
                                      << caso.registros << trailer(0, int(caso.registros.size()), 0, 0));
        QString pergunta;
        QString conclusao;
        importa(caminho, semModelo, [&](RoteiroDialogos& caixas) {
            // With NoButton the script holds the end box alone, so a question that comes up anyway
            // would have its text taken as the end text and fail the comparison.
            if (caso.resposta != QMessageBox::NoButton) {
                caixas.depois<QMessageBox>([&](QMessageBox* c) {
                    pergunta = c->text();
                    // The default must be "Não", so that confirming without reading does not store
                    // what lies past a leap.
                    EXPECT_EQ(c->defaultButton(), c->button(QMessageBox::No));
                    QAbstractButton* botao = c->button(caso.resposta);
                    ASSERT_TRUE(botao) << c->text().toStdString();
                    QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
                });
            }
            caixas.caixa(QMessageBox::Ok, &conclusao);
        });
        for (const QString& linha : caso.pergunta)
            EXPECT_TRUE(pergunta.split(u'\n').contains(linha)) << pergunta.toStdString();
        EXPECT_EQ(conclusao, (QStringList{QStringLiteral("Importação concluída!"),
                                          QStringLiteral("Relógio: R (REP %1)").arg(Rep1510)}
                              << caso.conclusao)
                                 .join(u'\n'));
        QStringList esperadas = caso.gravadas;
        // Index 19 is NSR 20 in every expected list, as they all start at NSR 1. The clock keeps
        // its own bytes there, even after "Sim".
        esperadas[19] = outro20;
        EXPECT_EQ(armazenadas(relogio), esperadas);
    }
}

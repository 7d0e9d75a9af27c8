/*
 * Drives the import window with mouse and key events against the suite's database. A typical test
 * stores employees, writes a text file, opens the window, types the path and the columns, queues
 * the boxes it expects and starts the import. The boxes have to be queued before the click or key,
 * because the whole import runs inside that call and the results are checked right after it. The
 * checks then compare the stored employees, the columns saved in sistema.ini and the state of the
 * import action.
 */
#include "registers/importa/TfmImporta.h"

#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "tests/registers/importa/ImportaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>

using Mensagens::Tipo;

namespace {

// Also shown after an import that refused some lines, following the warning that lists them.
const QString Concluido = QStringLiteral("Processo de importação concluído!");

// Notes, at each box, whether "&Importar" is on.
class MensagensDaJanela : public MensagensRoteirizadas
{
public:
    // The state is noted before the base class handles the box, so it is the one the operator
    // would see while the box is up.
    Mensagens::Resposta mostrar(const Mensagens::Caixa& caixa) override
    {
        // No window is known until abre has built one, and the pointer is null again once the
        // window is deleted; such boxes leave no entry.
        if (janela)
            importarLigado << janela->actImportar->isEnabled();
        return MensagensRoteirizadas::mostrar(caixa);
    }
    QPointer<TfmImporta> janela;
    // One entry for each box shown while the window existed, in order, so comparing the list also
    // checks how many boxes there were.
    QList<bool> importarLigado;
};

// Holds the window and the scripted message boxes on top of the data module of ImportaTeste. Tests
// change columns and start the import through the widgets, so field filters, the shortcut and the
// toolbar button are exercised too.
class TfmImportaTest : public ImportaTeste
{
protected:
    void abre()
    {
        // Built without a parent, so the fixture has to delete it. A test that opens a second
        // window deletes the first one itself.
        janela = new TfmImporta(*dm);
        mensagens.janela = janela;
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    }
    void TearDown() override
    {
        // The window works on *dm, so it goes before the base class releases the module. If the
        // test has already deleted it, the pointer is null and delete does nothing.
        delete janela.data();
        ImportaTeste::TearDown();
    }
    // Replaces the text of the field as an operator does.
    static void digita(QLineEdit* campo, const QString& texto)
    {
        // The double click gives the field the focus; Ctrl+A and Delete then clear it whatever it
        // held. Typing key by key lets the field filter each character, which setText would
        // bypass.
        QTest::mouseDClick(campo, Qt::LeftButton, {}, campo->rect().center());
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, texto);
    }
    void clicaImportar() const
    {
        // Clicks the button that the toolbar made for the action instead of triggering the action,
        // so a button missing from the bar would fail the test.
        QWidget* botao =
            janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(janela->actImportar);
        QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
    }
    QStringList campos() const
    {
        // Position then length, for name, matricula, PIS and CPF in turn; the CPF pair is
        // therefore at indexes 6 and 7. secaoImporta uses the same order.
        QStringList textos;
        for (QLineEdit* e : {janela->edPN, janela->edTN, janela->edPM, janela->edTM, janela->edPP,
                             janela->edTP, janela->edPC, janela->edTC})
            textos << e->text();
        return textos;
    }
    QStringList secaoImporta() const
    {
        // "-" stands for a key that is absent from the ini file, which tells a column never saved
        // from one saved with its default value.
        QStringList textos;
        for (const ChaveTexto& chave :
             {Chaves::ImportaPN, Chaves::ImportaTN, Chaves::ImportaPM, Chaves::ImportaTM, Chaves::ImportaPP,
              Chaves::ImportaTP, Chaves::ImportaPC, Chaves::ImportaTC})
            textos << (dm->ArquivoIni.existeChave(QLatin1String(chave.secao), QLatin1String(chave.chave))
                           ? ler(dm->ArquivoIni, chave)
                           : QStringLiteral("-"));
        return textos;
    }

    MensagensDaJanela mensagens;
    QPointer<TfmImporta> janela;
};

// A line of a layout of name (40), matrícula (20), PIS (20) and CPF (11).
QString linha(const char* nome, const char* matricula, const char* pis, const char* cpf)
{
    // QLatin1String is enough for the plain ASCII values passed here. A CPF with punctuation is 14
    // characters and is kept whole, since padding to 11 does not cut it.
    return LinhaFixa({{QLatin1String(nome), 40},
                      {QLatin1String(matricula), 20},
                      {QLatin1String(pis), 20},
                      {QLatin1String(cpf), 11}}) +
           u'\n';
}

} // namespace

// The columns shown come from sistema.ini, or from defaults when it has none. The name position
// takes digits only, while the name length also takes letters.
TEST_F(TfmImportaTest, ColunasDoSistemaIniEPosicaoDoNomeSoComDigitos)
{
    abre();
    EXPECT_EQ(janela->windowTitle(), QGuiApplication::applicationDisplayName());
    // The ini file is new for each test, so these are the defaults; 0 and 0 mean that the layout
    // has no CPF.
    EXPECT_EQ(campos(), QStringList({"1", "40", "41", "20", "61", "20", "0", "0"}));
    EXPECT_EQ(janela->actImportar->shortcut(), QKeySequence(Qt::Key_F3));
    // The second window has to be built after the ini values below are written, as it is the one
    // expected to show them.
    delete janela.data();

    gravar(dm->ArquivoIni, Chaves::ImportaPC, QStringLiteral("81"));
    gravar(dm->ArquivoIni, Chaves::ImportaTC, QStringLiteral("14"));
    abre();
    EXPECT_EQ(campos().mid(6), QStringList({"81", "14"}));
    // The letters and the minus sign are dropped as they are typed, leaving 1 and 2.
    digita(janela->edPN, QStringLiteral("a1-2b"));
    EXPECT_EQ(janela->edPN->text(), QStringLiteral("12"));
    // A letter stays in a length field; it is refused only when the import starts, as
    // ErroParaAImportacaoEImportarERegrasVoltam shows.
    digita(janela->edTN, QStringLiteral("a1"));
    EXPECT_EQ(janela->edTN->text(), QStringLiteral("a1"));
}

// A missing file ends the import before the columns are saved, and the window stays ready for
// another try.
TEST_F(TfmImportaTest, ArquivoQueNaoExisteNadaGrava)
{
    abre();
    digita(janela->edArquivo, pasta.filePath(QStringLiteral("nenhum.txt")));
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("Arquivo não existe! Favor verificar o caminho correto."));
    clicaImportar();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // All eight keys are still absent.
    EXPECT_EQ(secaoImporta(), QStringList(8, QStringLiteral("-")));
    EXPECT_TRUE(janela->actImportar->isEnabled());
}

// One employee is updated and one added, from a layout narrower than the default, with the import
// started by the shortcut.
TEST_F(TfmImportaTest, ImportaPelaTeclaF3EGravaAsColunas)
{
    // Stored with an empty PIS and CPF, not null, which is why this row later shows nothing
    // between the bars where the added one shows "-".
    cadastra(QStringLiteral("7"), QStringLiteral("ANTIGO"), QString(), QString());
    // The é is one Latin-1 byte followed by blanks, which is not valid UTF-8, so the file is read
    // as Latin-1; the second line is plain ASCII and has the same bytes either way. The first line
    // ends at position 15, before the PIS column at 16.
    const QString caminho = arquivo(
        LinhaFixa({{QStringLiteral("José"), 10}, {QStringLiteral("7"), 5}}).toLatin1() + "\r\n" +
        LinhaFixa(
            {{QStringLiteral("Maria"), 10}, {QStringLiteral("8"), 5}, {QStringLiteral("12034567899"), 11}})
            .toUtf8() +
        "\r\n");
    abre();
    digita(janela->edArquivo, caminho);
    // Name 1/10, matricula 11/5 and PIS 16/11; the name position keeps its default.
    digita(janela->edTN, QStringLiteral("10"));
    digita(janela->edPM, QStringLiteral("11"));
    digita(janela->edTM, QStringLiteral("5"));
    digita(janela->edPP, QStringLiteral("16"));
    digita(janela->edTP, QStringLiteral("11"));
    mensagens.espera(Tipo::Informacao, Concluido);
    // The key goes to the field being edited, so the shortcut has to work while a field has the
    // focus.
    QTest::keyClick(janela->edTP, Qt::Key_F3);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The updated employee keeps company 3 and its flags. The added one gets the current company
    // 7, status INCLUIDO and its 11-digit PIS padded to 12.
    EXPECT_EQ(colaboradores(),
              QStringList({QStringLiteral("00000000000000000007|José|||S|-|3"),
                           QStringLiteral("00000000000000000008|Maria|012034567899|-|N|INCLUIDO|7")}));
    // The columns are saved as a whole, with the fields that were not touched.
    EXPECT_EQ(secaoImporta(), QStringList({"1", "10", "11", "5", "16", "11", "0", "0"}));
    // The only box is the final one, and the action is already on while it is up.
    EXPECT_EQ(mensagens.importarLigado, QList<bool>({true}));
    EXPECT_TRUE(janela->actImportar->isEnabled());
    EXPECT_EQ(dm->tbcolaborador->Tag, 0);
}

// Two failures in one window: a column that is not a number stops the import before the first
// line, and a database error stops it at the second line.
TEST_F(TfmImportaTest, ErroParaAImportacaoEImportarERegrasVoltam)
{
    // A 60-character name in a name field of 60: the database refuses it.
    const QString caminho =
        arquivo((LinhaFixa({{QStringLiteral("ANA"), 60}, {QStringLiteral("1"), 20}}) + u'\n' +
                 LinhaFixa({{QString(60, u'X'), 60}, {QStringLiteral("2"), 20}}) + u'\n' +
                 LinhaFixa({{QStringLiteral("CARLA"), 60}, {QStringLiteral("3"), 20}}) + u'\n')
                    .toUtf8());
    abre();
    digita(janela->edArquivo, caminho);
    digita(janela->edTM, QStringLiteral("x"));
    mensagens.espera(Tipo::Erro, QStringLiteral("'x' não é um valor inteiro válido"));
    clicaImportar();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Even the valid first line was not stored.
    EXPECT_TRUE(colaboradores().isEmpty());
    EXPECT_TRUE(janela->actImportar->isEnabled());
    EXPECT_EQ(dm->tbcolaborador->Tag, 0);

    // Name 1/60, matricula 61/20 and PIS from 81. The PIS has to move because its default
    // position, 61, is now that of the matricula; the lines are 80 long, so it is empty.
    digita(janela->edTN, QStringLiteral("60"));
    digita(janela->edPM, QStringLiteral("61"));
    digita(janela->edTM, QStringLiteral("20"));
    digita(janela->edPP, QStringLiteral("81"));
    mensagens.aceitaQualquer(); // the database's own text, checked below
    clicaImportar();
    // The first box is the one about 'x', still in the list, and the second is the database error.
    // An assertion is needed here because at(1) requires a second entry.
    ASSERT_EQ(mensagens.caixas().size(), 2);
    const Mensagens::Caixa& erro = mensagens.caixas().at(1);
    EXPECT_EQ(erro.tipo, Tipo::Erro);
    EXPECT_TRUE(erro.texto.contains(QStringLiteral("Data too long for column 'nome'")))
        << erro.texto.toStdString();
    // ANA, stored before the error, stays; CARLA, after it, is not reached.
    EXPECT_EQ(colaboradores(), QStringList({QStringLiteral("00000000000000000001|ANA|-|-|N|INCLUIDO|7")}));
    // The action was on again by the time each error box appeared.
    EXPECT_EQ(mensagens.importarLigado, QList<bool>({true, true}));
    EXPECT_TRUE(janela->actImportar->isEnabled());

    // The employee rules are back: a bad PIS is refused.
    Dataset& colaborador = *dm->tbcolaborador;
    EXPECT_EQ(colaborador.Tag, 0);
    // The same PIS, 12034567890, is imported without complaint in other tests. Saved directly, it
    // brings up this box and gravar throws.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Campo PIS inválido"));
    colaborador.inserir();
    colaborador.setCampo(QStringLiteral("matricula"), QStringLiteral("5"));
    colaborador.setCampo(QStringLiteral("nome"), QStringLiteral("EVA"));
    colaborador.setCampo(QStringLiteral("pis"), QStringLiteral("12034567890"));
    EXPECT_THROW(colaborador.gravar(), OperacaoAbortada);
    // Drops the new record that gravar refused to save.
    colaborador.cancelar();
    EXPECT_EQ(mensagens.pendentes(), 0);
}

// Matricula 2 names ANA and BIA: BIA's line changes BIA alone (her CPF, which the
// layout does not have, stays); a line that names neither is shown to the operator and
// changes nothing.
TEST_F(TfmImportaTest, MatriculaDeDoisColaboradoresVaiAoDoPisOuELinhaRecusada)
{
    cadastraMesmaMatricula();
    // Both lines have matricula 2. The first PIS, padded to 012034567899, is BIA's; the second
    // belongs to no one, and the layout has no CPF to decide by.
    const QString caminho = arquivo(
        (LinhaFixa({{QStringLiteral("BIA SILVA"), 40},
                    {QStringLiteral("2"), 20},
                    {QStringLiteral("12034567899"), 20}}) +
         u'\n' +
         LinhaFixa(
             {{QStringLiteral("ZECA"), 40}, {QStringLiteral("2"), 20}, {QStringLiteral("12999999999"), 20}}) +
         u'\n')
            .toUtf8());
    abre();
    digita(janela->edArquivo, caminho);
    // The warning comes before the final box and counts lines of the file from 1. A refused line
    // does not stop the import.
    mensagens.espera(
        Tipo::Aviso,
        QStringLiteral("1 linha(s) não foram importadas:\nLinha 2: a matrícula 00000000000000000002 "
                       "pertence a mais de um colaborador e o PIS e o CPF da linha não indicam um só "
                       "deles; linha não importada."));
    mensagens.espera(Tipo::Informacao, Concluido);
    clicaImportar();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(colaboradores(),
              (QStringList{QStringLiteral("00000000000000000002|ANA|012345678900|11111111111|S|-|1"),
                           QStringLiteral("00000000000000000002|BIA SILVA|012034567899|22222222222|S|-|2")}));
}

// A layout without the CPF column, a blank name and a blank PIS: each leaves what is
// stored (ANA's CPF, which 671 clocks use as her key, among them); what the line gives
// is written.
TEST_F(TfmImportaTest, CampoEmBrancoOuForaDoLayoutMantemOGravado)
{
    cadastraMesmaMatricula();
    cadastra(QStringLiteral("9"), QStringLiteral("CARLA"), QStringLiteral("012345678901"),
             QStringLiteral("33333333333"));
    // The first line finds ANA among the two of matricula 2 by her PIS. The next two both go to
    // CARLA, one with a blank name and a new PIS, the other with a new name and a blank PIS.
    const QString caminho = arquivo(
        (LinhaFixa({{QStringLiteral("ANA MARIA"), 40}, {QStringLiteral("2"), 20}, {QStringLiteral("12345678900"), 20}}) +
         u'\n' + LinhaFixa({{QString(), 40}, {QStringLiteral("9"), 20}, {QStringLiteral("12034567890"), 20}}) + u'\n' +
         LinhaFixa({{QStringLiteral("CARLA SOUZA"), 40}, {QStringLiteral("9"), 20}, {QString(), 20}}) + u'\n')
            .toUtf8());
    abre();
    digita(janela->edArquivo, caminho);
    mensagens.espera(Tipo::Informacao, Concluido);
    clicaImportar();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // CARLA ends with the PIS of one line and the name of the next, so the blank PIS did not undo
    // the one just written.
    EXPECT_EQ(colaboradores(),
              (QStringList{QStringLiteral("00000000000000000002|ANA MARIA|012345678900|11111111111|S|-|1"),
                           QStringLiteral("00000000000000000002|BIA|012034567899|22222222222|S|-|2"),
                           QStringLiteral("00000000000000000009|CARLA SOUZA|012034567890|33333333333|S|-|3")}));
}

// ANA is employed by both companies (matriculas 2 and 5, one PIS and one CPF); BIA of
// the second company shares her matricula 2. A line whose PIS is one person's and whose
// CPF is another's is refused and changes nothing; ANA hired a third time is added.
TEST_F(TfmImportaTest, PisDeUmColaboradorECpfDeOutroRecusada)
{
    cadastraMesmaMatricula();
    // Two records with the same PIS and the same CPF count as one person, not as a conflict.
    cadastra(QStringLiteral("5"), QStringLiteral("ANA"), QStringLiteral("012345678900"),
             QStringLiteral("11111111111"), 2);
    const QString caminho = arquivo((linha("ANA SOUZA", "2", "12345678900", "22222222222") +
                                     linha("ANA", "7", "12345678900", "11111111111") +
                                     linha("EVA", "8", "12034567899", "111.111.111-11"))
                                        .toUtf8());
    abre();
    digita(janela->edArquivo, caminho);
    digita(janela->edPC, QStringLiteral("81"));
    digita(janela->edTC, QStringLiteral("14"));
    mensagens.espera(Tipo::Aviso,
                     QStringLiteral("2 linha(s) não foram importadas:\n"
                                    "Linha 1: o PIS da linha é de um colaborador e o CPF de outro; linha não "
                                    "importada.\n"
                                    "Linha 3: o PIS da linha é de um colaborador e o CPF de outro; linha não "
                                    "importada."));
    mensagens.espera(Tipo::Informacao, Concluido);
    clicaImportar();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Only matricula 7 is new, in the current company; the refused lines left no trace.
    EXPECT_EQ(colaboradores(),
              (QStringList{QStringLiteral("00000000000000000002|ANA|012345678900|11111111111|S|-|1"),
                           QStringLiteral("00000000000000000002|BIA|012034567899|22222222222|S|-|2"),
                           QStringLiteral("00000000000000000005|ANA|012345678900|11111111111|S|-|2"),
                           QStringLiteral("00000000000000000007|ANA|012345678900|11111111111|N|INCLUIDO|7")}));
}

// BRUNO's matricula 9 with ANA's PIS, or with BIA's CPF, would give two people one PIS or
// one CPF: refused and named, as the lines that mix two people's PIS and CPF are. ANA's
// own PIS under her matricula of the second company, and a new PIS for BRUNO, are taken.
TEST_F(TfmImportaTest, MatriculaDeUmColaboradorEPisOuCpfDeOutroRecusada)
{
    cadastraMesmaMatricula();
    cadastra(QStringLiteral("5"), QStringLiteral("ANA"), QStringLiteral("012345678900"),
             QStringLiteral("11111111111"), 2);
    cadastra(QStringLiteral("9"), QStringLiteral("BRUNO"), QStringLiteral("012034567811"),
             QStringLiteral("33333333333"), 1);
    const QString caminho = arquivo((linha("BRUNO", "9", "12345678900", "") + linha("ANA", "5", "12345678900", "") +
                                     linha("BRUNO", "9", "", "22222222222") +
                                     linha("BRUNO", "9", "12034567890", "33333333333"))
                                        .toUtf8());
    abre();
    digita(janela->edArquivo, caminho);
    digita(janela->edPC, QStringLiteral("81"));
    digita(janela->edTC, QStringLiteral("11"));
    // The message says which of the two values, PIS or CPF, belongs to someone else.
    mensagens.espera(Tipo::Aviso,
                     QStringLiteral("2 linha(s) não foram importadas:\n"
                                    "Linha 1: a matrícula 00000000000000000009 é de um colaborador e o PIS da linha "
                                    "de outro; linha não importada.\n"
                                    "Linha 3: a matrícula 00000000000000000009 é de um colaborador e o CPF da linha "
                                    "de outro; linha não importada."));
    mensagens.espera(Tipo::Informacao, Concluido);
    clicaImportar();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(colaboradores(),
              (QStringList{QStringLiteral("00000000000000000002|ANA|012345678900|11111111111|S|-|1"),
                           QStringLiteral("00000000000000000002|BIA|012034567899|22222222222|S|-|2"),
                           QStringLiteral("00000000000000000005|ANA|012345678900|11111111111|S|-|2"),
                           QStringLiteral("00000000000000000009|BRUNO|012034567890|33333333333|S|-|1")}));
}

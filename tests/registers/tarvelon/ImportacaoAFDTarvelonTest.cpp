/*
 * Tests the import of an AFD file into the HR product's database, from the message boxes through
 * the notes window to the rows left in the tables. A test registers a company, writes a file,
 * scripts the boxes it expects and calls importa, which blocks while a timer reads, drives and
 * closes the modal window. What was seen comes back as a Janela, and rh gives access to the
 * database for the checks on its rows.
 */
#include "registers/tarvelon/ImportacaoAFDTarvelon.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/settings/ChavesIni.h"
#include "registers/tarvelon/TfNotasImportacao.h"
#include "tests/registers/tarvelon/AFDTeste.h"
#include "tests/support/BancoTarvelonTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace AFDTeste;
using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// Same number as Documento without the punctuation: the file's header carries the bare digits and
// the company record the formatted text, so the import has to match the two forms.
const QString Cnpj = QStringLiteral("12345678000190");
const QString Documento = QStringLiteral("12.345.678/0001-90");
const QString Pergunta =
    QStringLiteral("Banco de dados do Tarvelon RH foi encontrado. Deseja importar AFD para o Tarvelon?");

// What the notes window showed, read while it was open.
struct Janela
{
    bool aberta = false;
    // Read before the test's action runs, so it is the state the check left and not the one after
    // a click.
    bool importar = false;
    int maximo = 0;
    QStringList notas;
};

QStringList linhasDoPainel(const QTextEdit& painel)
{
    return painel.toPlainText().split(u'\n');
}

// Takes the colour of the first fragment in the first line that equals the text exactly. With no
// such line the colour is invalid, so comparing it with a real one fails.
QColor corDaNota(const QTextEdit& painel, const QString& texto)
{
    for (QTextBlock b = painel.document()->begin(); b.isValid(); b = b.next()) {
        if (b.text() == texto)
            return b.begin().fragment().charFormat().foreground().color();
    }
    return {};
}

class ImportacaoAFDTarvelonTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        Globais::TipoBanco = TiposBanco::MySQL;
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_rh"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, rh.nomeCentral());
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre());
        dmDados = dm.get();
    }
    void TearDown() override
    {
        // Cleared before dm is destroyed, so the global is not left pointing at a deleted object.
        dmDados = nullptr;
        dm.reset();
    }

    QString escreve(const QStringList& linhas, const QString& nome = QStringLiteral("afd.txt"))
    {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivo(linhas));
        return f.fileName();
    }

    // A company of the HR product with its database; the database's name.
    QString empresa(int indice, const QString& documento = Documento)
    {
        // Inside the tests this member hides AFDTeste::empresa, so empresa(1) registers a company
        // and does not build a type 2 line.
        const QString numero = BancoTarvelonTeste::numeroEmpresa(indice);
        rh.cadastraEmpresa(numero, documento, QString());
        return rh.criaBancoEmpresa(numero);
    }

    // Runs the check; while its window is open, reads it and runs `acao` on it.
    Janela importa(const QString& arquivo, std::function<void(TfNotasImportacao&)> acao = {},
                   bool completa = true)
    {
        Janela vista;
        // A guard that closes a window no test expects (a test that expects none fails).
        QTimer guarda;
        // The import call below blocks in the window's own event loop, and the timer fires there.
        guarda.setInterval(20);
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            // While a message box is the active modal widget the cast gives null, and the tick
            // does nothing.
            auto* janela = qobject_cast<TfNotasImportacao*>(QApplication::activeModalWidget());
            if (!janela || vista.aberta)
                return;
            // Set before acao, which may open boxes with their own event loops, so a tick in one
            // of them does not start the reading over.
            vista.aberta = true;
            vista.importar = janela->SpeedButton1->isEnabled();
            vista.maximo = janela->ProgressBar1->maximum();
            vista.notas = linhasDoPainel(*janela->RichEdit1);
            if (acao)
                acao(*janela);
            janela->SpeedButton2->click();
        });
        guarda.start();
        ImportacaoAFDTarvelon importacao(*dm);
        if (completa)
            importacao.ImportaCompleta(arquivo, nullptr);
        else
            importacao.ImportaAFDTarvelon(arquivo, nullptr);
        return vista;
    }

    static void clica(QPushButton* botao) { QTest::mouseClick(botao, Qt::LeftButton); }

    QTemporaryDir pasta;
    BancoTarvelonTeste rh;
    std::unique_ptr<TdmDados> dm;
};

} // namespace

TEST_F(ImportacaoAFDTarvelonTest, ArquivoCertoEImportadoComAsLinhasDePontoEOProcedimentoDoLayout)
{
    const QString banco = empresa(1);
    const QString arquivo =
        escreve({cabecalho(Cnpj, "", "00004000000001234"), ponto(2), ponto(3), trailer(0, 2, 0, 0)});
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Arquivo importado!"));
    QColor verde;
    QString fechar;
    QStringList depois;
    QList<int> passos;
    const Janela vista = importa(arquivo, [&](TfNotasImportacao& janela) {
        verde = corDaNota(*janela.RichEdit1, QStringLiteral("Registros tipo 3: 2"));
        // Connected once the notes are already up, so passos holds just the steps made by the
        // click below.
        QObject::connect(janela.ProgressBar1, &QProgressBar::valueChanged, [&passos](int v) { passos << v; });
        clica(janela.SpeedButton1);
        fechar = janela.SpeedButton2->text();
        depois = linhasDoPainel(*janela.RichEdit1);
    });
    ASSERT_TRUE(vista.aberta);
    EXPECT_TRUE(vista.importar);
    EXPECT_EQ(vista.maximo, 4);
    EXPECT_EQ(passos, QList<int>({3, 4})); // one step per punch line as it is handed over
    EXPECT_EQ(vista.notas,
              QStringList({"Arquivo AFD: " + arquivo, "Registros tipo 2: 0", "Registros tipo 3: 2",
                           "Registros tipo 4: 0", "Registros tipo 5: 0"}));
    EXPECT_EQ(verde, CoresNota::Verde);
    EXPECT_EQ(fechar, QStringLiteral("Fechar"));
    // vista.notas was read before the click, so skipping its five entries leaves only what the
    // import added.
    EXPECT_EQ(depois.mid(vista.notas.size()), QStringList({"ARQUIVO IMPORTADO", ""}));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(rh.linhasDaEmpresa(
                  banco, QStringLiteral("select procedimento, rep, linha from pontosteste order by id")),
              QStringList({"spInsereLista|00004000000001234|" + ponto(2),
                           "spInsereLista|00004000000001234|" + ponto(3)}));

    // The punch and trailer lines keep their form; the header alone has to switch the procedure to
    // spInsereLista671.
    const QString arquivo671 =
        escreve({cabecalho671(Cnpj, "00004000000005678"), ponto(2), trailer(0, 1, 0, 0)},
                QStringLiteral("afd671.txt"));
    mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Arquivo importado!"));
    importa(arquivo671, [](TfNotasImportacao& janela) { clica(janela.SpeedButton1); });
    // The first import left two rows, so id > 2 picks the single row of this file.
    EXPECT_EQ(
        rh.linhasDaEmpresa(banco, QStringLiteral("select procedimento, rep from pontosteste where id > 2")),
        QStringList({"spInsereLista671|00004000000005678"}));
}

TEST_F(ImportacaoAFDTarvelonTest, DivergenciaMostraAsNotasComImportarDesligado)
{
    empresa(2);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Sim);
    // The trailer declares three type 3 records and the file has one.
    const Janela vista = importa(escreve({cabecalho(Cnpj, ""), ponto(2), trailer(0, 3, 0, 0)}));
    ASSERT_TRUE(vista.aberta);
    EXPECT_FALSE(vista.importar);
    EXPECT_TRUE(vista.notas.contains(QStringLiteral("DIVERGÊNCIA entre número de registros tipo 3")));
}

// Nothing is shown or changed: the scripted boxes are all there are.
TEST_F(ImportacaoAFDTarvelonTest, SemArquivoSemBancoCentralOuNaoNadaAcontece)
{
    const QString banco = empresa(3);
    const QString arquivo = escreve({cabecalho(Cnpj, ""), ponto(2), trailer(0, 1, 0, 0)});
    {
        // No box is scripted: a file that does not exist has to end the import before the
        // question.
        MensagensRoteirizadas mensagens;
        EXPECT_FALSE(importa(pasta.filePath(QStringLiteral("nenhum.txt"))).aberta);
    }
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Nao);
        EXPECT_FALSE(importa(arquivo).aberta);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    {
        // Comes last because the changed ini stays in force for the rest of the test. With no
        // central database under that name, not even the question is expected.
        gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, rh.nomeCentral() + QStringLiteral("_outro"));
        MensagensRoteirizadas mensagens;
        EXPECT_FALSE(importa(arquivo).aberta);
    }
    EXPECT_EQ(rh.linhasDaEmpresa(banco, QStringLiteral("select count(*) from importaafd")),
              QStringList({"0"}));
}

TEST_F(ImportacaoAFDTarvelonTest, EmpresaSemBancoOuComCodigoQueNaoENumeroERecusada)
{
    // Registered directly and not through empresa(), which would also create the database that has
    // to be absent here.
    rh.cadastraEmpresa(BancoTarvelonTeste::numeroEmpresa(4), Documento, QString());
    const QString arquivo = escreve({cabecalho(Cnpj, ""), ponto(2), trailer(0, 1, 0, 0)});
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Não existe banco de dados da empresa: ") + Documento);
    EXPECT_FALSE(importa(arquivo).aberta);

    // The text starts with a digit, so a check that read only the leading number would accept it
    // as 1. The whole code has to be refused, and the message quotes it.
    rh.central().executar(QStringLiteral("update controleempresa set codigoempresa = '1 or 1'"));
    mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Sim)
        .espera(Tipo::Informacao,
                QStringLiteral("O código da empresa no Tarvelon não é um número: \"1 or 1\" (CNPJ ") +
                    Documento + QStringLiteral("). O AFD não será importado."));
    EXPECT_FALSE(importa(arquivo).aberta);
    EXPECT_EQ(mensagens.pendentes(), 0);
}

// A failing procedure leaves importaafd as it was; "Importar" pressed again once the
// procedure is back hands the file over once.
TEST_F(ImportacaoAFDTarvelonTest, ProcedimentoQueFalhaNaoDeixaLinhasEImportarDeNovoEntregaUmaVez)
{
    const QString banco = empresa(5);
    // The procedure's rows go to pontosteste, so renaming that table makes the call fail, and
    // renaming it back is enough to repair it.
    rh.executaNaEmpresa(banco, QStringLiteral("rename table pontosteste to pontosfora"));
    const QString arquivo = escreve({cabecalho(Cnpj, ""), ponto(2), trailer(0, 1, 0, 0)});
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Pergunta, Pergunta, Resposta::Sim);
    QStringList contagens;
    QList<Tipo> tipos;
    importa(arquivo, [&](TfNotasImportacao& janela) {
        // The error's text is not scripted, so from here on any box is accepted and caixas() is
        // checked afterwards.
        mensagens.aceitaQualquer();
        clica(janela.SpeedButton1);
        contagens.append(rh.linhasDaEmpresa(banco, QStringLiteral("select count(*) from importaafd")));
        rh.executaNaEmpresa(banco, QStringLiteral("rename table pontosfora to pontosteste"));
        clica(janela.SpeedButton1);
    });
    // In order: the question, the error of the first click, the success of the second.
    ASSERT_EQ(mensagens.caixas().size(), 3);
    EXPECT_EQ(mensagens.caixas()[1].tipo, Tipo::Erro);
    EXPECT_EQ(mensagens.caixas()[2].texto, QStringLiteral("Arquivo importado!"));
    EXPECT_EQ(contagens, QStringList({"0"}));
    // The file has one punch; a row left over from the failed click would make this 2.
    EXPECT_EQ(rh.linhasDaEmpresa(banco, QStringLiteral("select count(*) from importaafd")),
              QStringList({"1"}));
    EXPECT_EQ(rh.linhasDaEmpresa(banco, QStringLiteral("select count(*) from pontosteste")),
              QStringList({"1"}));
}

// The collection window's form asks nothing and shows the window after a divergence.
TEST_F(ImportacaoAFDTarvelonTest, FormaDaColetaAbreSemPergunta)
{
    empresa(6);
    MensagensRoteirizadas mensagens;
    // importa skips the empty action, and false selects ImportaAFDTarvelon. The divergence is the
    // trailer's 2 against a single punch line.
    const Janela vista = importa(escreve({cabecalho(Cnpj, ""), ponto(2), trailer(0, 2, 0, 0)}), {}, false);
    ASSERT_TRUE(vista.aberta);
    EXPECT_FALSE(vista.importar);
    EXPECT_TRUE(mensagens.caixas().isEmpty());
}

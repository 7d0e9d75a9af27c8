/*
 * Follows the USB export from the database to the disk: LeColaboradoresUSB reads the employees,
 * MontaArquivosUSB builds the contents of one format's files in memory, and GravaArquivosUSB
 * writes them. The employees come from the base fixture, and the results are compared with
 * reference files found from this source's path. Other cases cover the list filters, codes that
 * refuse the export, templates left out and a write that fails halfway. Formats are picked by
 * their position in FormatosUSB(), so its order matters here.
 */
#include "registers/exporta/ArquivosUSB.h"

#include "core/db/MotorBanco.h"
#include "core/util/Erros.h"
#include "tests/registers/exporta/ColaboradoresUSBTeste.h"
#include "tests/support/Arquivos.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ArquivosUSBTest : public ColaboradoresUSBTeste
{
protected:
    // Rows come in name order, Ana then Bruno. Bruno is turned into an exclusion so that an export
    // built from this list holds both operations. Indexing linhas[1] relies on the fixture having
    // exactly two employees who are not dismissed.
    QList<ColaboradorUSB> marcados() const
    {
        QList<ColaboradorUSB> linhas = LeColaboradoresUSB(conexao(), MotorBanco::exige(0), {});
        EXPECT_EQ(linhas.size(), 2);
        linhas[1].operacao = QStringLiteral("Exclusão");
        return linhas;
    }
    // Ends in a slash because file names are appended to it directly.
    QString pasta() const { return pasta_.path() + u'/'; }
    // Folders are listed as well, since one test puts a folder where a file should go.
    QStringList arquivosNaPasta() const { return QDir(pasta_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir pasta_;
};

} // namespace

// Each format's files, named as the clock looks for them, equal the reference files.
TEST_F(ArquivosUSBTest, CadaFormatoGravaComoOsArquivosDeReferencia)
{
    struct Caso
    {
        QString item;
        QList<std::pair<QString, const char*>> arquivos; // name in the folder, reference file
    };
    // Rows are paired with FormatosUSB() by index, so they must keep its order. The Henry-style
    // formats share one template file and differ in the employee file, which has a PIS and a CPF
    // variant.
    const QList<Caso> casos = {
        {"Super Fácil", {{"rep_colaborador.txt", "henry-pis_colaborador.txt"}, {"rep_biometria.txt", "henry_biometria.txt"}}},
        {"Primme", {{"primme_colaborador.txt", "henry-pis_colaborador.txt"}, {"primme_biometria.txt", "henry_biometria.txt"}}},
        {"Prisma", {{"prisma_colaborador.txt", "henry-pis_colaborador.txt"}, {"prisma_biometria.txt", "henry_biometria.txt"}}},
        {"ControlID", {{"usuarios", "usuarios-pis"}}},
        {"ControlID 671", {{"usuarios", "usuarios-cpf"}}},
        {"Henry 671", {{"rep_colaborador.txt", "henry-cpf_colaborador.txt"}, {"rep_biometria.txt", "henry_biometria.txt"}}},
        {"Primme 671", {{"colaborador.txt", "henry-cpf_colaborador.txt"}, {"colaborador_biometria.txt", "henry_biometria.txt"}}},
    };
    const QList<FormatoUSB>& formatos = FormatosUSB();
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(formatos.size(), casos.size());
    const QList<ColaboradorUSB> linhas = marcados();
    for (int i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].item.toStdString());
        ASSERT_EQ(formatos[i].item, casos[i].item);
        // A new folder for each format, because names such as rep_colaborador.txt and usuarios
        // occur in more than one and an earlier file could hide a missing one.
        QTemporaryDir destino;
        const QString caminho = destino.path() + u'/';
        GravaArquivosUSB(MontaArquivosUSB(conexao(), formatos[i], caminho, linhas, QStringLiteral("8062")).arquivos);
        QStringList esperados;
        for (const auto& [nome, referencia] : casos[i].arquivos) {
            esperados << nome;
            EXPECT_EQ(LeArquivo(caminho + nome), LeArquivo(ArquivoReferencia(__FILE__, referencia))) << referencia;
        }
        // entryList returns the names sorted, so the expected ones are sorted too; equality also
        // catches an extra file.
        esperados.sort();
        EXPECT_EQ(QDir(destino.path()).entryList(QDir::Files), esperados);
    }
}

// The list: by name, the dismissed left out, 0A1234 shown as 104660, the search text
// literal at the start of the name or anywhere in matricula or PIS, the department.
TEST_F(ArquivosUSBTest, ListaFiltraEOrdena)
{
    const MotorBanco& motor = MotorBanco::exige(0);
    // Flattens each row to name|proximity|S or N for the fingerprint check|operation, so that one
    // comparison covers content and order.
    const auto nomes = [&](const FiltroUSB& filtro) {
        QStringList n;
        for (const ColaboradorUSB& c : LeColaboradoresUSB(conexao(), motor, filtro))
            n << c.nome + u'|' + c.proximidade + u'|' + (c.verificaDigital ? u'S' : u'N') + u'|' + c.operacao;
        return n;
    };
    // In 0A1234 the hexadecimal 0A is 10 and 1234 is 4660, and the two decimals are joined as
    // 104660; read as one number it would be 660020. Bruno's null dismissal flag counts as not
    // dismissed.
    EXPECT_EQ(nomes({}), QStringList({"Ana [Souza]|104660|S|Inclusão", "Bruno Lima||N|Inclusão"}));
    EXPECT_EQ(nomes({QStringLiteral("Bru")}), QStringList({"Bruno Lima||N|Inclusão"}));
    EXPECT_EQ(nomes({QStringLiteral("Souza")}), QStringList()); // the name only at its start
    // Found inside Bruno's matricula, which ends in 0777; the next search finds 3456789 in the
    // middle of Ana's PIS.
    EXPECT_EQ(nomes({QStringLiteral("0777")}), QStringList({"Bruno Lima||N|Inclusão"}));
    EXPECT_EQ(nomes({QStringLiteral("3456789")}), QStringList({"Ana [Souza]|104660|S|Inclusão"}));
    // As a wildcard this would match both employees.
    EXPECT_EQ(nomes({QStringLiteral("%")}), QStringList());
    EXPECT_EQ(nomes({{}, deptoAna_}), QStringList({"Ana [Souza]|104660|S|Inclusão"}));
    // A department of 0 means no department filter, so only the cost centre narrows the list.
    EXPECT_EQ(nomes({{}, 0, ccustoBruno_}), QStringList({"Bruno Lima||N|Inclusão"}));
}

// A code holding a separator or a control character refuses the export before any file
// is built; a name only loses them.
TEST_F(ArquivosUSBTest, CodigoComSeparadorRecusaAntesDeGravar)
{
    struct Caso
    {
        const char* nome;
        int formato;
        std::function<void(ColaboradorUSB&)> muda;
        QString senha = QStringLiteral("8062");
        QString campo;
    };
    // Each case spoils one field of Ana's row, or the password, which is common to the whole
    // export. The CPF case needs a format that writes the CPF, hence position 5, Henry 671.
    const QList<Caso> casos = {
        {"pis", 0, [](ColaboradorUSB& c) { c.pis = QStringLiteral("0123[5678901"); }, "8062", "PIS"},
        {"cpf", 5, [](ColaboradorUSB& c) { c.cpf = QStringLiteral("1234567890\n"); }, "8062", "CPF"},
        {"matricula", 2, [](ColaboradorUSB& c) { c.matricula += u'}'; }, "8062", "Matrícula"},
        {"proximidade", 3, [](ColaboradorUSB& c) { c.proximidade = QStringLiteral("10;4660"); }, "8062", "Proximidade"},
        {"senha", 4, [](ColaboradorUSB&) {}, "80+62", "Senha"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QList<ColaboradorUSB> linhas = marcados();
        caso.muda(linhas[0]);
        try {
            MontaArquivosUSB(conexao(), FormatosUSB().at(caso.formato), pasta(), linhas, caso.senha);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const ErroSistema& e) {
            // The message shows the cleaned name: "Ana [Souza]" is stored, "Ana Souza" is
            // reported.
            EXPECT_EQ(e.mensagem(), QStringLiteral("O campo %1 do colaborador Ana Souza contém um caractere não "
                                                   "permitido (+ [ ] { } ; ou de controle).")
                                        .arg(caso.campo));
        }
    }
    // The six separators, the tab and the 0x01 byte go, and the five letters stay in order.
    EXPECT_EQ(NomeUSB(QStringLiteral("A+n[a]{b};\tc\x01")), QStringLiteral("Anabc"));
}

// A stored template that cannot be read is left out, named once; the rest is exported.
TEST_F(ArquivosUSBTest, DigitalInvalidaFicaDeForaEORestoSegue)
{
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select idcolaborador from tbcolaborador where nome = 'Ana [Souza]'")));
    ASSERT_TRUE(q.next());
    const int idAna = q.value(0).toInt();
    // A PRISMA template of 384 bytes takes 768 hexadecimal digits, so 767 cannot be one. The CLASS
    // text below holds a semicolon, which is a separator and no base64 character. Both use fingers
    // the fixture leaves free for that type, so its good templates remain.
    digital(idAna, QStringLiteral("PRISMA"), 3, QByteArray(767, 'A'));
    digital(idAna, QStringLiteral("CLASS"), 0, QByteArrayLiteral("AB;CD"));
    const struct
    {
        int formato;
        const char* dedo;
        const char* referencia; // the file without the template left out
        QString arquivo;
    } casos[] = {
        {0, "3", "henry_biometria.txt", QStringLiteral("rep_biometria.txt")},
        {3, "0", "usuarios-pis", QStringLiteral("usuarios")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formato);
        const ExportacaoUSB exportacao =
            MontaArquivosUSB(conexao(), FormatosUSB().at(c.formato), pasta(), marcados(), QStringLiteral("8062"));
        // Exactly one message: format 0 reports only the PRISMA template and format 3 only the
        // CLASS one, though both bad rows are stored each time.
        EXPECT_EQ(exportacao.deixadas,
                  QStringList{QStringLiteral("Digital inválida do colaborador Ana Souza (dedo %1) não exportada.")
                                  .arg(QLatin1String(c.dedo))});
        GravaArquivosUSB(exportacao.arquivos);
        EXPECT_EQ(LeArquivo(pasta() + c.arquivo), LeArquivo(ArquivoReferencia(__FILE__, c.referencia)));
    }
}

// The Henry pair is replaced whole or not at all: when the second file cannot take the
// place of the old one, the first keeps its old text and no work file is left.
TEST_F(ArquivosUSBTest, ParHenryTodoOuNada)
{
    const QString colaboradores = pasta() + QStringLiteral("rep_colaborador.txt");
    {
        // The inner block closes the file, so "antigo" is on disk before the export runs.
        QFile antigo(colaboradores);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    ASSERT_TRUE(QDir(pasta_.path()).mkdir(QStringLiteral("rep_biometria.txt"))); // a folder where the file goes
    const QList<ArquivoUSB> arquivos =
        MontaArquivosUSB(conexao(), FormatosUSB().at(0), pasta(), marcados(), QStringLiteral("8062")).arquivos;
    EXPECT_THROW(GravaArquivosUSB(arquivos), ErroArquivo);
    EXPECT_EQ(LeArquivo(colaboradores), QByteArray("antigo"));
    EXPECT_TRUE(QFileInfo(pasta() + QStringLiteral("rep_biometria.txt")).isDir());
    EXPECT_EQ(arquivosNaPasta(), QStringList({"rep_biometria.txt", "rep_colaborador.txt"}));

    // Without the obstacle both are replaced, and no work file stays.
    ASSERT_TRUE(QDir(pasta_.path()).rmdir(QStringLiteral("rep_biometria.txt")));
    // The same list is written again, so the failed attempt must have left its contents usable.
    GravaArquivosUSB(arquivos);
    EXPECT_EQ(LeArquivo(colaboradores), LeArquivo(ArquivoReferencia(__FILE__, "henry-pis_colaborador.txt")));
    EXPECT_EQ(arquivosNaPasta(), QStringList({"rep_biometria.txt", "rep_colaborador.txt"}));
}

TEST(OperacaoUSBTest, ShiftParaTodasExclusaoSoComPis)
{
    struct Caso
    {
        const char* comando;
        bool shift;
        bool temPis;
        const char* esperado;
    };
    // Exclusion without a PIS gives back the second argument, "Edição", unless Shift is held; the
    // other commands pass through with or without a PIS.
    const Caso casos[] = {
        {"Edição", false, false, "Edição"},     {"Inclusão", false, true, "Inclusão"},
        {"Exclusão", false, false, "Edição"},   {"Exclusão", false, true, "Exclusão"},
        {"Exclusão", true, false, "Exclusão"},  {"Edição", true, false, "Edição"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(OperacaoUSB(QString::fromUtf8(c.comando), QStringLiteral("Edição"), c.shift, c.temPis),
                  QString::fromUtf8(c.esperado))
            << c.comando << c.shift << c.temPis;
}

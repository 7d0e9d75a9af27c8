/*
 * Table-driven checks of the text side of the employee import, with no database and no window.
 * They cover three steps: file bytes become lines, pairs of typed texts become columns, and a line
 * cut by those columns becomes a name, a matricula, a PIS and a CPF. In two of the tables each
 * case carries a label that is printed when it fails; the refusal cases are told apart by the
 * message they expect.
 */
#include "registers/importa/LinhaColaborador.h"

#include "core/util/Erros.h"

#include <gtest/gtest.h>

namespace {

// The defaults of the window: name 1/40, registration number 41/20, PIS 61/20, no CPF.
const LayoutLinha Padrao{{1, 40}, {41, 20}, {61, 20}, {0, 0}};

// The three fields fill positions 1 to 80, so resto starts at 81. leftJustified pads but does not
// cut: a value wider than its field would push the later ones to the right.
QString LinhaArquivo(const QString& nome, const QString& matricula, const QString& pis, const QString& resto = {})
{
    return nome.leftJustified(40) + matricula.leftJustified(20) + pis.leftJustified(20) + resto;
}

} // namespace

TEST(LinhaColaborador, CortaOsQuatroValores)
{
    const LayoutLinha comCpf{{1, 40}, {41, 20}, {61, 20}, {81, 14}};
    // A matricula without digits becomes twenty zeros, while a missing PIS or CPF stays empty.
    const QString zeros20(20, u'0');
    const struct
    {
        const char* caso;
        QString linha;
        LayoutLinha layout;
        ColaboradorLinha esperado;
    } casos[] = {
        {"linha inteira",
         LinhaArquivo(QStringLiteral("José da Silva"), QStringLiteral("  12.345-6"),
               QStringLiteral("123.45678.90-1")),
         Padrao,
         {QStringLiteral("José da Silva").leftJustified(40), QStringLiteral("00000000000000123456"),
          QStringLiteral("012345678901"), QString()}},
        {"CPF de 81 a 94",
         LinhaArquivo(QStringLiteral("Ana"), QStringLiteral("7"), {}, QStringLiteral("123.456.789-09xx")),
         comCpf,
         {QStringLiteral("Ana").leftJustified(40), QStringLiteral("00000000000000000007"), QString(),
          QStringLiteral("12345678909")}},
        {"linha curta",
         QStringLiteral("Bruno"),
         Padrao,
         {QStringLiteral("Bruno"), zeros20, QString(), QString()}},
        {"linha vazia", QString(), Padrao, {QString(), zeros20, QString(), QString()}},
        {"nome cortado ao meio da matrícula",
         QStringLiteral("Carla") + QString(35, u' ') + QStringLiteral("12"),
         {{1, 42}, {41, 20}, {61, 20}, {0, 0}},
         {QStringLiteral("Carla") + QString(35, u' ') + QStringLiteral("12"),
          QStringLiteral("00000000000000000012"), QString(), QString()}},
        {"matrícula de mais de 20 dígitos: os 20 primeiros",
         QString(40, u' ') + QStringLiteral("1234567890123456789012345"),
         {{1, 40}, {41, 25}, {0, 0}, {0, 0}},
         {QString(40, u' '), QStringLiteral("12345678901234567890"), QString(), QString()}},
        {"PIS preenchido com zeros a 20: os 12 últimos",
         LinhaArquivo({}, QStringLiteral("1"), QStringLiteral("00000000012345678901")),
         Padrao,
         {QString(40, u' '), QStringLiteral("00000000000000000001"), QStringLiteral("012345678901"),
          QString()}},
        {"PIS de 13 dígitos fica inteiro",
         LinhaArquivo({}, QStringLiteral("1"), QStringLiteral("1234567890123")),
         Padrao,
         {QString(40, u' '), QStringLiteral("00000000000000000001"), QStringLiteral("1234567890123"),
          QString()}},
        {"PIS só de zeros",
         LinhaArquivo({}, QStringLiteral("1"), QStringLiteral("0")),
         Padrao,
         {QString(40, u' '), QStringLiteral("00000000000000000001"), QStringLiteral("000000000000"),
          QString()}},
        {"posição 0 lê do começo; tamanho negativo é vazio",
         QStringLiteral("ABCDEF"),
         {{0, 3}, {1, -2}, {-5, 2}, {7, 3}},
         {QStringLiteral("ABC"), zeros20, QString(), QString()}},
    };
    for (const auto& c : casos) {
        // Punctuation goes before padding: "123.45678.90-1" leaves 11 digits and becomes
        // "012345678901". The name keeps its blanks, so "Ana" in a full line comes back 40 wide,
        // but a short line is not filled up. In "ABCDEF" a field at 7 starts past the end and is
        // empty.
        const ColaboradorLinha cortado = LinhaImportada::Corta(c.linha, c.layout);
        EXPECT_EQ(cortado.nome, c.esperado.nome) << c.caso;
        EXPECT_EQ(cortado.matricula, c.esperado.matricula) << c.caso;
        EXPECT_EQ(cortado.pis, c.esperado.pis) << c.caso;
        EXPECT_EQ(cortado.cpf, c.esperado.cpf) << c.caso;
    }
}

TEST(LinhaColaborador, PosicaoOuTamanhoQueNaoENumeroERecusado)
{
    // A blank before the number is accepted.
    const CampoLinha campo = CampoLinha::DeTextos(QStringLiteral(" 41"), QStringLiteral("20"));
    EXPECT_EQ(campo.posicao, 41);
    EXPECT_EQ(campo.tamanho, 20);
    // In the first case both texts are bad and the message names the position, so the position is
    // converted first. 99999999999 is all digits but does not fit a 32-bit int.
    const struct
    {
        QString posicao;
        QString tamanho;
        const char* mensagem;
    } casos[] = {
        {QStringLiteral("x"), QStringLiteral("x2"), "'x' não é um valor inteiro válido"},
        {QStringLiteral("1"), QString(), "'' não é um valor inteiro válido"},
        {QStringLiteral("1"), QStringLiteral("2.5"), "'2.5' não é um valor inteiro válido"},
        {QStringLiteral("99999999999"), QStringLiteral("1"), "'99999999999' não é um valor inteiro válido"},
    };
    for (const auto& c : casos) {
        try {
            CampoLinha::DeTextos(c.posicao, c.tamanho);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << c.mensagem;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

// The byte E9 before a line feed is not valid UTF-8, so that content is read as Latin-1. A line
// break at the end adds no line, but an empty line in the middle is kept, so later lines keep
// their numbers.
TEST(LinhaColaborador, ArquivoEmUtf8OuLatin1)
{
    const struct
    {
        const char* caso;
        // The byte order mark is a literal of its own because a hex escape takes every hex digit
        // that follows, and the A of "Ana" is one.
        QByteArray conteudo;
        QStringList esperado;
    } casos[] = {
        {"UTF-8 com CR LF", "Jos\xc3\xa9\r\nMaria\r\n", {QStringLiteral("José"), QStringLiteral("Maria")}},
        {"Latin-1", "Jos\xe9\nConcei\xe7\xe3o", {QStringLiteral("José"), QStringLiteral("Conceição")}},
        {"UTF-8 com marca de ordem",
         "\xef\xbb\xbf"
         "Ana\n",
         {QStringLiteral("Ana")}},
        {"linha vazia no meio conta",
         "Ana\n\nBia\n",
         {QStringLiteral("Ana"), QString(), QStringLiteral("Bia")}},
        {"arquivo vazio", "", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LinhaImportada::Linhas(c.conteudo), c.esperado) << c.caso;
}

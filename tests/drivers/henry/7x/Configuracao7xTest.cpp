/*
 * Checks how the settings of a clock pass between the SConfiguracao record, the row of text
 * columns and the settings file. Recebidas turns a record into a row, ParaEnviar turns a row back
 * into a record through a column reader, and Arquivo and LeArquivo write and read the file. Most
 * cases start from ConfiguracaoExemplo, spoil or cut one thing, and expect either ErroSistema or a
 * stated fallback value.
 */
#include "core/util/Erros.h"
#include "drivers/henry/7x/Configuracao7x.h"
#include "tests/drivers/henry/7x/Config7xExemplo.h"
#include "tests/support/Arquivos.h"

#include <gtest/gtest.h>

using Configuracao7x::Colunas;

namespace {

// The row a received example stores.
Colunas LinhaExemplo()
{
    return Configuracao7x::Recebidas(ConfiguracaoExemplo());
}

// The returned function holds its own copy of the row, so a later change to the row needs a new
// Leitor. A column that is absent reads as an empty string.
Configuracao7x::LeColuna Leitor(const Colunas& linha)
{
    return [linha](const QString& coluna) { return linha.value(coluna); };
}

// Columns that a row has but the file does not carry: LeArquivo returns the 51 columns of a
// received row less these four, 47 in all.
const QStringList ForaDoArquivo = {QStringLiteral("verificardigitaisonline"),
                                   QStringLiteral("leitorasnaoverificamdigital"), QStringLiteral("bloquear1n"),
                                   QStringLiteral("expansao")};

// Takes the row by value, so the caller's row keeps its columns.
Colunas SemAsForaDoArquivo(Colunas colunas)
{
    for (const QString& c : ForaDoArquivo)
        colunas.remove(c);
    return colunas;
}

// Cuts after the given number of lines. The last line kept loses its '\n' but not its '\r', and
// zero lines give an empty array.
QByteArray Linhas(const QByteArray& arquivo, int quantas)
{
    return arquivo.split('\n').mid(0, quantas).join('\n');
}

} // namespace

TEST(Configuracao7xTest, RecebidasGuardamCadaColunaDoRegistro)
{
    const Colunas linha = LinhaExemplo();
    EXPECT_EQ(linha.size(), 51);
    const QList<std::pair<const char*, const char*>> esperadas = {
        {"versao", "2.1.7"},   {"placa", "2"},          {"expansao", "S"},    {"modocom", "2"},
        {"teclado", "5"},      {"rele2", "6"},          {"estado1", "1"},     {"temporele2", "255"},
        {"leitor2", "7"},      {"padraod", "S"},        {"letras", "N"},      {"digitos", "14"},
        {"revista", "1"},      {"porcentagemrevista", "100"}, {"senha", "12345"}, {"ctrlacesso", "2"},
        {"catraca", "S"},      {"autoonbiometrico", "2"}, {"bloquear1n", "S"}, {"tempobloqueio", "45"},
        {"verificardigitaisonline", "S"}, {"funcoesespecificas", "N"}, {"modoentradasaida", "N"}};
    for (const auto& [coluna, valor] : esperadas)
        EXPECT_EQ(linha.value(QString::fromLatin1(coluna)), QString::fromLatin1(valor)) << coluna;
}

// The limit is the width of the text column: 200 is a valid number but has three characters, and
// -1 needs two where rele3 has room for one. The value of autoonbiometrico is the exception, since
// 17 is stored as "0" instead of stopping the whole reception.
TEST(Configuracao7xTest, ValorDoRelogioQueNaoCabeNaColunaEhRecusadoMenosAutoOn)
{
    const std::vector<std::function<void(SConfiguracao&)>> recusados = {
        [](SConfiguracao& c) { c.teclado = 12; },
        [](SConfiguracao& c) { c.rele3 = -1; },
        [](SConfiguracao& c) { c.tempobloqueio = 200; }, // tempobloqueio holds 2 characters
        [](SConfiguracao& c) { c.versao = QStringLiteral("10.20.30.40"); },
        [](SConfiguracao& c) { c.senha = QStringLiteral("123456"); },
    };
    for (size_t i = 0; i < recusados.size(); ++i) {
        // A fresh example for each case, so that one bad field alone causes the refusal.
        SConfiguracao c = ConfiguracaoExemplo();
        recusados[i](c);
        EXPECT_THROW(Configuracao7x::Recebidas(c), ErroSistema) << i;
    }
    SConfiguracao c = ConfiguracaoExemplo();
    c.autoonbiometrico = 17;
    EXPECT_EQ(Configuracao7x::Recebidas(c).value(QStringLiteral("autoonbiometrico")), QStringLiteral("0"));
}

TEST(Configuracao7xTest, EnviarLevaALinhaComOsValoresFixos)
{
    Colunas linha = LinhaExemplo();
    linha[QStringLiteral("expansao")] = QStringLiteral("N");
    const SConfiguracao enviada = Configuracao7x::ParaEnviar(Leitor(linha));
    SConfiguracao esperada = ConfiguracaoExemplo();
    esperada.expansao = false;
    // Both records are compared as rows, which covers the stored columns; flag163 is checked by
    // itself below.
    EXPECT_EQ(Configuracao7x::Recebidas(enviada), Configuracao7x::Recebidas(esperada)); // expansao not sent
    EXPECT_TRUE(enviada.flag163);
    EXPECT_TRUE(enviada.expansao == false);

    struct Caso
    {
        const char* autoOn;
        int esperado;
        int em128;
    };
    // Only "1" also sets valor128, to 3. Empty or unreadable text falls back to 0 here, while for
    // the numbers in the next test it stops the sending.
    for (const Caso& caso : {Caso{"1", 1, 3}, Caso{"0", 0, 0}, Caso{"2", 2, 0}, Caso{"", 0, 0}, Caso{"x", 0, 0}}) {
        linha[QStringLiteral("autoonbiometrico")] = QString::fromLatin1(caso.autoOn);
        const SConfiguracao c = Configuracao7x::ParaEnviar(Leitor(linha));
        EXPECT_EQ(c.autoonbiometrico, caso.esperado) << caso.autoOn;
        EXPECT_EQ(c.valor128, caso.em128) << caso.autoOn;
    }
    // An empty placa is sent as 0, unlike an empty rele1, which throws.
    linha[QStringLiteral("placa")] = QString();
    EXPECT_EQ(Configuracao7x::ParaEnviar(Leitor(linha)).placa, 0);
}

TEST(Configuracao7xTest, NumeroQueNaoLeOuNaoCabeNoCampoRecusaOEnvio)
{
    // These fail on the way to the record, by range or by reading: temporele1 takes up to 255, so
    // 256 is refused, and "1.5" is not a whole number.
    const QList<std::pair<const char*, const char*>> casos = {
        {"temporele1", "256"}, {"digitos", "-1"},    {"porcentagemrevista", "300"},
        {"rele1", ""},         {"modocom", "abc"},   {"tempobloqueio", "1.5"}};
    for (const auto& [coluna, valor] : casos) {
        Colunas linha = LinhaExemplo();
        linha[QString::fromLatin1(coluna)] = QString::fromLatin1(valor);
        EXPECT_THROW(Configuracao7x::ParaEnviar(Leitor(linha)), ErroSistema) << coluna << " " << valor;
    }
}

TEST(Configuracao7xTest, ArquivoTemAs48LinhasEVoltaAsMesmasColunas)
{
    const QByteArray arquivo = Configuracao7x::Arquivo(ConfiguracaoExemplo());
    // Compared byte for byte, so any change in line order, number format or line ending shows up
    // here.
    EXPECT_EQ(arquivo, LeArquivo(ArquivoReferencia(__FILE__, "config.CF7")));
    // The last line ends in "\r\n" as well, so the count of endings equals the count of lines.
    EXPECT_EQ(arquivo.count("\r\n"), Configuracao7x::LinhasArquivo);

    const Colunas lidas = Configuracao7x::LeArquivo(arquivo);
    EXPECT_EQ(lidas, SemAsForaDoArquivo(LinhaExemplo()));
    // Line 1 is ignored.
    QByteArray semCatraca = arquivo;
    semCatraca.replace(0, 4, "FALSE");
    EXPECT_EQ(Configuracao7x::LeArquivo(semCatraca), lidas);
}

// The shortest file accepted has 36 lines. Beyond that point missing values get defaults: flags
// become "N", the password stays empty and autoonbiometrico becomes "0".
TEST(Configuracao7xTest, ArquivoCortadoSoImportaQuandoFaltamFlagsSenhaOuAutoOn)
{
    const QByteArray arquivo = Configuracao7x::Arquivo(ConfiguracaoExemplo());
    struct Caso
    {
        int linhas;
        bool importa;
    };
    for (const Caso& caso : {Caso{47, true}, Caso{37, true}, Caso{36, true}, Caso{35, false}, Caso{31, false},
                             Caso{3, false}, Caso{0, false}}) {
        const QByteArray cortado = Linhas(arquivo, caso.linhas);
        if (!caso.importa) {
            EXPECT_THROW(Configuracao7x::LeArquivo(cortado), ErroSistema) << caso.linhas;
            continue;
        }
        const Colunas lidas = Configuracao7x::LeArquivo(cortado);
        // Even the 47-line file lacks the last line, so all accepted cases end with the fallback.
        EXPECT_EQ(lidas.value(QStringLiteral("autoonbiometrico")), QStringLiteral("0"));
        EXPECT_EQ(lidas.value(QStringLiteral("habilitarvisitantes")),
                  caso.linhas >= 47 ? QStringLiteral("S") : QStringLiteral("N"));
        EXPECT_EQ(lidas.value(QStringLiteral("senha")).isEmpty(), caso.linhas < 38) << caso.linhas;
        EXPECT_EQ(lidas.value(QStringLiteral("digitos")), QStringLiteral("14"));
    }
}

TEST(Configuracao7xTest, ArquivoComNumeroForaDoCampoOuDaColunaEhRecusado)
{
    const QByteArray arquivo = Configuracao7x::Arquivo(ConfiguracaoExemplo());
    // Line numbers count from 1, hence the index linha - 1 below.
    for (const auto& [linha, valor] : QList<std::pair<int, QByteArray>>{{20, "256"}, {29, "100"}, {5, "12"},
                                                                       {36, "x"}, {4, ""}}) {
        QList<QByteArray> linhas = arquivo.split('\n');
        // Splitting at '\n' leaves '\r' at the end of each piece, so it is put back and the value
        // alone differs from a good file.
        linhas[linha - 1] = valor + '\r';
        EXPECT_THROW(Configuracao7x::LeArquivo(linhas.join('\n')), ErroSistema) << linha;
    }
}

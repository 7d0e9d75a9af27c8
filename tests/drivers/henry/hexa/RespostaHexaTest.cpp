/*
 * Pins down the text layer of the Hexa protocol, with no socket or clock involved. SeparaResposta
 * splits a reply into index, command, code and data, and the parsers turn those data into lines,
 * counts or pages; the last tests cover the return texts and the request builders. Replies may end
 * in zero bytes, so many cases carry some. Unusable input gives an empty optional from
 * SeparaResposta and ErroSistema from several of the others.
 */
#include "drivers/henry/hexa/RespostaHexa.h"
#include "core/util/Erros.h"
#include "drivers/henry/hexa/ComandosHexa.h"
#include "drivers/henry/hexa/TextosHexa.h"

#include <gtest/gtest.h>

using namespace Hexa;

namespace {

// Builds the padding by length, since a zero byte in a string literal would end the text when it
// is converted to QByteArray.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

} // namespace

TEST(RespostaHexa, SeparaIndiceComandoCodigoEDados)
{
    struct Caso
    {
        QByteArray texto;
        bool valida;
        QByteArray comando;
        int codigo;
        bool temDados;
        QByteArray dados;
    };
    // temDados follows the + after the code: "01+EA+04" has none, while "01+RR+113+" has one with
    // nothing behind it. Zeros straight after the code count as padding and not as data.
    const Caso casos[] = {
        {"01+RH+00+01/02/24 10:20:30]00/00/00]00/00/00", true, "RH", 0, true,
         "01/02/24 10:20:30]00/00/00]00/00/00"},
        {"01+EA+04", true, "EA", 4, false, ""},
        {"01+EH+00" + zeros(8), true, "EH", 0, false, ""},
        {"01+RU+00+3+a[b]c", true, "RU", 0, true, "3+a[b]c"},
        {"01+RR+113+", true, "RR", 113, true, ""},
        {"01+RH+xx", false, "", 0, false, ""},
        {"01+RH+", false, "", 0, false, ""},
        {"ab+RH+00", false, "", 0, false, ""},
        {"01+RH", false, "", 0, false, ""},
        {"", false, "", 0, false, ""},
    };
    for (const Caso& caso : casos) {
        const std::optional<RespostaHexa> r = SeparaResposta(caso.texto);
        ASSERT_EQ(r.has_value(), caso.valida) << caso.texto.constData();
        if (!r)
            continue;
        EXPECT_EQ(r->indice, 1);
        EXPECT_EQ(r->comando, caso.comando);
        EXPECT_EQ(r->codigo, caso.codigo);
        EXPECT_EQ(r->temDados, caso.temDados);
        EXPECT_EQ(r->dados, caso.dados);
        // inicioDados indexes the original text, 9 for "01+RH+00+...". Where there are no data it
        // has to lie at or past the end, even behind the eight zeros of the EH case.
        EXPECT_EQ(caso.texto.mid(r->inicioDados), caso.dados);
    }
}

TEST(RespostaHexa, LinhasDeListaEConfiguracoesIgnoramOsZerosFinais)
{
    EXPECT_EQ(LeListaRetorno("01/02/24 10:20:30]00/00/00]00/00/00" + zeros(5)),
              (QStringList{"01/02/24 10:20:30", "00/00/00", "00/00/00"}));
    EXPECT_EQ(LeListaRetorno(""), QStringList{""});
    // The text is cut at each ] and the ] is put back, so what follows the last one gives a
    // closing empty line.
    const QStringList esperado{"IP[10.0.0.5]", "PORTA_TCP[3000]", ""};
    EXPECT_EQ(LeConfiguracoes("IP[10.0.0.5]PORTA_TCP[3000]" + zeros(7)), esperado);
    EXPECT_EQ(LeConfiguracoes("IP[10.0.0.5]PORTA_TCP[3000"), esperado) << "the last value may lack its ]";
    EXPECT_EQ(LeConfiguracoes(zeros(4)), QStringList{""});
}

TEST(RespostaHexa, ContagemEPaginas)
{
    EXPECT_EQ(LeContagem("R]25" + zeros(3)), 25);
    EXPECT_EQ(LeContagem("U]0"), 0);
    // The largest count accepted, nine digits; one more is refused below, as are a missing number,
    // a minus sign and an exponent.
    EXPECT_EQ(LeContagem("R]999999999"), MaximoContagem);
    for (const char* dados : {"R]", "R]-1", "R]1000000000", "R]2147483648", "R]1e3"})
        EXPECT_THROW(LeContagem(dados), ErroSistema) << dados;

    const Pagina usuarios = LeUsuarios("2+012345678901[ANA[1[2[7}99]012345678902[RUI[0[1[8" + zeros(3));
    EXPECT_EQ(usuarios.linhas, (QStringList{"012345678901[ANA[1[2[7}99", "012345678902[RUI[0[1[8"}));
    EXPECT_EQ(usuarios.avanco, 2);

    // An owner can come more than once: repeats stay, and avanco counts the 3 entries, not the 2
    // distinct owners.
    const Pagina donos = LeDonosDigitais("L]7]7]8" + zeros(9));
    EXPECT_EQ(donos.linhas, (QStringList{"7", "7", "8"}));
    EXPECT_EQ(donos.avanco, 3);
    EXPECT_FALSE(donos.vazia);
    const Pagina vazia = LeDonosDigitais("L]" + zeros(14));
    EXPECT_TRUE(vazia.vazia);
    EXPECT_TRUE(vazia.linhas.isEmpty());
}

TEST(RespostaHexa, DigitaisPelaPosicaoComQualquerByte)
{
    QByteArray a(TamanhoDigital, '\0');
    QByteArray b(TamanhoDigital, '\x7f');
    // Fills the template with the protocol's own separators, ETX and zero, so a parser that
    // searched for { or } instead of counting TamanhoDigital bytes would go wrong.
    for (int i = 0; i < TamanhoDigital; ++i)
        a[i] = "{}\x03\0]+"[i % 6];
    // A zero as the last template byte, right before the padding: trimming zeros before cutting by
    // length would lose it.
    b[TamanhoDigital - 1] = '\0';
    const QByteArray dados = "D]00000000000000000007}2}0{" + a + "1{" + b + zeros(11);
    const QStringList linhas = LeDigitais(dados);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], QStringLiteral("00000000000000000007"));
    EXPECT_EQ(linhas[1], QString::fromLatin1(a.toHex().toUpper()));
    EXPECT_EQ(linhas[2], QString::fromLatin1(b.toHex().toUpper()));
    EXPECT_EQ(LeDigitais("D]7}0}"), QStringList{"7"});
    EXPECT_THROW(LeDigitais("D]7}2}0{" + a + "1{" + b.left(100)), ErroSistema)
        << "a template that breaks off";
    EXPECT_THROW(LeDigitais("D]7}x}"), ErroSistema);
}

TEST(RespostaHexa, DigitalPorDedoEQuantidade)
{
    EXPECT_EQ(LeDigitalPorDedo("T]7}B}B}2}5{ABCDE  " + zeros(3)), QStringLiteral("ABCDE"));
    EXPECT_THROW(LeDigitalPorDedo("T]7}B}B}2"), ErroSistema);
    EXPECT_EQ(LeQuantidadeDedos("Q]7}3" + zeros(2)), QStringList{"3"});
    // A missing count reads as 0 and is not an error, unlike the missing template above.
    EXPECT_EQ(LeQuantidadeDedos("Q]7"), QStringList{"0"});
}

TEST(RespostaHexa, Registros)
{
    const QList<QByteArray> linhas = LeRegistros("N]0000000013010220240801012345678901\r\n"
                                                 "0000000023010220240802012345678901\r\n" +
                                                 zeros(6));
    EXPECT_EQ(linhas, (QList<QByteArray>{"0000000013010220240801012345678901",
                                         "0000000023010220240802012345678901"}));
}

TEST(TextosHexa, CodigosComESemTexto)
{
    EXPECT_EQ(TextoRetorno(0), QStringLiteral("Operação ocorreu normalmente"));
    EXPECT_EQ(TextoRetorno(4), QStringLiteral("Não está autorizado para este comando"));
    EXPECT_EQ(TextoRetorno(9), QStringLiteral("Não está autenticado"));
    EXPECT_EQ(TextoRetorno(55), QStringLiteral("Reservado"));
    EXPECT_EQ(TextoRetorno(61), QStringLiteral("Matrícula já existe"));
    EXPECT_EQ(TextoRetorno(113), QStringLiteral("Não encontrou registro com NSR informado"));
    EXPECT_EQ(TextoRetorno(124), QStringLiteral("Erro ao setar posição"));
    // A gap in the table, a code above 124 and a negative one: TextoCodigo has nothing for them,
    // and TextoRetorno falls back on a text that holds the number.
    for (const int codigo : {2, 125, -3}) {
        EXPECT_EQ(TextoCodigo(codigo), std::nullopt);
        EXPECT_TRUE(TextoRetorno(codigo).contains(QString::number(codigo))) << codigo;
    }
}

TEST(ComandosHexa, TextosDosPedidos)
{
    // Quantity first, then the number to start from: 10 records from 21 on.
    EXPECT_EQ(RequisicaoRegistros(10, 21), QStringLiteral("01+RR+00+N+10]21"));
    EXPECT_EQ(RequisicaoUsuarios(30), QStringLiteral("01+RU+00+30]30"));
    EXPECT_EQ(RequisicaoDonosDigitais(0), QStringLiteral("01+RD+00+L]50}0"));
    EXPECT_EQ(RequisicaoStatus(u'R'), QStringLiteral("01+RQ+00+R"));
    EXPECT_EQ(RequisicaoLeDataHora(), QStringLiteral("01+RH+00"));
    EXPECT_EQ(RequisicaoDigitalPorDedo(QStringLiteral("7"), 2), QStringLiteral("01+RD+00+T]7}B}B}2"));
    EXPECT_EQ(RequisicaoEnviaDigitalPorDedo(QStringLiteral("7"), 0, QStringLiteral("AB12")),
              QStringLiteral("01+ED+00+T]7}B}B}0}4{AB12"));
    EXPECT_EQ(RequisicaoDataHora(QDateTime(QDate(2024, 2, 1), QTime(10, 20, 30))),
              QStringLiteral("01+EH+00+01/02/24 10:20:30]00/00/00]00/00/00"));
    // The name loses its accents and its [ ] and +, which are separators in the protocol. The 3
    // counts the list after it: 7, 99 and 100.
    EXPECT_EQ(RequisicaoColaborador({u'A',
                                     QStringLiteral("012345678901"),
                                     QStringLiteral("JOÃO [DA] SILVA+"),
                                     true,
                                     QStringLiteral("7"),
                                     {QStringLiteral("99"), QStringLiteral("100")}}),
              QStringLiteral("01+EU+00+1+A[012345678901[JOAO DA SILVA[1[3[7}99}100"));
    // A separator in an identifying field is refused rather than removed as in the name, since
    // dropping it would leave a different identifier.
    EXPECT_THROW(RequisicaoColaborador({u'I', QStringLiteral("0123]"), {}, false, QStringLiteral("7"), {}}),
                 ErroSistema);
    EXPECT_THROW(RequisicaoColaborador({u'X', QStringLiteral("1"), {}, false, QStringLiteral("7"), {}}),
                 ErroSistema);
    EXPECT_THROW(RequisicaoDigitais(QStringLiteral("7}8")), ErroSistema);
}

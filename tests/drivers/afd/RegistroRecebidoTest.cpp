#include "drivers/afd/RegistroRecebido.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

namespace {

constexpr qsizetype Tamanho671Tipo4 = 73;

// A line of NSR 7 of `tipo` and `tamanho` characters: its dates and times ones that
// exist, in the 671 form when the type has only that layout or the length is its 671
// one, the rest "0".
QByteArray Linha(char tipo, qsizetype tamanho)
{
    const bool layout671 = tipo >= '6' || tamanho == (tipo == '2'   ? 331
                                                      : tipo == '3' ? 50
                                                      : tipo == '4' ? Tamanho671Tipo4
                                                                    : 118);
    const QByteArray momento = layout671 ? "2024-02-01T08:00:00-0300" : "010220240800";
    QByteArray linha = (QByteArray("000000007") + tipo + momento).leftJustified(tamanho, '0');
    if (tipo == '4' && tamanho == Tamanho671Tipo4)
        linha.replace(34, 24, momento);
    else if (tipo == '4')
        linha.replace(22, 12, momento);
    else if (tipo == '7')
        linha.replace(46, 24, momento);
    return linha.left(tamanho);
}

QString Recusa(const QByteArray& linha)
{
    try {
        (void)RegistroRecebido(linha, 5);
    } catch (const ErroSistema& e) {
        return e.mensagem();
    }
    return {};
}

} // namespace

TEST(RegistroRecebido, CadaTipoComOTamanhoDoSeuLayout)
{
    struct Caso
    {
        char tipo;
        QList<qsizetype> tamanhos; // accepted; one less and one more are refused
        QString esperados;
    };
    const Caso casos[] = {
        {'2', {299, 331}, QStringLiteral("299 (Portaria 1510) ou 331 (Portaria 671)")},
        {'3', {34, 50}, QStringLiteral("34 (Portaria 1510) ou 50 (Portaria 671)")},
        {'4', {34, 73}, QStringLiteral("34 (Portaria 1510) ou 73 (Portaria 671)")},
        {'5', {87, 118}, QStringLiteral("87 (Portaria 1510) ou 118 (Portaria 671)")},
        {'6', {36}, QStringLiteral("36 (Portaria 671)")},
        {'7', {137}, QStringLiteral("137 (Portaria 671)")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        for (const qsizetype tamanho : caso.tamanhos) {
            const RegistroAFD registro = RegistroRecebido(Linha(caso.tipo, tamanho), 5);
            EXPECT_EQ(registro.nsr, 7);
            EXPECT_EQ(registro.linha, Linha(caso.tipo, tamanho));
        }
        for (const qsizetype tamanho : {qsizetype(10), caso.tamanhos.first() - 1, caso.tamanhos.last() + 1}) {
            EXPECT_EQ(
                Recusa(Linha(caso.tipo, tamanho)),
                QStringLiteral("O equipamento enviou o registro de NSR 7 com %1 caracteres; um registro "
                               "do tipo %2 tem %3.")
                    .arg(tamanho)
                    .arg(QLatin1Char(caso.tipo))
                    .arg(caso.esperados))
                << tamanho;
        }
    }
}

TEST(RegistroRecebido, NsrTipoELinhasSemTipo)
{
    const QString semNsr =
        QStringLiteral("O equipamento enviou um registro sem NSR válido no lote a partir do NSR 5.");
    struct Caso
    {
        const char* nome;
        QByteArray linha;
        QString recusa; // empty: taken as it came
    };
    const Caso casos[] = {
        {"empty", "", semNsr},
        {"eight digits", "00000007", semNsr},
        {"a letter in the NSR", "00000x0073" + QByteArray(24, '0'), semNsr},
        {"a sign in the NSR", "-00000073" + QByteArray(25, '0'), semNsr},
        {"NSR 0", "0000000003" + QByteArray(24, '0'), semNsr},
        {"the NSR alone", "000000007",
         QStringLiteral("O equipamento enviou o registro de NSR 7 sem o tipo.")},
        {"type 1", Linha('1', 232),
         QStringLiteral("O equipamento enviou o registro de NSR 7 com o tipo 1, que o AFD não tem.")},
        {"type 9", Linha('9', 46),
         QStringLiteral("O equipamento enviou o registro de NSR 7 com o tipo 9, que o AFD não tem.")},
        {"a letter for the type", "000000007X" + Linha('3', 34).mid(10),
         QStringLiteral("O equipamento enviou o registro de NSR 7 com o tipo X, que o AFD não tem.")},
        {"a blank for the type", "000000007 " + QByteArray(400, 'A'),
         QStringLiteral("O equipamento enviou o registro de NSR 7 com o tipo  , que o AFD não tem.")},
        {"dated 32/13", Linha('3', 34).replace(10, 8, "32132024"),
         QStringLiteral("O equipamento enviou o registro de NSR 7, do tipo 3, com o campo data inválido.")},
        {"at 24:00", Linha('3', 34).replace(18, 4, "2400"),
         QStringLiteral("O equipamento enviou o registro de NSR 7, do tipo 3, com o campo hora inválido.")},
        {"671, dated 2024-13-01", Linha('3', 50).replace(15, 2, "13"),
         QStringLiteral(
             "O equipamento enviou o registro de NSR 7, do tipo 3, com o campo data e hora inválido.")},
        {"adjusted to 31/04", Linha('4', 34).replace(22, 8, "31042024"),
         QStringLiteral(
             "O equipamento enviou o registro de NSR 7, do tipo 4, com o campo data ajustada inválido.")},
        // What clocks fill in their own ways is no reason to refuse a punch.
        {"671 CRC not hexadecimal", Linha('3', 50).replace(46, 4, "ZZZZ"), {}},
        {"PIS with a letter", Linha('3', 34).replace(22, 12, "01234567890X"), {}},
    };
    // A Superfacil clock's line of no type is taken as it came.
    for (const QByteArray& semTipo : {QByteArray("000000007X"), "000000007 " + QByteArray(400, 'A')})
        EXPECT_EQ(RegistroRecebido(semTipo, 5, RegistroSemTipo::Aceito).linha, semTipo);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Recusa(caso.linha), caso.recusa);
        if (caso.recusa.isEmpty()) {
            EXPECT_EQ(RegistroRecebido(caso.linha, 5).linha, caso.linha);
        }
    }
}

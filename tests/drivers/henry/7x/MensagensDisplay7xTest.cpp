/*
 * Checks the functions of MensagensDisplay7x on rows and times built in memory, with no window,
 * database or clock. The first test fixes the rule a style gives for the two display lines at a
 * set hour, and how a style's code maps to its position in a list. The second turns a row of
 * standard messages into SMsgPadrao and back. The third builds an SMsgEspecifica from a row and a
 * list of matriculas; there the style is stored as a position and sent as a code.
 */
#include "drivers/henry/7x/MensagensDisplay7x.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

using namespace MensagensDisplay7x;

namespace {

// Monday 6 May 2024.
QDateTime As(const char* hora)
{
    // The weekday counts as much as the hour, because the date rules print it as "seg". hora must
    // have the form HH:mm, since fromString gives an invalid time for other text.
    return QDateTime(QDate(2024, 5, 6),
                     QTime::fromString(QString::fromLatin1(hora), QStringLiteral("HH:mm")));
}

} // namespace

TEST(MensagensDisplay7x, RegrasDosCincoEstilosEmHorasFixas)
{
    // Style 4 comes five times to catch the edges of the greeting: 11:59 is still "Bom dia" and
    // 12:00 already "Boa tarde", 17:59 still "Boa tarde" and 18:00 "Boa noite". The standard
    // message keeps "Boa tarde" at these hours; the specific one follows the time.
    const struct
    {
        int posicao;
        const char* hora;
        const char* padrao; // line 1 of the standard messages
        const char* especifica;
        bool linha1Livre;
        bool linha2Livre;
    } casos[] = {
        {0, "09:15", "", "", false, false},
        {1, "09:15", "0000000000000001", "000000000001", false, true},
        {2, "09:15", " 09:15 seg 06/05", "09:15 seg 06/05", false, true},
        {3, "09:15", "", "", true, true},
        {4, "00:00", "Boa tarde", "Bom dia", false, true},
        {4, "11:59", "Boa tarde", "Bom dia", false, true},
        {4, "12:00", "Boa tarde", "Boa tarde", false, true},
        {4, "17:59", "Boa tarde", "Boa tarde", false, true},
        {4, "18:00", "Boa tarde", "Boa noite", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.hora) + " " + std::to_string(c.posicao));
        const auto padrao = RegraPadrao(Estilos().at(c.posicao).codigo, As(c.hora));
        const auto especifica = RegraEspecifica(c.posicao, As(c.hora));
        // Both results are dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(padrao && especifica);
        EXPECT_EQ(padrao->linha1, QString::fromUtf8(c.padrao));
        EXPECT_EQ(especifica->linha1, QString::fromUtf8(c.especifica));
        for (const RegraEstilo& r : {*padrao, *especifica}) {
            EXPECT_EQ(r.linha1Livre, c.linha1Livre);
            EXPECT_EQ(r.linha2Livre, c.linha2Livre);
        }
    }
    EXPECT_EQ(QStringLiteral(" 09:15 seg 06/05").size(), 16);
    EXPECT_EQ(Amostra(QDateTime(QDate(2024, 5, 5), QTime(23, 1))), QStringLiteral("23:01 dom 05/05"));
    EXPECT_FALSE(RegraPadrao(1, As("09:15")));
    EXPECT_FALSE(RegraEspecifica(5, As("09:15")));
    EXPECT_EQ(Posicao(EstilosPadrao(), 1), std::nullopt);
    // A position counts within its own list: 169 is at 1 here but at 2 among the codes of the
    // specific messages below, so a position must not be carried from one list to the other.
    EXPECT_EQ(Posicao(EstilosPadrao(), 169), 1);
    EXPECT_EQ(Posicao(Estilos(), 179), 4);
}

TEST(MensagensDisplay7x, MsgPadraoDaLinhaEDeVolta)
{
    QVariantMap linha = {
        {QStringLiteral("padraoestilo"), 1},
        {QStringLiteral("padraolinha1"), QStringLiteral("BEM VINDO")},
        {QStringLiteral("padraolinha2"), QString()},
        {QStringLiteral("entradaestilo"), 189},
        {QStringLiteral("entradalinha1"), QString()},
        {QStringLiteral("entradalinha2"), QStringLiteral("ENTRADA")},
        {QStringLiteral("entradaduracao"), QStringLiteral("99")},
        {QStringLiteral("saidaestilo"), 0},
        {QStringLiteral("saidalinha1"), QStringLiteral("ATE")},
        {QStringLiteral("saidalinha2"), QStringLiteral("LOGO")},
        {QStringLiteral("saidaduracao"), QStringLiteral("5")},
    };
    const SMsgPadrao m = MsgPadrao(linha);
    EXPECT_EQ(m.padrao.estilo, 1); // the initial row's style goes as it is
    EXPECT_EQ(m.padrao.duracao, 0);
    EXPECT_EQ(m.entrada.estilo, 189);
    EXPECT_EQ(m.entrada.duracao, 99);
    EXPECT_EQ(m.entrada.linha2, QStringLiteral("ENTRADA"));
    EXPECT_EQ(m.saida.duracao, 5);
    const QVariantMap volta = LinhaMsgPadrao(m);
    // Compared as text because the row mixes numbers and strings: a duration that went in as "99"
    // may come back as the number 99.
    for (auto i = volta.constBegin(); i != volta.constEnd(); ++i)
        EXPECT_EQ(i.value().toString(), linha.value(i.key()).toString()) << i.key().toStdString();
    EXPECT_FALSE(volta.contains(QStringLiteral("padraoduracao")));

    // Empty and non-numeric text, then values outside 0 to 255. The other columns stay valid, so
    // the throw can come only from saidaduracao.
    for (const char* ruim : {"", "x", "-1", "256", "300"}) {
        linha[QStringLiteral("saidaduracao")] = QString::fromLatin1(ruim);
        EXPECT_THROW(MsgPadrao(linha), ErroSistema) << ruim;
    }
}

TEST(MensagensDisplay7x, MsgEspecificaComEstiloPelaPosicaoEColaboradores)
{
    const QString texto = TextoColaboradores({QStringLiteral("57"), QStringLiteral("4410")});
    // Each matricula is filled with zeros on the left up to 20 characters: 18 before "57", 16
    // before "4410", 40 characters together. A longer one, such as the 22 characters below, is
    // neither cut nor filled.
    EXPECT_EQ(texto, QString(18, u'0') + QStringLiteral("57") + QString(16, u'0') + QStringLiteral("4410"));
    EXPECT_EQ(texto.size(), 40);
    EXPECT_EQ(TextoColaboradores({QString(22, u'1')}), QString(22, u'1'));

    QVariantMap linha = {{QStringLiteral("idmsgespecifica"), 7},
                         {QStringLiteral("tododia"), QStringLiteral("N")},
                         {QStringLiteral("data"), QDate(2024, 12, 25)},
                         {QStringLiteral("estilo"), QStringLiteral("2")},
                         {QStringLiteral("duracao"), QStringLiteral("255")},
                         {QStringLiteral("linha1"), QStringLiteral("FELIZ")},
                         {QStringLiteral("linha2"), QStringLiteral("NATAL")},
                         {QStringLiteral("ativo"), QStringLiteral("S")}};
    const int codigos[] = {190, 189, 169, 0, 179};
    for (int posicao = 0; posicao < 5; ++posicao) {
        // The last turn leaves "4" in the row, so the messages built after the loop have style
        // 179, not that of the "2" set above.
        linha[QStringLiteral("estilo")] = QString::number(posicao);
        EXPECT_EQ(MsgEspecifica(linha, {}).mensagem.estilo, codigos[posicao]);
    }
    const SMsgEspecifica m = MsgEspecifica(linha, {QStringLiteral("57")});
    EXPECT_EQ(m.mensagem.duracao, 255);
    EXPECT_EQ(m.data, QDate(2024, 12, 25));
    EXPECT_FALSE(m.todoDia);
    EXPECT_EQ(m.colaboradores, QString(18, u'0') + QStringLiteral("57"));
    EXPECT_EQ(MsgEspecifica(linha, {}).colaboradores, QString());
    EXPECT_EQ(TextoMensagem(linha), QStringLiteral("FELIZ            NATAL           "));
    EXPECT_EQ(TextoData(linha), QStringLiteral("25/12/2024"));

    const struct
    {
        const char* coluna;
        QVariant valor;
    } ruins[] = {{"duracao", QStringLiteral("300")},
                 {"duracao", QString()},
                 {"estilo", QStringLiteral("5")},
                 {"estilo", QString()},
                 {"data", QVariant()}};
    for (const auto& r : ruins) {
        QVariantMap errada = linha;
        errada[QString::fromLatin1(r.coluna)] = r.valor;
        EXPECT_THROW(MsgEspecifica(errada, {}), ErroSistema) << r.coluna;
    }
    linha[QStringLiteral("tododia")] = QStringLiteral("S");
    linha[QStringLiteral("data")] = QVariant();
    EXPECT_TRUE(MsgEspecifica(linha, {}).todoDia);
    EXPECT_EQ(TextoData(linha), QStringLiteral("Todo dia"));
}

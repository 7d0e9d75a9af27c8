/*
 * Checks the functions that build request payloads for the clock and those that read its replies.
 * Builders turn structured data into a "+"-separated header and a body split by brackets and
 * braces; readers take such bodies apart again. The first tests compare exact bytes, refuse codes
 * that contain a separator and feed the readers short or broken replies. The last one sends
 * requests through TrocaPrisma to a fake clock, so what one command stores is read back by
 * another, and its steps depend on that order.
 */
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/TextosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"

#include <gtest/gtest.h>

using namespace Prisma;

namespace {

// Makes a recognisable template: every third byte is seed × 7 + i, cut to 8 bits, and the rest are
// 3. With seed 0, byte 93 is ']' and byte 123 is '{', so separators occur inside the binary data
// and a reader that searched for them would cut the template short.
QByteArray digital(char semente)
{
    QByteArray d(TamanhoDigital, '\x03');
    for (int i = 0; i < d.size(); i += 3)
        d[i] = static_cast<char>(semente * 7 + i);
    return d;
}

const QString M42 = QStringLiteral("00000000000000000042");

} // namespace

// Free text is cleaned on the way: "Açougue [Sá] & Cia" becomes "Acougue Sa E Cia". A
// daylight-saving date left out is sent as 00/00/00, and a status query keeps just the first
// letter, so "Rxyz" asks for "R".
TEST(ComandosPrisma, Requisicoes)
{
    const QByteArray d0 = digital(0);
    // The requests are built while the array is initialised, so a builder that throws ends the
    // test before the first comparison.
    struct Caso
    {
        QByteArray obtido;
        // In EU requests the number before the matricula counts it together with the reference
        // codes: two codes give 3, none gives 1. The name "Ana %1 [x]" shows that a "%1" typed by
        // a user survives and is not taken for a placeholder of QString::arg().
        QByteArray esperado;
    } casos[] = {
        {RequisicaoRC(DadosChaves({QStringLiteral("NR_REP"), QStringLiteral("MAC")})), "0+RC+00+NR_REP]MAC"},
        {RequisicaoEC(DadosConfiguracoes({{QStringLiteral("NR_EQUIP"), QStringLiteral("1")},
                                          {QStringLiteral("VOLUME"), QStringLiteral("5")}})),
         "4+EC+00+NR_EQUIP[1]VOLUME[5]"},
        {RequisicaoRE(), "0+RE+0"},
        {RequisicaoEE(DadosEmpregador({"1", "11222333000181", "0", QStringLiteral("Açougue [Sá] & Cia"),
                                       QStringLiteral("Rua {A}+B")})),
         "4+EE+00+1]11222333000181]0]Acougue Sa E Cia]Rua AB"},
        {RequisicaoRH(), "0+RH+0"},
        {RequisicaoEH(DadosDataHora(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)))),
         "0+EH+0+05/03/24 07:08:09]00/00/00]00/00/00"},
        {RequisicaoEH(DadosDataHora(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)), QDate(2024, 11, 3),
                                    QDate(2025, 2, 16))),
         "0+EH+0+31/12/24 23:59:58]03/11/24]16/02/25"},
        {RequisicaoRQ(QStringLiteral("D")), "0+RQ+0+D"},
        {RequisicaoRQ(QStringLiteral("Rxyz")), "0+RQ+0+R"},
        {RequisicaoRU(0), "0+RU+00+1]0"},
        {RequisicaoRU(12), "0+RU+00+1]12"},
        {RequisicaoListaDigitais(50), "0+RD+00+L]50}50"},
        {RequisicaoDigitais(M42), "0+RD+00+D]" + M42.toLatin1()},
        {RequisicaoED(DadosDigitais(M42, {d0, digital(1)})),
         "0+ED+00+D]" + M42.toLatin1() + "}2}0{" + d0 + "1{" + digital(1)},
        {RequisicaoED(DadosExclusaoDigitais(M42)), "0+ED+00+E]" + M42.toLatin1()},
        // Without reference codes: the count 1 and the matricula alone in the last field.
        {RequisicaoEU(
             DadosColaborador({"I", "012345678901", QStringLiteral("José da Silva"), true, M42, {}})),
         "0+EU+00+1+I[012345678901[Jose da Silva[1[1[" + M42.toLatin1()},
        {RequisicaoEU(DadosColaborador({"E",
                                        "012345678901",
                                        QStringLiteral("Ana %1 [x]"),
                                        false,
                                        M42,
                                        {QStringLiteral("4567"), QStringLiteral("89")}})),
         "0+EU+00+1+E[012345678901[Ana %1 x[0[3[" + M42.toLatin1() + "}4567}89"},
        {RequisicaoRR(10, 21), "0+RR+00+N]10]21"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
}

// Names are cleaned, but codes are refused: dropping a character from a pis or matricula would
// silently point to another person, and leaving a separator in would shift the fields.
TEST(ComandosPrisma, CodigosComSeparadorSaoRecusados)
{
    // Supplies a valid operation and name, so the code under test is the one thing that can cause
    // the throw.
    const auto colaborador = [](QString pis, QString matricula, QStringList referencias) {
        return ColaboradorPrisma{"I", pis, QStringLiteral("Ana"), false, matricula, referencias};
    };
    EXPECT_THROW(DadosColaborador(colaborador("0123+5678901", M42, {})), ErroSistema);
    // Sent as it is, "42}1" would read as matricula 42 followed by reference code 1.
    EXPECT_THROW(DadosColaborador(colaborador("012345678901", "42}1", {})), ErroSistema);
    EXPECT_THROW(DadosColaborador(colaborador("012345678901", M42, {"4[5"})), ErroSistema);
    // Control characters are refused as well as separators.
    EXPECT_THROW(DadosColaborador(colaborador("012345678901", M42, {QStringLiteral("4\n5")})), ErroSistema);
    EXPECT_THROW(DadosColaborador({"X", "012345678901", "Ana", false, M42, {}}), ErroSistema);
    // Configuration values are not cleaned either: "Bom]dia" would end the value at "Bom" and
    // leave "dia" to be read as the next key.
    EXPECT_THROW(DadosConfiguracoes({{QStringLiteral("MSG_DISPLAY"), QStringLiteral("Bom]dia")}}),
                 ErroSistema);
    EXPECT_THROW(DadosConfiguracoes({{QStringLiteral("VOL[UME"), QStringLiteral("5")}}), ErroSistema);
    EXPECT_THROW(DadosChaves({QStringLiteral("A]B")}), ErroSistema);
    EXPECT_THROW(DadosEmpregador({"1", "112{2", "0", "Empresa", "Local"}), ErroSistema);
    EXPECT_THROW(DadosExclusaoDigitais(QStringLiteral("4]2")), ErroSistema);
    EXPECT_THROW(RequisicaoDigitais(QStringLiteral("4+2")), ErroSistema);
    // There is no letter to send, and an empty query is an error instead of a request with a blank
    // body.
    EXPECT_THROW(RequisicaoRQ(QString()), ErroSistema);
    // A template must have exactly the fixed size, since the reader finds its end by length.
    EXPECT_THROW(DadosDigitais(M42, {QByteArray(383, 'x')}), ErroSistema);
    // Eleven templates of the right size still fail, so the number per person is limited too.
    EXPECT_THROW(DadosDigitais(M42, QList<QByteArray>(11, digital(0))), ErroSistema);
    // The euro sign is outside Latin-1, and a ready-made body holding it is refused instead of
    // being sent with a substitute character.
    EXPECT_THROW(RequisicaoEC(QStringLiteral("MSG_DISPLAY[€]")), ErroSistema);
    try {
        DadosConfiguracoes({{QStringLiteral("SENHA_MENU"), QStringLiteral("12]34")}});
        // Reached if nothing was thrown; FAIL() then returns from the test.
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("SENHA_MENU")));
        EXPECT_FALSE(e.mensagem().contains(QStringLiteral("12]34"))); // the value may be a password
    }
    // Letters of the 8-bit code page that have no plain form stay.
    EXPECT_EQ(TextoLivre(QStringLiteral("Ação\t+[Ü]{ñ}\x7F€ok")), QStringLiteral("AcaoUñok"));
}

TEST(ComandosPrisma, LeituraDasRespostas)
{
    // The last value has no closing bracket and is still read as "5".
    EXPECT_EQ(LeConfiguracoes("NR_REP[00004]MAC[AA:BB]VOLUME[5"),
              (QList<QPair<QString, QString>>{{"NR_REP", "00004"}, {"MAC", "AA:BB"}, {"VOLUME", "5"}}));
    // An empty value still yields its pair, so a key that is set to nothing differs from a key
    // that is absent.
    EXPECT_EQ(LeConfiguracoes("A[]B[x]"), (QList<QPair<QString, QString>>{{"A", ""}, {"B", "x"}}));
    EXPECT_TRUE(LeConfiguracoes("").isEmpty());

    // The fifth field takes the rest of the reply, so a ']' inside the address does not cut it.
    const Empregador e = LeEmpregador("1]11222333000181]0]Empresa]Rua A] fundos");
    EXPECT_EQ(QStringList({e.tipo, e.documento, e.cei, e.razaoSocial, e.localTrabalho}),
              QStringList({"1", "11222333000181", "0", "Empresa", "Rua A] fundos"}));
    // A reply that ends early leaves the remaining fields empty and does not throw.
    const Empregador curto = LeEmpregador("2]123");
    EXPECT_EQ(QStringList({curto.tipo, curto.documento, curto.cei, curto.razaoSocial, curto.localTrabalho}),
              QStringList({"2", "123", "", "", ""}));

    const DataHoraPrisma dh = LeDataHora("05/03/24 07:08:09]03/11/24]16/02/25");
    EXPECT_EQ(QStringList({dh.relogio, dh.inicioVerao, dh.fimVerao}),
              QStringList({"05/03/24 07:08:09", "03/11/24", "16/02/25"}));

    EXPECT_EQ(LeStatus("R]21").chave, QStringLiteral("R"));
    EXPECT_EQ(LeStatus("R]21").valor, QStringLiteral("21"));
    // The split is at the first ']' and later ones belong to the value; with no ']' the whole
    // reply is the key.
    EXPECT_EQ(LeStatus("QP]3]x").valor, QStringLiteral("3]x"));
    EXPECT_EQ(LeStatus("D").chave, QStringLiteral("D"));

    // The count 3 covers the matricula and two codes, the same rule the builder follows.
    const ColaboradorPrisma c = LeColaborador("1+012345678901[ANA[1[3[" + M42.toLatin1() + "}4567}89");
    EXPECT_EQ(c.pis, QStringLiteral("012345678901"));
    EXPECT_EQ(c.nome, QStringLiteral("ANA"));
    EXPECT_TRUE(c.biometria);
    EXPECT_EQ(c.matricula, M42);
    EXPECT_EQ(c.referencias, QStringList({"4567", "89"}));
    // An empty reply and one with blank fields both give an empty pis, so that is the field to
    // test before using the result.
    EXPECT_TRUE(LeColaborador("").pis.isEmpty());
    EXPECT_TRUE(LeColaborador("1+[[0[1[").pis.isEmpty());
    EXPECT_TRUE(LeColaborador("1+[[0[1[").referencias.isEmpty());

    // A matricula appears once for each of its templates, and the repeats are kept.
    EXPECT_EQ(LeListaDigitais("L]0042]0042]0043"), QStringList({"0042", "0042", "0043"}));
    EXPECT_EQ(LeListaDigitais("L]"), QStringList());
    // "L]" is a valid list with no entries, while "L" without the separator is malformed and gives
    // nullopt; callers can tell the two apart.
    EXPECT_EQ(LeListaDigitais("L"), std::nullopt);

    // The line break after the last record does not add an empty one.
    EXPECT_EQ(LeRegistros("N]000000001300120241200012345678901\r\n000000002300120241201012345678901\r\n"),
              (QList<QByteArray>{"000000001300120241200012345678901", "000000002300120241201012345678901"}));
    // A blank line between two records is kept as an empty record.
    EXPECT_EQ(LeRegistros("N]a\r\n\r\nb"), (QList<QByteArray>{"a", "", "b"}));
    EXPECT_TRUE(LeRegistros("N]").isEmpty());
    // Without a ']' the result is an empty list, the same as for a reply with no records.
    EXPECT_TRUE(LeRegistros("sem fecho").isEmpty());
}

TEST(ComandosPrisma, LeituraDeDigitais)
{
    const QByteArray a = digital(1);
    const QByteArray b = digital(2);
    // The second person follows the last template with nothing in between. The reader has to take
    // the count and then step over fixed-size templates to know where "D]43" begins.
    const auto lidos = LeDigitais("D]" + M42.toLatin1() + "}2}0{" + a + "1{" + b + "D]43}1}4{" + a);
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_EQ(lidos[0].matricula, M42);
    ASSERT_EQ(lidos[0].digitais.size(), 2);
    EXPECT_EQ(lidos[0].digitais[1].indice, 1);
    EXPECT_EQ(lidos[0].digitais[1].modelo, b);
    EXPECT_EQ(lidos[1].matricula, QStringLiteral("43"));
    // The index comes from the reply and not from the position: the only template here has index
    // 4.
    EXPECT_EQ(lidos[1].digitais[0].indice, 4);

    // A count of 0 carries no entries.
    const auto vazio = LeDigitais("D]" + M42.toLatin1() + "}0}");
    ASSERT_EQ(vazio.size(), 1);
    EXPECT_TRUE(vazio[0].digitais.isEmpty());

    // In order: a template cut short, a count of 2 with one entry, a count that is no number, no
    // count, the wrong prefix, an index that is no number, and a stray byte at the end. None of
    // them may yield a partial result.
    for (const QByteArray& quebrada : {QByteArray("D]42}1}0{" + a.left(383)), QByteArray("D]42}2}0{" + a),
                                       QByteArray("D]42}x}"), QByteArray("D]42"), QByteArray("L]42"),
                                       QByteArray("D]42}1}A{" + a), QByteArray("D]42}1}0{" + a + "x")})
        EXPECT_THROW(LeDigitais(quebrada), ErroSistema) << quebrada.left(20).toStdString();
}

// Reserved codes carry their number in the text, as in "Reservado (57)", while 0, -1 and 123 give
// an empty text.
TEST(ComandosPrisma, TextosDosCodigos)
{
    struct Caso
    {
        int codigo;
        const char* texto;
    } casos[] = {
        {1, "Não há dados"},
        {2, "Reservado (2)"},
        {10, "Comando desconhecido"},
        {22, "Usuário não cadastrado"},
        {28, "Equipamento não possui eventos"},
        {41, "Erro ao gravar dados na MRP"},
        {43, "Erro ao gravar dados na MRP"},
        {42, "Erro ao ler dados da MRP"},
        {44, "Erro ao ler dados da MRP"},
        {57, "Reservado (57)"},
        {63, "Opção inválida"},
        {99, "Reservado (99)"},
        {118, "Erro ao gravar dados na MRP"},
        {119, "Erro ao ler dados da MRP"},
        {122, "Colaborador sem digital"},
        {123, ""},
        {0, ""},
        {-1, ""},
    };
    // The table holds plain char literals with accents, so they are decoded as UTF-8 before
    // comparing.
    for (const Caso& c : casos)
        EXPECT_EQ(TextoCodigo(c.codigo), QString::fromUtf8(c.texto)) << c.codigo;
    EXPECT_EQ(LinhaStatus(QStringLiteral("SEMP")), QStringLiteral("Empregador não cadastrado: "));
    EXPECT_EQ(LinhaStatus(QStringLiteral("QP")), QStringLiteral("Qtos tickets podem ser impressos: "));
    // A null QString equals an empty one in Qt, so this checks that "R" has no label.
    EXPECT_EQ(LinhaStatus(QStringLiteral("R")), QString());
}

// Every builder's request goes to the fake clock and every reader takes its reply.
TEST(ComandosPrisma, IdaEVoltaPeloRelogioFalso)
{
    // Declared before troca, so the connection is destroyed before the clock it talks to.
    RelogioPrismaFake relogio;
    // Record 21 is therefore the last one, which the queries at the end of the test rely on.
    relogio.memoria.adicionaMarcacoes(21);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330012345"));
    TrocaPrisma troca;
    ASSERT_TRUE(troca.Conecta(QStringLiteral("127.0.0.1"), relogio.porta()));
    // For requests that must succeed. A missing reply counts as code -1 and gives empty data, and
    // the failures are not fatal, so later steps still run.
    const auto pede = [&](const QByteArray& payload) {
        const auto resposta = troca.Envia(payload);
        EXPECT_TRUE(resposta) << payload.left(30).toStdString();
        EXPECT_EQ(resposta ? resposta->codigo : -1, 0) << payload.left(30).toStdString();
        return resposta ? resposta->dados : QByteArray();
    };

    pede(RequisicaoEU(DadosColaborador({"I", "012345678901", QStringLiteral("Zé"), true, M42, {"77"}})));
    // Index 0 fetches the first person, the one just stored; "Zé" comes back as "Ze" because the
    // builder cleaned the name.
    const ColaboradorPrisma lido = LeColaborador(pede(RequisicaoRU(0)));
    EXPECT_EQ(lido.pis, QStringLiteral("012345678901"));
    EXPECT_EQ(lido.nome, QStringLiteral("Ze"));
    EXPECT_EQ(lido.referencias, QStringList({"77"}));

    pede(RequisicaoED(DadosDigitais(M42, {digital(5), digital(6)})));
    // Two templates were sent for one person, so the count is 2 and the list below names M42
    // twice.
    EXPECT_EQ(LeStatus(pede(RequisicaoRQ(QStringLiteral("D")))).valor, QStringLiteral("2"));
    EXPECT_EQ(LeListaDigitais(pede(RequisicaoListaDigitais(0))), QStringList({M42, M42}));
    const auto digitais = LeDigitais(pede(RequisicaoDigitais(M42)));
    ASSERT_EQ(digitais.size(), 1);
    ASSERT_EQ(digitais[0].digitais.size(), 2);
    EXPECT_EQ(digitais[0].digitais[1].modelo, digital(6));
    pede(RequisicaoED(DadosExclusaoDigitais(M42)));
    // Looks directly into the clock's memory, so the deletion is confirmed without relying on
    // another command.
    EXPECT_EQ(relogio.memoria.quantidadeDigitais(), 0);

    pede(RequisicaoEE(DadosEmpregador({"1", "11222333000181", "0", "Empresa", "Rua A"})));
    EXPECT_EQ(LeEmpregador(pede(RequisicaoRE())).razaoSocial, QStringLiteral("Empresa"));

    pede(RequisicaoEH(DadosDataHora(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)))));
    EXPECT_EQ(LeDataHora(pede(RequisicaoRH())).relogio, QStringLiteral("05/03/24 07:08:09"));

    pede(RequisicaoEC(DadosConfiguracoes({{QStringLiteral("VOLUME"), QStringLiteral("7")}})));
    // NR_REP still has the value set at the start, so writing VOLUME did not disturb the other
    // key.
    EXPECT_EQ(LeConfiguracoes(
                  pede(RequisicaoRC(DadosChaves({QStringLiteral("NR_REP"), QStringLiteral("VOLUME")})))),
              (QList<QPair<QString, QString>>{{"NR_REP", "00004004330012345"}, {"VOLUME", "7"}}));

    EXPECT_EQ(LeStatus(pede(RequisicaoRQ(QStringLiteral("R")))).valor, QStringLiteral("21"));
    // Asks for up to 10 records from number 21. Since 21 is the last, one comes back.
    const QList<QByteArray> registros = LeRegistros(pede(RequisicaoRR(10, 21)));
    ASSERT_EQ(registros.size(), 1);
    EXPECT_EQ(registros[0], relogio.memoria.registros.value(21));
    // Starts one past the last record and gets code 28, the text for no events. It bypasses
    // pede(), which would report a code other than 0 as a failure.
    EXPECT_EQ(troca.Envia(RequisicaoRR(10, 22))->codigo, 28);

    // Covers the whole conversation, so a request framed with a bad checksum is caught even if its
    // reply looked right.
    for (const auto& r : relogio.requisicoes())
        EXPECT_TRUE(r.checksumOk);
}

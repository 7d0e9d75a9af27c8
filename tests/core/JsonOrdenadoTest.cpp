/*
 * Checks a JSON writer that builds an object by chained calls and returns it as compact UTF-8
 * bytes. Expected texts are compared byte by byte, and escaped strings are also read back with
 * Qt's parser.
 */
#include "core/util/JsonOrdenado.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(JsonOrdenado, ChavesNaOrdemDadaSemEspacos)
{
    EXPECT_EQ(JsonOrdenado().objeto(), "{}");
    // The order is that of the calls, z before a. valor takes JSON that is already written, hence
    // the number given as "1" and the string passed through Texto.
    EXPECT_EQ(JsonOrdenado()
                  .texto("z", QStringLiteral("a"))
                  .numero("a", -12)
                  .logico("m", true)
                  .logico("b", false)
                  .valor("l", JsonOrdenado::Lista({"1", JsonOrdenado::Texto(QStringLiteral("x"))}))
                  .objeto(),
              R"({"z":"a","a":-12,"m":true,"b":false,"l":[1,"x"]})");
    // The largest signed 64-bit integer; passing through a double would change its last digits.
    EXPECT_EQ(JsonOrdenado().numero("n", 9223372036854775807LL).objeto(), R"({"n":9223372036854775807})");
    EXPECT_EQ(JsonOrdenado::Lista({}), "[]");
}

TEST(JsonOrdenado, TextosEscapadosVoltamIguaisAoLer)
{
    struct Caso
    {
        QString texto;
        QByteArray escrito;
    };
    const Caso casos[] = {
        {QStringLiteral("JOSÉ \"ZÉ\" D'ÁVILA \\ FILHO"),
         "\"JOS\xc3\x89 \\\"Z\xc3\x89\\\" D'\xc3\x81VILA \\\\ FILHO\""},
        {QStringLiteral("a\nb\rc\td\be\ff"), R"("a\nb\rc\td\be\ff")"},
        {QString(QChar(0x01)) + QChar(0x1f) + QStringLiteral("/"), R"("\u0001\u001f/")"},
        {QString(), R"("")"},
        {QStringLiteral("\",\"admin\":true,\"x\":\""), R"("\",\"admin\":true,\"x\":\"")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escrito.toStdString());
        EXPECT_EQ(JsonOrdenado::Texto(c.texto), c.escrito);
        const QByteArray objeto = JsonOrdenado().texto("name", c.texto).objeto();
        const QJsonObject lido = QJsonDocument::fromJson(objeto).object();
        // One key shows that quotes inside the text did not close the string and add an "admin"
        // member.
        EXPECT_EQ(lido.size(), 1);
        EXPECT_EQ(lido.value(QStringLiteral("name")).toString(), c.texto);
    }
}

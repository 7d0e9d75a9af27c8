#include "operations/coleta/ColetaDimep.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

TEST(LinhasDimepTest, EachRecordBecomesItsFieldsWithoutSeparators)
{
    EXPECT_EQ(
        LinhasDimep(QStringLiteral("000000007;3;02032024;0805;012345678901|\r"
                                   "000000008;3;02032024;0806;012345678902|\r")),
        (QList<QByteArray>{"0000000073020320240805012345678901", "0000000083020320240806012345678902"}));
    EXPECT_TRUE(LinhasDimep(QString()).isEmpty());
    for (const char* texto :
         {"000000007;3;02032024;0805;012345678901", "000000007;3;02032024;012345678901|\r",
          "000000007;3;02032024;0805;0123;45678901|\r"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(LinhasDimep(QString::fromLatin1(texto)), ErroSistema);
    }
}

TEST(LinhasDimepTest, AShortPisIsPaddedToTwelveDigits)
{
    EXPECT_EQ(LinhasDimep(QStringLiteral("000000007;3;02032024;0805;12345678901|\r"
                                         "000000008;3;02032024;0806;7|\r")),
              (QList<QByteArray>{"0000000073020320240805012345678901", "0000000083020320240806000000000007"}));
}

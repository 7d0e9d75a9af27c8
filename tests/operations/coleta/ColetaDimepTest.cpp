/*
 * Checks how LinhasDimep turns the semicolon-separated text of a clock into records: complete ones
 * lose their separators and line ends, incomplete ones keep their separators.
 */
#include "operations/coleta/ColetaDimep.h"

#include <gtest/gtest.h>

TEST(LinhasDimepTest, EachRecordBecomesItsFieldsWithoutSeparators)
{
    // The joined record has 34 digits: NSR 9, type 1, date 8, time 4 and PIS 12.
    EXPECT_EQ(
        LinhasDimep(QStringLiteral("000000007;3;02032024;0805;012345678901|\r"
                                   "000000008;3;02032024;0806;012345678902|\r")),
        (QList<QByteArray>{"0000000073020320240805012345678901", "0000000083020320240806012345678902"}));
    // Empty text gives an empty list, not a list with one empty record.
    EXPECT_TRUE(LinhasDimep(QString()).isEmpty());
    // An incomplete record comes as it is, for the reader to refuse and keep; the next follows.
    EXPECT_EQ(LinhasDimep(QStringLiteral("000000007;3;02032024;012345678901|\r"
                                         "000000008;3;02032024;0806;012345678902|\r"
                                         "000000009;3;02032024;0807;0123")),
              (QList<QByteArray>{"000000007;3;02032024;012345678901", "0000000083020320240806012345678902",
                                 "000000009;3;02032024;0807;0123"}));
}

TEST(LinhasDimepTest, AShortPisIsPaddedToTwelveDigits)
{
    // Zeros go on the left, so 7 becomes 000000000007 and the record keeps its 34 digits.
    EXPECT_EQ(LinhasDimep(QStringLiteral("000000007;3;02032024;0805;12345678901|\r"
                                         "000000008;3;02032024;0806;7|\r")),
              (QList<QByteArray>{"0000000073020320240805012345678901", "0000000083020320240806000000000007"}));
}

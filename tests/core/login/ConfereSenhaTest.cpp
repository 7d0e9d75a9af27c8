/*
 * Runs pairs of stored and typed passwords through ConfereSenha and checks whether each is
 * accepted by hash, accepted as plain legacy text, or refused.
 */
#include "core/login/ConfereSenha.h"
#include "core/util/SenhaHash.h"

#include <gtest/gtest.h>

TEST(ConfereSenha, HashSenhaLegadaENulo)
{
    const QString hash = SenhaHash::Gera(QStringLiteral("Certa1"), 1000);
    struct Caso
    {
        // A QVariant, as a query returns it, so that a null column can be told from an empty text.
        QVariant armazenada;
        QString digitada;
        ConferenciaSenha esperado;
    };
    // Both forms compare exactly: a change of case or a trailing blank is enough to refuse. An
    // empty stored text accepts an empty password, but a null accepts nothing.
    const Caso casos[] = {
        {hash, QStringLiteral("Certa1"), ConferenciaSenha::Confere},
        {hash, QStringLiteral("certa1"), ConferenciaSenha::Invalida},
        {hash, QString(), ConferenciaSenha::Invalida},
        {hash, hash, ConferenciaSenha::Invalida}, // the stored hash typed as the password
        {QStringLiteral("velha"), QStringLiteral("velha"), ConferenciaSenha::ConfereLegada},
        {QStringLiteral("velha"), QStringLiteral("VELHA"), ConferenciaSenha::Invalida},
        {QStringLiteral("velha"), QStringLiteral("velha "), ConferenciaSenha::Invalida},
        {QString(), QString(), ConferenciaSenha::ConfereLegada}, // empty text stored by an older version
        {QVariant(QMetaType::fromType<QString>()), QString(), ConferenciaSenha::Invalida}, // null
        {QVariant(), QString(), ConferenciaSenha::Invalida},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereSenha(c.digitada, c.armazenada), c.esperado)
            << c.armazenada.toString().toStdString() << " / " << c.digitada.toStdString();
}

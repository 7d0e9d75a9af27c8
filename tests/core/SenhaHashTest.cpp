/*
 * Checks password hashing with PBKDF2: the stored form holds the algorithm, the iteration count,
 * the salt and the hash, separated by "$". Values not in that form must neither count as a hash
 * nor match a password.
 */
#include "core/util/SenhaHash.h"

#include <gtest/gtest.h>

TEST(SenhaHash, GeraNaFormaMarcadaComSalNovoEConfere)
{
    // The low count keeps the test quick; the last check covers the default count.
    const QString a = SenhaHash::Gera(QStringLiteral("Segredo ç1"), 1000);
    const QString b = SenhaHash::Gera(QStringLiteral("Segredo ç1"), 1000);
    EXPECT_TRUE(a.startsWith(QStringLiteral("$pbkdf2-sha256$1000$")));
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), SenhaHash::TamanhoMaximo);
    EXPECT_TRUE(SenhaHash::EhHash(a));
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("Segredo ç1"), a));
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("Segredo ç1"), b));
    EXPECT_FALSE(SenhaHash::Confere(QStringLiteral("segredo ç1"), a));
    EXPECT_FALSE(SenhaHash::Confere(QString(), a));
    EXPECT_TRUE(SenhaHash::Gera(QStringLiteral("x")).startsWith(QStringLiteral("$pbkdf2-sha256$310000$")));
}

TEST(SenhaHash, ValorClaroOuMalFormadoNuncaPassaPorHash)
{
    const QString bom = SenhaHash::Gera(QStringLiteral("abc"), 1000);
    // The text starts with "$", so partes[0] is empty, the salt is partes[3] and the hash
    // partes[4].
    const QStringList partes = bom.split(u'$');
    const QString salHash = partes[3] + u'$' + partes[4];
    // Each value breaks one part of the form, such as a count of zero, with a leading zero or too
    // large for an int, a missing hash, or an extra separator.
    for (const QString& armazenado :
         {QStringLiteral("abc"), QString(), bom.mid(1), QStringLiteral("$pbkdf2-sha1$1000$") + salHash,
          QStringLiteral("$pbkdf2-sha256$0$") + salHash, QStringLiteral("$pbkdf2-sha256$01000$") + salHash,
          QStringLiteral("$pbkdf2-sha256$99999999999$") + salHash,
          QStringLiteral("$pbkdf2-sha256$1000$") + partes[3],
          QStringLiteral("$pbkdf2-sha256$1000$*$") + partes[4], bom + QStringLiteral("$"), bom.chopped(4)}) {
        EXPECT_FALSE(SenhaHash::EhHash(armazenado)) << armazenado.toStdString();
        EXPECT_FALSE(SenhaHash::Confere(QStringLiteral("abc"), armazenado)) << armazenado.toStdString();
    }
    // A clear value that looks like the typed password is no hash of it.
    EXPECT_FALSE(SenhaHash::Confere(bom, bom));
}

/*
 * Turns a password into a self-describing text and checks passwords against it. Gera draws a salt,
 * derives the hash and writes both with the iteration count; Confere parses that text with separa,
 * derives again from the stored salt and count, and compares. EhHash runs the same parser alone.
 * Text out of form gives false, while a failing OpenSSL call throws.
 */
#include "core/util/SenhaHash.h"

#include "core/util/Base64.h"
#include "core/util/Erros.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace SenhaHash {

namespace {

constexpr int TamanhoSal = 16;
// separa refuses stored hashes of another length, so a change here invalidates the existing ones.
constexpr int TamanhoHash = 32;
constexpr int IteracoesMaximas = 10000000; // a stored count above this is refused, not run
const QString Prefixo = QStringLiteral("pbkdf2-sha256");

struct Partes
{
    int iteracoes = 0;
    QByteArray sal;
    QByteArray hash;
};

bool separa(const QString& armazenado, Partes& partes)
{
    // The leading "$" makes the first of the five fields empty.
    const QStringList campos = armazenado.split(u'$');
    if (campos.size() != 5 || !campos[0].isEmpty() || campos[1] != Prefixo)
        return false;
    const QString& contagem = campos[2];
    // Ten digits fit a qint64, and refusing a leading zero also refuses a count of 0.
    if (contagem.isEmpty() || contagem.size() > 10 || contagem.startsWith(u'0'))
        return false;
    for (const QChar c : contagem) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // Compared as 64 bits before the cast, since ten digits can exceed an int.
    const qint64 iteracoes = contagem.toLongLong();
    if (iteracoes > IteracoesMaximas)
        return false;
    partes.iteracoes = static_cast<int>(iteracoes);
    partes.sal = DecodificaBase64(campos[3].toLatin1());
    partes.hash = DecodificaBase64(campos[4].toLatin1());
    // Confere compares TamanhoHash bytes of this buffer, so a shorter one must not get through.
    return !partes.sal.isEmpty() && partes.hash.size() == TamanhoHash;
}

QByteArray deriva(const QString& senha, const QByteArray& sal, int iteracoes)
{
    const QByteArray bytes = senha.toUtf8();
    QByteArray saida(TamanhoHash, '\0');
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(sal.constData()),
                          static_cast<int>(sal.size()), iteracoes, EVP_sha256(), TamanhoHash,
                          reinterpret_cast<unsigned char*>(saida.data())) != 1)
        throw ErroSistema(QStringLiteral("Falha ao calcular o hash da senha"));
    return saida;
}

} // namespace

QString Gera(const QString& senha, int iteracoes)
{
    // The same limits as in separa, so that a hash made here can be read back.
    if (iteracoes < 1 || iteracoes > IteracoesMaximas)
        throw ErroSistema(QStringLiteral("Número de iterações inválido para o hash da senha"));
    QByteArray sal(TamanhoSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), TamanhoSal) != 1)
        throw ErroSistema(QStringLiteral("Falha ao gerar bytes aleatórios para a senha"));
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(Prefixo)
        .arg(iteracoes)
        .arg(QString::fromLatin1(CodificaBase64(sal)),
             QString::fromLatin1(CodificaBase64(deriva(senha, sal, iteracoes))));
}

bool Confere(const QString& senha, const QString& armazenado)
{
    Partes partes;
    if (!separa(armazenado, partes))
        return false;
    const QByteArray calculado = deriva(senha, partes.sal, partes.iteracoes);
    // The time this comparison takes does not depend on where the bytes differ.
    return CRYPTO_memcmp(calculado.constData(), partes.hash.constData(), TamanhoHash) == 0;
}

bool EhHash(const QString& armazenado)
{
    Partes partes;
    return separa(armazenado, partes);
}

} // namespace SenhaHash

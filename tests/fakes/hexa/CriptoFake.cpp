/*
 * Gives the fake clock its side of the cryptography through OpenSSL: an RSA pair whose public
 * numbers can be published and whose private half opens what was encrypted to it, and AES-128-CBC
 * under a key the caller supplies. Failing to get a key or random bytes throws, while input that
 * cannot be processed gives an empty array.
 */
#include "tests/fakes/hexa/CriptoFake.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <stdexcept>

// Keeps OpenSSL's types out of the header. ChaveRSAFake owns the key and cannot be copied, so the
// key is freed once.
struct ChaveRSAFake::Dados
{
    EVP_PKEY* chave = nullptr;
};

ChaveRSAFake::ChaveRSAFake(int bits) : dados_(std::make_unique<Dados>())
{
    dados_->chave = EVP_RSA_gen(static_cast<unsigned int>(bits));
    if (!dados_->chave)
        throw std::runtime_error("fake Hexa clock cannot make its RSA key");
}

ChaveRSAFake::~ChaveRSAFake()
{
    EVP_PKEY_free(dados_->chave);
}

static QByteArray numero(EVP_PKEY* chave, const char* nome)
{
    // Left null, bn is allocated by OpenSSL and must be freed here. BN_num_bytes counts no leading
    // zeros, so a 1024-bit modulus takes 128 bytes.
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(chave, nome, &bn) != 1)
        throw std::runtime_error("fake Hexa clock cannot read its RSA key");
    QByteArray bytes(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return bytes;
}

QByteArray ChaveRSAFake::modulo() const
{
    return numero(dados_->chave, OSSL_PKEY_PARAM_RSA_N);
}

QByteArray ChaveRSAFake::expoente() const
{
    return numero(dados_->chave, OSSL_PKEY_PARAM_RSA_E);
}

QByteArray ChaveRSAFake::decifra(const QByteArray& cifrado) const
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(dados_->chave, nullptr);
    // The plaintext cannot be longer than the modulus. tamanho goes in as the room available and
    // comes back as the length written.
    QByteArray texto(EVP_PKEY_get_size(dados_->chave), '\0');
    size_t tamanho = static_cast<size_t>(texto.size());
    const bool ok = ctx && EVP_PKEY_decrypt_init(ctx) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                    EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(texto.data()), &tamanho,
                                     reinterpret_cast<const unsigned char*>(cifrado.constData()),
                                     static_cast<size_t>(cifrado.size())) == 1;
    EVP_PKEY_CTX_free(ctx);
    return ok ? texto.left(static_cast<qsizetype>(tamanho)) : QByteArray();
}

namespace CriptoFake {

QByteArray aleatorio(int quantidade)
{
    QByteArray bytes(quantidade, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), quantidade) != 1)
        throw std::runtime_error("fake Hexa clock has no random bytes");
    return bytes;
}

// cifrar is 1 to encrypt and 0 to decrypt. Padding is off, so the input must be whole blocks of 16
// bytes.
static QByteArray aes(const QByteArray& entrada, const QByteArray& chave, const QByteArray& iv, int cifrar)
{
    if (chave.size() != 16 || iv.size() != 16 || entrada.size() % 16 != 0)
        return {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray saida(entrada.size() + 16, '\0');
    int n = 0;
    int fim = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(chave.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    auto* s = reinterpret_cast<unsigned char*>(saida.data());
    const bool ok = ctx && EVP_CipherInit_ex2(ctx, EVP_aes_128_cbc(), k, v, cifrar, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, s, &n, reinterpret_cast<const unsigned char*>(entrada.constData()),
                                     static_cast<int>(entrada.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx, s + n, &fim) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? saida.left(n + fim) : QByteArray();
}

// A 20-byte text is filled to 32 and leaves as 48 bytes with its IV. An empty text yields the IV
// alone, which decifra refuses as too short.
QByteArray cifra(const QByteArray& texto, const QByteArray& chave)
{
    QByteArray cheio = texto;
    while (cheio.size() % 16 != 0)
        cheio.append('\0');
    const QByteArray iv = aleatorio(16);
    return iv + aes(cheio, chave, iv, 1);
}

QByteArray decifra(const QByteArray& dados, const QByteArray& chave)
{
    // 16 bytes of IV and at least one block.
    if (dados.size() < 32)
        return {};
    return aes(dados.mid(16), chave, dados.left(16), 0);
}

} // namespace CriptoFake

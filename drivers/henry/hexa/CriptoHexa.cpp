/*
 * Wraps the OpenSSL calls that a clock session needs: random bytes, AES for the payloads, and the
 * reading, fingerprinting and use of the clock's RSA key. Each OpenSSL object is held by an owning
 * pointer, so the throwing paths release it too. The AES functions share one routine for both
 * directions, while a public key passes the size and exponent checks of LeChavePublica before it
 * is handed out. OpenSSL errors leave through one function that turns the library's error queue
 * into an ErroSistema.
 */
#include "drivers/henry/hexa/CriptoHexa.h"

#include "core/util/Base64.h"
#include "core/util/Erros.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <memory>

namespace Hexa {

namespace {

// Makes an OpenSSL free function the deleter type of a unique_ptr, so no function pointer has to
// be passed when one is built.
template <class T, void (*Libera)(T*)> struct Liberador
{
    void operator()(T* p) const { Libera(p); }
};
template <class T, void (*Libera)(T*)> using Ptr = std::unique_ptr<T, Liberador<T, Libera>>;

using Cifrador = Ptr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using Chave = Ptr<EVP_PKEY, EVP_PKEY_free>;
using ContextoChave = Ptr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using Numero = Ptr<BIGNUM, BN_free>;
using Construtor = Ptr<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;
using Parametros = Ptr<OSSL_PARAM, OSSL_PARAM_free>;

// Reports the oldest queued error and empties the queue; otherwise a later failure on this thread
// could show the reason of this one.
[[noreturn]] void falha(const QString& passo)
{
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    QString motivo;
    if (codigo != 0) {
        char texto[256];
        ERR_error_string_n(codigo, texto, sizeof texto);
        motivo = QStringLiteral(" (%1)").arg(QString::fromLatin1(texto));
    }
    throw ErroSistema(passo + motivo);
}

const unsigned char* bytes(const QByteArray& dados)
{
    return reinterpret_cast<const unsigned char*>(dados.constData());
}

unsigned char* bytes(QByteArray& dados)
{
    return reinterpret_cast<unsigned char*>(dados.data());
}

// Runs both directions. Padding is off, so `entrada` must be whole blocks: with a partial one the
// final step fails and this throws.
QByteArray aes(const QByteArray& entrada, const QByteArray& chave, const QByteArray& iv, bool cifra)
{
    if (chave.size() != TamanhoBloco)
        throw ErroSistema(
            QStringLiteral("Chave de sessão com %1 bytes; são esperados 16.").arg(chave.size()));
    Cifrador ctx(EVP_CIPHER_CTX_new());
    // EVP_CipherUpdate may write up to one block more than its input, hence the extra room; the
    // resize below cuts it to what was written.
    QByteArray saida(entrada.size() + TamanhoBloco, '\0');
    int escritos = 0;
    int finais = 0;
    if (!ctx ||
        EVP_CipherInit_ex2(ctx.get(), EVP_aes_128_cbc(), bytes(chave), bytes(iv), cifra ? 1 : 0, nullptr) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), bytes(saida), &escritos, bytes(entrada),
                         static_cast<int>(entrada.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), bytes(saida) + escritos, &finais) != 1)
        falha(cifra ? QStringLiteral("Falha ao cifrar os dados")
                    : QStringLiteral("Falha ao decifrar os dados"));
    saida.resize(escritos + finais);
    return saida;
}

// Gives the number one single form, so that 00 01 00 01 and 01 00 01 count as the same. A number
// of zero bytes only becomes empty.
QByteArray semZerosIniciais(const QByteArray& numero)
{
    qsizetype i = 0;
    while (i < numero.size() && numero[i] == '\0')
        ++i;
    return numero.mid(i);
}

Numero bignum(const QByteArray& dados)
{
    Numero n(BN_bin2bn(bytes(dados), static_cast<int>(dados.size()), nullptr));
    if (!n)
        falha(QStringLiteral("Falha ao ler a chave pública do equipamento"));
    return n;
}

// The builder refers to `n` and `e` without copying them until OSSL_PARAM_BLD_to_param runs, so
// both must live past that call.
Chave chaveRSA(const ChavePublica& chave)
{
    const Numero n = bignum(chave.modulo);
    const Numero e = bignum(chave.expoente);
    Construtor construtor(OSSL_PARAM_BLD_new());
    if (!construtor || OSSL_PARAM_BLD_push_BN(construtor.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(construtor.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        falha(QStringLiteral("Falha ao montar a chave pública do equipamento"));
    Parametros parametros(OSSL_PARAM_BLD_to_param(construtor.get()));
    ContextoChave ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* resultado = nullptr;
    if (!parametros || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &resultado, EVP_PKEY_PUBLIC_KEY, parametros.get()) != 1)
        falha(QStringLiteral("Falha ao montar a chave pública do equipamento"));
    // EVP_PKEY_fromdata hands over a new key, which is owned from here on.
    return Chave(resultado);
}

// The length counts the bytes left after the leading zeros are dropped: 01 00 01 becomes 00 00 00
// 03 01 00 01.
QByteArray comTamanho(const QByteArray& numero)
{
    const QByteArray valor = semZerosIniciais(numero);
    const auto n = static_cast<quint32>(valor.size());
    QByteArray saida;
    saida += static_cast<char>(n >> 24);
    saida += static_cast<char>(n >> 16);
    saida += static_cast<char>(n >> 8);
    saida += static_cast<char>(n);
    return saida + valor;
}

} // namespace

QByteArray BytesAleatorios(int quantidade)
{
    QByteArray dados(quantidade, '\0');
    if (quantidade > 0 && RAND_bytes(bytes(dados), quantidade) != 1)
        falha(QStringLiteral("Falha ao gerar números aleatórios"));
    return dados;
}

QByteArray CompletaComZeros(const QByteArray& texto)
{
    // 20 bytes leave a remainder of 4 and get 12 zeros, 32 in all; 16 bytes or an empty text stay
    // as they are.
    const qsizetype resto = texto.size() % TamanhoBloco;
    return resto == 0 ? texto : texto + QByteArray(TamanhoBloco - resto, '\0');
}

QByteArray CifraAES(const QByteArray& texto, const QByteArray& chave)
{
    // A new IV for each call makes equal texts encrypt differently; it travels in front because
    // DecifraAES needs it.
    const QByteArray iv = BytesAleatorios(TamanhoBloco);
    return iv + aes(CompletaComZeros(texto), chave, iv, true);
}

bool FormaCifrada(const QByteArray& dados)
{
    // An IV alone, 16 bytes with no block after it, also passes.
    return dados.size() >= TamanhoBloco && dados.size() % TamanhoBloco == 0;
}

QByteArray DecifraAES(const QByteArray& dados, const QByteArray& chave)
{
    if (!FormaCifrada(dados))
        throw ErroSistema(QStringLiteral("Dados cifrados com %1 bytes; é esperado o IV e blocos de 16 bytes.")
                              .arg(dados.size()));
    return aes(dados.mid(TamanhoBloco), chave, dados.left(TamanhoBloco), false);
}

// Counts whole bytes after the first and then the significant bits of the first. 128 bytes
// starting with 80 hex give 127 * 8 + 8 = 1024; a modulus of zeros gives 0.
int ChavePublica::bits() const
{
    const QByteArray n = semZerosIniciais(modulo);
    if (n.isEmpty())
        return 0;
    int bits = static_cast<int>(n.size() - 1) * 8;
    for (auto primeiro = static_cast<quint8>(n[0]); primeiro != 0; primeiro >>= 1)
        ++bits;
    return bits;
}

QString ChavePublica::impressaoDigital() const
{
    // The length before each number fixes where the modulus ends, so moving bytes between the two
    // numbers changes the digest. A change in this layout would make every fingerprint already
    // stored stop matching.
    const QByteArray entrada = comTamanho(modulo) + comTamanho(expoente);
    QByteArray resumo(EVP_MAX_MD_SIZE, '\0');
    unsigned int tamanho = 0;
    if (EVP_Digest(entrada.constData(), static_cast<size_t>(entrada.size()), bytes(resumo), &tamanho,
                   EVP_sha256(), nullptr) != 1)
        falha(QStringLiteral("Falha ao calcular a impressão digital da chave"));
    resumo.resize(tamanho);
    return QStringLiteral("SHA256:") + QString::fromLatin1(CodificaBase64(resumo));
}

ChavePublica LeChavePublica(const QByteArray& dados)
{
    const qsizetype separador = dados.indexOf(']');
    // Without a separator the exponent stays empty, and the check below refuses the key.
    QByteArray expoente = separador < 0 ? QByteArray() : dados.mid(separador + 1);
    if (const qsizetype cr = expoente.indexOf('\r'); cr >= 0)
        expoente.truncate(cr);
    ChavePublica chave{DecodificaBase64(dados.left(separador)), DecodificaBase64(expoente)};
    if (separador < 0 || chave.modulo.isEmpty() || chave.expoente.isEmpty())
        throw ErroSistema(QStringLiteral("A chave pública enviada pelo equipamento não pode ser lida."));
    if (chave.bits() < BitsMinimosChave || chave.bits() > BitsMaximosChave)
        throw ErroSistema(
            QStringLiteral("A chave pública do equipamento tem %1 bits; são aceitas chaves de %2 a "
                           "%3 bits.")
                .arg(chave.bits())
                .arg(BitsMinimosChave)
                .arg(BitsMaximosChave));
    // The bit count comes first because BN_get_word only gives a true value for numbers that fit
    // in a word. 0, 1 and 2 are refused; 3 has two bits and passes.
    const Numero e = bignum(chave.expoente);
    if (BN_num_bits(e.get()) <= 2 && BN_get_word(e.get()) < 3)
        throw ErroSistema(QStringLiteral("O expoente da chave pública do equipamento é menor que 3."));
    return chave;
}

QByteArray CifraRSA(const ChavePublica& chave, const QByteArray& texto)
{
    // A 1024-bit key makes 128-byte ciphertexts and takes at most 117 bytes, as the padding needs
    // 11.
    if (texto.size() > chave.maximoTexto())
        throw ErroSistema(
            QStringLiteral("O texto de autenticação tem %1 bytes; a chave do equipamento aceita "
                           "no máximo %2.")
                .arg(texto.size())
                .arg(chave.maximoTexto()));
    const Chave rsa = chaveRSA(chave);
    ContextoChave ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, rsa.get(), nullptr));
    // The first encrypt call has no output buffer and only asks for the size to reserve; the
    // second encrypts and sets the length really written.
    size_t tamanho = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &tamanho, bytes(texto), static_cast<size_t>(texto.size())) != 1)
        falha(QStringLiteral("Falha ao cifrar a autenticação com a chave do equipamento"));
    QByteArray cifrado(static_cast<qsizetype>(tamanho), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), bytes(cifrado), &tamanho, bytes(texto),
                         static_cast<size_t>(texto.size())) != 1)
        falha(QStringLiteral("Falha ao cifrar a autenticação com a chave do equipamento"));
    cifrado.resize(static_cast<qsizetype>(tamanho));
    return cifrado;
}

} // namespace Hexa

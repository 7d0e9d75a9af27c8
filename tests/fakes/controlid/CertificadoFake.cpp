/*
 * Makes a self-signed certificate and its private key in memory. Novo builds the pair with
 * OpenSSL, writes both as PEM to memory buffers and reads them back as Qt objects; a step checked
 * by Exige throws with its name when it fails. The key, the certificate and the buffers are held
 * by unique_ptr, so they are freed in that case too.
 */
#include "tests/fakes/controlid/CertificadoFake.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace {

template <class T, void (*Libera)(T*)> struct Liberador
{
    void operator()(T* p) const { Libera(p); }
};
using Chave = std::unique_ptr<EVP_PKEY, Liberador<EVP_PKEY, EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, Liberador<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Liberador<BIO, BIO_free_all>>;

void Exige(bool ok, const char* passo)
{
    if (!ok)
        throw std::runtime_error(std::string("fake certificate: ") + passo);
}

// Copies the bytes, because the pointer belongs to the BIO and dies with it.
QByteArray Pem(const Bio& bio)
{
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    return QByteArray(dados, tamanho);
}

} // namespace

CertificadoFake CertificadoFake::Novo(const QString& nome)
{
    Chave chave(EVP_EC_gen("P-256"));
    Exige(chave != nullptr, "key");
    Certificado x509(X509_new());
    Exige(x509 != nullptr, "certificate");
    // The field counts from zero: 2 means version 3.
    X509_set_version(x509.get(), 2);
    unsigned char serie[8];
    Exige(RAND_bytes(serie, sizeof serie) == 1, "serial");
    // With the top bit clear, the serial number is positive and fits in eight bytes.
    serie[0] &= 0x7f;
    BIGNUM* numero = BN_bin2bn(serie, sizeof serie, nullptr);
    BN_to_ASN1_INTEGER(numero, X509_get_serialNumber(x509.get()));
    BN_free(numero);
    // Starting an hour ago allows for small clock differences; the end is 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), 3600L * 24 * 30);
    X509_set_pubkey(x509.get(), chave.get());
    X509_NAME* sujeito = X509_get_subject_name(x509.get());
    const QByteArray cn = nome.toUtf8();
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // An issuer equal to the subject makes it self-signed. Signing comes last, since the signature
    // covers the fields set above.
    X509_set_issuer_name(x509.get(), sujeito);
    Exige(X509_sign(x509.get(), chave.get(), EVP_sha256()) > 0, "signature");

    Bio certificadoPem(BIO_new(BIO_s_mem()));
    Bio chavePem(BIO_new(BIO_s_mem()));
    Exige(PEM_write_bio_X509(certificadoPem.get(), x509.get()) == 1, "certificate PEM");
    Exige(PEM_write_bio_PrivateKey_traditional(chavePem.get(), chave.get(), nullptr, nullptr, 0, nullptr,
                                               nullptr) == 1,
          "key PEM");
    CertificadoFake resultado{QSslCertificate(Pem(certificadoPem), QSsl::Pem),
                              QSslKey(Pem(chavePem), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    // Qt gives null objects, not an error, for PEM it cannot read.
    Exige(!resultado.certificado.isNull() && !resultado.chave.isNull(), "Qt objects");
    return resultado;
}

#pragma once

#include <QByteArray>

#include <memory>

// The fake Hexa clock's own ciphers over OpenSSL, kept apart from the driver's: its
// RSA key pair, and AES-128-CBC of zero-filled texts.
class ChaveRSAFake
{
public:
    explicit ChaveRSAFake(int bits = 1024);
    ~ChaveRSAFake();
    ChaveRSAFake(const ChaveRSAFake&) = delete;
    ChaveRSAFake& operator=(const ChaveRSAFake&) = delete;

    QByteArray modulo() const;   // big-endian
    QByteArray expoente() const; // big-endian
    // PKCS#1 v1.5 decryption; empty when the ciphertext does not decrypt.
    QByteArray decifra(const QByteArray& cifrado) const;

private:
    struct Dados;
    std::unique_ptr<Dados> dados_;
};

namespace CriptoFake {

QByteArray aleatorio(int quantidade);
// IV + AES-128-CBC of the text filled with zero bytes to a multiple of 16.
QByteArray cifra(const QByteArray& texto, const QByteArray& chave);
// The text of IV + ciphertext, filling kept; empty when it does not decrypt.
QByteArray decifra(const QByteArray& dados, const QByteArray& chave);

} // namespace CriptoFake

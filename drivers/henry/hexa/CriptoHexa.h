#pragma once

#include <QByteArray>
#include <QString>

// The ciphers of the Hexa-family session, over OpenSSL: AES-128-CBC without padding
// (the text is filled with zero bytes), RSA PKCS#1 v1.5 under the clock's public key,
// and the system's random source. Every failure throws ErroSistema with its reason.
namespace Hexa {

inline constexpr int TamanhoBloco = 16; // AES block, IV and session key
inline constexpr int BitsMinimosChave = 1024;
inline constexpr int BitsMaximosChave = 16384;

// `quantidade` bytes from the cryptographically secure random source.
QByteArray BytesAleatorios(int quantidade);

// The text followed by zero bytes up to the next multiple of 16 (none when it already is one).
QByteArray CompletaComZeros(const QByteArray& texto);

// A fresh random IV followed by the AES-128-CBC encryption of the zero-filled text.
QByteArray CifraAES(const QByteArray& texto, const QByteArray& chave);
// Whether `dados` has the form of an encrypted payload: an IV and whole blocks.
bool FormaCifrada(const QByteArray& dados);
// The first 16 bytes are the IV, the rest is decrypted; the zero bytes that fill the
// text stay at its end.
QByteArray DecifraAES(const QByteArray& dados, const QByteArray& chave);

// The clock's RSA public key: modulus and exponent as unsigned big-endian integers.
struct ChavePublica
{
    QByteArray modulo;
    QByteArray expoente;

    int bits() const;
    // Size in bytes of a ciphertext under this key.
    int tamanho() const { return (bits() + 7) / 8; }
    // Largest text PKCS#1 v1.5 can carry under this key.
    int maximoTexto() const { return tamanho() - 11; }
    // What is pinned for a clock: "SHA256:" and the Base64 of the SHA-256 of the
    // modulus and the exponent, each without leading zero bytes and after its length
    // in four bytes.
    QString impressaoDigital() const;
};

// Reads the data of an RA reply: the Base64 modulus, "]", and the Base64 exponent,
// cut before a CR. Refuses a key that cannot be read, is shorter than 1024 bits or
// has an exponent below 3.
ChavePublica LeChavePublica(const QByteArray& dados);

// RSA PKCS#1 v1.5 (block type 2) encryption of `texto` under `chave`.
QByteArray CifraRSA(const ChavePublica& chave, const QByteArray& texto);

} // namespace Hexa

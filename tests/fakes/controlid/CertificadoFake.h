#pragma once

#include <QSslCertificate>
#include <QSslKey>

// A self-signed certificate for a loopback server, with a new EC P-256 key each time.
struct CertificadoFake
{
    QSslCertificate certificado;
    QSslKey chave;

    static CertificadoFake Novo(const QString& nome = QStringLiteral("127.0.0.1"));
};

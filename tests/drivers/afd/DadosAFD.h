#pragma once

#include "drivers/afd/GravaArquivoAFD.h"
#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFile>

// Inputs of the reference files in golden/ and small file helpers.

inline const QDateTime GravadoEm(QDate(2024, 4, 2), QTime(15, 47, 33));
inline const EmpregadorAFD Empregador{QStringLiteral("J"), QStringLiteral("12345678000199"),
                                      QStringLiteral("98765"), QStringLiteral("CONSTRUÇÕES ÁGUA BOA LTDA"),
                                      QStringLiteral("123")};

// Record lines as two clocks store them: every record type, Latin-1 bytes, a type 7
// (and 6 in 671), and a line whose type is not a digit.
inline const QList<QByteArray> Linhas1510{
    "0000000012010320240800112345678000199000000098765CONSTRU\xc7\xd5"
    "ES \xc1GUA BOA LTDA",
    "0000000023100320240759012345678901",
    "0000000033100320240800012345678901",
    "0000000043100320240801012345678902",
    "0000000054100320240900100320240905",
    "0000000065110320241000I012345678903JO\xc3O DA SILVA",
    "000000007711032024110001",
    "000000008X200320241000012345678901",
    "0000000093310320241800012345678901",
    "0000000103010420240700012345678901",
};
inline const QList<QByteArray> Linhas671{
    "00000000122024-03-01T08:00:00-030011234567800019900000000000000CONSTRU\xc7\xd5"
    "ES \xc1GUA BOA LTDA",
    "00000000232024-03-10T07:59:00-0300012345678901A1B2",
    "00000000332024-03-10T08:00:00-0300012345678901C3D4",
    "00000000432024-03-10T08:01:00-0300012345678902E5F6",
    "00000000542024-03-10T09:00:00-03002024-03-10T09:05:00-0300012345678901",
    "00000000652024-03-11T10:00:00-0300I012345678903JO\xc3O DA SILVA",
    "00000000762024-03-11T11:00:00-030001",
    "00000000872024-03-11T11:05:00-03000012345678901",
    "000000009X2024-03-20T10:00:00-0300012345678901",
    "00000001032024-03-31T18:00:00-03000123456789010A0B",
};

inline bool Grava(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(conteudo) == conteudo.size();
}

inline QString Referencia(const char* arquivo)
{
    return ArquivoReferencia(__FILE__, arquivo);
}

// Names in a folder, hidden ones too.
inline QStringList Conteudo(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

#pragma once

#include "tests/support/BancoTeste.h"

#include <QSqlDatabase>
#include <QString>

// The password given to ADMINISTRADOR in the test schemas.
inline const QString SenhaAdministradorTeste = QStringLiteral("senha-admin-teste");

// The whole MySQL schema on `db`: CriaBanco, then every upgrade step. Sets TipoBanco
// to MySQL and SufixoNoLock empty. Fails the test on an error.
void CriaEsquemaCompleto(const QSqlDatabase& db);

// A gtest fixture whose test suite gets one fresh database holding the whole schema.
class TesteComEsquema : public TesteComBanco
{
public:
    static void SetUpTestSuite();
};

#pragma once

#include "core/data/Tarvelon.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MotorBanco;

// Brings the HR product's companies and active employees into tbempresa and
// tbcolaborador (MySQL form: one insert-select across databases per company).
class ImportacaoColaboradoresTarvelon
{
public:
    struct Parametros
    {
        QString prefixoBancoEmpresa = QStringLiteral("emp"); // [CONFIG] NOMEBANCOEMP
        QString bancoProprio;                                // [DADOS] database
        bool multiEmpresa = false;                           // [INTEGRA] MULTIEMP "S"
    };
    // Error text when the company database `banco` cannot be reached, else nothing.
    using ConectaEmpresa = std::function<std::optional<QString>(const QString& banco)>;

    ImportacaoColaboradoresTarvelon(QSqlDatabase propria, const MotorBanco& motor, Parametros parametros,
                                    ConectaEmpresa conectaEmpresa);

    // Imports each company in order. A company whose number is no whole number, or
    // whose database cannot be reached, is skipped with a message; a spliced name that
    // is not a plain identifier throws ErroSistema; a failed statement throws ErroBanco.
    void importa(const QList<EmpresaTarvelon>& empresas);

    // The messages of skipped companies, in order.
    const QStringList& mensagens() const { return mensagens_; }
    // Employees inserted.
    int importados() const { return importados_; }

    // Both documents without leading zeros; equal only when the whole texts are.
    static bool ComparaDocumentos(const QString& a, const QString& b);
    // The digits of `texto`, left-padded with "0" to at least `n` characters.
    static QString FormataDocumento(const QString& texto, int n);

private:
    int empresaPropria(const EmpresaTarvelon& empresa);
    void importaColaboradores(const QString& banco, int idempresa, const QString& codigo);

    QSqlDatabase propria_;
    const MotorBanco& motor_;
    Parametros parametros_;
    ConectaEmpresa conectaEmpresa_;
    QStringList mensagens_;
    int importados_ = 0;
};

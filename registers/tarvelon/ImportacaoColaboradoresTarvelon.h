#pragma once

#include "core/data/Tarvelon.h"
#include "registers/tarvelon/VerificacaoAFDTarvelon.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MotorBanco;

// What the import did in one HR company whose database was reached.
struct ResumoEmpresaTarvelon
{
    enum class Situacao
    {
        Importado,
        PisInvalido,
        Inativo,
    };
    struct Colaborador
    {
        QString pis;
        QString nome;
        Situacao situacao;
    };

    QString razaosocial; // the own company
    // The HR employees listed one by one (engines that import row by row).
    QList<Colaborador> colaboradores;
    int importados = 0;
    int naoImportados = 0; // PIS invalid

    // The summary is worth showing: someone was imported or turned away.
    bool temAlgo() const { return importados > 0 || !colaboradores.isEmpty(); }
};

// The lines of a company's summary window: the company, each employee listed with
// what became of him, the warning about invalid PIS and the counts.
QList<NotaImportacao> NotasResumoTarvelon(const ResumoEmpresaTarvelon& resumo);

// Brings the HR product's companies and active employees into tbempresa and
// tbcolaborador: on MySQL one insert-select across databases per company; on SQL
// Server and Oracle a list of the HR employees not yet in the company, inserted one
// by one.
class ImportacaoColaboradoresTarvelon
{
public:
    struct Parametros
    {
        QString prefixoBancoEmpresa = QStringLiteral("emp"); // [CONFIG] NOMEBANCOEMP
        QString bancoProprio;                                // [DADOS] database
        QString usuarioTarvelon;                             // Oracle: the HR login's schema
        bool multiEmpresa = false;                           // [INTEGRA] MULTIEMP "S"
        // The PIS check of the engines that check it; none: every PIS passes.
        std::function<bool(const QString& pis)> validaPis;
    };
    // Error text when the company database `banco` cannot be reached, else nothing.
    using ConectaEmpresa = std::function<std::optional<QString>(const QString& banco)>;

    ImportacaoColaboradoresTarvelon(QSqlDatabase propria, const MotorBanco& motor, Parametros parametros,
                                    ConectaEmpresa conectaEmpresa);

    // Imports each company in order. A company whose number is no whole number, or
    // whose database cannot be reached, is skipped with a message; a spliced name that
    // is not a plain identifier throws ErroSistema; a failed statement throws ErroBanco
    // (what was done before stays, with its summary).
    void importa(const QList<EmpresaTarvelon>& empresas);

    // The messages of skipped companies, in order.
    const QStringList& mensagens() const { return mensagens_; }
    // One summary per company reached, in order.
    const QList<ResumoEmpresaTarvelon>& resumos() const { return resumos_; }
    // Employees inserted.
    int importados() const;

    // Both documents without leading zeros; equal only when the whole texts are.
    static bool ComparaDocumentos(const QString& a, const QString& b);
    // The digits of `texto`, left-padded with "0" to at least `n` characters.
    static QString FormataDocumento(const QString& texto, int n);

    // The statements on the own connection; `arquivo` and `colaboradores` are the
    // qualified HR and own tables.
    // Stored PIS shorter than 12 filled with zeros; an empty one stays empty.
    static QString SqlPreenchePis(const MotorBanco& motor, const QString& colaboradores);
    // The HR employees (des_docto, nome, cpf, pis, ativo, demissao) whose PIS is not
    // one of the company :idempresa's employees.
    static QString SqlListaColaboradores(const MotorBanco& motor, const QString& arquivo,
                                         const QString& colaboradores);
    // Inserts the active HR employee :des_docto into the company :idempresa.
    static QString SqlInsereColaborador(const MotorBanco& motor, const QString& arquivo,
                                        const QString& colaboradores);

private:
    struct EmpresaPropria
    {
        int idempresa = 0;
        QString razaosocial;
    };
    EmpresaPropria empresaPropria(const EmpresaTarvelon& empresa);
    int importaEmLote(const QString& arquivo, int idempresa, const QString& codigo);
    void importaPorLinha(const QString& arquivo, int idempresa, ResumoEmpresaTarvelon& resumo);

    QSqlDatabase propria_;
    const MotorBanco& motor_;
    Parametros parametros_;
    ConectaEmpresa conectaEmpresa_;
    QString colaboradores_; // the own tbcolaborador, qualified
    QStringList mensagens_;
    QList<ResumoEmpresaTarvelon> resumos_;
};

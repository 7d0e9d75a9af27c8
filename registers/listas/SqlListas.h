#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The statement of a list refill: SQL text and the values of its named parameters.
struct ComandoLista
{
    QString sql;
    QVariantMap parametros; // names without ":"
};

// The session values the lists filter by, read at every refill.
struct SessaoLista
{
    int tipoBanco = 0;
    QString sufixoNoLock;
    bool acessoTodasEmpresas = true;
    int idPermisso = 0;
    int idEmpresaAtual = 0;

    // From Globais.
    static SessaoLista atual();
};

// The statements of the four lookup lists. The typed text is matched anywhere in the
// searched fields through a bound LIKE pattern; an order field must be a plain
// identifier (ErroSistema otherwise).
namespace SqlListas {

inline constexpr int LimiteColaboradores = 200;

// Every company of the operator (idColetor 0) or those linked to that clock.
ComandoLista empresas(const SessaoLista& sessao, const QString& texto, const QString& campoOrdem,
                      int idColetor);
// The departments of the current company.
ComandoLista deptos(const SessaoLista& sessao, const QString& texto, const QString& campoOrdem);
// Clocks, active or not, but for `coletorExcluido` when given.
ComandoLista coletores(const SessaoLista& sessao, const QString& texto, std::optional<int> coletorExcluido);
// Employees, at most LimiteColaboradores; a valid `idEmpresa` keeps only that company's.
ComandoLista colaboradores(const SessaoLista& sessao, const QString& texto, const QString& campoOrdem,
                           const QVariant& idEmpresa);

} // namespace SqlListas

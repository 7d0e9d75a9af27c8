#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Looks host names up without holding the caller: pede() starts a lookup and returns
// at once; the outcome arrives later through `resolvido`, from the event loop. A name
// asked for again while its lookup runs is not looked up a second time.
class ResolucaoEnderecos : public QObject
{
    Q_OBJECT

public:
    // Hands the IPv4 address of the name (none when it has none) over, now or later.
    using Pronto = std::function<void(const std::optional<QString>& endereco)>;
    // Starts the lookup of `host`; `contexto` lives as long as the answer is wanted.
    using Consulta = std::function<void(const QString& host, QObject* contexto, Pronto pronto)>;

    // Without a lookup of its own, the system's resolver (QHostInfo::lookupHost).
    explicit ResolucaoEnderecos(QObject* pai = nullptr);
    void defineConsulta(Consulta consulta) { consulta_ = std::move(consulta); }

    // Starts the lookup of `host` unless one of it runs; false when one ran already.
    bool pede(const QString& host);
    bool pendente(const QString& host) const { return pendentes_.contains(host); }
    bool algumPendente() const { return !pendentes_.isEmpty(); }

Q_SIGNALS:
    // The outcome of the lookup of `host`; an empty address when it found none.
    void resolvido(const QString& host, const QString& endereco);

private:
    void conclui(const QString& host, const std::optional<QString>& endereco);

    Consulta consulta_;
    QSet<QString> pendentes_;
};

/*
 * Looks up host names in the background, with one lookup per name at a time. pede() notes the name
 * in pendentes_ and starts the lookup, and conclui() takes it out again and emits resolvido.
 */
#include "app/ResolucaoEnderecos.h"

#include "core/util/Rotinas.h"

#include <QHostInfo>
#include <QPointer>

ResolucaoEnderecos::ResolucaoEnderecos(QObject* pai)
    : QObject(pai), consulta_([](const QString& host, QObject* contexto, Pronto pronto) {
          QHostInfo::lookupHost(host, contexto, [pronto = std::move(pronto)](const QHostInfo& resposta) {
              pronto(Rotinas::EnderecoIPv4(resposta));
          });
      })
{
}

bool ResolucaoEnderecos::pede(const QString& host)
{
    if (pendentes_.contains(host))
        return false;
    pendentes_.insert(host);
    // The answer may come after this object is gone; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<ResolucaoEnderecos> guarda(this);
    consulta_(host, this, [guarda, host](const std::optional<QString>& endereco) {
        // Queued: an answer given at once still arrives after pede() has returned.
        if (guarda)
            QMetaObject::invokeMethod(
                guarda.data(), [r = guarda.data(), host, endereco] { r->conclui(host, endereco); },
                Qt::QueuedConnection);
    });
    return true;
}

// The name is removed before the signal, so a receiver may ask for the same host again at once.
void ResolucaoEnderecos::conclui(const QString& host, const std::optional<QString>& endereco)
{
    if (pendentes_.remove(host)) // a second answer to one lookup counts for nothing
        emit resolvido(host, endereco.value_or(QString()));
}

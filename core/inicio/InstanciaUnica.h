#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

// One running instance per user: a lock file and a local server, both named after
// the program, in the user's runtime folder. A later start asks the running one to
// bring its main window to the front and ends.
class InstanciaUnica : public QObject
{
    Q_OBJECT

public:
    // `pasta`: where the lock and the server live; empty: the user's runtime folder.
    explicit InstanciaUnica(const QString& nome, const QString& pasta = {}, QObject* pai = nullptr);
    ~InstanciaUnica() override;

    // True when this is the first instance, which then listens for later starts.
    // False when another runs: it has been asked to show its main window.
    bool adquire();
    // The window a later start brings to the front; nothing while there is none.
    void defineJanela(QWidget* janela);

Q_SIGNALS:
    // A later start asked for the main window.
    void pedidoRecebido();

private:
    void avisaPrimeira() const;
    void atendePedido();

    QString caminhoServidor_;
    QLockFile trava_;
    std::unique_ptr<QLocalServer> servidor_;
    QPointer<QWidget> janela_;
};

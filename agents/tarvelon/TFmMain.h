#pragma once

#include "agents/tarvelon/AgendadorColetas.h"
#include "core/db/ConexaoBD.h"

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTimer;

// The scheduler program: connects with the settings of sistema.ini in its folder (its
// log, tarvelon.log, goes there too),
// writes its autostart entry, then runs a polling pass at once and every 6 seconds,
// starting the collector of that folder for each schedule that comes due. The tray
// icon, with its one item "Fechar", is shown where a tray exists.
class TFmMain : public QObject
{
    Q_OBJECT
public:
    struct Ambiente
    {
        QString pastaSistema;   // ends in "/": sistema.ini, the collector, the log
        QString programa;       // the autostart entry starts it
        QString pastaAutostart; // the user's autostart folder
        AgendadorColetas::IniciaColetor inicia; // none: the collector of pastaSistema
    };
    explicit TFmMain(Ambiente ambiente, QObject* parent = nullptr);
    ~TFmMain() override;

    // Connection, autostart entry, polling. False, after "Configurações inválidas no
    // arquivo de configurações", when the database cannot be reached: the program ends.
    bool FormCreate();
    // One polling pass; a database failure goes to the log and the next pass comes. A
    // lost connection (ConexaoPerdida) is closed, and the next pass opens it again.
    void Timer1Timer();

signals:
    // "Fechar" in the tray menu.
    void fechar();

private:
    void GravaRegistroInicializacao();
    void mostraBandeja();

    Ambiente ambiente_;
    ConexaoBD ConexaoBD_;
    std::unique_ptr<AgendadorColetas> agendador_;
    QTimer* Timer1;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* JvTrayIcon1 = nullptr;
};

#pragma once

#include "core/settings/ChavesIni.h"

#include <QString>

#include <optional>

namespace Chaves {
// The iDClass, Top Data, Dimep and converter components exist here only as simulations
// in memory; they run only when this is on.
inline constexpr ChaveBooleano SimulaComponentes{"CONFIG", "SimulaComponentes", false};
} // namespace Chaves

// [CONFIG] SimulaComponentes as the start-up read it (the test programs turn it on).
inline bool SimulaComponentes = false;

// The makers' components that run here as simulations only. Without SimulaComponentes
// nothing is sent to or read from a clock of theirs; with it, whatever shows such a clock
// says that it is simulated.
enum class ComponenteFabricante
{
    RepCid,       // iDClass
    InnerRepPlus, // Top Data
    WatchComm,    // Dimep
    Dsm,          // serial-to-Ethernet converters
};

bool ComponenteDisponivel(ComponenteFabricante componente);
// "O componente RepCid (iDClass) não está disponível neste sistema." and the like, with
// where the simulation is chosen.
QString TextoComponenteIndisponivel(ComponenteFabricante componente);
// The component a clock model is reached through (CLASS, TOPD, MDREP); nullopt for others.
std::optional<ComponenteFabricante> ComponenteDoModelo(const QString& modelo);
// The operator's message when a model's component is not available; nullopt when it is
// or the model needs none.
std::optional<QString> FaltaComponente(const QString& modelo);
// A caption or result of a simulated component: the text and " (simulado)".
QString MarcaSimulado(const QString& texto);
// `texto` marked when `componente` runs (as a simulation), as it stands otherwise.
QString TextoDoComponente(ComponenteFabricante componente, const QString& texto);
// True when the clock model is reached through a component that runs (as a simulation).
bool ModeloSimulado(const QString& modelo);
// `texto` marked when the component a clock model is reached through runs (as a
// simulation), as it stands otherwise.
QString TextoDoModelo(const QString& modelo, const QString& texto);

/*
 * Decides whether a maker's component can be used and how its texts are shown. The functions
 * taking a model first map it to a component with ComponenteDoModelo and then ask
 * ComponenteDisponivel, which depends on the global SimulaComponentes alone. Availability and the
 * " (simulado)" mark therefore change together: a component that runs is marked, and one that does
 * not gets the message on how to turn it on.
 */
#include "drivers/vendor/ComponentesFabricante.h"

#include "core/Globais.h"
#include "core/relogios/ModelosRelogio.h"

// The parameter has no name because one switch answers for all the components alike.
bool ComponenteDisponivel(ComponenteFabricante)
{
    return SimulaComponentes;
}

QString TextoComponenteIndisponivel(ComponenteFabricante componente)
{
    QString nome;
    switch (componente) {
    case ComponenteFabricante::RepCid:
        nome = QStringLiteral("RepCid (iDClass)");
        break;
    case ComponenteFabricante::InnerRepPlus:
        nome = QStringLiteral("Inner Rep Plus (Top Data)");
        break;
    case ComponenteFabricante::WatchComm:
        nome = QStringLiteral("WatchComm (Dimep)");
        break;
    case ComponenteFabricante::Dsm:
        nome = QStringLiteral("DSM (conversores serial-Ethernet)");
        break;
    }
    // Both values go into a single arg call, which replaces the markers in one pass; with chained
    // calls a "%2" inside the first value would be replaced as well.
    return QStringLiteral("O componente %1 não está disponível neste sistema.\nPara usar o componente simulado, "
                          "informe SimulaComponentes=1 na seção [CONFIG] do arquivo %2 e abra o programa de novo.")
        .arg(nome, Globais::PastaSistema + QStringLiteral("sistema.ini"));
}

std::optional<ComponenteFabricante> ComponenteDoModelo(const QString& modelo)
{
    // Spaces around the code are ignored, but the comparison still depends on upper and lower
    // case.
    const QString codigo = modelo.trimmed();
    if (codigo == Modelo::CLASS)
        return ComponenteFabricante::RepCid;
    if (codigo == Modelo::TOPD)
        return ComponenteFabricante::InnerRepPlus;
    if (codigo == Modelo::MDREP)
        return ComponenteFabricante::WatchComm;
    return std::nullopt;
}

std::optional<QString> FaltaComponente(const QString& modelo)
{
    const std::optional<ComponenteFabricante> componente = ComponenteDoModelo(modelo);
    if (!componente || ComponenteDisponivel(*componente))
        return std::nullopt;
    return TextoComponenteIndisponivel(*componente);
}

QString MarcaSimulado(const QString& texto)
{
    return texto + QStringLiteral(" (simulado)");
}

QString TextoDoComponente(ComponenteFabricante componente, const QString& texto)
{
    return ComponenteDisponivel(componente) ? MarcaSimulado(texto) : texto;
}

bool ModeloSimulado(const QString& modelo)
{
    const std::optional<ComponenteFabricante> componente = ComponenteDoModelo(modelo);
    // A model without a component stops at the first operand, so the empty optional is not
    // dereferenced.
    return componente && ComponenteDisponivel(*componente);
}

QString TextoDoModelo(const QString& modelo, const QString& texto)
{
    return ModeloSimulado(modelo) ? MarcaSimulado(texto) : texto;
}

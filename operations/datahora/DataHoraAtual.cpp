/*
 * Sends the computer's time to one clock and returns the message box that describes the outcome,
 * leaving its display to the caller. EnviaDataHoraAtual reads the connection data from the current
 * row of tbColetor and picks a driver by model. Three models have their own branch; the rest go to
 * the Henry command, where an empty result means the model has no such command. The time comes
 * from contexto.agora, so a replaced clock function reaches each branch.
 */
#include "operations/datahora/DataHoraAtual.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfREPDimep.h"
#include "operations/coleta/ColetaHenry.h"
#include "operations/coleta/ColetaVendor.h"

using Mensagens::Caixa;
using Mensagens::Tipo;

namespace {

Caixa FalhaDriver(const QString& texto)
{
    return {Tipo::Aviso, QStringLiteral("AVISO"),
            QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") + texto};
}

Caixa DataHoraIDClass(const RelogioColeta& relogio, const QString& endereco, const QDateTime& inicio,
                      QWidget* pai)
{
    TfIDClass driver(pai);
    driver.show();
    // Closes the connection on every way out, including a failed opening and an exception not
    // caught below. Declared after driver, it is destroyed first, while driver still exists.
    struct Fecha
    {
        TfIDClass& driver;
        ~Fecha() { driver.FechaConexao(); }
    } fecha{driver};
    if (!driver.AbreConexao(endereco, relogio.porta, relogio.login, relogio.senha)) {
        driver.close();
        return Mensagens::CaixaAviso(QStringLiteral("Falha ao conectar com o REP"));
    }
    // Stays false if the send throws, so an exception and a refused send end in the same warning.
    bool enviada = false;
    try {
        enviada = driver.EnviaDataHora(inicio);
    } catch (const ErroSistema&) { // the component's error: a send that failed
    }
    driver.close();
    return enviada ? Mensagens::CaixaInformacao(
                         TextoDoComponente(ComponenteFabricante::RepCid, QStringLiteral("Data/hora enviada")))
                   : Mensagens::CaixaAviso(QStringLiteral("Falha ao enviar Data/hora"));
}

std::optional<Caixa> DataHoraHenry(const RelogioColeta& relogio, const ContextoDataHora& contexto)
{
    const std::optional<TrocaHenry> troca =
        ComandoHenry(relogio, QStringLiteral("EH"), Prisma::DadosDataHora(contexto.agora()), contexto.pai);
    // No exchange took place, which is passed on as "no box" and not as a failure.
    if (!troca)
        return std::nullopt;
    if (troca->retorno.sucesso())
        return Mensagens::CaixaInformacao(QStringLiteral("Data/hora enviada"));
    return FalhaDriver(troca->retorno.texto);
}

} // namespace

std::optional<Caixa> EnviaDataHoraAtual(const Dataset& tbColetor, const QSqlDatabase& db,
                                        const ContextoDataHora& contexto)
{
    const QDateTime inicio = contexto.agora();
    const RelogioColeta relogio = RelogioDoColetor(tbColetor);
    const int idColetor = tbColetor.inteiro(QStringLiteral("idcoletor"));
    if (relogio.modelo == Modelo::CI671)
        return EnviaDataHoraID671(relogio, db, idColetor, contexto.confirma, contexto.agora(), contexto.pai);
    if (relogio.modelo == Modelo::CLASS)
        return DataHoraIDClass(relogio, EnderecoIDClass(tbColetor), inicio, contexto.pai);
    if (relogio.modelo == Modelo::MDREP) {
        TfREPDimep& driver = contexto.dimep();
        driver.EnviaDataHora(contexto.agora());
        // MSG is read after the send, so the two lines must keep this order.
        return Mensagens::CaixaInformacao(driver.MSG);
    }
    return DataHoraHenry(relogio, contexto);
}

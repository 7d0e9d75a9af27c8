/*
 * Runs a collection on a Henry clock through the modal driver window of its model. The model picks
 * one of two window families, each with its own way to receive the connection, the collection and
 * the progress listener. Both leave their notices in `avisos` and give the driver's outcome as the
 * result.
 */
#include "operations/coleta/ColetaHenry.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/relogios/ModelosRelogio.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/hexa/TfMorvenza.h"
#include "drivers/henry/hexa/TfSFAdvance.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"

#include <memory>

RelogioColeta RelogioDoColetor(const Dataset& tbColetor)
{
    if (!tbColetor.ativo() || tbColetor.vazio())
        throw ErroSistema(QStringLiteral("Nenhum equipamento selecionado."));
    const auto texto = [&tbColetor](const char* campo) { return tbColetor.texto(QLatin1String(campo)); };
    // A port that is not a number becomes 0 here, with no error.
    return {texto("tipoequipamento"), texto("ip"), texto("portaip").trimmed().toInt(), texto("loginhexa"),
            texto("senhahexa")};
}

// Null means the model is not of this family, which lets ColetaHenry try the other one. REPSUP and
// REPSUP671 share a window and differ by Modelo671.
std::unique_ptr<TfmPrisma> JanelaPrisma(const QString& modelo, QWidget* pai)
{
    if (modelo == Modelo::PRISMA)
        return std::make_unique<TfmPrisma>(pai);
    if (modelo != Modelo::REPSUP && modelo != Modelo::REPSUP671)
        return nullptr;
    auto driver = std::make_unique<TfmSuperFacilREP>(pai);
    driver->Modelo671 = modelo == Modelo::REPSUP671;
    return driver;
}

std::unique_ptr<TfHexa> JanelaHexa(const QString& modelo, QWidget* pai)
{
    if (modelo == Modelo::HEXA)
        return std::make_unique<TfHexa>(pai);
    if (modelo == Modelo::SFADV)
        return std::make_unique<TfSFAdvance>(pai);
    if (modelo == Modelo::COMPAC)
        return std::make_unique<TfMorvenza>(pai);
    return nullptr;
}

// An empty optional means no window serves the model, and `avisos` is then untouched; a collection
// that failed still returns a Retorno.
std::optional<Retorno> ColetaHenry(const RelogioColeta& relogio, const ColetaAFD& coleta,
                                   const ProgressoColeta& progresso, QStringList& avisos, QWidget* pai)
{
    if (const std::unique_ptr<TfmPrisma> driver = JanelaPrisma(relogio.modelo, pai)) {
        if (progresso)
            QObject::connect(driver.get(), &TfmPrisma::progresso, driver.get(), progresso);
        // Set before exec, which blocks until the window closes. Its result is ignored because
        // retorno carries the outcome.
        driver->Coleta = coleta;
        driver->AbreComunicacao(relogio.ip, relogio.porta, QStringLiteral("RQR"));
        driver->exec();
        avisos = driver->mmStatus();
        avisos.removeAll(driver->TextoRetorno()); // the failure's box says it
        return driver->retorno();
    }
    if (const std::unique_ptr<TfHexa> driver = JanelaHexa(relogio.modelo, pai)) {
        // The command travels through a global, so it must be in place before exec.
        Globais::DadosComando = QStringLiteral("01+RQ+00+R");
        driver->setTipoComando(QStringLiteral("R"));
        driver->ConfiguraConexao(relogio.ip, relogio.porta, relogio.login, relogio.senha);
        driver->DefineColeta(coleta);
        // Progress comes from the inner driver object here, not from the window; the window as
        // context ends the connection with it.
        if (progresso)
            QObject::connect(&driver->driver(), &DriverHexa::progresso, driver.get(), progresso);
        driver->exec();
        avisos = driver->driver().avisos();
        avisos.removeAll(driver->retorno().texto); // the failure's box says it
        return driver->retorno();
    }
    return std::nullopt;
}

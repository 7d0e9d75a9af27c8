#include "operations/datahora/DataHoraAtual.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/util/Erros.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/coleta/ColetaHenry.h"
#include "operations/coleta/ColetaVendor.h"

using Mensagens::Caixa;
using Mensagens::Tipo;

namespace {

Caixa Informacao(const QString& texto)
{
    return {Tipo::Informacao, {}, texto};
}

Caixa Aviso(const QString& texto)
{
    return {Tipo::Aviso, QStringLiteral("Aviso"), texto};
}

Caixa FalhaDriver(const QString& texto)
{
    return {Tipo::Aviso, QStringLiteral("AVISO"),
            QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") + texto};
}

Caixa DataHoraID671(const RelogioColeta& relogio, const QSqlDatabase& db, int idColetor,
                    const ContextoDataHora& contexto)
{
    TfID671 driver(contexto.pai);
    driver.show();
    if (const QString falha = EntraID671(driver, relogio, db, idColetor, contexto.confirma); !falha.isEmpty())
        return Informacao(QStringLiteral("Falha ao realizar login. \n") + falha);
    driver.Resposta = driver.EnviaDataHora(CorpoDataHoraID671(contexto.agora()), driver.Sessao);
    if (!driver.Resposta.Sucesso)
        return Informacao(QStringLiteral("Falha ao enviar data/hora.\n") + driver.Resposta.Mensagem);
    driver.close();
    return Informacao(QStringLiteral("Data/hora enviados com sucesso!"));
}

Caixa DataHoraIDClass(const RelogioColeta& relogio, const QString& endereco, const QDateTime& inicio,
                      QWidget* pai)
{
    TfIDClass driver(pai);
    driver.show();
    struct Fecha
    {
        TfIDClass& driver;
        ~Fecha() { driver.FechaConexao(); }
    } fecha{driver};
    if (!driver.AbreConexao(endereco, relogio.porta, relogio.login, relogio.senha)) {
        driver.close();
        return Aviso(QStringLiteral("Falha ao conectar com o REP"));
    }
    bool enviada = false;
    try {
        enviada = driver.EnviaDataHora(inicio);
    } catch (const ErroSistema&) { // the component's error: a send that failed
    }
    driver.close();
    return enviada ? Informacao(QStringLiteral("Data/hora enviada"))
                   : Aviso(QStringLiteral("Falha ao enviar Data/hora"));
}

std::optional<Caixa> DataHoraHenry(const RelogioColeta& relogio, const ContextoDataHora& contexto)
{
    if (const std::unique_ptr<TfmPrisma> driver = JanelaPrisma(relogio.modelo, contexto.pai)) {
        Globais::DadosComando = TextoDataHoraHenry(contexto.agora());
        driver->AbreComunicacao(relogio.ip, relogio.porta, QStringLiteral("EH"));
        if (driver->exec() == QDialog::Accepted)
            return Informacao(QStringLiteral("Data/hora enviada"));
        return FalhaDriver(driver->TextoRetorno());
    }
    if (const std::unique_ptr<TfHexa> driver = JanelaHexa(relogio.modelo, contexto.pai)) {
        Globais::DadosComando = QStringLiteral("01+EH+00+") + TextoDataHoraHenry(contexto.agora());
        driver->ConfiguraConexao(relogio.ip, relogio.porta, relogio.login, relogio.senha);
        driver->exec();
        if (driver->CodigoRetorno() == 0)
            return Informacao(QStringLiteral("Data/hora enviada"));
        return FalhaDriver(driver->TextoRetorno());
    }
    return std::nullopt;
}

} // namespace

QByteArray CorpoDataHoraID671(const QDateTime& dataHora)
{
    const QDate d = dataHora.date();
    const QTime t = dataHora.time();
    return QStringLiteral(
               "{\"day\": %1,\"month\": %2,\"year\": %3,\"hour\": %4,\"minute\": %5,\"second\": %6}")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .toLatin1();
}

QString TextoDataHoraHenry(const QDateTime& dataHora)
{
    return dataHora.toString(QStringLiteral("dd/MM/yy HH:mm:ss")) + QStringLiteral("]00/00/00]00/00/00");
}

std::optional<Caixa> EnviaDataHoraAtual(const Dataset& tbColetor, const QSqlDatabase& db,
                                        const ContextoDataHora& contexto)
{
    const QDateTime inicio = contexto.agora();
    const RelogioColeta relogio = RelogioDoColetor(tbColetor);
    const int idColetor = tbColetor.inteiro(QStringLiteral("idcoletor"));
    if (relogio.modelo == Modelo::CI671)
        return DataHoraID671(relogio, db, idColetor, contexto);
    if (relogio.modelo == Modelo::CLASS)
        return DataHoraIDClass(relogio, EnderecoIDClass(tbColetor), inicio, contexto.pai);
    if (relogio.modelo == Modelo::MDREP) {
        TfREPDimep& driver = contexto.dimep();
        driver.EnviaDataHora(contexto.agora());
        return Informacao(driver.MSG);
    }
    return DataHoraHenry(relogio, contexto);
}

/*
 * Translates dates and times between what operators type, what clocks send and Qt's types, and
 * runs the exchanges that carry them. The parsers give no value when a text does not hold a date
 * and time that exist, so callers test the optional instead of the fields. The exchanges open a
 * driver window or the serial REP, wait for the end and turn the outcome into a box or, for the
 * Henry family, into a TrocaHenry. Henry commands pass their data through Globais::DadosComando,
 * which has to be set before the driver runs.
 */
#include "operations/datahora/DataHoraRelogio.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/CadastroRelogios.h"
#include "core/util/MomentoLocal.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"
#include "operations/coleta/ColetaHenry.h"
#include "operations/relogios/EntradasREP.h"

#include <QJsonDocument>
#include <QJsonObject>

using Mensagens::Caixa;
using Mensagens::Tipo;

namespace {

// "DD/MM/YY" of a Henry-family clock, in this century.
QDate DataHenry(const QString& texto)
{
    // Qt reads a two-digit year as 19yy, so "05/03/24" becomes 1924 and the added century makes it
    // 2024. An invalid date is returned as it is, for the caller to test.
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yy"));
    return data.isValid() ? data.addYears(100) : data;
}

} // namespace

// For 5 March 2024 at 07:04:09 the body is {"day": 5,"month": 3,"year": 2024,"hour": 7,"minute":
// 4,"second": 9}.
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

std::optional<QDateTime> DataHoraDigitada(const QString& data, const QString& hora)
{
    const QDate dia = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QTime horario = QTime::fromString(hora.trimmed(), QStringLiteral("HH:mm"));
    // Qt gives an invalid value for a date such as 31/02/2024 or a time such as 25:00, so this one
    // test covers both bad format and bad values.
    if (!dia.isValid() || !horario.isValid())
        return std::nullopt;
    return MomentoLocal(dia, horario);
}

std::optional<DataHoraLida> LeDataHoraHenry(const QStringList& linhas)
{
    // Three lines are required even when there is no period, as its start and end lines are part
    // of the answer.
    if (linhas.size() < 3)
        return std::nullopt;
    // "05/03/24 14:30:00" gives two parts. Any other number of parts leaves both values invalid,
    // and the test below refuses the answer.
    const QStringList partes = linhas.at(0).trimmed().split(u' ');
    const QDate dia = partes.size() == 2 ? DataHenry(partes.at(0)) : QDate();
    const QTime horario =
        partes.size() == 2 ? QTime::fromString(partes.at(1), QStringLiteral("HH:mm:ss")) : QTime();
    if (!dia.isValid() || !horario.isValid())
        return std::nullopt;
    DataHoraLida lida{MomentoLocal(dia, horario), std::nullopt};
    // This has to be tested before parsing: "00/00/00" is no valid date and would make the whole
    // reading fail. The end line is not looked at in this case.
    const QString inicio = linhas.at(1).trimmed();
    if (inicio == u"00/00/00")
        return lida;
    const PeriodoVerao verao{DataHenry(inicio), DataHenry(linhas.at(2).trimmed())};
    // One bad end of the period discards the whole reading, the valid time included.
    if (!verao.inicio.isValid() || !verao.fim.isValid())
        return std::nullopt;
    lida.verao = verao;
    return lida;
}

std::optional<QDateTime> LeDataHoraID671(const QString& resposta)
{
    // A text that is not a JSON object gives an empty object, so each field then falls back to -1.
    const QJsonObject objeto = QJsonDocument::fromJson(resposta.toUtf8()).object();
    // The fallback is -1 and not 0 because 0 is a valid hour and minute: a missing "hour" would
    // otherwise read as midnight.
    const auto numero = [&objeto](const char* chave) { return objeto.value(QLatin1String(chave)).toInt(-1); };
    const QDate dia(numero("year"), numero("month"), numero("day"));
    const QTime horario(numero("hour"), numero("minute"));
    if (!dia.isValid() || !horario.isValid())
        return std::nullopt;
    return MomentoLocal(dia, horario);
}

// Tries the Prisma family, then the Hexa family; each factory gives a null pointer when the model
// is not its own. exec() blocks until the window closes, and the outcome is copied out before the
// driver is destroyed.
std::optional<TrocaHenry> ComandoHenry(const RelogioColeta& relogio, const QString& comando,
                                       const QString& dados, QWidget* pai)
{
    if (const std::unique_ptr<TfmPrisma> driver = JanelaPrisma(relogio.modelo, pai)) {
        Globais::DadosComando = dados;
        driver->AbreComunicacao(relogio.ip, relogio.porta, comando);
        driver->exec();
        return TrocaHenry{driver->retorno(), driver->mmStatus()};
    }
    if (const std::unique_ptr<TfHexa> driver = JanelaHexa(relogio.modelo, pai)) {
        // The Hexa connection call takes no command, so the whole text travels in the global: "EH"
        // with data "X" becomes "01+EH+00+X".
        Globais::DadosComando = QStringLiteral("01+") + comando + QStringLiteral("+00");
        if (!dados.isEmpty())
            Globais::DadosComando += u'+' + dados;
        driver->ConfiguraConexao(relogio.ip, relogio.porta, relogio.login, relogio.senha);
        driver->exec();
        return TrocaHenry{{driver->CodigoRetorno(), driver->TextoRetorno()}, driver->mmRetorno()};
    }
    return std::nullopt;
}

Caixa EnviaDataHoraID671(const RelogioColeta& relogio, const QSqlDatabase& db, int idColetor,
                         const ConfirmaCertificado& confirma, const QDateTime& dataHora, QWidget* pai)
{
    TfID671 driver(pai);
    driver.show();
    if (const QString falha = EntraID671(driver, relogio, db, idColetor, confirma); !falha.isEmpty())
        return Mensagens::CaixaInformacao(QStringLiteral("Falha ao realizar login. \n") + falha);
    // The request carries the driver's session, so the login has to come first.
    driver.Resposta = driver.EnviaDataHora(CorpoDataHoraID671(dataHora), driver.Sessao);
    if (!driver.Resposta.Sucesso)
        return Mensagens::CaixaInformacao(QStringLiteral("Falha ao enviar data/hora.\n") + driver.Resposta.Mensagem);
    driver.close();
    return Mensagens::CaixaInformacao(QStringLiteral("Data/hora enviados com sucesso!"));
}

Caixa EnviaDataHoraREPSerial(TdmDados& dados, const std::function<QDateTime()>& dataHora, QWidget* pai)
{
    // A port text that is not a number becomes 0.
    const int porta = dados.tbColetor->texto(QStringLiteral("com")).trimmed().toInt();
    const int idColetor = dados.tbColetor->inteiro(QStringLiteral("idcoletor"));
    const QString codigoColetor = dados.tbColetor->texto(QStringLiteral("codigocoletor")).trimmed();
    // A non-empty text is the reason for refusal, and nothing is sent after it.
    if (const QString recusa = EntradasREP::ConfereREP(dados, porta, codigoColetor, pai); !recusa.isEmpty())
        return Mensagens::CaixaInformacao(recusa);
    // Places the data on the clock noted at the start, so that the send works on that same record
    // after the check.
    CadastroRelogios::PosicionaColetor(dados, idColetor);
    // The time is asked for only now, after the status check. If that took 20 seconds, a function
    // giving the current time still yields a fresh value.
    const QString retorno = EntradasREP::AbreREPEnvio(dados, porta, dataHora(), pai);
    // An answer starting with "0" is a success; any other is turned into a message.
    return Mensagens::CaixaInformacao(retorno.startsWith(u'0') ? QStringLiteral("Data/Hora enviados!")
                                               : MensagemRetornoREP(retorno));
}

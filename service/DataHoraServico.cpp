/*
 * Compares the clock's time with the computer's and sets the clock when they are too far apart.
 * The constructor hands its callbacks to the connection; RecebeDataHora sends the reading request,
 * and respostaHora either ends the task or sends the new time, whose answer reaches
 * respostaAcerto. Each path through the answers calls FimDaTarefa once, at its end. The callbacks
 * hold this object's address, so it must live as long as the connection may call them.
 */
#include "service/DataHoraServico.h"

#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/TSockThread.h"

#include <QRegularExpression>

#include <limits>

namespace {

constexpr qint64 Tolerancia = 5 * 60 * 1000;
const QString FormatoHora = QStringLiteral("dd/MM/yy HH:mm:ss");

// A daylight-saving date as the clock gave it, or "00/00/00" (none).
QString DataVerao(const QString& data)
{
    static const QRegularExpression formato(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
    return formato.match(data).hasMatch() ? data : QStringLiteral("00/00/00");
}

// Reads two ASCII digits at `inicio`. `ok` is only ever lowered, so one bad field among several
// spoils the whole reading; data that ends early gives a short field, which is invalid too.
int Numero(const QByteArray& dados, int inicio, bool& ok)
{
    const QByteArray campo = dados.mid(inicio, 2);
    bool valido =
        campo.size() == 2 && campo[0] >= '0' && campo[0] <= '9' && campo[1] >= '0' && campo[1] <= '9';
    ok = ok && valido;
    return valido ? campo.toInt() : 0;
}

} // namespace

DataHoraServico::DataHoraServico(TSockThread& conexao) : conexao_(conexao)
{
    conexao_.defineTarefa(TSockThread::DataHora, [this](TSockThread&) { return RecebeDataHora(); });
    conexao_.defineResposta(CMD_LEDH, [this](const QByteArray& p) { respostaHora(p); });
    conexao_.defineResposta(CMD_ACERTADH, [this](const QByteArray& p) { respostaAcerto(p); });
}

std::optional<QDateTime> DataHoraServico::LeHoraRelogio(const QByteArray& dados)
{
    // The size is tested first, so the indexes that follow stay inside the data; bytes after the
    // 17th are ignored.
    bool ok = dados.size() >= 17 && dados[2] == '/' && dados[5] == '/' && dados[8] == ' ' &&
              dados[11] == ':' && dados[14] == ':';
    const QDate data(2000 + Numero(dados, 6, ok), Numero(dados, 3, ok), Numero(dados, 0, ok));
    const QTime hora(Numero(dados, 9, ok), Numero(dados, 12, ok), Numero(dados, 15, ok));
    // Digits alone are not enough: a month 13 or an hour 25 passes Numero and is caught by
    // isValid.
    if (!ok || !data.isValid() || !hora.isValid())
        return std::nullopt;
    return QDateTime(data, hora, Qt::UTC);
}

bool DataHoraServico::PrecisaAcertar(const QDateTime& relogio, const QDateTime& agora)
{
    // The computer's date and time are relabelled as UTC, not converted, so the two faces are
    // subtracted as they read. A clock at 10:05:00 against 10:00:00 gives 300000 ms and is set; at
    // 10:04:59 it gives 299000 and is left alone.
    const qint64 diferenca = QDateTime(agora.date(), agora.time(), Qt::UTC).msecsTo(relogio);
    return diferenca <= -Tolerancia || diferenca >= Tolerancia;
}

QDateTime DataHoraServico::AgoraLocal()
{
    constexpr qint64 MsPorMinuto = 60 * 1000;
    // The lowest value matches no real minute, so a thread's first call reads the offset.
    thread_local qint64 minuto = std::numeric_limits<qint64>::min();
    thread_local int desvio = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms / MsPorMinuto != minuto) {
        minuto = ms / MsPorMinuto;
        desvio = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, desvio);
}

bool DataHoraServico::RecebeDataHora()
{
    conexao_.GravaLog(QStringLiteral("Verificando datahora"));
    conexao_.GravaLog(QStringLiteral("Perguntando data/hora do rep"));
    conexao_.EnviaRequisicao(CMD_LEDH, QByteArrayLiteral("0+RH+00"));
    return true;
}

void DataHoraServico::respostaHora(const QByteArray& payload)
{
    const QByteArray dados = Prisma::LeResposta(payload, DigitosCodigo).dados;
    const std::optional<QDateTime> relogio = LeHoraRelogio(dados);
    // A time that cannot be read ends the task without setting the clock.
    if (!relogio) {
        conexao_.FimDaTarefa();
        return;
    }
    // Taken once, so the log shows the very time that was compared.
    const QDateTime agora = conexao_.Agora();
    const auto comparacao = [&] {
        return QStringLiteral("Data/hora do relógio: ") + QString::fromLatin1(dados) +
               QStringLiteral(".   Data/hora do computador: ") + agora.toString(FormatoHora);
    };
    if (!PrecisaAcertar(*relogio, agora)) {
        // The text is built only when it will be logged, as this is the outcome of a clock that
        // keeps good time.
        if (conexao_.Registrando())
            conexao_.GravaLog(QStringLiteral("Não é necessário atualizar datahora do relógio. ") +
                              comparacao());
        conexao_.FimDaTarefa();
        return;
    }
    conexao_.GravaLog(QStringLiteral("É NECESSÁRIO ATUALIZAR DATAHORA DO RELÓGIO. ") + comparacao());
    const Prisma::DataHoraPrisma lida = Prisma::LeDataHora(dados);
    EnviaDataHora(DataVerao(lida.inicioVerao), DataVerao(lida.fimVerao));
}

void DataHoraServico::EnviaDataHora(const QString& inicioVerao, const QString& fimVerao)
{
    // The time is read again here, so the clock gets the time of sending, not that of the
    // comparison. The data go as time]start]end, the last two being the daylight-saving dates.
    const QString dados = conexao_.Agora().toString(FormatoHora) + u']' + inicioVerao + u']' + fimVerao;
    conexao_.EnviaRequisicao(CMD_ACERTADH, QByteArrayLiteral("0+EH+0+") + dados.toLatin1());
}

void DataHoraServico::respostaAcerto(const QByteArray& payload)
{
    const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
    if (resposta.codigo == 0)
        conexao_.GravaLog(QStringLiteral("Data/Hora atualizada!"));
    else
        conexao_.GravaLog(QStringLiteral("Data/Hora não foi atualizada! Retorno: ") +
                          QString::fromLatin1(payload.mid(6, DigitosCodigo)));
    // A refusal is logged and also ends the task; nothing is sent again from here.
    conexao_.FimDaTarefa();
}

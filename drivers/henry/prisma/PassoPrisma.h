#pragma once

#include "drivers/henry/prisma/FamiliaPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <optional>

class TrocaPrisma;

// What an operation of the Prisma driver works with: a connected exchange, the
// database and the clock being served (its idcoletor).
struct ContextoPrisma
{
    TrocaPrisma& troca;
    QSqlDatabase db;
    int idColetor = 0;
    // Items of a chain done so far and their total (records, users, templates).
    std::function<void(int posicao, int maximo)> progresso = [](int, int) {};
    // The computer's date and time, as stored with what is collected.
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
    // What the clock does in its own way (Prisma or Superfacil).
    const FamiliaPrisma& familia = FamiliaPrisma::Padrao();
    // Where a record the clock sends that cannot be stored is kept as it came; empty:
    // ArquivoRecusados.
    QString arquivoRecusados = {};
    // Stored with each record collected (GravaRegistrosAFD::marcaEntrega).
    QString marcaEntrega = {};
    // Told, once each, of the records and NSRs the clock could not give.
    std::function<void(const QStringList& avisos)> avisa = [](const QStringList&) {};
};

namespace Prisma {

inline const QString RespostaInvalida = QStringLiteral("Resposta inválida do equipamento.");

// One request of an operation, answered by a reply of its command. Nothing when the
// exchange has ended: no reply, or a reply whose result code is not a number (ended with
// -1 and RespostaInvalida).
std::optional<RespostaPrisma> Pede(TrocaPrisma& troca, const QByteArray& payload);

// The count the clock gives for the RQ key `chave` ("R" records, "U" users, "D"
// templates). Nothing when the exchange has ended: no reply, or a reply with a code
// other than 0, which ends it with that code. Throws ErroSistema with RespostaInvalida
// for a reply with another key or a value that is not a whole number from 0 up.
std::optional<int> PedeQuantidade(ContextoPrisma& contexto, const QString& chave);

// Runs an operation; an ErroSistema, a database error or a refused post raised in it
// ends the exchange with -1 and its text, unless the exchange has ended already.
void Protegido(TrocaPrisma& troca, const std::function<void()>& operacao);

} // namespace Prisma

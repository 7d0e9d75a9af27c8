#pragma once

#include <QString>
#include <QStringList>

class TrocaPrisma;

// The commands answered by one reply: RC, EC, RE, EE, RH and EH.
bool ComandoSimples(const QString& comando);

// Runs one of them over a connected exchange: the request carries `dados` (the
// callers' DadosComando) where the command has data; the reply's lines go to
// `mmStatus` (RC one line per item, key "[" value "]"; RE its five fields; RH clock
// time, daylight-saving start and end), and the exchange ends with the reply's code.
// Data that cannot be sent, or a reply whose code is not a number, end it with -1.
void ExecutaComandoSimples(TrocaPrisma& troca, const QString& comando, const QString& dados,
                           QStringList& mmStatus);

#pragma once

#include <QString>

// The states of a clock connection: the request outstanding, by its value in the log.
enum Comando : int
{
    CMD_STATUS = 0,
    CMD_NUMEROREP = 1,
    CMD_ACERTADH = 2,
    CMD_LEDH = 3,
    CMD_ENVIAFUNC = 4,
    CMD_INICIAMT = 5,
    CMD_LEITURAMT = 6,
    CMD_ENVIAEMP = 7,
    CMD_COLETA = 8,
    CMD_INICIASERIAL = 9,
    CMD_SENHA = 10,
    CMD_AJUSTERTC = 11,
    CMD_INICIAMRP = 12,
    CMD_RECEBEEMP = 13,
    CMD_RECEBESINAL = 14, // idle
    CMD_RECEBEDIGITAL = 15,
    CMD_ENVIADIGITAIS = 16,
};

// "CMD_STATUS" to "CMD_ENVIADIGITAIS"; " ??? " for any other value.
QString NomeComando(int comando);

// "[" + code + "] " + the code's text: "Comunicação OK!" for 0, the clock's texts from 1
// to 122 ("Reservado (n)" in the gaps), nothing after the blank for any other code.
QString TextoRetorno(int codigo);

// The interval of the periodic tasks as "hh:mm:ss" from minutes (a day or more wraps
// at 24 hours).
QString TempoSincronismo(int minutos);
// Milliseconds of an "hh:mm:ss" interval; 0 for a text that is not one.
qint64 MilissegundosDe(const QString& tempo);

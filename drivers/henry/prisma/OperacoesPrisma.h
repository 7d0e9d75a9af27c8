#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"
#include "drivers/henry/prisma/FamiliaPrisma.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TdmDados;
class TrocaPrisma;

// One row of a list the calling window hands to the driver for "EU" and "ED" (the
// employee list, the clock-replacement list, the database template list), with the
// columns the driver reads.
struct LinhaListaPrisma
{
    QString matricula;
    QString verificaDigital; // "Sim" when the employee uses fingerprints
    QString operacao;        // "Exclusão" deletes; anything else includes
    int idColaborador = 0;   // whom an EU or ED sends; 0: the one employee of the matricula
};

// The fields of the Prisma driver window that its operations read, set by the
// calling windows before an exchange.
struct CamposPrisma
{
    QList<LinhaListaPrisma> ListaOrigem; // rows to send (EU, ED)
    int IndiceLista = 0;                 // row of ListaOrigem, or of lvDigitaisEquipamento
    bool ModoColaborador = false;        // EU/ED take MatriculaColaborador, not a list row
    bool ModoExclusao = false;           // ED deletes the employee's templates
    QString MatriculaColaborador;
    QString OperacaoColaborador;
    int IdColaborador = 0; // whom an EU or ED of one employee sends; 0 as in LinhaListaPrisma
    int TamanhoLote = 10; // records per RR request
    int IdEmpresa = 0;    // company of the employees an RQU creates
    ColetaAFD Coleta;     // file, date filter and employer of an RQR
    // The template window's list: RQD appends to it, RD and ED delete read row
    // IndiceLista of it.
    QList<Prisma::DigitalEquipamentoPrisma>* lvDigitaisEquipamento = nullptr;
};

// Runs one of the commands "RQR", "RQU", "RQD" (and RQ with another status key),
// "EU", "ED" and "RD" over a connected exchange, for the clock on which
// `dados.tbColetor` stands, and ends the exchange. `mmStatus` gets the status line of
// an RQ reply, or the notices of records the clock could not give in an "RQR". Any other command ends the exchange with -1. `familia` says what the
// clock does in its own way.
void ExecutaOperacao(TrocaPrisma& troca, TdmDados* dados, const QString& comando, const QString& parametro,
                     CamposPrisma& campos, QStringList& mmStatus,
                     const std::function<void(int posicao, int maximo)>& progresso,
                     const FamiliaPrisma& familia = FamiliaPrisma::Padrao());

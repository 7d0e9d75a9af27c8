#pragma once

#include "drivers/henry/prisma/ComandosPrisma.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Whole request texts of the Hexa family, as callers put them in DadosComando and as
// the driver builds the requests of its chains: "01+" command "+00", then "+" and the
// data. The data shapes are those of the Prisma-family command set; free texts lose
// the separators, and a code or value holding one is refused with ErroSistema.
namespace Hexa {

QString Requisicao(const char* comando);
QString Requisicao(const char* comando, const QString& dados);

// Requests the driver sends itself in a chain.
QString RequisicaoRegistros(int quantidade, int primeiroNsr); // RR
QString RequisicaoUsuarios(int inicio);                       // RU, pages of 30
QString RequisicaoDonosDigitais(int inicio);                  // RD L, pages of 50

// RQ with "D" (template owners), "U" (users) or "R" (records).
QString RequisicaoStatus(QChar tipo);

struct ColaboradorHexa
{
    QChar operacao; // 'I' include, 'A' change, 'E' delete
    QString pis;    // the CPF on clocks of the 671 layout
    QString nome;
    bool biometria = false;
    QString matricula;
    QStringList referencias;
};
QString RequisicaoColaborador(const ColaboradorHexa& colaborador); // EU

QString RequisicaoDigitais(const QString& matricula);                 // RD D
QString RequisicaoQuantidadeDedos(const QString& matricula);          // RD Q
QString RequisicaoDigitalPorDedo(const QString& matricula, int dedo); // RD T, finger from 0
QString RequisicaoEnviaDigitais(const QString& matricula, const QList<QByteArray>& digitais);      // ED D
QString RequisicaoEnviaDigitalPorDedo(const QString& matricula, int dedo, const QString& digital); // ED T
QString RequisicaoExcluiDigitais(const QString& matricula);                                        // ED E

QString RequisicaoDataHora(const QDateTime& relogio, const QDate& inicioVerao = {},
                           const QDate& fimVerao = {});                       // EH
QString RequisicaoLeDataHora();                                               // RH
QString RequisicaoConfiguracoes(const QList<QPair<QString, QString>>& itens); // EC
QString RequisicaoLeConfiguracoes(const QStringList& nomes);                  // RC
QString RequisicaoEmpregador(const Prisma::Empregador& empregador);           // EE
QString RequisicaoLeEmpregador();                                             // RE

} // namespace Hexa

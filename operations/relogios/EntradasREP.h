#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class TdmDados;
class QWidget;

// The serial REP's entry points for every window: each runs one operation of the REP on
// port "COM<porta>" in its driver window, shown modally over `pai`, and gives RetornoREP.
namespace EntradasREP {

QString AbreREP(TdmDados& dados, int porta, QWidget* pai);
QString AbreREPEnvio(TdmDados& dados, int porta, const QDateTime& dataHora, QWidget* pai);
// `acao` 0 include, 1 change, 2 delete.
QString AbreREPColaborador(TdmDados& dados, int porta, const QString& codigo, const QString& matricula,
                           const QString& pis, const QString& nome, int acao, QWidget* pai);
// The REP's employee list into `arquivo`, one line each.
QString AbreREPListaColaboradores(TdmDados& dados, int porta, const QString& arquivo, QWidget* pai);
QString AbreREPColeta(TdmDados& dados, int porta, const QString& arquivo, bool filtro, const QDate& inicio,
                      const QDate& fim, QWidget* pai);
// `tipo` 0 CNPJ, 1 CPF.
QString AbreREPEnviaEmpregador(TdmDados& dados, int porta, const QString& razaoSocial, const QString& cpfCnpj,
                               const QString& cei, const QString& local, int tipo, QWidget* pai);
QString AbreREPRecebeEmpregador(TdmDados& dados, int porta, QWidget* pai);

// The status of the REP on the port, and whether it is the clock registered with REP
// number `codigoColetor`: empty when it is, else the operator's message (the result's
// text, or the serial number of the REP on the line).
QString ConfereREP(TdmDados& dados, int porta, const QString& codigoColetor, QWidget* pai);

} // namespace EntradasREP

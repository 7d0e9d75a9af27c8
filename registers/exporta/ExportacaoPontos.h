#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Stored punches written as text lines for other systems: the punches of tbregistro in
// the two layouts of "formatoexporta" and in the service layout, and the punch lines
// of a clock's stored AFD.
namespace ExportacaoPontos {

// A punch of tbregistro with the export codes of its company, department and clock.
struct Ponto
{
    QDateTime datahora;
    QString matricula;
    QString codigoEmpresa;
    QString codigoExporta;
    QString codigoColetor;
};

// The period (both days included) and the chosen company, department, clock and
// employee (0: any).
struct FiltroPontos
{
    QDate inicio;
    QDate fim;
    int idEmpresa = 0;
    int idDepto = 0;
    int idColetor = 0;
    int idColaborador = 0;
};

enum class Ordem
{
    DataHora,  // datahora, matricula
    Matricula, // matricula, datahora
};

// The punches from the first day at 00:00 up to, not including, 00:00 of the day
// after the last, so a punch at midnight belongs to one period only. Throws ErroBanco.
QList<Ponto> Pontos(const QSqlDatabase& db, const FiltroPontos& filtro, Ordem ordem);

// Layout 0: "dd/mm/yyyy hh:nn", a blank and the last 14 characters of the matricula
// (held filled with zeros to 20), zeros on the left of a shorter one.
QString LinhaPorPonto(const Ponto& ponto);
// Layout 1: one line per employee and day with at most `maximo` times (at least one):
// the company, department and clock codes in 20 characters filled with zeros on the
// left, the matricula, the day and the times "hh:nn:ss", separated by one blank. The
// punches come in matricula, datahora order.
QStringList LinhasPorDia(const QList<Ponto>& pontos, int maximo);

// The badge text of the service layout: the last 8 characters of the matricula (zeros
// on the left of a shorter one) as "0" + characters 2-7 + "-" + character 8.
QString Cracha(const QString& matricula);
// The service layout, 33 characters: "00001", the badge, six blanks, "hh:nn",
// "ddmmyyyy". None for a punch without a matricula.
std::optional<QString> LinhaServico(const Ponto& ponto);

// The punches of LinhasAFD: one line each, and how many were left out because their PIS
// names no single employee.
struct PontosAFD
{
    QStringList linhas;
    int semColaborador = 0;
};
// The clock's type-3 AFD lines in NSR order whose punch's day lies between inicio and
// fim, one line per punch written "matricula in 15 characters" + "ddmmyyhhnn", with the
// matricula of the employee the punch belongs to: the one whose PIS is at characters
// 23-34, or, where several share it (one person employed twice), the one of a company
// linked to the clock. A punch whose PIS is no one's gives no line; one that names no
// single employee gives none and is counted. A line whose date does not decode is
// skipped. Throws ErroBanco.
PontosAFD LinhasAFD(const QSqlDatabase& db, int idColetor, const QDate& inicio, const QDate& fim);

// Writes the lines, each ended by CR LF, to a temporary file beside `arquivo` that
// replaces it once whole; `aoGravarLinha` runs after each line. Throws ErroArquivo,
// leaving an existing file as it was.
void Grava(const QString& arquivo, const QStringList& linhas,
           const std::function<void(int posicao, int total)>& aoGravarLinha = {});

} // namespace ExportacaoPontos

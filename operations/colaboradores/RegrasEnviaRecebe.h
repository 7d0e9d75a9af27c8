#pragma once

#include <QString>

#include <optional>

// The rules of the employee lists of iDClass and serial-line clocks, as pure functions.
namespace RegrasEnviaRecebe {

// The badge sent to a serial REP: an 8-digit value read as two decimal numbers
// (characters 1-3 and 4-8) written as 2 and 4 hexadecimal digits, first part first
// ("20040000" gives "C89C40"); any other value as it stands.
QString CrachaREP(const QString& proximidade);

// The matrícula of a badge field read back from a serial REP: its characters 3-4
// (facility) and 5-8 (number), hexadecimal, in 3 and 5 decimal digits ("00C89C40" gives
// "20040000"); nullopt when the field is shorter or those characters are not hexadecimal.
std::optional<QString> MatriculaDoCracha(const QString& campo);

// The "Proximidade" an iDClass list shows: `proximidades` left-filled with "0" to 20
// characters, its characters 15-20 read as hexadecimal and shown in decimal; "00000000"
// when they are not hexadecimal.
QString ProximidadeIDClass(const QString& proximidades);

// One employee line of a serial REP's list: characters 1-6 the code, 7-14 the badge
// field, 15-26 the PIS, the rest the name without ";".
struct ColaboradorREP
{
    QString codigo;
    QString matricula;
    QString pis;
    QString nome;
};
// Throws ErroSistema naming line `numero` when the line is shorter than 26 characters or
// its badge field is not hexadecimal (the line's content is not repeated).
ColaboradorREP LeLinhaREP(const QString& linha, int numero);

// One employee line of an iDClass list: PIS ";" code ";" name ";" card number.
struct ColaboradorIDClass
{
    QString pis;
    QString codigo; // left-filled with "0" to 20 characters
    QString nome;
    QString cartao;
};
ColaboradorIDClass LeLinhaIDClass(const QString& linha);

// The operation an employee needs in the clock: "Inclusão" when he has no PIS or the
// clock has no tbcolabrep row of it (empty, not listed, when he is dismissed: there is
// nothing to delete); "Exclusão" when the row or the employee is dismissed; otherwise
// "Edição".
QString OperacaoNoRelogio(const QString& pis, bool noRelogio, const QString& demitidoRelogio,
                          const QString& demitido);

// The operation the popup's command gives a row: "Inclusão" while the clock has no
// tbcolabrep row of the PIS; with one, "Edição" for "Inclusão" and "Edição", "Exclusão"
// for "Exclusão".
QString OperacaoDoMenu(const QString& comando, bool noRelogio);

// The caption after a selection: title + "  -  " + checked + "/" + rows + " colaboradores
// selecionados", or the bare title when none is checked.
QString TituloSelecao(const QString& titulo, int marcados, int linhas);

} // namespace RegrasEnviaRecebe

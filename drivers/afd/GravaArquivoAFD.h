#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// AFD file ("Arquivo Fonte de Dados") of a REP: a header, the stored record lines
// unchanged, and a trailer with the counts of record types 2 to 5.

enum class LayoutAFD
{
    Portaria1510,
    Portaria671,
    Portaria671Superfacil, // 671 with blanks in place of the CNO/CAEPF and "1" after the version
};

// Employer values of the header, as the employer queries give them.
struct EmpregadorAFD
{
    QString tipoPessoa; // "F": identified by CPF; anything else by CNPJ
    QString cpfCnpj;
    QString cei; // 1510 only
    QString razaoSocial;
    QString codigoColetor; // the REP number
};

struct FiltroAFD
{
    enum class Forma
    {
        Nenhum,
        PosteriorA,
        Periodo
    };

    static FiltroAFD Nenhum() { return {}; }
    // Lines stamped after this minute; a line of that very minute is left out.
    static FiltroAFD PosteriorA(const QDateTime& momento) { return {Forma::PosteriorA, momento, {}, {}}; }
    // Lines of the days from primeiro to ultimo, both included.
    static FiltroAFD Periodo(const QDate& primeiro, const QDate& ultimo)
    {
        return {Forma::Periodo, {}, primeiro, ultimo};
    }

    Forma forma = Forma::Nenhum;
    QDateTime momento;
    QDate primeiroDia;
    QDate ultimoDia;
};

// Whether `numero` identifies a REP: blanks or zeros alone identify none.
bool NumeroREPInformado(const QString& numero);

// The last `tamanho` characters of `texto`, then `preenchimento` (a blank when empty)
// added on the right or the left until the length is at least `tamanho`.
QString AlinhaCampo(const QString& texto, bool aDireita, int tamanho,
                    const QString& preenchimento = QStringLiteral(" "));

// Writes `arquivo` from the lines in their order, each kept byte for byte. Lines pass
// the filter by their own date and time; a line whose tenth character (its type) is
// not a digit is left out, except in the Superfacil form without a filter, where it
// is written uncounted. Types other than 2 to 5 are written and not counted. The
// header's first and last dates are those of the first and last lines written (blanks
// when none is). A line with a type that is too short to hold its date and time refuses
// the whole file, naming its NSR. The file is written beside the target and renamed over
// it, so a failure leaves an existing file as it was. Throws ErroSistema for a filter
// without valid dates, an employer without a REP number (NumeroREPInformado) or a line too short, ErroArquivo when the file cannot be created
// or written.
void GravaArquivoAFD(const QString& arquivo, LayoutAFD layout, const EmpregadorAFD& empregador,
                     const QList<QByteArray>& linhas, const FiltroAFD& filtro,
                     const QDateTime& gravadoEm = QDateTime::currentDateTime());

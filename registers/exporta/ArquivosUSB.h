#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class MotorBanco;

// Employee files a clock loads from a USB stick: the Henry pair (employees and
// fingerprint templates) or the Control iD file "usuarios".

enum class FamiliaUSB
{
    Henry,
    ControlID
};

// One item of "Modelo de Equipamento".
struct FormatoUSB
{
    QString item;
    QString prefixo; // of the Henry files
    FamiliaUSB familia;
    bool porCpf; // the identifier is the CPF, else the PIS
};

// The seven formats, in the chooser's order ("Super Fácil" first).
const QList<FormatoUSB>& FormatosUSB();

// A row of the employee list.
struct ColaboradorUSB
{
    int idcolaborador = 0;
    QString nome;
    QString matricula;
    QString proximidade; // display form
    QString cpf;
    QString pis;
    bool verificaDigital = false;
    QString operacao = QStringLiteral("Inclusão");
};

// What the list is filtered by; 0 is no department or cost centre.
struct FiltroUSB
{
    QString pesquisa;
    int iddepto = 0;
    int idccusto = 0;
};

// The employees not dismissed whose name starts with the search text or whose matricula
// or PIS holds it (matched literally), within the department and cost centre when set,
// by name. A proximity code that has no display form is shown as stored. Throws ErroBanco.
QList<ColaboradorUSB> LeColaboradoresUSB(const QSqlDatabase& banco, const MotorBanco& motor,
                                         const FiltroUSB& filtro);

// The operation a pop-up command gives a row whose operation is `atual`: with Shift the
// command itself (every marked row gets it); without, "Exclusão" only when the clock holds
// the row's PIS, any other command itself.
QString OperacaoUSB(const QString& comando, const QString& atual, bool comShift, bool relogioTemPis);

// A name as the files carry it: without "+", "[", "]", "{", "}", ";" and control characters.
QString NomeUSB(const QString& nome);

// One file to write, whole.
struct ArquivoUSB
{
    QString caminho;
    QByteArray conteudo;
};

// The paths the format writes in `pasta` (which ends with a separator): the Henry employee
// and template files, or "usuarios".
QStringList CaminhosUSB(const FormatoUSB& formato, const QString& pasta);

// The files of an export, and a note for each stored template left out of them.
struct ExportacaoUSB
{
    QList<ArquivoUSB> arquivos;
    QStringList deixadas;
};

// The contents of the format's files for `linhas`, templates read from tbdigitais;
// `senha` is the Control iD password of every employee. A code (identifier, matricula,
// proximity, password) holding a separator or control character throws ErroSistema
// naming the employee, nothing built; a stored template that cannot be read is left out
// with a note naming the employee, and the rest is exported. Throws ErroBanco.
ExportacaoUSB MontaArquivosUSB(const QSqlDatabase& banco, const FormatoUSB& formato, const QString& pasta,
                               const QList<ColaboradorUSB>& linhas, const QString& senha);

// Writes the files all or none: each is written whole beside its target first, then the
// targets are replaced together; a failure at any step leaves every old file as it was
// and throws ErroArquivo with the system's text.
void GravaArquivosUSB(const QList<ArquivoUSB>& arquivos);

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One field of a fixed-width employee line: its first character (from 1; below 1
// reads from the start) and its width (0 or less: an empty value).
struct CampoLinha
{
    int posicao = 0;
    int tamanho = 0;

    // From the texts of the window; throws ErroSistema naming the first that is not a
    // whole number.
    static CampoLinha DeTextos(const QString& posicao, const QString& tamanho);
};

// Where the four values of an employee line stand.
struct LayoutLinha
{
    CampoLinha nome;
    CampoLinha matricula;
    CampoLinha pis;
    CampoLinha cpf;
};

// The values cut from a line: the name as it stands, the registration number as 20
// digits, the PIS and the CPF as digits. A PIS that has digits is held in 12
// characters (zeros on the left; extra leading zeros dropped), as it is stored and
// looked up; one with more than 12 significant digits is left whole for the database
// to refuse.
struct ColaboradorLinha
{
    QString nome;
    QString matricula;
    QString pis;
    QString cpf;
};

namespace LinhaImportada {

// A line shorter than a field gives what is left of it, or an empty value.
ColaboradorLinha Corta(const QString& linha, const LayoutLinha& layout);

// The lines of a file read as UTF-8, or as Latin-1 when it is not valid UTF-8. Line
// breaks are LF or CR LF; the text after the last break is a line when not empty.
QStringList Linhas(const QByteArray& conteudo);

} // namespace LinhaImportada

/*
 * Checks typed values before they are used and reports a bad one by throwing ErroSistema with a
 * text for the user.
 */
#include "drivers/henry/7x/Valores7x.h"

#include "core/Globais.h"
#include "core/schema/Esquema.h"
#include "core/util/Erros.h"

#include <QRegularExpression>

namespace Valores7x {

// Blanks around the number are accepted, so " 12 " gives 12; empty text, "1a" or a number too
// large for int throws.
int Inteiro(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return valor;
}

// Both limits are included: with a maximum of 59, "59" passes and "60" throws.
int NoIntervalo(const QString& texto, int maximo, const QString& campo)
{
    const int valor = Inteiro(texto);
    if (valor < 0 || valor > maximo)
        throw ErroSistema(QStringLiteral("O valor %1 de \"%2\" está fora do intervalo de 0 a %3.")
                              .arg(valor)
                              .arg(campo)
                              .arg(maximo));
    return valor;
}

void CabeNaColuna(const QString& tabela, const QString& coluna, const QString& texto)
{
    static const QRegularExpression caracteres(QStringLiteral("^(?:var)?char\\((\\d+)\\)$"));
    // The limit comes from the schema's MySQL type: varchar(40) takes 40 characters and refuses
    // 41. Types other than char and varchar are not limited.
    const QRegularExpressionMatch tipo =
        caracteres.match(Esquema::tabela(tabela).coluna(coluna).tipoEm(TiposBanco::MySQL));
    if (tipo.hasMatch() && texto.size() > tipo.captured(1).toInt())
        throw ErroSistema(QStringLiteral("O valor \"%1\" não cabe na coluna %2 (%3 caracteres).")
                              .arg(texto, coluna, tipo.captured(1)));
}

} // namespace Valores7x

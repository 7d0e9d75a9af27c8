/*
 * Checks a typed year and adds the national holidays of a year to tbferiados. Gera turns each day
 * and month of the list into a date, looks it up and inserts it when absent, so running it again
 * for the same year adds nothing and returns 0.
 */
#include "registers/cadastros/GeraFeriados.h"

#include "core/db/ServicosBanco.h"
#include "core/util/Erros.h"
#include "core/util/FeriadosNacionais.h"

#include <QDate>

namespace GeraFeriados {

QString ErroAno(const QString& resposta)
{
    const QString exemplo = QStringLiteral("Informe o ano com 4 dígitos! Exemplo: 2010");
    // The length is checked before the content: "10" gets only the example, while "201a" also gets
    // the invalid value text in front of it.
    if (resposta.size() != 4)
        return exemplo;
    bool numero = false;
    resposta.toInt(&numero);
    return numero ? QString() : QStringLiteral("Valor inválido para o campo ano. ") + exemplo;
}

int Gera(const QSqlDatabase& banco, int ano)
{
    int incluidos = 0;
    for (const FeriadoNacional& f : FeriadosNacionais()) {
        // The "yyyy" format needs four digits, so a year such as 987 is padded to "0987" before
        // parsing.
        const QDate dia = QDate::fromString(f.dia + u'/' + QString::number(ano).rightJustified(4, u'0'),
                                            QStringLiteral("dd/MM/yyyy"));
        if (!dia.isValid())
            throw ErroSistema(
                QStringLiteral("%1 não é uma data válida").arg(f.dia + u'/' + QString::number(ano)));
        QSqlQuery existe =
            ExecutaSQL(banco, QStringLiteral("Procurando o feriado"),
                       QStringLiteral("select count(*) from tbferiados where dia = :dia"), {{"dia", dia}});
        // Only the date decides: a row already there keeps its own description, whatever the list
        // calls that day.
        if (existe.next() && existe.value(0).toInt() > 0)
            continue;
        ExecutaSQL(banco, QStringLiteral("Incluindo o feriado"),
                   QStringLiteral("insert into tbferiados (dia, descricao) values (:dia, :descricao)"),
                   {{"dia", dia}, {"descricao", f.descricao}});
        ++incluidos;
    }
    return incluidos;
}

} // namespace GeraFeriados

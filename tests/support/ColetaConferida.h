#pragma once

#include "core/util/Erros.h"
#include "drivers/afd/RegistroRecebido.h"
#include "tests/support/Arquivos.h"

#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

// What a clock holds after the last run of its collections, against the database: every
// line of `registros` (the clock's lines by their place) that says its own place and is a
// well-formed record is in tbafd once, byte for byte; every other line is refused in its
// place (a tbafdrecusado row holding its bytes, and its bytes once in `arquivoErro`);
// every place missing from the clock up to its last is recorded as skipped (a row without
// bytes); tbafd holds nothing else.
inline testing::AssertionResult ColetaConferida(const QSqlDatabase& db, int idColetor,
                                                const QMap<int, QByteArray>& registros,
                                                const QString& arquivoErro,
                                                RegistroSemTipo semTipo = RegistroSemTipo::Recusado)
{
    const auto bemFormado = [semTipo](const QByteArray& linha, int nsr) {
        try {
            return RegistroRecebido(linha, nsr, semTipo).nsr == nsr;
        } catch (const ErroSistema&) {
            return false;
        }
    };
    QStringList faltas;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = :pidcoletor order by nsr"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        return testing::AssertionFailure() << "tbafd not read";
    QMap<int, QByteArray> armazenados;
    while (q.next()) {
        const int nsr = q.value(0).toInt();
        if (armazenados.contains(nsr))
            faltas << QStringLiteral("NSR %1 stored twice").arg(nsr);
        armazenados.insert(nsr, q.value(1).toString().toLatin1());
    }
    q.prepare(QStringLiteral("select nsrinicial, nsrfinal, coalesce(conteudo, '') from tbafdrecusado where "
                             "idcoletor = :pidcoletor order by nsrinicial"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        return testing::AssertionFailure() << "tbafdrecusado not read";
    QMap<int, QByteArray> recusados; // by NSR; empty bytes: skipped by the clock
    while (q.next()) {
        for (int nsr = q.value(0).toInt(); nsr <= q.value(1).toInt(); ++nsr)
            recusados.insert(nsr, q.value(2).toString().toLatin1());
    }
    const QByteArray erros = LeArquivo(arquivoErro);
    const int ultimo = registros.isEmpty() ? 0 : registros.lastKey();
    for (int nsr = 1; nsr <= ultimo; ++nsr) {
        const auto linha = registros.constFind(nsr);
        if (linha == registros.cend()) {
            if (recusados.value(nsr, "?") != QByteArray())
                faltas << QStringLiteral("NSR %1, which the clock skips, not recorded as skipped").arg(nsr);
            continue;
        }
        if (bemFormado(*linha, nsr)) {
            if (armazenados.value(nsr) != *linha)
                faltas << QStringLiteral("NSR %1 not stored as the clock holds it: \"%2\"")
                              .arg(nsr)
                              .arg(QString::fromLatin1(armazenados.value(nsr)));
            continue;
        }
        if (armazenados.contains(nsr))
            faltas << QStringLiteral("NSR %1 stored from a line that says another: \"%2\"")
                          .arg(nsr)
                          .arg(QString::fromLatin1(armazenados.value(nsr)));
        if (recusados.value(nsr) != *linha)
            faltas << QStringLiteral("the line in place %1 not refused there with its bytes").arg(nsr);
        if (erros.count(" - " + *linha + "\n") != 1)
            faltas << QStringLiteral("the line in place %1 is %2 times in the refused-record file")
                          .arg(nsr)
                          .arg(erros.count(" - " + *linha + "\n"));
    }
    for (auto it = armazenados.cbegin(); it != armazenados.cend(); ++it) {
        if (it.key() > ultimo)
            faltas << QStringLiteral("NSR %1 stored, which the clock does not hold").arg(it.key());
    }
    if (faltas.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << faltas.join(u'\n').toStdString();
}

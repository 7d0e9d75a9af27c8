#pragma once

#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// A clock record whose NSR field reads `campo` in place of its NSR `nsr`.
struct CasoNsrErrado
{
    const char* nome;
    int nsr;
    QByteArray campo;
};

// Gives the record of `c.nsr` the wrong NSR field; the line as the clock now sends it.
inline QByteArray NumeraErrado(QMap<int, QByteArray>& registros, const CasoNsrErrado& c)
{
    return registros[c.nsr].replace(0, 9, c.campo);
}

// How many lines of the clock stored in tbafd are the clock's record of their NSR, the
// NSR of the wrong record left out.
inline int ComoNoRelogio(const QSqlDatabase& db, int idColetor, const QMap<int, QByteArray>& registros,
                         const CasoNsrErrado& c)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    int iguais = 0;
    if (!q.exec())
        return -1;
    while (q.next())
        iguais += q.value(0).toInt() != c.nsr && q.value(1).toString().toLatin1() == registros.value(q.value(0).toInt());
    return iguais;
}

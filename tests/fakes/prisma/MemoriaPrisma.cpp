/*
 * Fills and searches the fake clock's memory by plain scans; a lookup that finds nothing gives an
 * empty string or -1, so a position must be tested before it is used as an index.
 */
#include "tests/fakes/prisma/MemoriaPrisma.h"

#include <QDateTime>

void MemoriaPrisma::adicionaMarcacoes(int quantidade, const QString& pis)
{
    const QDateTime base(QDate(2024, 2, 1), QTime(8, 0));
    for (int i = 0; i < quantidade; ++i) {
        // Numbering goes on from the highest key, and the NSR also sets the minute, so a second
        // call continues in time as well: NSR 1 falls at 08:01 and gives "0000000013010220240801"
        // followed by the PIS.
        const int nsr = registros.isEmpty() ? 1 : registros.lastKey() + 1;
        const QDateTime quando = base.addSecs(60 * nsr);
        registros.insert(nsr, QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')).toLatin1() + '3' +
                                  quando.toString(QStringLiteral("ddMMyyyyHHmm")).toLatin1() +
                                  pis.toLatin1());
    }
}

int MemoriaPrisma::quantidadeDigitais() const
{
    int total = 0;
    for (const auto& modelos : digitais)
        total += static_cast<int>(modelos.size());
    return total;
}

QString MemoriaPrisma::configuracao(const QString& chave) const
{
    for (const auto& item : configuracoes) {
        if (item.first == chave)
            return item.second;
    }
    return {};
}

void MemoriaPrisma::defineConfiguracao(const QString& chave, const QString& valor)
{
    // Replacing in place keeps the item's position in the clock's order; a new key goes to the
    // end.
    for (auto& item : configuracoes) {
        if (item.first == chave) {
            item.second = valor;
            return;
        }
    }
    configuracoes.append({chave, valor});
}

int MemoriaPrisma::posicaoPorPis(const QString& pis) const
{
    for (int i = 0; i < colaboradores.size(); ++i) {
        if (colaboradores[i].pis == pis)
            return i;
    }
    return -1;
}

int MemoriaPrisma::posicaoPorMatricula(const QString& matricula) const
{
    for (int i = 0; i < colaboradores.size(); ++i) {
        if (colaboradores[i].matricula == matricula)
            return i;
    }
    return -1;
}

#pragma once

#include "core/data/TdmDados.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/EsquemaTeste.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fake Prisma clock, a data module on the suite's database (dmDados) standing on the
// clock's tbcoletor row, and short exchange timings. The tables the operations write
// are emptied before each test.
class OperacoesPrismaTeste : public TesteComEsquema
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `comando` on the window against the fake clock; the modal result.
    int executa(TfmPrisma& janela, const QString& comando);
    // The first column of every row of `sql`, as text.
    QStringList linhas(const QString& sql) const;
    // A tbcolaborador row written straight to the table; its key.
    int insereColaborador(const QString& matricula, const QString& nome, const QString& pis,
                          const QString& usaDigital = QStringLiteral("S"));
    // A tbdigitais row written straight to the table.
    void insereDigital(int idColaborador, int dedo, const QString& familia, const QByteArray& digital) const;
    // The payloads the clock received, from the `primeira` (counted from 0) on.
    QList<QByteArray> pedidos(qsizetype primeira = 0) const;
    // The lines tbafd holds for the clock, in NSR order.
    QList<QByteArray> armazenadas() const;
    // The fake clock's records from NSR `de` to `ate`.
    QList<QByteArray> doRelogio(int de, int ate) const;

    static const QString Local;
    RelogioPrismaFake relogio;
    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    int idColetor = 0;

private:
    // An insert with positional values; the new row's key.
    int insere(const QString& sql, const QVariantList& valores) const;

    TemposCurtos tempos_;
};

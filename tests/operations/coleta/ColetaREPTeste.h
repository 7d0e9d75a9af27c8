#pragma once

#include "core/data/TdmDados.h"
#include "operations/coleta/TfmColetaREP.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A data module on the suite's database (dmDados), PastaSistema and sistema.ini in a
// folder of the test's own, a company to link clocks to, and short exchange timings.
// The tables the collections write are emptied before each test.
class ColetaREPTeste : public TesteComEsquema
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A tbcoletor row; its key.
    int insereRelogio(const QString& modelo, const QString& ip = QStringLiteral("127.0.0.1"), int porta = 0,
                      const QString& codigoColetor = {});
    // Links the clock to the company and gives it the REP number in `tabelaConfig`
    // (none when empty).
    void vinculaEmpresa(int idColetor, const QString& tabelaConfig = {},
                        const QString& numeroRep = QStringLiteral("00004004330054321"));
    // dmDados->tbColetor on the clock, as the main window leaves it.
    void posiciona(int idColetor);
    // Shows the window for the clock on which tbColetor stands and lets it open its
    // employer query; false when the window closed itself.
    bool abre(TfmColetaREP& janela, int idColetor);
    QString caminho(const QString& nome) const { return pasta.filePath(nome); }
    // A click on "&Coletar" of the window for the clock, its file "AFD<id>.TXT" of the
    // test's folder; the texts of the boxes it showed (every one answered), after the
    // question before replacing the file of an earlier collection (answered "Sim").
    QStringList coletaPelaJanela(int idColetor);

    // The NSRs where the lines stored for the clock differ from `esperados`: missing, extra
    // or other bytes; empty when they are the same.
    QString diferencas(int idColetor, const QMap<int, QByteArray>& esperados);
    // The NSR runs of tbafdrecusado ("55-55,100-100"), in order.
    QString recusados(int idColetor);
    // The refused-record file of the clock.
    QByteArray arquivoRecusados(int idColetor) const;

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    int idEmpresa = 0;

private:
    TemposCurtos tempos_;
    QString pastaSistemaAnterior_;
};

// The file written, with the writing time of its header (positions 221 to 232, taken
// between `antes` and `depois`) in place of "ddmmaaaahhmm", as the golden files hold it.
inline QByteArray SemHoraDeGravacao(QByteArray arquivo, const QDateTime& antes, const QDateTime& depois)
{
    const QByteArray gravadoEm = arquivo.mid(220, 12);
    const QStringList esperados = {antes.toString(QStringLiteral("ddMMyyyyHHmm")),
                                   depois.toString(QStringLiteral("ddMMyyyyHHmm"))};
    EXPECT_TRUE(esperados.contains(QString::fromLatin1(gravadoEm))) << gravadoEm.toStdString();
    return arquivo.replace(220, 12, "ddmmaaaahhmm");
}

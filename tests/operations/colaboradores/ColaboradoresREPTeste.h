#pragma once

#include "core/data/TdmDados.h"
#include "operations/colaboradores/ListaColaboradores.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/support/EsquemaTeste.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A data module on the suite's database (dmDados) and a clock "RELOGIO" linked to one
// company and one department, with the employees of every case of its list:
//   ANA      company of the clock, not in the clock, proximidade 0A1B2C
//   BRUNO    company of the clock, in the clock, also authorised one by one
//   CARLA    other company, authorised one by one
//   DANIEL   company of the clock, suspended, in the clock
//   EDU      company of the clock, suspended, not in the clock
//   FABIO    company of the clock, dismissed, in the clock
//   HELIO    other company, department of the clock
//   JOAO     other company, not authorised, in the clock
//   KATIA    company of the clock, no CPF
//   LUIS     company of the clock, proximidade ZZ1234
//   MARIA 50% SILVA and MARIA 500, company of the clock
//   ZERO     other company, PIS 000000000000, in the clock
// and a tbcolabrep row of a PIS no employee has. Every table it writes is emptied
// before each test.
class ColaboradoresREPTeste : public TesteComEsquema
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A tbcoletor row of this model; its key.
    int insereRelogio(const QString& modelo, int porta = 0, const QString& portaTexto = {});
    int insereEmpresa(const QString& razao);
    int insereColaborador(const QString& nome, int idEmpresa, const QString& pis, const QString& cpf,
                          const QString& proximidade = {}, const QString& demitido = QStringLiteral("N"),
                          int idDepto = 0);
    void noRelogio(const QString& pis, int idColetor);
    // A tbdigitais row of the employee of this name.
    void digital(const QString& nome, const QString& modelo, const QByteArray& texto, int dedo = 1);
    void insere(const QString& sql, const QMap<QString, QVariant>& valores);
    // dmDados->tbColetor on the clock.
    void posiciona(int idColetor);
    // The rows of the employee of this name in the clock's employee list, ticked.
    QList<LinhaColaborador> linhasMarcadas(const QString& nome) const;

    // Two employees of one matricula (MatriculaComum): OUTRA, of the other company,
    // registered first, and ZELIA, of the clock's company, not in the clock. Each has her
    // own PIS (as the record rules keep it), CPF and reference code: OUTRA 010000000202,
    // 30000001511, "111"; ZELIA 010000000300, 30000001600, "222".
    void cadastraMesmaMatricula();
    static const QString MatriculaComum;

    // The matricula of the employee of this name, as stored (padded to 20 digits).
    QString matricula(const QString& nome) const { return matriculas.value(nome); }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    int idRelogio = 0;
    int idEmpresa = 0;
    int idOutra = 0;
    QMap<QString, int> ids; // employee keys by name
    QMap<QString, QString> matriculas;

private:
    TemposCurtos tempos_;
    QString pastaSistemaAnterior_;
};

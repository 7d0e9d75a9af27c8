#pragma once

#include "drivers/henry/configuracao/TfmConfigREP.h"

#include <memory>

class TfmSuperFacilREP;

// The settings dialog of Superfacil clocks, "REPSUP" and "REPSUP671" ("Configurações
// Superfacil"): its tbconfigrepsup row on the pages "Geral" and "Comunicação", read (RC,
// then the REP number from the clock's web page) and sent (only the paper cut) through
// TfmSuperFacilREP, the clock's employer (RE, EE), and the settings file (".rep") the
// buttons "Exportar" and "Importar" write and read. A new row takes its login, and on
// a REPSUP671 clock its menu password, from sistema.ini.
class TfmConfigSuperfacil : public TfmConfigREP
{
    Q_OBJECT
public:
    explicit TfmConfigSuperfacil(QWidget* parent = nullptr);
    ~TfmConfigSuperfacil() override;

    // The keys RC asks for.
    static const QString ChavesLidas;

protected:
    void novaLinha(Dataset& linha) override;
    const ColunasConfiguracao& colunas() const override;
    Retorno leConfiguracoes(QStringList& linhas) override;
    void depoisDeReceber(Dataset& linha) override;
    Retorno enviaConfiguracoes() override;
    Retorno leEmpregador(QStringList& linhas) override;
    Retorno enviaEmpregador(const Prisma::Empregador& empregador) override;
    bool cpfComOnzeDigitos() const override { return false; }

private:
    bool modelo671() const;
    QString loginNovo() const;
    QString senhaMenuNova() const;
    Retorno troca(TfmSuperFacilREP& driver, const QString& comando, const QString& dados,
                  QStringList* linhas = nullptr);
    void Exportar();
    void Importar();
    // A file name from the file dialog; empty when the operator cancels.

    // The window of the last RC, on which the web read follows it.
    std::unique_ptr<TfmSuperFacilREP> driverRC_;
};

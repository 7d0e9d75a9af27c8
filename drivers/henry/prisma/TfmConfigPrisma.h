#pragma once

#include "drivers/henry/configuracao/TfmConfigREP.h"

class TfmPrisma;

// The settings dialog of a Prisma clock ("Configurações Prisma"): its tbconfigprisma
// row on the pages "Geral", "Comunicação" and "Biometria", read (RC) and sent (EC)
// through the Prisma driver, and the clock's employer (RE, EE).
class TfmConfigPrisma : public TfmConfigREP
{
    Q_OBJECT
public:
    explicit TfmConfigPrisma(QWidget* parent = nullptr);

    // The keys RC asks for, as the clock expects them.
    static const QString ChavesLidas;

protected:
    const ColunasConfiguracao& colunas() const override;
    Retorno leConfiguracoes(QStringList& linhas) override;
    Retorno enviaConfiguracoes() override;
    Retorno leEmpregador(QStringList& linhas) override;
    Retorno enviaEmpregador(const Prisma::Empregador& empregador) override;

private:
    // One exchange of `comando` with `dados` in DadosComando on a driver window of its own.
    Retorno troca(const QString& comando, const QString& dados, QStringList* linhas = nullptr);
};

#pragma once

#include "drivers/henry/configuracao/TfmConfigREP.h"

#include <memory>

class TfHexa;

// The settings dialog of Hexa and SF Advance clocks ("Configurações Hexa"): its
// tbconfighexa row on the pages "Geral" and "Comunicação", read (RC) and sent (EC)
// through the model's driver (TfSFAdvance for "SFADV", else TfHexa), and the clock's
// employer (RE, EE). A new row's login is [CONFIG] LoginConfigHexa. Requests go with the
// clock's ip, portaip (a whole number, or nothing is sent), loginhexa and senhahexa.
class TfmConfigHexa : public TfmConfigREP
{
    Q_OBJECT
public:
    explicit TfmConfigHexa(QWidget* parent = nullptr);

protected:
    // For the Morvenza dialog.
    TfmConfigHexa(const QString& nome, const QString& caption, const ColunasConfiguracao& colunas,
                  const Opcoes& leitoresBiometria, QWidget* parent);

    void novaLinha(Dataset& linha) override;
    const ColunasConfiguracao& colunas() const override { return colunas_; }
    Retorno leConfiguracoes(QStringList& linhas) override;
    Retorno enviaConfiguracoes() override;
    Retorno leEmpregador(QStringList& linhas) override;
    Retorno enviaEmpregador(const Prisma::Empregador& empregador) override;
    // The driver window of one request.
    virtual std::unique_ptr<TfHexa> criaDriver();

private:
    Retorno troca(const QString& requisicao, QStringList* linhas = nullptr);

    const ColunasConfiguracao& colunas_;
};

// The settings dialog of Morvenza clocks ("COMPAC"): the Hexa dialog over TfMorvenza,
// whose settings read leaves out VERSAO_PRODUTO.
class TfmConfigMorvenza : public TfmConfigHexa
{
    Q_OBJECT
public:
    explicit TfmConfigMorvenza(QWidget* parent = nullptr);

protected:
    std::unique_ptr<TfHexa> criaDriver() override;
};

#pragma once

#include "platform/repcid/RepCid.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

// The memory of one simulated iDClass clock. Tests seed and inspect its members.
struct RelogioRepCid
{
    struct Colaborador
    {
        qint64 pis = 0;
        QString nome;
        qint64 ibutton = 0;
        qint32 proximidade = 0;
        QString senha;
        QString ibuttonTexto;
        qint32 proximidade2 = 0;
    };

    QString numeroRep = QStringLiteral("00004004330054321");
    QString login; // empty: any login and password connect
    QString senha;
    bool recusaConexao = false; // Conecta answers 0
    QString falha;              // the call that throws once connected ("" none)
    std::optional<EmpregadorRepCid> empregador;
    QList<Colaborador> colaboradores;
    QMap<qint64, QStringList> digitais; // by PIS
    QList<QByteArray> registros;        // AFD records, NSR 1 first
    qint64 desvioSegundos = 0;          // clock time minus the computer's
    QStringList chamadas;               // every call, in order
};

// The iDClass component as it runs here: "address:port" reaches a simulated clock kept
// in memory, one per address and port, made on first use. Every call once connected
// goes into "log-RepCID-iDClass.txt" of PastaSistema (names only, never a value).
class RepCidSimulado final : public RepCid
{
public:
    static RelogioRepCid& relogio(const QString& endereco, int porta);
    // Forgets every simulated clock.
    static void limpa();
    static QString arquivoLog();

    EmpregadorRepCid LeEmpregador() override;
    ResultadoRepCid GravaEmpregador(const QString& documento, int tipo, const QString& cei,
                                    const QString& razaoSocial, const QString& local) override;
    ResultadoRepCid ApagaDigitais(qint64 pis) override;
    ResultadoRepCid GravaDigital(qint64 pis, const QString& digital) override;
    LeituraDigitaisRepCid IniciaLeituraDigitais(qint64 pis) override;
    DigitalRepCid ProximaDigital() override;
    InformacaoRepCid InformacaoDispositivo() override;
    ResultadoRepCid AcertaDataHora(int ano, int mes, int dia, int hora, int minuto, int segundo) override;
    ListaRepCid IniciaListaColaboradores(int opcao) override;
    ColaboradorRepCid ProximoColaborador() override;
    ResultadoRepCid GravaColaborador(qint64 pis, const QString& nome, qint64 ibutton, qint32 proximidade,
                                     const QString& senha, const QString& ibuttonTexto, qint32 proximidade2,
                                     int valor1, int valor2) override;
    ResultadoRepCid ApagaColaborador(qint64 pis) override;
    int Conecta(const QString& enderecoPorta, const QString& login, const QString& senha) override;
    void Desconecta() override;
    QString LeAFD() override;

private:
    // The connected clock after logging the call; throws when not connected or failing.
    RelogioRepCid& chamada(const char* nome);

    std::shared_ptr<RelogioRepCid> relogio_;
    qsizetype proximoColaborador_ = 0;
    QStringList digitaisLidas_;
};

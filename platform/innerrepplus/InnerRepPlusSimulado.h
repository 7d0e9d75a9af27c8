#pragma once

#include "platform/innerrepplus/InnerRepPlus.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

// The memory of one simulated Top Data clock. Tests seed and inspect its members.
struct RelogioInner
{
    struct Colaborador
    {
        QString nome;
        QString pis;
        QString matricula;
        QString proximidade;
        QString senha;
        bool verificaDigital = false;
    };

    QString numeroSerie = QStringLiteral("00014003750012345");
    int resultadoConexao = 0;    // Conecta's answer to a valid CPF (0 connected)
    int estadoLotes = 0;         // the state of every batch and request (1 to 4 on demand)
    QMap<QString, int> estados;  // the state of one call, by its name, in place of estadoLotes
    int nsrRecusado = 0;         // the record request of this NSR is refused
    int nsrPreso = 0;            // the record request of this NSR stays below 2
    int leiturasPorRegistro = 1; // state reads below 2 before a record is ready
    QString falha;               // the call that throws ("" none)
    EmpregadorInner empregador;
    InformacaoInner informacao{QStringLiteral("1.0.3"), QStringLiteral("Suprema"), QStringLiteral("OK")};
    QList<Colaborador> colaboradores;
    QMap<QString, QStringList> digitais; // by PIS
    QList<QByteArray> registros;         // AFD records, NSR 1 first
    QStringList chamadas;                // every call, with the NSR of record requests
};

// The Top Data component as it runs here: the address and port reach a simulated clock
// kept in memory, one per address and port, made on first use. A login that is not a
// valid CPF gets 6. Batches queue until they are sent.
class InnerRepPlusSimulado final : public InnerRepPlus
{
public:
    static RelogioInner& relogio(const QString& endereco, int porta);
    static void limpa();
    // Whether the text's digits form a valid CPF.
    static bool CpfValido(const QString& cpf);

    int Conecta(const QString& login, const QString& endereco, const QString& senha, int opcao) override;
    void DefinePorta(int porta) override;
    void EnviaEmpregador(const QString& razaoSocial, const QString& documento, int tipo,
                         const QString& cei) override;
    void AdicionaInclusao(const QString& nome, const QString& pis, const QString& matricula,
                          const QString& proximidade, const QString& matricula2, const QString& nome2,
                          const QString& senha, int verificaDigital, int opcao) override;
    void AdicionaExclusao(const QString& pis) override;
    void IniciaLoteColaboradores() override;
    int EstadoEnvioEmpregador() override;
    int EnviaLoteInclusao() override;
    int EnviaLoteExclusao() override;
    int SolicitaRegistroAFD(int nsr) override;
    int EstadoSolicitacaoRegistro() override;
    void PreparaRegistro() override;
    QString TextoRegistro() override;
    QString NumeroSerie() override;
    void IniciaLoteDigitais() override;
    void AdicionaDigital(const QString& pis, const QString& digital) override;
    int AdicionaPisSolicitacao(const QString& pis) override;
    int QuantidadeDigitais() override;
    void SelecionaDigital(int indice) override;
    QString PisDigital() override;
    QString PrimeiraDigital() override;
    int EnviaLoteDigitais() override;
    int ExcluiDigitaisSolicitadas() override;
    int SolicitaListaComDigitais() override;
    int RecebeDigitaisSolicitadas() override;
    int SolicitaListaColaboradores() override;
    int SelecionaColaborador(int indice) override;
    int QuantidadeColaboradores() override;
    ColaboradorInner ColaboradorSelecionado() override;
    int SolicitaEmpregador() override;
    EmpregadorInner Empregador() override;
    void DefineLocal(const QString& local) override;
    QString SegundaDigital() override;
    void AdicionaDuasDigitais(const QString& pis, const QString& digital1, const QString& digital2) override;
    int SolicitaInformacoes() override;
    InformacaoInner Informacoes() override;

private:
    struct Entrada
    {
        QString pis;
        QStringList digitais;
    };

    // The connected clock after noting the call; throws when not connected or failing.
    RelogioInner& chamada(const QString& nome);
    // The state the call gives.
    int estado(const QString& nome);

    int porta_ = 0;
    std::shared_ptr<RelogioInner> relogio_;
    QList<RelogioInner::Colaborador> inclusoes_;
    QStringList exclusoes_;
    QList<Entrada> lote_; // templates to send, or requested
    qsizetype selecionada_ = -1;
    qsizetype colaboradorSelecionado_ = -1;
    int nsrPedido_ = 0;
    int leiturasFeitas_ = 0;
    QString local_;
};

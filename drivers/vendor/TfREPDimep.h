#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TCPComm;
class WatchComm;

// The Dimep clock driver over the WatchComm and TCPComm components, which exist only
// during one operation (CriaBibliotecas, LiberaBibliotecas). Every operation returns
// whether it succeeded and leaves its outcome text in MSG; component errors never
// escape but through RecebeColaboradores. Without the component (ComponentesFabricante.h)
// every operation fails with its text in MSG; with it, the success texts say that it is
// simulated. Properties named Get* hold what the last employer and configuration reads
// gave.
class TfREPDimep : public QObject
{
    Q_OBJECT
public:
    explicit TfREPDimep(QObject* pai = nullptr);
    ~TfREPDimep() override;

    bool EnviaEmpregador(int tipo, const QString& documento, const QString& cei, const QString& razaoSocial,
                         const QString& local);
    bool RecebeEmpregador();
    bool RecebeConfiguracoes();
    bool EnviaColaboradores(const QString& pis, const QString& nome, const QString& cracha,
                            int verificaDigital);
    bool ExcluiCracha(const QString& pis, const QString& cracha);
    bool ExcluiFuncionario(const QString& pis);
    bool ExcluiColaboradores(const QString& pis, const QString& cracha);
    bool EnviaDataHora(const QDateTime& dataHora);
    // Punches from the first date (dd/mm/yyyy, to the last date's end) or, with both
    // dates empty, from `primeiroNsr` to the last, one per record:
    // NSR(9);3;DDMMYYYY;HHMM;PIS|CR; an NSR that is no number as it came, its separators
    // and control characters as "?". False, keeping the lines read before, when a read
    // fails.
    bool RecebeAFD(const QString& primeiraData, const QString& ultimaData, int primeiroNsr, QString& saida);
    // PIS;name CR per employee.
    bool RecebeColaboradores(QString& saida);
    bool CriaBibliotecas();
    void LiberaBibliotecas();

    QString MSG;
    QString IP;
    int Porta = 0;
    int Parametro = 0;
    QString Valor;
    int TimeOut = 0;
    QString GetEmpregador, GetDocumento, GetLocal, GetCEI, GetTipoDocumento;
    QString GetNumeroSerieCompleto, GetNumeroSerie, GetNumeroModelo, GetNumeroFabricante;
    QString GetEnderecoIP;
    QString GetPortaUDP = QStringLiteral("3000");
    QString GetInicioHorarioVerao, GetFimHorarioVerao;
    QString GetNsrAtual, GetQtdeEmpregados;
    QString GetHorarioAtual, GetMascaraRede, GetRoteador, GetMacAddress, GetInicioOperacao, GetUltimoRegistro,
        GetRegistrosLivres, GetTamanhoMRP, GetEspacoLivre, GetStatusPapel;

signals:
    // Percent of the punches read.
    void progresso(int percentual);

private:
    // Creates the components, runs `chamadas` and releases them: MSG `sucesso`, or
    // `erro` + the error's text + " ) " when a call fails.
    bool executa(const QString& erro, const QString& sucesso, const std::function<void()>& chamadas);
    void leEmpregador();

    std::unique_ptr<TCPComm> tcp_;
    std::unique_ptr<WatchComm> watch_;
};

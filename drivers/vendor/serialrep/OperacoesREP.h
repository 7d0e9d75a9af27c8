#pragma once

#include "drivers/vendor/serialrep/ComandosREP.h"
#include "drivers/vendor/serialrep/TrocaREP.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class TdmDados;

// The operations of a serial-line REP. Each starts one exchange and returns at once; the
// exchange runs on the port's events and leaves its result in Globais::RetornoREP (code,
// ";", text; 0 success) before `terminou`. An operation asked while an exchange runs does
// nothing. The port "COM<n>" is the device sistema.ini [PORTAS] names (PortaCom).
//
// The collection (RecebeAFD) reads the status (the REP's serial number), the employer
// (an all-zero document stops it with 23), then the memory blocks from the highest one
// stored in tbmemoriarep until a block reaches or passes the clock's end address, then
// the cache; stores every block read, and writes the 1510 file from the stored blocks
// and the cache. A block whose sum fails is asked again, at most `RepeticoesBloco`
// times (25 then). A failed store ends with 24, a failed file with 8, never with 0.
class OperacoesREP : public QObject
{
    Q_OBJECT
public:
    static constexpr int RepeticoesBloco = 5;

    explicit OperacoesREP(TdmDados& dados, QObject* parent = nullptr);

    bool AbreConexao(int porta);
    void LeStatus(int porta);
    void EnviaDataHora(int porta, const QString& dia, const QString& mes, const QString& ano,
                       const QString& hora, const QString& minuto, const QString& segundo);
    // `acao` 0 include, 1 change, 2 delete.
    void EnviaColaboradores(int porta, const QString& codigo, const QString& matricula, const QString& pis,
                            const QString& nome, int acao);
    // Saves the work-memory lines as received, one per line.
    void RecebeColaboradores(int porta, const QString& arquivo);
    // `tipo` 0 CNPJ, 1 CPF.
    void EnviaEmpregador(int porta, const QString& razaoSocial, const QString& cpfCnpj, const QString& cei,
                         const QString& local, int tipo);
    void RecebeEmpregador(int porta);
    // The port is the `com` of the clock dmDados.tbColetor stands on; `porta` is not used.
    // `filtro` "S": only the records of the days from `primeiraData` to `ultimaData`.
    void RecebeAFD(int porta, const QString& arquivo, const QString& filtro, const QDate& primeiraData,
                   const QDate& ultimaData);

    bool emAndamento() const { return emAndamento_; }
    // The writing time of the file's header.
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

signals:
    void titulo(const QString& texto);
    void legenda(const QString& texto);
    void situacao(const QString& texto);
    void progresso(int posicao, int maximo);
    void progressoVisivel(bool visivel);
    // The exchange is over; the window closes after `esperaMs`.
    void terminou(int esperaMs);

private:
    bool comeca(int porta);
    void leEmpregador(int porta);
    void finaliza(bool mostraFim = true);
    void resultado(const QString& texto);
    void aoResponder(TrocaREP::Estado estado, const QByteArray& bytes);
    void aoStatus(const QByteArray& bytes);
    void aoEmpregador(const QByteArray& bytes);
    void iniciaMemoria(const QByteArray& status);
    void aoBloco(const QByteArray& memoria);
    void aoBlocoInvalido();
    void aoCache(const QByteArray& cache);
    void aoFimMT();
    void ColetaMRP(int porta, const QString& arquivo);
    void pedeBloco();
    void pedeCache();
    // Throws ErroSistema.
    void GravaArquivoAFD(const QByteArray& cache);
    int portaColetor() const;

    struct Bloco
    {
        QString endereco;
        QByteArray memoria;
    };

    TdmDados& dados_;
    TrocaREP troca_;
    bool emAndamento_ = false;
    int esperaFinal_ = 200;
    bool coleta_ = false;
    QString arquivo_;
    bool filtra_ = false;
    QDate primeiraData_;
    QDate ultimaData_;
    QString serie_;
    ComandosREP::EmpregadorREP empregador_;
    QList<QByteArray> linhasMT_;
    QList<Bloco> blocos_;
    quint32 atual_ = 0;
    quint32 final_ = 0;
    int repeticoes_ = 0;
    int maximoProgresso_ = 0;
};

#pragma once

#include "drivers/afd/ColetaAFD.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class RepCid;

// The iDClass clock driver: a small status window over the RepCid component, made on
// the first connection and released by FechaConexao. Operations return whether they
// succeeded; lists land in mmDados, templates in Digitais. Component errors reach the
// caller (ErroRepCid) except in LeInfoREP, RecebeColaboradores and RecebeAFD, which
// then return false. A text read as a number keeps only its digits; one without
// digits throws ErroSistema. AbreConexao fails, with the text in the status line, when
// the component is not available (ComponentesFabricante.h).
class TfIDClass : public QWidget
{
    Q_OBJECT
public:
    explicit TfIDClass(QWidget* pai = nullptr);
    ~TfIDClass() override;

    bool AbreConexao(const QString& endereco, int porta, const QString& login, const QString& senha);
    // Releases the component; its log file is deleted unless [CONFIG] debug is on.
    void FechaConexao();
    bool LeInfoREP();
    // False without calling the component when the iButton code has no digits.
    bool EnviaColaboradores(const QString& pis, const QString& nome, const QString& ibutton,
                            const QString& proximidade, const QString& naoUsado, const QString& ibutton2,
                            const QString& proximidade2);
    bool ExcluiColaboradores(const QString& pis);
    bool RecebeColaboradores();
    bool EnviaDataHora(const QDateTime& dataHora);
    bool EnviaEmpregador(const QString& documento, const QString& cei, const QString& razaoSocial,
                         const QString& local, int tipo);
    bool RecebeEmpregador();
    // Saves the clock's AFD text into `arquivo`.
    bool RecebeAFD(const QString& arquivo);
    // The clock's whole AFD, its lines as they came (Latin-1, without line breaks) into
    // `linhas`, and its text into mmDados.
    bool LeAFD(QList<QByteArray>& linhas);
    bool RecebeDigitais(const QString& pis);
    bool ExcluiDigitais(const QString& pis);
    bool EnviaDigitais(const QString& pis, const QString& digital);
    // The AFD file of the collection from the clock's stored tbafd rows, 1510 layout.
    // Throws as the writer.
    void GravaArquivoAFD(const ColetaAFD& coleta, const QSqlDatabase& db, int idColetor);

    // Only the digits of a text.
    static QString ApenasDigitos(const QString& texto);

    QStringList mmDados;
    QStringList Digitais;
    QLabel* lbStatus;

private:
    void status(const QString& texto);
    RepCid& componente();

    std::unique_ptr<RepCid> componente_;
};

#pragma once

#include "platform/unifinger/UniFinger.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// The scanner of the run: the libraries, once loaded, and the scanner and matcher
// handles stay for the whole run. The preparation runs in four steps; one that failed
// is run again from its start at the next enrolment (only the load is never repeated).
class LeitorDigital
{
public:
    static constexpr int Passos = 4;

    explicit LeitorDigital(UniFinger& uniFinger) : uniFinger_(uniFinger) {}
    // The run's scanner over UniFingerAtual().
    static LeitorDigital& DaExecucao();

    struct Passo
    {
        bool ok = false;
        QString mensagem; // shown when not empty
        bool erro = false; // an error box (else a warning)
    };
    // Step 0 loads the libraries, 1 starts the scanner layer, 2 takes the scanner, 3
    // creates the matcher; after step 3 the scanner is ready.
    Passo Prepara(int passo);
    bool LeitorPreparado() const { return preparado_; }

    UniFinger& uniFinger() const { return uniFinger_; }
    bool carregado() const { return carregado_; }
    UniFinger::Handle scanner() const { return scanner_; }
    UniFinger::Handle matcher() const { return matcher_; }

private:
    // False (with the message) when the export is missing.
    bool exige(const char* funcao, Passo& passo) const;

    UniFinger& uniFinger_;
    bool carregado_ = false;
    bool preparado_ = false;
    UniFinger::Handle scanner_ = 0;
    UniFinger::Handle matcher_ = 0;
};

// The gauge colour of a capture's quality: red below 80, yellow to 89, green from 90.
QColor CorQualidade(int qualidade);

// One enrolment: two captures of good quality of the same finger; the better template
// (the first on a tie) is kept, as upper-case hexadecimal text.
class CadastroDigital
{
public:
    CadastroDigital(LeitorDigital& leitor, int qualidadeMinima);

    struct Captura
    {
        bool ok = false;
        bool extraiu = false;   // a quality was read (the gauge is shown)
        int qualidade = 0;
        QImage imagem;          // the captured image, when there is one
        QString mensagem;       // an error to show ("Falha ao capturar digital!")
    };

    // Starts over: no template kept.
    void Inicia();
    Captura CapturaDigital();
    // Whether the two templates are the same finger; on a match the kept template's
    // text becomes TextoDigital.
    bool ComparaDigitais(QString& mensagem);
    // The first capture was good.
    bool primeiraFeita() const { return !TextoDigital.isEmpty(); }

    const int QualidadeMinima;
    QByteArray DigitalA;
    QByteArray DigitalB;
    int TamanhoDigital = 0;
    int DigitalEscolhida = 0;
    int RetornoSDK = 0;
    QString TextoDigital;

private:
    LeitorDigital& leitor_;
    int qualidadeA_ = 0;
};

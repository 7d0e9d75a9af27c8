#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The calls of the UniFinger scanner and matcher libraries the enrolment relies on,
// named as the libraries name them; result 0 is success. The captured image is handed
// over in memory (never through a file).
class UniFinger
{
public:
    using Handle = quint32;
    static constexpr int TamanhoBuffer = 1024;

    virtual ~UniFinger() = default;

    // Loads the scanner and the matcher libraries; false with the system's text of the
    // failure in `erro`.
    virtual bool Carrega(QString& erro) = 0;
    // Whether the loaded libraries export the function.
    virtual bool TemFuncao(const QString& nome) const = 0;

    virtual int UFS_Init() = 0;
    virtual int UFS_GetScannerNumber(int& numero) = 0;
    virtual int UFS_GetScannerHandle(int indice, Handle& scanner) = 0;
    virtual int UFM_Create(Handle& matcher) = 0;
    virtual int UFM_SetParameter(Handle matcher, int parametro, int valor) = 0;
    virtual int UFS_ClearCaptureImageBuffer(Handle scanner) = 0;
    virtual int UFS_CaptureSingleImage(Handle scanner) = 0;
    // The template goes into `modelo` (TamanhoBuffer bytes), its size into `tamanho`.
    virtual int UFS_Extract(Handle scanner, QByteArray& modelo, int& tamanho, int& qualidade) = 0;
    virtual int UFS_GetCaptureImage(Handle scanner, QImage& imagem) = 0;
    virtual int UFM_Verify(Handle matcher, const QByteArray& a, int tamanhoA, const QByteArray& b, int tamanhoB,
                           bool& confere) = 0;
};

// The scanner as it runs here: scanners attached or not, a queue of captures (each with
// its quality and template, or a failed capture), a call that fails, exports or the
// library missing. With the queue empty every capture is the same finger at quality 95.
// Two templates are the same finger when their first four bytes are equal. Every call
// made is recorded by name.
class UniFingerSimulado final : public UniFinger
{
public:
    struct Captura
    {
        int qualidade = 100;
        QByteArray modelo;       // the extracted template
        bool falhaCaptura = false; // UFS_CaptureSingleImage fails
    };

    // Plain settings the tests and the demonstration set.
    QString erroCarga;      // not empty: the libraries cannot be loaded
    int leitores = 1;
    QSet<QString> semFuncao; // exports missing
    QSet<QString> falhas;    // calls that return 1
    QList<Captura> capturas; // taken in order

    const QStringList& chamadas() const { return chamadas_; }

    bool Carrega(QString& erro) override;
    bool TemFuncao(const QString& nome) const override;
    int UFS_Init() override;
    int UFS_GetScannerNumber(int& numero) override;
    int UFS_GetScannerHandle(int indice, Handle& scanner) override;
    int UFM_Create(Handle& matcher) override;
    int UFM_SetParameter(Handle matcher, int parametro, int valor) override;
    int UFS_ClearCaptureImageBuffer(Handle scanner) override;
    int UFS_CaptureSingleImage(Handle scanner) override;
    int UFS_Extract(Handle scanner, QByteArray& modelo, int& tamanho, int& qualidade) override;
    int UFS_GetCaptureImage(Handle scanner, QImage& imagem) override;
    int UFM_Verify(Handle matcher, const QByteArray& a, int tamanhoA, const QByteArray& b, int tamanhoB,
                   bool& confere) override;

private:
    int resultado(const char* nome);

    QStringList chamadas_;
    std::optional<Captura> capturada_;
};

// The run's scanner libraries: a simulated scanner unless one was installed.
UniFinger& UniFingerAtual();
void DefineUniFinger(std::unique_ptr<UniFinger> uniFinger);

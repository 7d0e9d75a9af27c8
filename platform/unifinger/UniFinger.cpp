/*
 * Gives the program one scanner object, created as a simulation on first use, and implements that
 * simulation. A capture moves from the capturas queue into capturada_, which UFS_Extract and
 * UFS_GetCaptureImage then read, so both return 1 until a capture has succeeded. The UFS and UFM
 * calls pass through resultado, which records the name and returns 1 when falhas holds it.
 */
#include "platform/unifinger/UniFinger.h"

#include <QPainter>

namespace {

std::unique_ptr<UniFinger>& InstanciaUniFinger()
{
    static std::unique_ptr<UniFinger> instancia;
    return instancia;
}

} // namespace

UniFinger& UniFingerAtual()
{
    std::unique_ptr<UniFinger>& instancia = InstanciaUniFinger();
    if (!instancia)
        instancia = std::make_unique<UniFingerSimulado>();
    return *instancia;
}

void DefineUniFinger(std::unique_ptr<UniFinger> uniFinger)
{
    // The previous object is destroyed here, so references taken earlier from UniFingerAtual no
    // longer hold. A null pointer makes the next UniFingerAtual build a simulated scanner.
    InstanciaUniFinger() = std::move(uniFinger);
}

int UniFingerSimulado::resultado(const char* nome)
{
    chamadas_ << QString::fromLatin1(nome);
    return falhas.contains(QString::fromLatin1(nome)) ? 1 : 0;
}

bool UniFingerSimulado::Carrega(QString& erro)
{
    chamadas_ << QStringLiteral("Carrega");
    erro = erroCarga;
    return erroCarga.isEmpty();
}

bool UniFingerSimulado::TemFuncao(const QString& nome) const
{
    return !semFuncao.contains(nome);
}

int UniFingerSimulado::UFS_Init()
{
    return resultado("UFS_Init");
}

int UniFingerSimulado::UFS_GetScannerNumber(int& numero)
{
    numero = leitores;
    return resultado("UFS_GetScannerNumber");
}

int UniFingerSimulado::UFS_GetScannerHandle(int, Handle& scanner)
{
    scanner = 0x51;
    return resultado("UFS_GetScannerHandle");
}

int UniFingerSimulado::UFM_Create(Handle& matcher)
{
    matcher = 0x52;
    return resultado("UFM_Create");
}

int UniFingerSimulado::UFM_SetParameter(Handle, int, int)
{
    return resultado("UFM_SetParameter");
}

int UniFingerSimulado::UFS_ClearCaptureImageBuffer(Handle)
{
    capturada_.reset();
    return resultado("UFS_ClearCaptureImageBuffer");
}

int UniFingerSimulado::UFS_CaptureSingleImage(Handle)
{
    const int r = resultado("UFS_CaptureSingleImage");
    Captura captura;
    if (capturas.isEmpty()) {
        captura.qualidade = 95;
        // The bytes run 0, 7, 14, 21 and so on, identical each time, so two default captures agree
        // in UFM_Verify.
        for (int i = 0; i < 384; ++i)
            captura.modelo.append(char(i * 7 % 256));
    } else {
        captura = capturas.takeFirst();
    }
    if (captura.falhaCaptura)
        return 1;
    capturada_ = captura;
    return r;
}

int UniFingerSimulado::UFS_Extract(Handle, QByteArray& modelo, int& tamanho, int& qualidade)
{
    const int r = resultado("UFS_Extract");
    if (!capturada_)
        return 1;
    // The buffer is zero-padded or cut to 1024 bytes while tamanho keeps the used length: a
    // default template gives 1024 bytes and tamanho 384.
    modelo = capturada_->modelo.leftJustified(TamanhoBuffer, '\0', true);
    tamanho = int(std::min<qsizetype>(capturada_->modelo.size(), TamanhoBuffer));
    qualidade = capturada_->qualidade;
    return r;
}

int UniFingerSimulado::UFS_GetCaptureImage(Handle, QImage& imagem)
{
    const int r = resultado("UFS_GetCaptureImage");
    if (!capturada_)
        return 1;
    // A grey print whose rings follow the template's first byte.
    imagem = QImage(160, 200, QImage::Format_Grayscale8);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    pintor.setPen(QPen(Qt::darkGray, 2));
    // The step is 6 to 9: a first byte of 7 gives 6 + 3 = 9, so the radii are 9, 18 and so on up
    // to 81.
    const int passo = 6 + (capturada_->modelo.isEmpty() ? 0 : quint8(capturada_->modelo.at(0)) % 4);
    for (int raio = passo; raio < 90; raio += passo)
        pintor.drawEllipse(QPoint(80, 100), raio * 8 / 10, raio);
    return r;
}

int UniFingerSimulado::UFM_Verify(Handle, const QByteArray& a, int tamanhoA, const QByteArray& b, int tamanhoB,
                                  bool& confere)
{
    // Without the size checks two empty templates would count as equal.
    confere = tamanhoA >= 4 && tamanhoB >= 4 && a.left(4) == b.left(4);
    return resultado("UFM_Verify");
}

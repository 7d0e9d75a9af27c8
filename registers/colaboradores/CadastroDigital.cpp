/*
 * Prepares the fingerprint scanner step by step and runs an enrolment of two captures that must
 * match. LeitorDigital holds the library, the handles and the progress flags; CadastroDigital
 * borrows it and keeps the templates of the current enrolment. The expected order is Prepara from
 * 0 to 3, then Inicia, the captures and ComparaDigitais. Library functions are mostly looked up by
 * name before use, and a missing one ends the operation.
 */
#include "registers/colaboradores/CadastroDigital.h"

namespace {

const QString SemFuncao = QStringLiteral("Função não disponível na DLL!");

QString Hexa(const QByteArray& modelo)
{
    return QString::fromLatin1(modelo.toHex().toUpper());
}

} // namespace

// The static is built on the first call and shared afterwards, which is what keeps the loaded
// library and handles between enrolments.
LeitorDigital& LeitorDigital::DaExecucao()
{
    static LeitorDigital leitor(UniFingerAtual());
    return leitor;
}

bool LeitorDigital::exige(const char* funcao, Passo& passo) const
{
    if (uniFinger_.TemFuncao(QString::fromLatin1(funcao)))
        return true;
    passo.mensagem = SemFuncao;
    return false;
}

// Each step relies on the ones before it, so callers go on only when ok is true. A failure can
// come back with an empty message, for example when UFS_Init returns something other than 0. An
// unknown number gives a plain failure.
LeitorDigital::Passo LeitorDigital::Prepara(int numero)
{
    Passo passo;
    switch (numero) {
    case 0:
        // A library that is already loaded makes this step succeed at once; after a failed load
        // the flag stays false and the next call tries again.
        if (!carregado_) {
            QString erro;
            carregado_ = uniFinger_.Carrega(erro);
            if (!carregado_) {
                passo.mensagem = erro;
                passo.erro = true;
                return passo;
            }
        }
        passo.ok = true;
        break;
    case 1:
        passo.ok = exige("UFS_Init", passo) && uniFinger_.UFS_Init() == 0;
        break;
    case 2: {
        if (!exige("UFS_GetScannerNumber", passo))
            return passo;
        int leitores = 0;
        uniFinger_.UFS_GetScannerNumber(leitores);
        if (leitores <= 0) {
            passo.mensagem = QStringLiteral("Nenhum leitor localizado!");
            return passo;
        }
        if (!uniFinger_.TemFuncao(QStringLiteral("UFS_GetScannerHandle")))
            return passo;
        int retorno = 1;
        for (int i = 0; i < leitores; ++i)
            retorno = uniFinger_.UFS_GetScannerHandle(0, scanner_);
        passo.ok = retorno == 0;
        break;
    }
    case 3:
        if (!exige("UFM_Create", passo))
            return passo;
        uniFinger_.UFM_Create(matcher_);
        passo.ok = exige("UFM_SetParameter", passo) && uniFinger_.UFM_SetParameter(matcher_, 301, 4) == 0;
        preparado_ = passo.ok;
        break;
    default:
        break;
    }
    return passo;
}

QColor CorQualidade(int qualidade)
{
    if (qualidade < 80)
        return Qt::red;
    return qualidade < 90 ? QColor(Qt::yellow) : QColor(Qt::green);
}

CadastroDigital::CadastroDigital(LeitorDigital& leitor, int qualidadeMinima)
    : QualidadeMinima(qualidadeMinima), leitor_(leitor)
{
}

// qualidadeA_ needs no reset: an empty TextoDigital makes the next good capture the first one,
// which overwrites it.
void CadastroDigital::Inicia()
{
    TextoDigital.clear();
    DigitalA.clear();
    DigitalB.clear();
    DigitalEscolhida = 0;
}

// TextoDigital decides the role of a good capture: while it is empty the template goes to
// DigitalA, afterwards to DigitalB, so a repeated second capture replaces the earlier one. A
// quality below QualidadeMinima keeps no template, but the quality and image are still returned
// for display.
CadastroDigital::Captura CadastroDigital::CapturaDigital()
{
    Captura captura;
    UniFinger& uf = leitor_.uniFinger();
    if (!leitor_.carregado())
        return captura;
    if (!uf.TemFuncao(QStringLiteral("UFS_ClearCaptureImageBuffer"))) {
        captura.mensagem = SemFuncao;
        return captura;
    }
    uf.UFS_ClearCaptureImageBuffer(leitor_.scanner());
    if (!uf.TemFuncao(QStringLiteral("UFS_CaptureSingleImage")))
        return captura;
    RetornoSDK = uf.UFS_CaptureSingleImage(leitor_.scanner());
    if (RetornoSDK != 0) {
        captura.mensagem = QStringLiteral("Falha ao capturar digital!");
        return captura;
    }
    if (!uf.TemFuncao(QStringLiteral("UFS_Extract")))
        return captura;
    QByteArray modelo(UniFinger::TamanhoBuffer, '\0');
    RetornoSDK = uf.UFS_Extract(leitor_.scanner(), modelo, TamanhoDigital, captura.qualidade);
    captura.extraiu = true;
    const bool boa = captura.qualidade >= QualidadeMinima;
    if (RetornoSDK == 0 && boa) {
        const QByteArray guardado = modelo.left(TamanhoDigital);
        if (TextoDigital.isEmpty()) {
            DigitalA = guardado;
            qualidadeA_ = captura.qualidade;
            DigitalEscolhida = captura.qualidade;
            TextoDigital = Hexa(DigitalA);
        } else {
            DigitalB = guardado;
            // A first capture of 85 and a second of 92 give 2; 85 and 85 give 1, because only a
            // strictly better second one wins.
            DigitalEscolhida = qualidadeA_ < captura.qualidade ? 2 : 1;
        }
    }
    // A missing image does not fail the capture; it only leaves nothing to show.
    if (uf.UFS_GetCaptureImage(leitor_.scanner(), captura.imagem) != 0)
        captura.imagem = QImage();
    captura.ok = boa;
    return captura;
}

// A mismatch returns false with mensagem untouched; only a missing UFM_Verify sets it.
// TextoDigital stays filled either way, so Inicia is needed before a new enrolment.
bool CadastroDigital::ComparaDigitais(QString& mensagem)
{
    UniFinger& uf = leitor_.uniFinger();
    if (!uf.TemFuncao(QStringLiteral("UFM_Verify"))) {
        mensagem = SemFuncao;
        return false;
    }
    bool confere = false;
    RetornoSDK = uf.UFM_Verify(leitor_.matcher(), DigitalA, int(DigitalA.size()), DigitalB, int(DigitalB.size()),
                               confere);
    if (RetornoSDK != 0 || !confere || DigitalB.isEmpty())
        return false;
    TextoDigital = Hexa(DigitalEscolhida == 1 ? DigitalA : DigitalB);
    return true;
}

/*
 * Adapts the Prisma driver window to Superfacil clocks. The constructor adjusts the inherited
 * exchange once, exec adds a message after the base class has run it, and familia gives the base
 * class the operations for the current model. The web read is a separate path that does not use
 * that exchange: it takes the address from the current clock row and leaves its result in public
 * fields.
 */
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/Mensagens.h"
#include "drivers/henry/superfacil/TrocaSuperfacil.h"
#include "drivers/henry/superfacil/WebSuperfacil.h"

#include <QLabel>

TfmSuperFacilREP::TfmSuperFacilREP(QWidget* parent) : TfmPrisma(parent)
{
    setObjectName(QStringLiteral("fmSuperFacilREP"));
    setWindowTitle(QStringLiteral("Comunicação com superfacil rep"));
    Superfacil::ConfiguraTroca(troca());
}

int TfmSuperFacilREP::exec()
{
    const int resultado = TfmPrisma::exec();
    // Asked only after the base class returns, because the check reads the last packets the
    // exchange still holds.
    const QString erro = Superfacil::ErroCodigoNaoNumerico(troca());
    if (!erro.isEmpty())
        Mensagens::erro(erro);
    return resultado;
}

const FamiliaPrisma& TfmSuperFacilREP::familia() const
{
    // Modelo671 is public and may change between calls, so it is copied at each one; familia_ is
    // mutable for this reason.
    familia_.Modelo671 = Modelo671;
    return familia_;
}

void TfmSuperFacilREP::btnEnviarClick(const QString& login, const QString& senhaMenu)
{
    // Cleared first, so that the number of a clock read earlier does not remain when this read
    // fails.
    NumeroREPWeb.clear();
    PaginaWebLida = false;
    // Without a data module or a current row the ip stays empty; MontaRequisicaoWeb then refuses
    // to connect and the label ends as "Não conectado!".
    QString ip;
    int porta = Chaves::PortaWebSuperfacil.padrao;
    if (dmDados) {
        porta = ler(dmDados->ArquivoIni, Chaves::PortaWebSuperfacil);
        if (dmDados->tbColetor->ativo() && !dmDados->tbColetor->vazio())
            ip = dmDados->tbColetor->texto(QStringLiteral("ip"));
    }
    auto* rotulo = findChild<QLabel*>(QStringLiteral("lbStatus"));
    Superfacil::LeituraWebREP leitura(ip, porta, login, senhaMenu);
    leitura.aoMudarRotulo = [rotulo](const QString& texto) { rotulo->setText(texto); };
    const Superfacil::LeituraWebREP::Resultado resultado = leitura.Le();
    NumeroREPWeb = resultado.numero;
    PaginaWebLida = resultado.lida;
    // The label is empty except after a failed login request, so this also removes "Buscando
    // REP...".
    rotulo->setText(resultado.rotulo);
    if (!resultado.mensagem.isEmpty())
        Mensagens::informacao(resultado.mensagem);
}

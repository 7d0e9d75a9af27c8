/*
 * Adapts the Hexa window to another clock model through a fixed profile, its own look and a
 * delayed start. The base class calls agendaPasso from exec, and the timer started there later
 * calls executaPasso.
 */
#include "drivers/henry/hexa/TfMorvenza.h"

#include <QLabel>
#include <QTimer>

TfMorvenza::Tempos& TfMorvenza::TemposPadrao()
{
    static Tempos padrao;
    return padrao;
}

PerfilHexa TfMorvenza::Perfil()
{
    PerfilHexa perfil;
    perfil.arquivoLog = QStringLiteral("logmorvenza.txt");
    perfil.logaBytes = false;
    perfil.respostaFixaMs = TemposPadrao().respostaMs;
    perfil.fechaAposFalha = true;
    perfil.pausaAposFalhaMs = TemposPadrao().pausaAposFalhaMs;
    perfil.leDigitaisPorDedo = false;
    perfil.layoutPorVersao = false;
    perfil.janelaConfiguracao = QStringLiteral("Configurações Morvenza");
    return perfil;
}

TfMorvenza::TfMorvenza(QWidget* parent) : TfHexa(Perfil(), parent), tmIniciaComunicao_(new QTimer(this))
{
    setObjectName(QStringLiteral("fMorvenza"));
    setFixedSize(482, 133);
    // The label is private to the base class and found by object name; if that name changes there,
    // this styling is silently skipped.
    if (auto* status = findChild<QLabel*>(QStringLiteral("lbStatus"))) {
        status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->setFont(QFont(QStringLiteral("Tahoma")));
    }
    tmIniciaComunicao_->setObjectName(QStringLiteral("tmIniciaComunicao"));
    tmIniciaComunicao_->setInterval(TemposPadrao().inicioMs);
    connect(tmIniciaComunicao_, &QTimer::timeout, this, [this] {
        // Stopped first, because a step can outlast the interval and runs event loops, where
        // another tick would start a second step inside it.
        tmIniciaComunicao_->stop();
        executaPasso();
    });
}

void TfMorvenza::agendaPasso()
{
    if (!tmIniciaComunicao_->isActive())
        tmIniciaComunicao_->start();
}

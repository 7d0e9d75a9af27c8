/*
 * Sets the Hexa driver window up for the SF Advance: the base constructor gets this model's title
 * and batch size, then a picture is added above its contents.
 */
#include "drivers/henry/hexa/TfSFAdvance.h"

#include "core/settings/ChavesIni.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStyle>

PerfilHexa TfSFAdvance::Perfil()
{
    PerfilHexa perfil;
    perfil.titulo = QStringLiteral("Comunicação com REP SF Advance");
    perfil.registrosPorLotePadrao = Chaves::NumRegistroSFAdvancePadrao;
    return perfil;
}

TfSFAdvance::TfSFAdvance(QWidget* parent) : TfHexa(Perfil(), parent)
{
    setObjectName(QStringLiteral("fSFAdvance"));
    setFixedSize(302, 148);
    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64));
    // The cast is unchecked, so TfHexa's constructor must leave a QBoxLayout here.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, Image1);
}

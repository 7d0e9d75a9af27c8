#include "core/usuarios/AbreUsuarios.h"

#include "core/data/TdmDados.h"
#include "core/usuarios/TfmGrupoUsuario.h"
#include "core/usuarios/TfmUsuarios.h"

#include <QEventLoop>

namespace {

// The window frees itself when it closes.
void ExecutaModal(T_FPai* janela)
{
    janela->setWindowModality(Qt::ApplicationModal);
    QEventLoop laco;
    QObject::connect(janela, &QObject::destroyed, &laco, &QEventLoop::quit);
    janela->show();
    laco.exec();
}

} // namespace

void AbreUsuarios(QWidget* pai)
{
    ExecutaModal(new TfmUsuarios(*dmDados, pai));
}

void AbreGrupoUsuario(QWidget* pai)
{
    ExecutaModal(new TfmGrupoUsuario(*dmDados, pai));
}

/*
 * Opens the two register windows modally, both working on the one data module dmDados.
 */
#include "core/usuarios/AbreUsuarios.h"

#include "core/data/TdmDados.h"
#include "core/usuarios/TfmGrupoUsuario.h"
#include "core/usuarios/TfmUsuarios.h"

void AbreUsuarios(QWidget* pai)
{
    T_FPai::ExecutaModal(new TfmUsuarios(*dmDados, pai));
}

void AbreGrupoUsuario(QWidget* pai)
{
    T_FPai::ExecutaModal(new TfmGrupoUsuario(*dmDados, pai));
}

#pragma once

class QWidget;

// The menu commands of the users' registers (the main window's m152 "Usuários" and
// m151 "Grupos de usuários"): each creates its window on the data module dmDados,
// shows it modally and returns when the window has closed and been freed.
void AbreUsuarios(QWidget* pai);
void AbreGrupoUsuario(QWidget* pai);

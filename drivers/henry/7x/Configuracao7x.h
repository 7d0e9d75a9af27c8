#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The settings of a 7X clock between its tbcoletor row, the clock's record and the
// settings file (".CF7"). Every failure throws ErroSistema before anything is written.
namespace Configuracao7x {

// Column name (lower case) to the text stored in it.
using Colunas = QHash<QString, QString>;
// The row's text of a column.
using LeColuna = std::function<QString(const QString& coluna)>;

inline constexpr int LinhasArquivo = 48;

// The record sent to the clock, built from the row: every column of the record but
// `expansao`; an empty `placa` counts as 0, an `autoonbiometrico` that is not a number
// as 0; offset 128 is 3 when `autoonbiometrico` is 1, offset 163 is true. A number that
// does not read or does not fit its field is refused.
SConfiguracao ParaEnviar(const LeColuna& coluna);

// The columns a record received from the clock stores (every column of the record,
// `catraca` and `expansao` included). A value that does not fit its column is refused,
// except `autoonbiometrico`, stored as "0" then.
Colunas Recebidas(const SConfiguracao& configuracao);

// The five biometric columns.
Colunas Biometria(const SConfigBiometria& biometria);

// The 48 lines of the settings file, each ended by CR LF, in Latin-1.
QByteArray Arquivo(const SConfiguracao& configuracao);
// The columns of lines 2 to 48 of a settings file. Lines past the end read as empty:
// a flag is then "N", `senha` empty and `autoonbiometrico` 0, while a missing or bad
// number refuses the whole file.
Colunas LeArquivo(const QByteArray& conteudo);

} // namespace Configuracao7x

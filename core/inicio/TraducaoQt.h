#pragma once

// Qt's own texts (standard buttons, file and print dialogs, system error texts) and the
// dates and numbers it writes by itself (also the file dialog's sizes, types and dates)
// in Brazilian Portuguese, from the Qt translations installed on the system. Call it
// once the application object exists; a second call installs nothing more. False,
// with a warning, when the translation cannot be loaded: the program goes on with
// Qt's English texts.
bool CarregaTraducaoQt();

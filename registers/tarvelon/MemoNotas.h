#pragma once

#include "registers/tarvelon/VerificacaoAFDTarvelon.h"

class QTextEdit;

// Appends the note as a new line of the rich-text memo, in its colour, weight and size.
void AcrescentaNota(QTextEdit& memo, const NotaImportacao& nota);

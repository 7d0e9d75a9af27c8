// An AFD file given to the import: its REP number has 17 characters or there is none,
// a punch line is stored byte for byte, and a file without CR comes back whole from its
// lines.
#include "registers/afd/ArquivoAFDImportado.h"

#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray conteudo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> linhas = ArquivoAFDImportado::Linhas(conteudo);
    if (const std::optional<QString> numero = ArquivoAFDImportado::NumeroREP(linhas))
        Verifica(numero->size() == 17);
    for (const QByteArray& linha : linhas) {
        Verifica(!linha.contains('\n'));
        if (const std::optional<RegistroAFD> registro = ArquivoAFDImportado::Registro(linha)) {
            Verifica(registro->linha == linha);
            Verifica(registro->nsr > 0 && registro->nsr < 999999999);
        }
    }
    if (!conteudo.contains('\r')) {
        QByteArray refeito = linhas.join('\n');
        if (conteudo.endsWith('\n'))
            refeito += '\n';
        Verifica(refeito == conteudo);
    }
    return 0;
}

// An AFD file given to the import: its REP number has 17 characters, not all blanks and
// zeros, or there is none; a line is stored byte for byte and only when it is a whole
// record, any other line but a header, the trailer or an empty one is refused with a
// reason (a line that starts as the trailer and is none too); and a file without CR comes
// back whole from its lines.
#include "drivers/afd/CamposRegistroAFD.h"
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
        Verifica(numero->size() == 17 && !QString(*numero).remove(u' ').remove(u'0').isEmpty());
    for (const QByteArray& linha : linhas) {
        Verifica(!linha.contains('\n'));
        const ArquivoAFDImportado::LinhaLida lida = ArquivoAFDImportado::Le(linha);
        if (lida.registro) {
            Verifica(lida.defeito.isEmpty() && CamposRegistroAFD::Defeito(linha).isEmpty());
            Verifica(lida.registro->linha == linha);
            Verifica(lida.registro->nsr > 0 && lida.registro->nsr < 999999999);
            Verifica(CamposRegistroAFD::TamanhosDoTipo(linha.at(9)).has_value());
        } else {
            const bool passada =
                linha.isEmpty() || linha.startsWith("0000000001") || ArquivoAFDImportado::Trailer(linha);
            Verifica(passada == lida.defeito.isEmpty());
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

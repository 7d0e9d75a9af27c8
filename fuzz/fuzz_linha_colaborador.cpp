// A fixed-width employee file given to the import, under a layout taken from the first
// eight bytes: no line holds a break, the registration number is 20 digits, the PIS
// is empty or at least 12 digits, the CPF is digits, and the name is a piece of its
// line no wider than its field.
#include "registers/importa/LinhaColaborador.h"

#include <algorithm>
#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

bool SoDigitos(const QString& texto)
{
    return std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const auto valor = [data](int i) { return int(static_cast<int8_t>(data[i])); };
    const LayoutLinha layout{
        {valor(0), valor(1)}, {valor(2), valor(3)}, {valor(4), valor(5)}, {valor(6), valor(7)}};
    const QByteArray conteudo(reinterpret_cast<const char*>(data + 8), static_cast<qsizetype>(size - 8));
    for (const QString& linha : LinhaImportada::Linhas(conteudo)) {
        Verifica(!linha.contains(u'\n'));
        const ColaboradorLinha c = LinhaImportada::Corta(linha, layout);
        Verifica(c.matricula.size() == 20 && SoDigitos(c.matricula));
        Verifica(c.pis.isEmpty() || (c.pis.size() >= 12 && SoDigitos(c.pis)));
        Verifica(SoDigitos(c.cpf));
        Verifica(c.nome.size() <= std::max(layout.nome.tamanho, 0) && linha.contains(c.nome));
    }
    return 0;
}

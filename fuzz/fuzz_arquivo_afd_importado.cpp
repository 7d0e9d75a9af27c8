// An AFD file given to the import: its REP number has 17 characters, not all blanks and
// zeros, or there is none; a line is stored byte for byte and only when it is a whole
// record, any other line but a header, the trailer or an empty one is refused with a
// reason (a line that starts as the trailer and is none too); a file without CR comes
// back whole from its lines. The leaps of the file's records (against a clock whose
// highest stored NSR and stored NSRs the input's first bytes choose) follow the file's own
// order: a record starts a leap exactly when it is not one past the record before it (the
// first: the highest stored), up to one more for each refused line between, nor stored, nor
// an NSR of the file's before it; the records before the first leap ("Não") raise the
// clock's highest NSR by at most the places they and the refused lines among them hold.
#include "drivers/afd/CamposRegistroAFD.h"
#include "registers/afd/ArquivoAFDImportado.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

// The clock: the highest stored NSR from the first byte (none, or close to the file's
// first record), the stored NSRs below it from the second (every one, or a part).
void VerificaSaltos(const QByteArray& conteudo, const QList<ArquivoAFDImportado::Lugar>& lugares)
{
    QList<int> nsrs;
    for (const ArquivoAFDImportado::Lugar& lugar : lugares) {
        if (lugar)
            nsrs.append(*lugar);
    }
    const int escolha = conteudo.isEmpty() ? 0 : static_cast<unsigned char>(conteudo.at(0));
    const int passo = conteudo.size() < 2 ? 1 : 1 + static_cast<unsigned char>(conteudo.at(1)) % 4;
    const int maior = nsrs.isEmpty() || escolha % 3 == 0 ? 0 : std::max(0, nsrs.constFirst() + escolha % 7 - 3);
    const auto guardado = [&](int nsr) { return nsr >= 1 && nsr <= maior && nsr % passo == 0; };

    QSet<int> armazenados;
    for (const int nsr : nsrs) {
        if (guardado(nsr))
            armazenados.insert(nsr);
    }
    const QList<ArquivoAFDImportado::Salto> saltos = ArquivoAFDImportado::Saltos(maior, lugares, armazenados);

    QSet<int> vistos;
    qsizetype k = 0;
    qint64 anterior = maior;
    qint64 recusadas = 0;
    qsizetype registros = 0;
    qsizetype antes = 0; // the records before the first leap
    for (qsizetype i = 0; i < lugares.size(); ++i) {
        if (!lugares.at(i)) {
            Verifica(k >= saltos.size() || saltos.at(k).indice != i);
            ++recusadas;
            continue;
        }
        const int nsr = *lugares.at(i);
        const bool salta =
            (nsr <= anterior || nsr > anterior + 1 + recusadas) && !vistos.contains(nsr) && !guardado(nsr);
        Verifica(salta == (k < saltos.size() && saltos.at(k).indice == i));
        if (salta) {
            const ArquivoAFDImportado::Salto& salto = saltos.at(k++);
            Verifica(salto.de == anterior && salto.para == nsr && salto.primeiroRegistro == vistos.isEmpty());
        }
        if (saltos.isEmpty() || i < saltos.constFirst().indice)
            ++antes;
        vistos.insert(nsr);
        anterior = nsr;
        recusadas = 0;
        ++registros;
    }
    Verifica(k == saltos.size());
    qsizetype somados = saltos.isEmpty() ? registros : antes;
    for (const ArquivoAFDImportado::Salto& salto : saltos)
        somados += salto.registros;
    Verifica(somados == registros);

    // "Não": nothing past the stored records and the places the records and refused lines before the first leap hold.
    const qsizetype lugaresAntes = saltos.isEmpty() ? lugares.size() : saltos.constFirst().indice;
    for (qsizetype i = 0; i < lugaresAntes; ++i)
        Verifica(!lugares.at(i) || guardado(*lugares.at(i)) || qint64(*lugares.at(i)) <= qint64(maior) + i + 1);

    if (!saltos.isEmpty()) {
        const QString pergunta = ArquivoAFDImportado::PerguntaSaltos(saltos, antes, registros);
        Verifica(pergunta.contains(QStringLiteral(" ao NSR %1: ").arg(saltos.constFirst().para)));
        Verifica(pergunta.count(u'\n') <= 27);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray conteudo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> linhas = ArquivoAFDImportado::Linhas(conteudo);
    if (const std::optional<QString> numero = ArquivoAFDImportado::NumeroREP(linhas))
        Verifica(numero->size() == 17 && !QString(*numero).remove(u' ').remove(u'0').isEmpty());
    QList<ArquivoAFDImportado::Lugar> lugares;
    for (const QByteArray& linha : linhas) {
        Verifica(!linha.contains('\n'));
        const ArquivoAFDImportado::LinhaLida lida = ArquivoAFDImportado::Le(linha);
        if (lida.registro) {
            Verifica(lida.defeito.isEmpty() && CamposRegistroAFD::Defeito(linha).isEmpty());
            Verifica(lida.registro->linha == linha);
            Verifica(lida.registro->nsr > 0 && lida.registro->nsr < 999999999);
            Verifica(CamposRegistroAFD::TamanhosDoTipo(linha.at(9)).has_value());
            lugares.append(lida.registro->nsr);
        } else {
            const bool passada =
                linha.isEmpty() || linha.startsWith("0000000001") || ArquivoAFDImportado::Trailer(linha);
            Verifica(passada == lida.defeito.isEmpty());
            if (!passada)
                lugares.append(std::nullopt);
        }
    }
    VerificaSaltos(conteudo, lugares);
    if (!conteudo.contains('\r')) {
        QByteArray refeito = linhas.join('\n');
        if (conteudo.endsWith('\n'))
            refeito += '\n';
        Verifica(refeito == conteudo);
    }
    return 0;
}

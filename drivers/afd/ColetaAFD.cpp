/*
 * Prepares a collection's settings for writing an AFD file. EmpregadorDoRegistro builds the
 * employer from a database row, and FiltroDaColeta turns the typed date into a filter. The
 * GravaArquivoAFD here joins them and calls the overload that takes a file name.
 */
#include "drivers/afd/ColetaAFD.h"

#include "core/util/Erros.h"

#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

EmpregadorAFD EmpregadorDoRegistro(const QSqlRecord& registro)
{
    const auto coluna = [&registro](const char* nome) {
        return registro.value(QLatin1String(nome)).toString();
    };
    // Filled by position, so this order must follow the fields of EmpregadorAFD.
    return {coluna("tipopessoafj"), coluna("cpfcnpj"), coluna("cei"), coluna("razaosocial"),
            coluna("codigocoletor")};
}

// No value means an unreadable date, which differs from Nenhum, the filter for an unticked choice.
std::optional<FiltroAFD> FiltroDaColeta(const ColetaAFD& coleta)
{
    if (!coleta.filtrarPorData)
        return FiltroAFD::Nenhum();
    // By position, as the box's mask places them: dd/mm/yyyy hh:nn.
    const QString& data = coleta.data;
    bool valida = data.size() == 16;
    // One bad piece clears `valida` for good. Digits are tested because toInt would also take a
    // sign or blanks.
    const auto numero = [&data, &valida](qsizetype inicio, qsizetype tamanho) {
        const QString trecho = data.mid(inicio, tamanho);
        valida = valida &&
                 std::all_of(trecho.cbegin(), trecho.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        return valida ? trecho.toInt() : 0;
    };
    const QDate dia(numero(6, 4), numero(3, 2), numero(0, 2));
    const QTime hora(numero(11, 2), numero(14, 2));
    if (!valida || !dia.isValid() || !hora.isValid())
        return std::nullopt;
    // Only the wall-clock fields count; in UTC no local daylight-saving gap can void them.
    return FiltroAFD::PosteriorA(QDateTime(dia, hora, Qt::UTC));
}

void GravaArquivoAFD(const ColetaAFD& coleta, LayoutAFD layout, const QList<QByteArray>& linhas,
                     const QDateTime& gravadoEm)
{
    const std::optional<FiltroAFD> filtro = FiltroDaColeta(coleta);
    // Thrown before the other overload is called.
    if (!filtro)
        throw ErroSistema(
            QStringLiteral("\"%1\" não é uma data e hora válida para o filtro.").arg(coleta.data));
    GravaArquivoAFD(coleta.arquivo, layout, coleta.empregador, linhas, *filtro, gravadoEm);
}

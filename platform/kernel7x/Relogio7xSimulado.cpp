/*
 * Holds the state of one clock in memory and changes it as the clock would. Each accepted
 * employer, employee, punch or time change appends one line to `afd`: nine NSR digits, a type
 * digit, the time to the minute, then fixed-width fields. arquivoAfd later picks lines by those
 * positions and puts a header and trailer around them. Moments come in as arguments, so the
 * computer's time is not read here. The methods do not apply the failures set by defineFalha
 * themselves; the caller asks consomeFalha before each operation.
 */
#include "platform/kernel7x/Relogio7xSimulado.h"

#include "core/util/MomentoLocal.h"
#include "core/util/Rotinas.h"

#include <algorithm>

namespace {

// Accents go before the conversion to Latin-1, which has one byte per character, so a width in
// characters is also a width in bytes.
QByteArray campo(const QString& texto, int tamanho, bool aDireita, const QString& preenchimento)
{
    return Rotinas::CompletaTexto(Rotinas::RemoveAcentos(texto), tamanho, aDireita, preenchimento).toLatin1();
}

QByteArray numero(const QString& texto, int tamanho)
{
    // Keeps the rightmost digits when there are too many: "12.345-6" at width 4 gives "3456".
    return campo(Rotinas::ApenasDigitos(texto).right(tamanho), tamanho, false, QStringLiteral("0"));
}

QByteArray texto(const QString& valor, int tamanho)
{
    return campo(valor, tamanho, true, QStringLiteral(" "));
}

QByteArray dataHora1510(const QDateTime& momento)
{
    return momento.toString(QStringLiteral("ddMMyyyyHHmm")).toLatin1();
}

// Date and time of a record (characters 11 to 22).
QDateTime momentoDe(const QByteArray& linha)
{
    return MomentoLocal(QDate::fromString(QString::fromLatin1(linha.mid(10, 8)), QStringLiteral("ddMMyyyy")),
                        QTime::fromString(QString::fromLatin1(linha.mid(18, 4)), QStringLiteral("HHmm")));
}

QDateTime aoMinuto(QDateTime momento)
{
    momento.setTime(QTime(momento.time().hour(), momento.time().minute()));
    return momento;
}

// The AFD identifier type: "2" for an employer known by CPF, "1" for CNPJ.
char tipoIdentificador(const SEmpregador& empregador)
{
    return empregador.tipo == '1' ? '2' : '1';
}

} // namespace

Relogio7xSimulado::Relogio7xSimulado(const QString& numeroRep) : numeroRep(numeroRep)
{
    configuracao.versao = QStringLiteral("1.0.3.11");
    configuracao.placa = 3;
    configuracao.digitos = 8;
    configuracao.leitor1 = 1;
    biometria = {80, 54, 51, 55, false};
    // The positions ascend, as gravaFormatacao demands of any layout that replaces this one.
    formatacao.posicoes = {512, 632, 672, 752, 1852, 1892, 2092, 3492};
}

void Relogio7xSimulado::defineFalha(Falha7x falha, const QString& operacao, int vezes)
{
    if (falha == Falha7x::Nenhuma || vezes == 0)
        falhas_.remove(operacao);
    else
        falhas_.insert(operacao, {falha, vezes});
}

Falha7x Relogio7xSimulado::consomeFalha(const QString& operacao, bool alcancaRelogio)
{
    // A rule for the operation itself comes before the general one, and only the rule that is
    // found gets counted down.
    auto regra = falhas_.find(operacao);
    if (regra == falhas_.end() && alcancaRelogio)
        regra = falhas_.find(QString());
    if (regra == falhas_.end())
        return Falha7x::Nenhuma;
    // Copied first, because erasing the rule ends the iterator. With `vezes` 2 the first call
    // leaves 1, and the second reaches 0 and removes the rule but still fails. A value of -1 is
    // not counted down.
    const Falha7x falha = regra->falha;
    if (regra->vezes > 0 && --regra->vezes == 0)
        falhas_.erase(regra);
    return falha;
}

QDateTime Relogio7xSimulado::agora(const QDateTime& sistema) const
{
    return sistema.addMSecs(desvioMs_);
}

void Relogio7xSimulado::acertaHora(const QDateTime& novaHora, const QDateTime& sistema)
{
    // Written before the offset changes, since agora must still give the old time for the first of
    // the two timestamps.
    afd.append(proximoNsr() + '4' + dataHora1510(agora(sistema)) + dataHora1510(novaHora));
    desvioMs_ = sistema.msecsTo(novaHora);
}

void Relogio7xSimulado::marca(const QString& matricula, const QDateTime& quando)
{
    // The punch enters the AFD at once and also waits in `pendentes`, where it blocks
    // gravaFormatacao until it is taken out.
    pendentes.append(marcaOnline(matricula, quando));
}

SRegistro Relogio7xSimulado::marcaOnline(const QString& matricula, const QDateTime& quando)
{
    // A punch by an unknown code is still recorded, with the digits of the code in place of the
    // PIS. The AFD line loses the seconds; the returned record keeps them.
    afd.append(proximoNsr() + '3' + dataHora1510(quando) + numero(pisDe(matricula), 12));
    SRegistro registro;
    registro.matricula = matricula;
    registro.dataHora = quando;
    registro.numeroRelogio = 1;
    registro.fonteEntrada = 1;
    return registro;
}

bool Relogio7xSimulado::gravaEmpregador(const SEmpregador& novo, const QDateTime& quando)
{
    // Refused before anything changes, so a bad employer uses no NSR.
    if ((novo.tipo != '1' && novo.tipo != '2') || Rotinas::ApenasDigitos(novo.cpfcnpj).isEmpty() ||
        novo.razaosocial.trimmed().isEmpty())
        return false;
    afd.append(proximoNsr() + '2' + dataHora1510(quando) + tipoIdentificador(novo) +
               numero(novo.cpfcnpj, 14) + numero(novo.cei, 12) + texto(novo.razaosocial, 150) +
               texto(novo.localtrabalho, 100));
    empregador = novo;
    return true;
}

bool Relogio7xSimulado::gravaColaborador(const SUsuarioEquipamento& colaborador, const QDateTime& quando)
{
    static const char operacoes[] = {'I', 'A', 'E'};
    const QString pis = Rotinas::ApenasDigitos(colaborador.pis);
    // This range check also protects the index into `operacoes` below.
    if (pis.isEmpty() || colaborador.operacao < 0 || colaborador.operacao > 2)
        return false;
    const qsizetype posicao = posicaoColaborador(pis);
    if (colaborador.operacao == SUsuarioEquipamento::Exclusao) {
        // Deleting an unknown PIS leaves no AFD line.
        if (posicao < 0)
            return false;
        colaboradores.removeAt(posicao);
    } else if (posicao < 0) {
        // Whether the PIS is already stored decides between adding and replacing; the requested
        // operation only chooses the letter in the AFD line.
        colaboradores.append(colaborador);
    } else {
        colaboradores[posicao] = colaborador;
    }
    afd.append(proximoNsr() + '5' + dataHora1510(quando) + operacoes[colaborador.operacao] + numero(pis, 12) +
               texto(colaborador.nome, 52));
    return true;
}

bool Relogio7xSimulado::gravaDigital(quint32 dono, std::optional<int> dedo, const QByteArray& corpo)
{
    auto ocupado = [&](int d) {
        return std::any_of(digitais.cbegin(), digitais.cend(),
                           [&](const DigitalRelogio7x& t) { return t.dono == dono && t.dedo == d; });
    };
    // With fingers 0 and 2 taken, the template goes to 1; with all ten taken it is refused.
    if (!dedo) {
        for (int d = 0; d < 10 && !dedo; ++d) {
            if (!ocupado(d))
                dedo = d;
        }
        if (!dedo)
            return false;
    }
    // A template already on this finger is replaced, and the new one takes a fresh number, so
    // numbers are not reused.
    digitais.removeIf([&](const DigitalRelogio7x& t) { return t.dono == dono && t.dedo == *dedo; });
    digitais.append({dono, *dedo, ++ultimoNumeroDigital_, corpo});
    return true;
}

int Relogio7xSimulado::excluiDigitais(quint32 dono)
{
    return int(digitais.removeIf([&](const DigitalRelogio7x& t) { return t.dono == dono; }));
}

bool Relogio7xSimulado::gravaFormatacao(const SFormatacao& nova)
{
    const quint16 registros = nova.posicoes[SFormatacao::Registros];
    // A new layout is refused while punches wait to be collected.
    if (!pendentes.isEmpty() || registros < 512)
        return false;
    quint16 anterior = 0;
    for (const quint16 posicao : nova.posicoes) {
        // Zero entries are skipped and do not reset the comparison: 512, 0, 632 passes, while 632,
        // 0, 512 does not. Equal neighbours pass.
        if (posicao != 0 && posicao < anterior)
            return false;
        anterior = posicao != 0 ? posicao : anterior;
    }
    formatacao = nova;
    // A new layout empties these lists, while employees, templates and the AFD stay.
    feriados.clear();
    acionamentos.clear();
    listaAcesso.clear();
    msgEspecificas.clear();
    return true;
}

QList<QByteArray> Relogio7xSimulado::arquivoAfd(const std::optional<QDateTime>& desde,
                                                const QDateTime& geracao) const
{
    QList<QByteArray> registros;
    std::array<int, 4> contagem{}; // records of types 2 to 5
    for (const QByteArray& linha : afd) {
        // AFD lines carry no seconds, so the limit loses its own: with `desde` at 08:30:45, a
        // punch written as 08:30 is still included.
        if (desde && momentoDe(linha) < aoMinuto(*desde))
            continue;
        registros.append(linha);
        // The type digit is at index 9, and '2' to '5' map to 0 to 3. Lines that tests seed must
        // keep to these types.
        ++contagem[linha.at(9) - '2'];
    }
    const SEmpregador dono = empregador.value_or(SEmpregador{});
    // The header period runs from the date of the first chosen line to that of the last; with no
    // lines, both are the day of generation.
    const QByteArray primeiro =
        registros.isEmpty() ? dataHora1510(geracao).left(8) : registros.first().mid(10, 8);
    const QByteArray ultimo =
        registros.isEmpty() ? dataHora1510(geracao).left(8) : registros.last().mid(10, 8);
    QByteArray trailer = "999999999";
    // Three punches alone give the counts 0, 3, 0 and 0, nine digits each.
    for (const int quantidade : contagem)
        trailer += QByteArray::number(quantidade).rightJustified(9, '0');

    QList<QByteArray> arquivo;
    // The widths 9, 1, 1, 14, 12, 150, 17, 8, 8 and 12 add up to 232 characters.
    arquivo.append("000000000" + QByteArray("1") + tipoIdentificador(dono) + numero(dono.cpfcnpj, 14) +
                   numero(dono.cei, 12) + texto(dono.razaosocial, 150) + numero(numeroRep, 17) + primeiro +
                   ultimo + dataHora1510(geracao));
    arquivo.append(registros);
    arquivo.append(trailer + '9');
    return arquivo;
}

QByteArray Relogio7xSimulado::proximoNsr() const
{
    // The number comes from the size of the list, so `afd` must only grow; removing a line would
    // make a later NSR repeat.
    return QByteArray::number(afd.size() + 1).rightJustified(9, '0');
}

QString Relogio7xSimulado::pisDe(const QString& matricula) const
{
    for (const SUsuarioEquipamento& colaborador : colaboradores) {
        // Only the first of the codes separated by ';' is compared.
        if (Rotinas::ComparaCodigos(colaborador.codigos.section(u';', 0, 0), matricula))
            return colaborador.pis;
    }
    return matricula;
}

qsizetype Relogio7xSimulado::posicaoColaborador(const QString& pis) const
{
    for (qsizetype i = 0; i < colaboradores.size(); ++i) {
        // Only the stored PIS is stripped here, so the caller must pass digits alone.
        if (Rotinas::ApenasDigitos(colaboradores[i].pis) == pis)
            return i;
    }
    return -1;
}

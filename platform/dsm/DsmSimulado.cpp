/*
 * Plays the converter component from an INI file. Each operation on a converter reads the whole
 * list through conversores(), finds the entry by IP address, checks what the call requires and, if
 * it changed something, writes the whole list back. The list is not kept between calls, so an edit
 * to the file shows in the next one. Only the open flag and the selected index live in the object,
 * and no call requires Abre first.
 */
#include "platform/dsm/DsmSimulado.h"

#include "core/Globais.h"
#include "core/settings/IniFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString Secao = QStringLiteral("DSM");

IniFile Arquivo()
{
    IniFile ini(DsmSimulado::arquivo());
    // Only a missing file is seeded; one whose converter list was emptied stays empty.
    if (!QFileInfo::exists(ini.caminho())) {
        DsmSimulado::Conversor padrao;
        padrao.mac = QStringLiteral("0.36.119.80.1.2");
        padrao.ip = QStringLiteral("127.0.0.1");
        padrao.dono = QStringLiteral("Tibbo");
        padrao.dispositivo = QStringLiteral("DS100");
        padrao.porta = padrao.porta2 = 3001;
        DsmSimulado::gravaConversores({padrao});
        ini.gravarTexto(Secao, QStringLiteral("Falha"), QString());
    }
    return ini;
}

QStringList Lista(const IniFile& ini, const QString& chave)
{
    // Skipping empty parts makes an empty value an empty list, not a list of one empty name.
    return ini.lerTexto(Secao, chave).split(u',', Qt::SkipEmptyParts);
}

bool Falha(const char* chamada)
{
    // Read from the file at each call, so defineFalhas takes effect at once. Whole names are
    // compared, in any case.
    return Lista(Arquivo(), QStringLiteral("Falha")).contains(QLatin1String(chamada), Qt::CaseInsensitive);
}

qsizetype PorIP(const QList<DsmSimulado::Conversor>& conversores, const QString& ip)
{
    // If two converters share an address, the first in the list answers.
    for (qsizetype i = 0; i < conversores.size(); ++i)
        if (conversores.at(i).ip == ip)
            return i;
    return -1;
}

bool SenhaConfere(const DsmSimulado::Conversor& conversor, const QString& senha)
{
    // A converter with no stored password accepts whatever it is given.
    return conversor.senha.isEmpty() || conversor.senha == senha;
}

bool IPValido(const QString& ip)
{
    static const QRegularExpression formato(QStringLiteral(
        "^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    return formato.match(ip).hasMatch();
}

} // namespace

QString DsmSimulado::arquivo()
{
    return Globais::PastaSistema + QStringLiteral("conversores.ini");
}

QList<DsmSimulado::Conversor> DsmSimulado::conversores()
{
    const IniFile ini = Arquivo();
    QList<Conversor> lidos;
    for (const QString& mac : Lista(ini, QStringLiteral("Conversores"))) {
        Conversor c;
        // The trimmed MAC is also the name of the converter's section, so spaces around the commas
        // do no harm.
        c.mac = mac.trimmed();
        c.ip = ini.lerTexto(c.mac, QStringLiteral("IP"));
        c.dono = ini.lerTexto(c.mac, QStringLiteral("Dono"));
        c.dispositivo = ini.lerTexto(c.mac, QStringLiteral("Dispositivo"));
        c.porta = ini.lerInteiro(c.mac, QStringLiteral("Porta"), 3000);
        // Without Porta2 the second port follows the first: Porta = 3001 alone gives 3001 for
        // both.
        c.porta2 = ini.lerInteiro(c.mac, QStringLiteral("Porta2"), c.porta);
        c.senha = ini.lerTexto(c.mac, QStringLiteral("Senha"));
        c.status = ini.lerInteiro(c.mac, QStringLiteral("Status"), 0);
        c.piscadas = ini.lerInteiro(c.mac, QStringLiteral("Piscadas"), 0);
        lidos << c;
    }
    return lidos;
}

void DsmSimulado::gravaConversores(const QList<Conversor>& conversores)
{
    // Opens the file directly: Arquivo() calls this method to seed a missing file, and going
    // through it here would recurse without end.
    IniFile ini(arquivo());
    QStringList macs;
    for (const Conversor& c : conversores) {
        macs << c.mac;
        ini.gravarTexto(c.mac, QStringLiteral("IP"), c.ip);
        ini.gravarTexto(c.mac, QStringLiteral("Dono"), c.dono);
        ini.gravarTexto(c.mac, QStringLiteral("Dispositivo"), c.dispositivo);
        ini.gravarInteiro(c.mac, QStringLiteral("Porta"), c.porta);
        ini.gravarInteiro(c.mac, QStringLiteral("Porta2"), c.porta2);
        ini.gravarTexto(c.mac, QStringLiteral("Senha"), c.senha);
        ini.gravarInteiro(c.mac, QStringLiteral("Status"), c.status);
        ini.gravarInteiro(c.mac, QStringLiteral("Piscadas"), c.piscadas);
    }
    // This list decides which converters exist and their order. One left out keeps its section in
    // the file, but conversores() no longer reads it.
    ini.gravarTexto(Secao, QStringLiteral("Conversores"), macs.join(u','));
}

void DsmSimulado::defineFalhas(const QStringList& chamadas)
{
    // Arquivo() seeds a missing file first. Writing the key straight away would create the file
    // without the default converter, and it would then never be seeded.
    Arquivo().gravarTexto(Secao, QStringLiteral("Falha"), chamadas.join(u','));
}

void DsmSimulado::Abre()
{
    Arquivo();
    aberto_ = true;
}

void DsmSimulado::Fecha()
{
    aberto_ = false;
}

bool DsmSimulado::MudaIP(const QString& mac, const QString& ipAtual, const QString& ipNovo,
                         const QString& senha)
{
    QList<Conversor> lista = conversores();
    const qsizetype i = PorIP(lista, ipAtual);
    // Address and MAC must belong to the same converter; on any mismatch the file is left as it
    // was.
    if (i < 0 || lista.at(i).mac != mac || !SenhaConfere(lista.at(i), senha) || !IPValido(ipNovo))
        return false;
    lista[i].ip = ipNovo;
    gravaConversores(lista);
    return true;
}

int DsmSimulado::Status(const QString& ip)
{
    const QList<Conversor> lista = conversores();
    const qsizetype i = PorIP(lista, ip);
    // 4 is "Não disponível" in TextoStatus, given when no converter has this address.
    return i < 0 ? 4 : lista.at(i).status;
}

bool DsmSimulado::LeConfiguracao(const QString& ip, TConfigTibbo& registro)
{
    const QList<Conversor> lista = conversores();
    const qsizetype i = PorIP(lista, ip);
    // registro.senha is an input here. On failure the record is returned untouched.
    if (Falha("LeConfiguracao") || i < 0 || !SenhaConfere(lista.at(i), registro.senha))
        return false;
    const Conversor& c = lista.at(i);
    registro.mac = c.mac;
    registro.ip = c.ip;
    registro.dono = c.dono;
    registro.dispositivo = c.dispositivo;
    registro.porta = quint16(c.porta);
    registro.porta2 = quint16(c.porta2);
    return true;
}

bool DsmSimulado::GravaConfiguracao(TConfigTibbo registro, const QString& ip, const QString& senha)
{
    QList<Conversor> lista = conversores();
    const qsizetype i = PorIP(lista, ip);
    // Two passwords are in play: senha must match the stored one, while registro.senha becomes the
    // new one, and an empty one removes the protection. The MAC identifies the converter and
    // cannot be changed, and port 0 is refused.
    if (Falha("GravaConfiguracao") || i < 0 || !SenhaConfere(lista.at(i), senha) ||
        registro.mac != lista.at(i).mac || !IPValido(registro.ip) || registro.porta == 0)
        return false;
    Conversor& c = lista[i];
    c.ip = registro.ip;
    c.dono = registro.dono;
    c.dispositivo = registro.dispositivo;
    c.porta = registro.porta;
    c.porta2 = registro.porta2;
    c.senha = registro.senha;
    gravaConversores(lista);
    return true;
}

bool DsmSimulado::PiscaLED(const QString& ip)
{
    QList<Conversor> lista = conversores();
    const qsizetype i = PorIP(lista, ip);
    if (i < 0)
        return false;
    // Needs no password; the count is stored in the file, so it outlives this object.
    ++lista[i].piscadas;
    gravaConversores(lista);
    return true;
}

void DsmSimulado::Procura()
{
    // Both events run inside this call, so the search is over when it returns. Two converters give
    // progress (2, 1) and (2, 2), each after its item.
    const QList<Conversor> lista = Falha("Procura") ? QList<Conversor>() : conversores();
    const int total = int(lista.size());
    for (int i = 0; i < total; ++i) {
        const Conversor& c = lista.at(i);
        if (OnBroadItem)
            OnBroadItem(c.mac, c.ip, c.dono, c.dispositivo, i, true);
        if (OnProgress)
            OnProgress(total, i + 1);
    }
    // An empty search still reports one finished step, so progress reaches its end instead of
    // having a maximum of 0.
    if (total == 0 && OnProgress)
        OnProgress(1, 1);
}

void DsmSimulado::Seleciona(int indice)
{
    // Kept without a range check; the calls that act on a converter go by its IP address.
    selecionado_ = indice;
}

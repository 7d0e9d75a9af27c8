/*
 * Plays a serial time clock on the master end of a pseudo-terminal. Bytes read by le go one at a
 * time to trata, which collects a command only after a "#"; tentaComando tells from the first
 * three letters when it is whole, and responde logs it, updates or reads memoria and writes the
 * answer. "ACL" is the exception, finished by le itself. Scripted failures are used up by consome
 * at the moment they are looked up, so the order of the lookups decides which one shows.
 */
#include "tests/fakes/serialrep/RelogioSerialFake.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Bytes of a command after its letters: fixed, or -1 for the digits of "ACL".
qsizetype TamanhoComando(const QByteArray& inicio)
{
    // The totals cover the whole command: 3 letters, the payload and 4 sum characters, so an "FU"
    // command has 87 bytes. 0 stands for unknown letters.
    if (inicio.startsWith("FU"))
        return 3 + 80 + 4;
    if (inicio.startsWith("EM"))
        return 3 + 278 + 4;
    if (inicio == "CLK")
        return 3 + 14 + 4;
    // The 4 bytes here are a binary address, with no sum after it.
    if (inicio == "MRP")
        return 3 + 4;
    if (inicio == "ACL")
        return -1;
    for (const char* simples : {"TCM", "PME", "IMT", "LMT", "UPA", "RMR"})
        if (inicio == simples)
            return 3;
    return 0;
}

QByteArray DoisDigitos(int valor)
{
    return QByteArray::number(valor).rightJustified(2, '0');
}

QByteArray Binario(quint32 valor, int bytes)
{
    QByteArray saida;
    // The most significant byte goes first: 0x0BB8 in 2 bytes gives 0B B8.
    for (int i = bytes - 1; i >= 0; --i)
        saida += char((valor >> (8 * i)) & 0xFF);
    return saida;
}

} // namespace

RelogioSerialFake::RelogioSerialFake(QObject* parent) : QObject(parent)
{
    char nome[128] = {};
    // The slave end is held open too: on Linux, reads on the master fail with EIO once no slave
    // end is open, which would happen whenever the driver closed the device.
    if (openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0)
        qFatal("openpty: %s", strerror(errno));
    dispositivo_ = QString::fromLocal8Bit(nome);
    termios modo{};
    tcgetattr(escravo_, &modo);
    // Raw mode turns off echo and the translation of line ends and control characters, so binary
    // sums and addresses pass unchanged.
    cfmakeraw(&modo);
    tcsetattr(escravo_, TCSANOW, &modo);
    // le reads until nothing is left; on a blocking descriptor its last read would hang the event
    // loop.
    fcntl(mestre_, F_SETFL, fcntl(mestre_, F_GETFL) | O_NONBLOCK);
    notificador_ = new QSocketNotifier(mestre_, QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, &RelogioSerialFake::le);
}

RelogioSerialFake::~RelogioSerialFake()
{
    // The notifier goes before the descriptor it watches is closed.
    delete notificador_;
    ::close(mestre_);
    ::close(escravo_);
}

void RelogioSerialFake::falha(Falha falha, int vezes)
{
    falhas_[falha] = vezes;
}

bool RelogioSerialFake::consome(Falha falha)
{
    // A positive count drops by one per use and no longer matches at 0; a negative one, as Sempre,
    // is left as it is.
    const auto it = falhas_.find(falha);
    if (it == falhas_.end() || it.value() == 0)
        return false;
    if (it.value() > 0)
        --it.value();
    return true;
}

QList<quint32> RelogioSerialFake::enderecosPedidos() const
{
    QList<quint32> enderecos;
    for (const Comando& comando : comandos_)
        if (comando.bytes.startsWith("MRP"))
            enderecos += (quint32(quint8(comando.bytes[3])) << 24) |
                         (quint32(quint8(comando.bytes[4])) << 16) |
                         (quint32(quint8(comando.bytes[5])) << 8) | quint32(quint8(comando.bytes[6]));
    return enderecos;
}

quint16 RelogioSerialFake::SomaBloco(const QByteArray& bloco)
{
    quint32 soma = 0;
    for (const char c : bloco)
        soma += quint8(c);
    // Only the low 16 bits stay: 512 bytes of 0xFF add up to 130560, which gives 65024.
    return quint16(soma & 0xFFFF);
}

void RelogioSerialFake::le()
{
    char bytes[4096];
    for (;;) {
        const ssize_t lidos = ::read(mestre_, bytes, sizeof bytes);
        if (lidos <= 0)
            break;
        for (ssize_t i = 0; i < lidos; ++i)
            trata(bytes[i]);
    }
    // "ACL" has no fixed length: its digits are those of the same write.
    if (pendente_.startsWith("ACL")) {
        comandos_.append(Comando{pendente_, true});
        // Back to idle, so bytes that come after this batch are ignored until the next "#".
        aguardaComando_ = false;
        pendente_.clear();
        escreve("!OK");
    }
}

void RelogioSerialFake::trata(char byte)
{
    recebidos_ += byte;
    // Once a command has begun, 0x23 is plain data, as it may be part of an address. On silence
    // the state stays as it was, so an idle clock also ignores the command that follows.
    if (byte == '#' && pendente_.isEmpty()) {
        if (consome(Falha::Silencio))
            return;
        aguardaComando_ = true;
        escreve(consome(Falha::ApertoComExtra) ? QByteArray("!xy") : QByteArray("!"));
        return;
    }
    if (!aguardaComando_)
        return;
    pendente_ += byte;
    tentaComando();
}

void RelogioSerialFake::tentaComando()
{
    if (pendente_.size() < 3)
        return;
    const qsizetype tamanho = TamanhoComando(pendente_.left(3));
    // Unknown letters are dropped without an answer, and a new "#" is needed.
    if (tamanho == 0) {
        pendente_.clear();
        aguardaComando_ = false;
        return;
    }
    if (tamanho < 0 || pendente_.size() < tamanho)
        return;
    const QByteArray comando = std::exchange(pendente_, {});
    aguardaComando_ = false;
    responde(comando);
}

void RelogioSerialFake::responde(const QByteArray& comando)
{
    Comando recebido{comando, true};
    const QByteArray letras = comando.left(3);
    const bool temPayload = letras == "CLK" || letras.startsWith("FU") || letras.startsWith("EM");
    // Drops the 3 letters and the 4 sum characters: 21 bytes of "CLK" leave 14.
    const QByteArray payload = temPayload ? comando.mid(3, comando.size() - 7) : QByteArray();
    if (temPayload) {
        quint32 soma = 0;
        for (const char c : payload)
            soma += quint8(c);
        // The sum modulo 256 in upper-case hex, padded to 4: 700 gives 188, so "00BC". A mismatch
        // is only recorded; the command is still carried out and answered.
        recebido.somaOk =
            comando.right(4) == QByteArray::number(soma % 256, 16).toUpper().rightJustified(4, '0');
    }
    comandos_ += recebido;

    // One command uses up at most one of these failures, in this order. Its callers have already
    // stored the data by then, so an error answer does not mean that memoria is unchanged.
    const auto confirma = [this] {
        if (consome(Falha::MR))
            escreve("!MR");
        else if (consome(Falha::ME))
            escreve("!ME");
        else if (consome(Falha::MT))
            escreve("!MT");
        else
            escreve("!OK");
    };
    if (letras == "TCM") {
        escreve(consome(Falha::Excesso) ? QByteArray(600, '9') : blocoStatus());
    } else if (letras == "CLK") {
        // The payload runs from seconds up to the year, and the two digits at offset 6 are not
        // read: "00301503140125" sets 14 January 2025, 15:30:00.
        const QDate dia(2000 + payload.mid(12, 2).toInt(), payload.mid(10, 2).toInt(),
                        payload.mid(8, 2).toInt());
        const QTime hora(payload.mid(4, 2).toInt(), payload.mid(2, 2).toInt(), payload.mid(0, 2).toInt());
        memoria.relogio = QDateTime(dia, hora);
        confirma();
    } else if (letras.startsWith("FU")) {
        // Starts at offset 2 to keep the action letter and leaves out the 4 sum characters: 81 of
        // the 87 bytes.
        funcionarios_ += comando.mid(2, comando.size() - 6);
        confirma();
    } else if (letras.startsWith("EM")) {
        memoria.tipoEmpregador = letras[2] == 'P' ? '1' : '2';
        // The four fields take 276 of the 278 payload bytes; the last 2 are not stored.
        memoria.razaoSocial = payload.mid(0, 150);
        memoria.cpfCnpj = payload.mid(150, 14);
        memoria.cei = payload.mid(164, 12);
        memoria.local = payload.mid(176, 100);
        confirma();
    } else if (letras == "PME") {
        escreve(blocoEmpregador());
    } else if (letras == "LMT" && consome(Falha::Interminavel)) {
        jorra();
    } else if (letras == "LMT" && consome(Falha::LinhaSemFim)) {
        escreve(QByteArray(5000, 'A'));
    } else if (letras == "LMT") {
        QByteArray listagem;
        for (const QByteArray& linha : memoria.listaMT)
            listagem += linha + "\r\n";
        escreve(listagem + "!OK");
    } else if (letras == "MRP") {
        // The command was logged above, so the last address in the list is its own.
        escreve(blocoMemoria(enderecosPedidos().constLast()));
    } else if (letras == "UPA") {
        escreve(memoria.cache + (memoria.cacheComFim ? QByteArray("\r\n") : QByteArray()));
    } else {
        escreve("!OK"); // IMT, RMR
    }
}

// Writes what the line takes, every 5 ms, until the fake goes: a clock that never stops.
void RelogioSerialFake::jorra()
{
    if (!fluxo_) {
        fluxo_ = new QTimer(this);
        connect(fluxo_, &QTimer::timeout, this, [this] {
            const QByteArray linhas = QByteArray("000001;12345678901;JORRO SEM FIM\r\n").repeated(20);
            // A full line is no error: what does not fit is lost, and the next tick tries a new
            // batch. Other errors stop the timer.
            if (::write(mestre_, linhas.constData(), size_t(linhas.size())) < 0 && errno != EAGAIN && errno != EINTR)
                fluxo_->stop();
        });
    }
    fluxo_->start(5);
}

QByteArray RelogioSerialFake::blocoStatus() const
{
    const QDate dia = memoria.relogio.date();
    const QTime hora = memoria.relogio.time();
    // Qt counts Monday as 1 to Sunday as 7; the block has Sunday as 1 and Saturday as 7, so a
    // Tuesday goes as "03".
    QByteArray bloco = DoisDigitos(hora.second()) + DoisDigitos(hora.minute()) + DoisDigitos(hora.hour()) +
                       DoisDigitos(dia.dayOfWeek() % 7 + 1) + DoisDigitos(dia.day()) +
                       DoisDigitos(dia.month()) + DoisDigitos(dia.year() % 100);
    bloco += Binario(quint32(memoria.cache.size()), 2);
    bloco += Binario(memoria.enderecoFinal, 4);
    // Text fields are padded or cut to their width, which keeps the offsets fixed: 14 + 2 + 4 + 9
    // + 17 + 2 + 2 makes 50 bytes.
    bloco += memoria.nsr.leftJustified(9, '0', true);
    bloco += memoria.serie.leftJustified(17, '0', true);
    bloco += Binario(memoria.bateria, 2);
    bloco += QByteArray(memoria.statusLongo ? 4 : 2, '0');
    return bloco;
}

QByteArray RelogioSerialFake::blocoEmpregador() const
{
    return memoria.tipoEmpregador + memoria.razaoSocial.leftJustified(150, ' ', true) +
           memoria.cpfCnpj.leftJustified(14, ' ', true) + memoria.cei.leftJustified(12, ' ', true) +
           memoria.local.leftJustified(100, ' ', true) + "\r\n";
}

QByteArray RelogioSerialFake::blocoMemoria(quint32 endereco)
{
    // Past the end of the memory the block is filled with 0xFF: with 600 bytes stored, address 512
    // gives 88 bytes and 424 of filling.
    QByteArray bloco = memoria.mrp.mid(endereco, 512).leftJustified(512, char(0xFF));
    const quint16 soma = SomaBloco(bloco);
    return bloco + Binario(consome(Falha::SomaErrada) ? quint16(soma + 1) : soma, 2);
}

void RelogioSerialFake::escreve(const QByteArray& bytes)
{
    qsizetype escritos = 0;
    // A write may take only part of the bytes. When the line is full the loop tries again at once,
    // so the call does not return before the pseudo-terminal has taken everything.
    while (escritos < bytes.size()) {
        const ssize_t n = ::write(mestre_, bytes.constData() + escritos, size_t(bytes.size() - escritos));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            qFatal("write pty: %s", strerror(errno));
        if (n > 0)
            escritos += n;
    }
}

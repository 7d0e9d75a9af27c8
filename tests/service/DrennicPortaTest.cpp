#include "service/AvisosRecusa.h"
#include "tests/service/DrennicTeste.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Silent peers from one loopback address (IPv4, or "::1" over IPv6), each calling again
// as soon as the service closes it, as one process that redials would.
class Enxurrada
{
public:
    Enxurrada(QByteArray origem, quint16 porta, int quantas) : origem_(std::move(origem)), porta_(porta)
    {
        for (int i = 0; i < quantas; ++i)
            fds_.push_back(disca());
        ouviram_.resize(fds_.size());
    }
    ~Enxurrada()
    {
        for (const int fd : fds_)
            ::close(fd);
    }
    Enxurrada(const Enxurrada&) = delete;
    Enxurrada& operator=(const Enxurrada&) = delete;

    // Drops what the service sent; a connection it closed is made again when `redisca`,
    // at most `porVez` of them (the others at the next call).
    void mantem(bool redisca = true, int porVez = std::numeric_limits<int>::max())
    {
        int rediscadas = 0;
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            int& fd = fds_[i];
            if (fd >= 0) {
                char lixo[512];
                const ssize_t n = ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT);
                ouviram_[i] = ouviram_[i] || n > 0;
                if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
                    continue;
                ::close(fd);
                ++fechadas_;
                fd = -1;
                ouviram_[i] = false;
            }
            if (redisca && rediscadas < porVez) {
                fd = disca();
                ++rediscadas;
            }
        }
    }
    int fechadas() const { return fechadas_; }
    // The open peers the service asked to identify (it accepted them), as of the last mantem.
    int perguntadas() const { return static_cast<int>(std::count(ouviram_.begin(), ouviram_.end(), true)); }

private:
    int disca() const
    {
        if (origem_.contains(':')) {
            const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in6 local{};
            local.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, origem_.constData(), &local.sin6_addr);
            sockaddr_in6 servico = local;
            servico.sin6_port = htons(porta_);
            return liga(fd, &local, &servico, sizeof local);
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, origem_.constData(), &local.sin_addr);
        sockaddr_in servico{};
        servico.sin_family = AF_INET;
        servico.sin_port = htons(porta_);
        ::inet_pton(AF_INET, "127.0.0.1", &servico.sin_addr);
        return liga(fd, &local, &servico, sizeof local);
    }
    int liga(int fd, const void* local, const void* servico, socklen_t tamanho) const
    {
        if (::bind(fd, static_cast<const sockaddr*>(local), tamanho) != 0)
            ADD_FAILURE() << "bind " << origem_.constData() << ": " << errno;
        ::connect(fd, static_cast<const sockaddr*>(servico), tamanho);
        return fd;
    }

    QByteArray origem_;
    quint16 porta_;
    std::vector<int> fds_;
    std::vector<bool> ouviram_;
    int fechadas_ = 0;
};

// CPU time (user and system) of a process so far, in seconds.
double TempoDeCpu(qint64 pid)
{
    const QByteArray stat = LeArquivo(QStringLiteral("/proc/%1/stat").arg(pid));
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (campos.value(11).toDouble() + campos.value(12).toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// drennic's door with the debug log off: what it refuses is logged all the same, once a
// while; one address cannot take the connection cap; the cap keeps within the open-file
// limit; a clock's host name is resolved for the address check.
class DrennicPortaTest : public DrennicTeste
{
protected:
    void SetUp() override
    {
        DrennicTeste::SetUp();
        for (const char* tabela : {"tbconectividade", "tbempresarep", "tbconfigrepsup", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        grava(Chaves::Debug, false);
    }

    template <class Chave, class Valor> void grava(const Chave& chave, const Valor& valor) const
    {
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        gravar(ini, chave, valor);
    }

    // A clock `nrRep` whose row holds `ip` (and `url`, with ipdinamico "S" when given).
    int cadastra(const QByteArray& nrRep, const QString& ip, const QString& url = {}) const
    {
        QSqlQuery q(conexao());
        q.prepare(
            QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, ipdinamico, url) values "
                           "('SF', 'REPSUP', :ip, :ipdinamico, :url)"));
        q.bindValue(QStringLiteral(":ip"), ip);
        q.bindValue(QStringLiteral(":ipdinamico"), url.isEmpty() ? QStringLiteral("N") : QStringLiteral("S"));
        q.bindValue(QStringLiteral(":url"), url);
        EXPECT_TRUE(q.exec());
        const int id = q.lastInsertId().toInt();
        banco().executar(
            QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '%2', '%3')")
                .arg(id)
                .arg(QString::fromLatin1(nrRep), QString::fromLatin1(RelogioClienteFake::MacPadrao)));
        return id;
    }
    // The clock was admitted: its connectivity row is there.
    bool servido(int id) const
    {
        return banco()
                   .linhas(
                       QStringLiteral("select count(*) from tbconectividade where idcoletor = %1").arg(id))
                   .value(0) == u"1";
    }
    QString textoLog() const
    {
        return QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt"))));
    }
    // `relogio` calls from `origem` once: true when it was served, false when it was closed.
    bool chama(RelogioClienteFake& relogio, const char* origem, int id)
    {
        relogio.origem = QHostAddress(QString::fromLatin1(origem));
        bool fechado = false;
        const auto conexao =
            QObject::connect(&relogio, &RelogioClienteFake::desconectado, [&] { fechado = true; });
        relogio.conecta(porta, relogio.origem.protocol() == QAbstractSocket::IPv6Protocol
                                   ? QHostAddress(QHostAddress::LocalHostIPv6)
                                   : QHostAddress(QHostAddress::LocalHost));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fechado || servido(id); }, 15000)) << origem;
        QObject::disconnect(conexao);
        return servido(id);
    }
};

// Floods that redial as soon as they are closed, kept going while the event loop runs.
class Enxurradas
{
public:
    Enxurradas()
    {
        QObject::connect(&passo_, &QTimer::timeout, [this] { mantem(); });
    }
    // `quantas` peers from each of `origens`; the cap is reached before it returns.
    void abre(quint16 porta, const QList<QByteArray>& origens, int quantas)
    {
        for (const QByteArray& origem : origens)
            enxurradas_.push_back(std::make_unique<Enxurrada>(origem, porta, quantas));
        passo_.start(5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fechadas() > 2 * quantas; }, 10000)) << fechadas();
    }
    int fechadas() const
    {
        int total = 0;
        for (const auto& e : enxurradas_)
            total += e->fechadas();
        return total;
    }
    void fecha()
    {
        passo_.stop();
        enxurradas_.clear();
    }

private:
    void mantem()
    {
        for (const auto& e : enxurradas_)
            e->mantem();
    }
    QTimer passo_;
    std::vector<std::unique_ptr<Enxurrada>> enxurradas_;
};

QList<QByteArray> Enderecos(int primeiro, int quantos)
{
    QList<QByteArray> enderecos;
    for (int i = primeiro; i < primeiro + quantos; ++i)
        enderecos << QByteArray("127.0.") + QByteArray::number(i / 250) + '.' +
                         QByteArray::number(2 + i % 250);
    return enderecos;
}

bool TemIPv6()
{
    QTcpServer sonda;
    return sonda.listen(QHostAddress::LocalHostIPv6);
}

// Strangers that fill every place they are given and redial at once, from many addresses
// with a few connections each, from a few with many, or over IPv6: the clock calling from
// its recorded address is served at its first call.
TEST_F(DrennicPortaTest, EnxurradasNaoTiramAVezDoRelogio)
{
    const int id = cadastra("00014003750000111", QStringLiteral("127.0.0.1"));
    grava(Chaves::MaximoConexoes, 100);
    ASSERT_NO_FATAL_FAILURE(inicia());
    const struct
    {
        const char* caso;
        QList<QByteArray> origens;
        int porOrigem;
    } casos[] = {
        {"muitos endereços", Enderecos(0, 100), 2},
        {"poucos endereços", Enderecos(300, 5), 40},
        {"IPv6", QList<QByteArray>{"::1"} + Enderecos(400, 1), 70},
    };
    const bool ipv6 = TemIPv6();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (!ipv6 && c.origens.contains("::1"))
            continue;
        Enxurradas enxurradas;
        enxurradas.abre(porta, c.origens, c.porOrigem);
        banco().executar(QStringLiteral("delete from tbconectividade"));
        RelogioClienteFake relogio;
        relogio.nrRep = "00014003750000111";
        EXPECT_TRUE(chama(relogio, "127.0.0.1", id)) << textoLog().toStdString();
        enxurradas.fecha();
    }
    EXPECT_TRUE(
        textoLog().contains(QStringLiteral("conexões ainda sem identificação de endereços sem relógio "
                                           "cadastrado (um quarto de MAXCONEXOES)")))
        << textoLog().toStdString();
}

// A clock on record at ::1 calling over IPv6 while strangers flood: served at its first call.
TEST_F(DrennicPortaTest, RelogioIPv6ServidoSobEnxurrada)
{
    if (!TemIPv6())
        GTEST_SKIP() << "no ::1";
    const int id = cadastra("00014003750000112", QStringLiteral("::1"));
    grava(Chaves::MaximoConexoes, 100);
    ASSERT_NO_FATAL_FAILURE(inicia());
    Enxurradas enxurradas;
    enxurradas.abre(porta, Enderecos(0, 3), 40);
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000112";
    EXPECT_TRUE(chama(relogio, "::1", id)) << textoLog().toStdString();
}

// The names of the hosts file drennic sees, each with its addresses, as /etc/hosts lines.
void EscreveHosts(const QString& arquivo, const QList<std::pair<QByteArray, QList<QByteArray>>>& nomes)
{
    QByteArray texto = "127.0.0.1 localhost\n::1 localhost\n";
    for (const auto& [nome, enderecos] : nomes)
        for (const QByteArray& endereco : enderecos)
            texto += endereco + ' ' + nome + '\n';
    // Written in place: drennic sees this very file.
    QFile hosts(arquivo);
    ASSERT_TRUE(hosts.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hosts.write(texto);
}

// The opens of a file from now on (each lookup of a name opens the hosts file).
class Aberturas
{
public:
    explicit Aberturas(const QString& arquivo) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(arquivo).constData(), IN_OPEN), 0);
    }
    ~Aberturas() { ::close(fd_); }
    Aberturas(const Aberturas&) = delete;
    Aberturas& operator=(const Aberturas&) = delete;

    int conta()
    {
        alignas(inotify_event) char eventos[4096];
        for (ssize_t n; (n = ::read(fd_, eventos, sizeof eventos)) > 0;)
            for (ssize_t i = 0; i < n;
                 i += static_cast<ssize_t>(sizeof(inotify_event) +
                                           reinterpret_cast<inotify_event*>(eventos + i)->len))
                ++total_;
        return total_;
    }

private:
    int fd_;
    int total_ = 0;
};

// A clock known by a host name ("localhost"), or by its url with ipdinamico "S", calls
// while strangers flood: it is served at its first call, and again more than a minute
// later, once the service looked its names up twice more (a minute lasts 300 ms here).
// The names are looked up before the service listens and every minute, and what they
// were found at is a clock's address. (Before, only numeric addresses were clocks'; a
// name counted for a minute after a connection of its clock had looked it up, so the
// clock was a stranger at the door.)
TEST_F(DrennicPortaTest, RelogioPorNomeServidoSobEnxurrada)
{
    const EscalaTempos escala(QStringLiteral("0.005"));
    QProcessEnvironment ambiente = processo.processEnvironment();
    ambiente.insert(QString::fromLatin1(EscalaTempos::Variavel), QString::number(escala.fator()));
    processo.setProcessEnvironment(ambiente);
    // With a hosts file of drennic's own its lookups are seen; else two minutes are waited.
    if (TrocaHosts()) {
        hosts = pasta.filePath(QStringLiteral("hosts"));
        ASSERT_NO_FATAL_FAILURE(EscreveHosts(hosts, {}));
    }
    const auto minutoDepois = [&] {
        if (hosts.isEmpty()) {
            QTest::qWait(escala.escala(2 * 60 * 1000));
            return;
        }
        Aberturas consultas(hosts);
        EXPECT_TRUE(QTest::qWaitFor([&] { return consultas.conta() >= 2; }, 15000));
    };
    const struct
    {
        const char* caso;
        QString ip;
        QString url;
    } casos[] = {
        {"nome no ip", QStringLiteral("localhost"), {}},
        {"ipdinamico com url", QStringLiteral("127.0.0.2"), QStringLiteral("localhost")},
    };
    grava(Chaves::MaximoConexoes, 100);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished();
        }
        for (const char* tabela : {"tbconectividade", "tbconfigrepsup", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        const QByteArray nrRep = "00014003750000121";
        const int id = cadastra(nrRep, c.ip, c.url);
        ASSERT_NO_FATAL_FAILURE(inicia());
        for (const bool depois : {false, true}) {
            if (depois)
                minutoDepois();
            Enxurradas enxurradas;
            enxurradas.abre(porta, Enderecos(0, 100), 2);
            banco().executar(QStringLiteral("delete from tbconectividade"));
            RelogioClienteFake relogio;
            relogio.nrRep = nrRep;
            EXPECT_TRUE(chama(relogio, "127.0.0.1", id)) << depois << " " << textoLog().toStdString();
            enxurradas.fecha();
        }
    }
}

// Silent peers from the clock's own address, 400 of them, more than its share (75 at a
// cap of 300), redial those the service closed (two thousand a second): the clock calling
// from there is served at its first call, three times, over IPv4 and over IPv6. Beyond
// the share, a new peer of a clock's address takes the place of the one of that address
// that has waited longest, and that is logged. (Before, the crowd held the whole share
// for a minute and the clock was refused at every call.)
TEST_F(DrennicPortaTest, MultidaoDoEnderecoDoRelogioNaoOTiraDaVez)
{
    const struct
    {
        const char* caso;
        QByteArray origem;
        QByteArray nrRep;
    } casos[] = {
        {"IPv4", "127.0.0.1", "00014003750000131"},
        {"IPv6", "::1", "00014003750000132"},
    };
    QHash<QByteArray, int> ids;
    for (const auto& c : casos)
        ids.insert(c.nrRep, cadastra(c.nrRep, QString::fromLatin1(c.origem)));
    grava(Chaves::MaximoConexoes, 300);
    ASSERT_NO_FATAL_FAILURE(inicia());
    const bool ipv6 = TemIPv6();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (!ipv6 && c.origem == "::1")
            continue;
        Enxurrada multidao(c.origem, porta, 400);
        QTimer rediscagem;
        QObject::connect(&rediscagem, &QTimer::timeout, [&] { multidao.mantem(true, 10); });
        rediscagem.start(5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return multidao.fechadas() > 800; }, 10000)) << multidao.fechadas();
        for (int chamada = 0; chamada < 3; ++chamada) {
            banco().executar(QStringLiteral("delete from tbconectividade"));
            RelogioClienteFake relogio;
            relogio.nrRep = c.nrRep;
            EXPECT_TRUE(chama(relogio, c.origem.constData(), ids.value(c.nrRep))) << chamada;
        }
        EXPECT_TRUE(textoLog().contains(
            QStringLiteral("Conexão de %1: 75 conexões deste endereço ainda sem identificação "
                           "(MAXNAOIDENTIFICADOSPORIP); a que esperava havia mais tempo é encerrada")
                .arg(QString::fromLatin1(c.origem))))
            << textoLog().toStdString();
    }
}

// Near a clock's address's share (70 of 75 places), the silent peers from there are
// closed within a few seconds, not a minute; the clock is served meanwhile.
TEST_F(DrennicPortaTest, PertoDaParcelaDoRelogioOPrazoEncurta)
{
    const int id = cadastra("00014003750000133", QStringLiteral("127.0.0.1"));
    grava(Chaves::MaximoConexoes, 300);
    ASSERT_NO_FATAL_FAILURE(inicia());
    Enxurrada calados("127.0.0.1", porta, 70);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            calados.mantem(false);
            return calados.fechadas() == 70;
        },
        15000))
        << calados.fechadas();
    RelogioClienteFake relogio;
    relogio.nrRep = "00014003750000133";
    EXPECT_TRUE(chama(relogio, "127.0.0.1", id));
}

// A hundred clocks behind one address (MAXNAOIDENTIFICADOSPORIP set for them) call
// together while strangers flood: each is served at its first call.
TEST_F(DrennicPortaTest, MuitosRelogiosDeUmEnderecoSaoTodosServidos)
{
    constexpr int Relogios = 100;
    for (int i = 0; i < Relogios; ++i)
        cadastra(QByteArray("0001400375") + QByteArray::number(1000000 + i), QStringLiteral("127.0.0.1"));
    grava(Chaves::MaximoConexoes, 200);
    grava(Chaves::NaoIdentificadosPorIp, Relogios);
    ASSERT_NO_FATAL_FAILURE(inicia());
    Enxurradas enxurradas;
    enxurradas.abre(porta, Enderecos(0, 3), 80);
    std::vector<std::unique_ptr<RelogioClienteFake>> relogios;
    int fechados = 0;
    for (int i = 0; i < Relogios; ++i) {
        auto relogio = std::make_unique<RelogioClienteFake>();
        relogio->nrRep = QByteArray("0001400375") + QByteArray::number(1000000 + i);
        relogio->origem = QHostAddress(QStringLiteral("127.0.0.1"));
        QObject::connect(relogio.get(), &RelogioClienteFake::desconectado, [&] { ++fechados; });
        relogio->conecta(porta);
        relogios.push_back(std::move(relogio));
    }
    const auto servidos = [&] {
        return banco().linhas(QStringLiteral("select count(*) from tbconectividade")).value(0).toInt();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechados > 0 || servidos() == Relogios; }, 30000));
    EXPECT_EQ(fechados, 0);
    EXPECT_EQ(servidos(), Relogios) << textoLog().toStdString();
}

TEST_F(DrennicPortaTest, RecusasFicamNoLogSemDebugUmaVezPorIntervalo)
{
    const QByteArray nrRep = "00014003750000101";
    const int id = cadastra(nrRep, QStringLiteral("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    for (int i = 0; i < 3; ++i) {
        RelogioClienteFake impostor;
        impostor.nrRep = nrRep;
        EXPECT_FALSE(chama(impostor, "127.0.0.2", id));
    }
    RelogioClienteFake primeira;
    primeira.nrRep = nrRep;
    ASSERT_TRUE(chama(primeira, "127.0.0.1", id));
    bool segundaFechada = false;
    RelogioClienteFake segunda;
    QObject::connect(&segunda, &RelogioClienteFake::desconectado, [&] { segundaFechada = true; });
    segunda.nrRep = nrRep;
    segunda.origem = QHostAddress(QStringLiteral("127.0.0.1"));
    segunda.conecta(porta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return segundaFechada; }, 10000));
    EXPECT_TRUE(primeira.conectado());

    const QString log = textoLog();
    EXPECT_EQ(
        log.count(QStringLiteral("Relógio 00014003750000101 recusado: conexão de 127.0.0.2, cadastrado em "
                                 "127.0.0.1 (a verificação do endereço se desliga com VERIFICAIPRELOGIO=0")),
        1)
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Relógio 00014003750000101: nova conexão de 127.0.0.1 recusada; a sessão "
                                    "ativa, de 127.0.0.1, responde")))
        << log.toStdString();
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("log*.txt")}, QDir::Files),
              QStringList{QStringLiteral("log.txt")});
}

// One process redialling from 127.0.0.2 keeps to its address's share (a quarter of
// the cap): the clock calling from 127.0.0.1 is served, and the refusals make one line.
TEST_F(DrennicPortaTest, UmEnderecoNaoTomaOLimite)
{
    const int id = cadastra("00014003750000102", QStringLiteral("127.0.0.1"));
    grava(Chaves::MaximoConexoes, 300);
    ASSERT_NO_FATAL_FAILURE(inicia());
    Enxurrada enxurrada("127.0.0.2", porta, 400);
    const QString recusa =
        QStringLiteral("Conexão de 127.0.0.2 recusada: 75 conexões deste endereço ainda sem "
                       "identificação (MAXNAOIDENTIFICADOSPORIP)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return textoLog().contains(recusa); }, 10000));
    enxurrada.mantem();
    RelogioClienteFake relogioReal;
    relogioReal.nrRep = "00014003750000102";
    relogioReal.origem = QHostAddress(QStringLiteral("127.0.0.1"));
    QElapsedTimer tempo;
    tempo.start();
    while (!servido(id) && tempo.elapsed() < 15000) {
        enxurrada.mantem();
        if (!relogioReal.conectado())
            relogioReal.conecta(porta);
        QTest::qWait(50);
    }
    EXPECT_TRUE(servido(id));
    const QString log = textoLog();
    EXPECT_EQ(log.count(recusa), 1) << log.toStdString();
}

// Each address has the share set; at the cap a peer from a clock's address takes a
// stranger's place, and a stranger is refused; near the cap, peers that do not identify
// are closed within a few seconds, not a minute.
TEST_F(DrennicPortaTest, PertoDoLimiteOPrazoDeIdentificacaoEncurta)
{
    const int id = cadastra("00014003750000103", QStringLiteral("127.0.0.1"));
    for (int i = 3; i <= 6; ++i)
        cadastra(QByteArray("0001400375000011") + QByteArray::number(i), QStringLiteral("127.0.0.%1").arg(i));
    grava(Chaves::MaximoConexoes, 20);
    grava(Chaves::NaoIdentificadosPorIp, 5);
    ASSERT_NO_FATAL_FAILURE(inicia());
    std::vector<std::unique_ptr<Enxurrada>> enxurradas;
    const auto fechadas = [&] {
        int total = 0;
        for (const auto& e : enxurradas) {
            e->mantem(false);
            total += e->fechadas();
        }
        return total;
    };
    // A stranger: five places (its share, and the strangers' part), the sixth refused.
    enxurradas.push_back(std::make_unique<Enxurrada>("127.0.0.2", porta, 6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechadas() == 1; }, 2000));
    // Clocks' addresses fill the cap, then take the strangers' five places.
    for (const char* origem : {"127.0.0.3", "127.0.0.4", "127.0.0.5"})
        enxurradas.push_back(std::make_unique<Enxurrada>(origem, porta, 5));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fechadas();
            return enxurradas[1]->perguntadas() + enxurradas[2]->perguntadas() +
                       enxurradas[3]->perguntadas() ==
                   15;
        },
        5000));
    enxurradas.push_back(std::make_unique<Enxurrada>("127.0.0.6", porta, 5));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fechadas();
            return enxurradas[0]->fechadas() == 6;
        },
        5000))
        << fechadas();
    // Another stranger is refused: by the strangers' part until their places are given
    // back, then by the cap.
    Enxurrada alem("127.0.0.7", porta, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            alem.mantem();
            return textoLog().contains(
                QStringLiteral("Conexão de 127.0.0.7 recusada: limite de 20 conexões"));
        },
        5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechadas() == 26; }, 15000)) << fechadas();
    RelogioClienteFake relogioReal;
    relogioReal.nrRep = "00014003750000103";
    EXPECT_TRUE(chama(relogioReal, "127.0.0.1", id));
    const QString log = textoLog();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Conexão de 127.0.0.2 recusada: 5 conexões deste endereço ainda sem "
                                    "identificação (MAXNAOIDENTIFICADOSPORIP)")))
        << log.toStdString();
}

// A host name where the clock is (or where its url points, with ipdinamico "S") is
// resolved: only that address is served; a name that resolves to nothing serves no one.
TEST_F(DrennicPortaTest, NomeNoCadastroEResolvido)
{
    const int porNome = cadastra("00014003750000104", QStringLiteral("localhost"));
    const int dinamico =
        cadastra("00014003750000105", QStringLiteral("127.0.0.2"), QStringLiteral("localhost"));
    const int semNome = cadastra("00014003750000106", QStringLiteral("x.invalid"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    const struct
    {
        const char* caso;
        QByteArray nrRep;
        int id;
        const char* origem;
        bool servido;
        QString linha;
    } casos[] = {
        {"nome, outro endereço", "00014003750000104", porNome, "127.0.0.2", false,
         QStringLiteral(
             "Relógio 00014003750000104 recusado: conexão de 127.0.0.2, cadastrado em localhost (")},
        {"nome, seu endereço", "00014003750000104", porNome, "127.0.0.1", true, {}},
        {"url, o endereço antigo", "00014003750000105", dinamico, "127.0.0.2", false,
         QStringLiteral(
             "Relógio 00014003750000105 recusado: conexão de 127.0.0.2, cadastrado em localhost (")},
        {"url, seu endereço", "00014003750000105", dinamico, "127.0.0.1", true, {}},
        {"nome que não resolve", "00014003750000106", semNome, "127.0.0.1", false,
         QStringLiteral("Relógio 00014003750000106 recusado: conexão de 127.0.0.1, cadastrado em "
                        "x.invalid (nome não resolvido)")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        RelogioClienteFake relogio;
        relogio.nrRep = c.nrRep;
        EXPECT_EQ(chama(relogio, c.origem, c.id), c.servido);
        if (!c.servido) {
            EXPECT_TRUE(textoLog().contains(c.linha)) << textoLog().toStdString();
        }
    }
}

// A clock's host name answering eight addresses, silent crowds from all eight that redial
// at once: they share one clock's share (75 at a cap of 300), so another clock calling
// from its own address is served, and so is the named clock from one of its addresses;
// the crowd's refusals name the clock. (Before, each of the eight addresses had a share
// of its own: the crowds took every place and the other clock was refused at every call,
// logged only as "limite de 300 conexões".)
TEST_F(DrennicPortaTest, NomeComMuitosEnderecosTemUmaSoParcela)
{
    if (!TrocaHosts())
        GTEST_SKIP() << "no mount namespace for a hosts file of drennic's own";
    hosts = pasta.filePath(QStringLiteral("hosts"));
    const QList<QByteArray> enderecos = Enderecos(9, 8); // 127.0.0.11 to 127.0.0.18
    ASSERT_NO_FATAL_FAILURE(EscreveHosts(hosts, {{"muitos.teste", enderecos}}));
    const QByteArray nrRepNome = "00014003750000141";
    const QByteArray nrRepOutro = "00014003750000142";
    const int idNome = cadastra(nrRepNome, QStringLiteral("muitos.teste"));
    const int idOutro = cadastra(nrRepOutro, QStringLiteral("127.0.0.1"));
    grava(Chaves::MaximoConexoes, 300);
    ASSERT_NO_FATAL_FAILURE(inicia());

    // Fifty from each address, redialling those closed (3,200 a second together).
    std::vector<std::unique_ptr<Enxurrada>> multidoes;
    for (const QByteArray& endereco : enderecos)
        multidoes.push_back(std::make_unique<Enxurrada>(endereco, porta, 50));
    const auto fechadas = [&] {
        int total = 0;
        for (const auto& m : multidoes)
            total += m->fechadas();
        return total;
    };
    QTimer rediscagem;
    QObject::connect(&rediscagem, &QTimer::timeout, [&] {
        for (const auto& m : multidoes)
            m->mantem(true, 2);
    });
    rediscagem.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechadas() > 800; }, 10000)) << fechadas();
    for (int chamada = 0; chamada < 3; ++chamada) {
        banco().executar(QStringLiteral("delete from tbconectividade"));
        RelogioClienteFake outro;
        outro.nrRep = nrRepOutro;
        EXPECT_TRUE(chama(outro, "127.0.0.1", idOutro)) << chamada << textoLog().right(3000).toStdString();
        RelogioClienteFake doNome;
        doNome.nrRep = nrRepNome;
        EXPECT_TRUE(chama(doNome, "127.0.0.13", idNome)) << chamada << textoLog().right(3000).toStdString();
    }
    const QString log = textoLog();
    EXPECT_TRUE(
        log.contains(QStringLiteral("75 conexões dos endereços de muitos.teste ainda sem identificação "
                                    "(MAXNAOIDENTIFICADOSPORIP)")))
        << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(endereço do relógio 00014003750000141 em muitos.teste)")))
        << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("limite de 300 conexões"))) << log.right(3000).toStdString();
}

// A clock's host name moves to another address: the clock's next call, from there, is
// served after a fresh lookup, not a minute later; impostors stating its number from a
// third address make the service look the name up at most once a twelfth of a minute
// (100 ms here), and are refused. (Before, the call from the new address was refused until
// the next lookup at a fixed phase, and Qt kept each answer for a real minute.)
TEST_F(DrennicPortaTest, NomeQueMudaEConsultadoDeNovo)
{
    if (!TrocaHosts())
        GTEST_SKIP() << "no mount namespace for a hosts file of drennic's own";
    hosts = pasta.filePath(QStringLiteral("hosts"));
    ASSERT_NO_FATAL_FAILURE(EscreveHosts(hosts, {{"movel.teste", {"127.0.0.21"}}}));
    const QByteArray nrRep = "00014003750000151";
    const int id = cadastra(nrRep, QStringLiteral("127.0.0.9"), QStringLiteral("movel.teste"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    RelogioClienteFake relogio;
    relogio.nrRep = nrRep;
    ASSERT_TRUE(chama(relogio, "127.0.0.21", id)) << textoLog().toStdString();

    ASSERT_NO_FATAL_FAILURE(EscreveHosts(hosts, {{"movel.teste", {"127.0.0.22"}}}));
    Aberturas consultas(hosts);
    QElapsedTimer tempo;
    tempo.start();
    constexpr int Impostores = 60;
    std::vector<std::unique_ptr<RelogioClienteFake>> impostores;
    int fechados = 0;
    for (int i = 0; i < Impostores; ++i) {
        impostores.push_back(std::make_unique<RelogioClienteFake>());
        impostores.back()->nrRep = nrRep;
        impostores.back()->origem = QHostAddress(QStringLiteral("127.0.0.23"));
        QObject::connect(impostores.back().get(), &RelogioClienteFake::desconectado, [&] { ++fechados; });
        impostores.back()->conecta(porta);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechados == Impostores; }, 15000)) << fechados;
    const qint64 decorrido = tempo.elapsed();
    const int aberturas = consultas.conta();
    // One lookup a twelfth of a minute for the impostors, one a minute for the service's
    // own, and one for the clock below that may have begun.
    EXPECT_LE(aberturas, 2 + decorrido / 100 + decorrido / 1200) << decorrido << " ms";
    EXPECT_TRUE(textoLog().contains(QStringLiteral(
        "Relógio 00014003750000151 recusado: conexão de 127.0.0.23, cadastrado em movel.teste")))
        << textoLog().right(3000).toStdString();

    banco().executar(QStringLiteral("delete from tbconectividade"));
    RelogioClienteFake movido;
    movido.nrRep = nrRep;
    EXPECT_TRUE(chama(movido, "127.0.0.22", id)) << textoLog().right(3000).toStdString();
}

// MAXCONEXOES above the open-file limit is brought within it (and logged); while no
// descriptor is left the listener waits instead of spinning, and serves again after.
TEST_F(DrennicPortaTest, LimiteAcimaDosArquivosAbertos)
{
    const int id = cadastra("00014003750000107", QStringLiteral("127.0.0.1"));
    grava(Chaves::MaximoConexoes, 5000);
    constexpr rlim_t Arquivos = 256;
    processo.setChildProcessModifier([] {
        const rlimit limite{Arquivos, Arquivos};
        ::setrlimit(RLIMIT_NOFILE, &limite);
    });
    ASSERT_NO_FATAL_FAILURE(inicia());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return textoLog().contains(QStringLiteral("MAXCONEXOES=5000 passa")); }, 5000))
        << textoLog().toStdString();

    // Descriptors run out: the limit drops below what is open.
    const qint64 pid = processo.processId();
    const auto abertos = QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot).size();
    const rlimit apertado{static_cast<rlim_t>(abertos - 2), Arquivos};
    ASSERT_EQ(::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, &apertado, nullptr), 0);
    {
        Enxurrada enxurrada("127.0.0.2", porta, 30);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot).size() >=
                       static_cast<qsizetype>(apertado.rlim_cur);
            },
            5000));
        // Fifty pauses of the service; a busy loop would take about the second.
        const double antes = TempoDeCpu(pid);
        QTest::qWait(1000);
        EXPECT_LT(TempoDeCpu(pid) - antes, 0.25);
        const rlimit folgado{Arquivos, Arquivos};
        ASSERT_EQ(::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, &folgado, nullptr), 0);
    }
    RelogioClienteFake relogioReal;
    relogioReal.nrRep = "00014003750000107";
    EXPECT_TRUE(atendeAte(
        relogioReal, [&] { return servido(id); }, 15000));
    EXPECT_TRUE(textoLog().contains(QStringLiteral("Conexões não aceitas por um momento: ")))
        << textoLog().toStdString();
}

// Impostors of one clock, each from an address of its own, fill the keys of the refusal
// warnings: a refusal for another registered clock, among more impostors, still reaches
// log.txt at once, and the refusals held back are counted in one line once their window
// has passed. A second lasts 5 ms here: the window is 3 s, and keeps 20 keys.
TEST_F(DrennicPortaTest, AvisosCheiosNaoEscondemOutroRelogio)
{
    const QByteArray nrRep = "00014003750000108";
    cadastra(nrRep, QStringLiteral("127.0.0.1"));
    const int idOutro = cadastra("00014003750000109", QStringLiteral("127.0.0.1"));
    const EscalaTempos escala(QStringLiteral("0.005"));
    QProcessEnvironment ambiente = processo.processEnvironment();
    ambiente.insert(QString::fromLatin1(EscalaTempos::Variavel), QString::number(escala.fator()));
    processo.setProcessEnvironment(ambiente);
    ASSERT_NO_FATAL_FAILURE(inicia());

    const int chaves = AvisosRecusa::ChavesDaJanela(escala.escala(AvisosRecusa::JanelaMs));
    ASSERT_EQ(chaves, 20);
    // Impostors calling together, each from an address of its own; all refused.
    int proximo = 0;
    const auto impostores = [&](int quantos) {
        std::vector<std::unique_ptr<RelogioClienteFake>> lote;
        int fechados = 0;
        for (int i = proximo; i < proximo + quantos; ++i) {
            lote.push_back(std::make_unique<RelogioClienteFake>());
            lote.back()->nrRep = nrRep;
            lote.back()->origem = QHostAddress(QStringLiteral("127.1.%1.%2").arg(i / 250).arg(i % 250 + 1));
            QObject::connect(lote.back().get(), &RelogioClienteFake::desconectado, [&] { ++fechados; });
            lote.back()->conecta(porta);
        }
        proximo += quantos;
        EXPECT_TRUE(QTest::qWaitFor([&] { return fechados == quantos; }, 15000)) << fechados;
    };
    // The keys, the first beyond them and some held back; the other clock's impostor;
    // more held back, so the keys were full before and after it.
    constexpr int Retidos = 20;
    impostores(chaves + 1 + Retidos / 2);
    RelogioClienteFake impostor;
    impostor.nrRep = "00014003750000109";
    EXPECT_FALSE(chama(impostor, "127.0.0.2", idOutro));
    impostores(Retidos - Retidos / 2);

    const QString log = textoLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Relógio 00014003750000109 recusado: conexão de 127.0.0.2")))
        << log.toStdString();
    // One line per key kept, and one for the first beyond them.
    EXPECT_EQ(log.count(QStringLiteral("Relógio 00014003750000108 recusado")), chaves + 1)
        << log.toStdString();
    const QRegularExpression contagem(
        QStringLiteral("Mais (\\d+) recusas desde \\d\\d:\\d\\d:\\d\\d, não escritas: "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return contagem.match(textoLog()).hasMatch(); }, 15000))
        << textoLog().toStdString();
    EXPECT_EQ(contagem.match(textoLog()).captured(1), QString::number(Retidos));
}

} // namespace

#include "core/Globais.h"
#include "core/settings/IniFile.h"
#include "core/util/Erros.h"
#include "service/ConfiguracaoServico.h"
#include "service/EscalaTempos.h"
#include "service/InstalacaoServico.h"
#include "service/TServidorRepTCP.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int sinalTermino[2] = {-1, -1};

void aoTerminar(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(sinalTermino[0], &c, 1);
}

// Each clock connection holds a file descriptor: take every one the system allows.
void ElevaLimiteDeArquivos()
{
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
        limite.rlim_cur = limite.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limite);
    }
}

void escreveErro(const QString& texto)
{
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

} // namespace

// drennic: the service for clocks in client mode. Settings come from sistema.ini beside
// the program; under its unit it writes in the logs folder systemd gives it. For tests,
// the environment variable KYV_ESCALA_TEMPOS (a factor in (0, 1])
// shortens its fixed delays: the listening delay and the seconds of the collection
// intervals; any other value is ignored with a warning.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(InstalacaoServico::NomeExibicao);
    const QString programa = QCoreApplication::applicationFilePath();
    const QString unidades = QStringLiteral("/etc/systemd/system");
    const InstalacaoServico::Ferramentas ferramentas;
    try {
        switch (InstalacaoServico::AcaoDe(QCoreApplication::arguments())) {
        case InstalacaoServico::Acao::Instalar:
            InstalacaoServico::Instala(unidades, programa, ferramentas);
            return 0;
        case InstalacaoServico::Acao::Desinstalar:
            InstalacaoServico::Desinstala(unidades, ferramentas.systemctl);
            return 0;
        case InstalacaoServico::Acao::Nenhuma:
            break;
        }
    } catch (const ErroSistema& e) {
        escreveErro(e.mensagem());
        return 1;
    }

    ElevaLimiteDeArquivos();
    // sistema.ini beside the program; logs and refused records where the service may write.
    const QString pastaPrograma = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    Globais::PastaSistema = InstalacaoServico::PastaGravacao(pastaPrograma);
    ConfiguracaoServico configuracao;
    try {
        const IniFile ini(pastaPrograma + QStringLiteral("sistema.ini"));
        configuracao = LeConfiguracaoServico(ini, Globais::PastaSistema);
    } catch (const ErroSistema& e) {
        escreveErro(e.mensagem());
        return 1;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sinalTermino) != 0) {
        escreveErro(QStringLiteral("Não foi possível preparar o sinal de término"));
        return 1;
    }
    QSocketNotifier notificador(sinalTermino[1], QSocketNotifier::Read);
    QObject::connect(&notificador, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction acao = {};
    acao.sa_handler = aoTerminar;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &acao, nullptr);
    sigaction(SIGINT, &acao, nullptr);

    const EscalaTempos escala(qEnvironmentVariable(EscalaTempos::Variavel));
    if (!escala.aviso().isEmpty())
        escreveErro(escala.aviso());
    TServidorRepTCP servidor(configuracao, escala.aplica({}));
    QObject::connect(&servidor, &TServidorRepTCP::falhaEscuta, &app, [&](const QString& erro) {
        escreveErro(
            QStringLiteral("Não foi possível escutar na porta %1: %2").arg(configuracao.portaTcp).arg(erro));
        QCoreApplication::exit(1);
    });
    servidor.inicia(escala.escala(TServidorRepTCP::AtrasoEscutaMs));
    const int resultado = app.exec();
    servidor.encerra();
    return resultado;
}

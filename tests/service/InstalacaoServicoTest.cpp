#include "service/InstalacaoServico.h"

#include "core/util/Erros.h"
#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SystemdAnalyze = QStringLiteral("/usr/bin/systemd-analyze");

// An executable file at `caminho`, its folders created.
bool CriaPrograma(const QString& caminho)
{
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
        return false;
    QFile programa(caminho);
    if (!programa.open(QIODevice::WriteOnly) || programa.write("#!/bin/sh\n") < 0)
        return false;
    programa.close();
    return programa.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadOther | QFileDevice::ExeOther);
}

// What `systemd-analyze` says of the unit `texto`, written as ServidorRepTCP.service into
// `pasta`: its exit code, then its output.
struct Analise
{
    int codigo = -1;
    QString saida;
};
Analise Analisa(const QTemporaryDir& pasta, const QString& texto, const QStringList& comando)
{
    const QString unidade = pasta.filePath(InstalacaoServico::NomeUnidade);
    QFile arquivo(unidade);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto.toUtf8()) < 0)
        return {};
    arquivo.close();
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(SystemdAnalyze, comando + QStringList{unidade});
    if (!processo.waitForFinished(60000))
        return {};
    return {processo.exitCode(), QString::fromUtf8(processo.readAll())};
}

struct stat Estado(const QString& caminho)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(caminho).constData(), &st);
    return st;
}

} // namespace

// The unit text as this machine's systemd reads it, for program folders with blanks,
// "$", "%" and letters beyond ASCII: no error or warning, the program found at the path
// ExecStart names, and the working folder the program's once specifiers are expanded.
TEST(InstalacaoServico, SystemdLeAUnidadeDeQualquerPasta)
{
    if (!QFile::exists(SystemdAnalyze))
        GTEST_SKIP() << "systemd-analyze ausente: a unidade não pode ser verificada aqui";
    const char* pastas[] = {"kyv",  "meu kyv", "a$b",          "$HOME", "${HOME}x", "a$$b",
                            "100%", "%n %h",   "relógio 時計", "-x",    "@x",       "a;b#c"};
    for (const char* nome : pastas) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString pasta = dir.filePath(QStringLiteral("opt/") + QString::fromUtf8(nome));
        const QString programa = pasta + QStringLiteral("/drennic");
        ASSERT_TRUE(CriaPrograma(programa)) << nome;

        const QString texto = InstalacaoServico::TextoUnidade(programa);
        const Analise verificacao = Analisa(dir, texto, {QStringLiteral("verify")});
        EXPECT_EQ(verificacao.codigo, 0) << nome << "\n"
                                         << verificacao.saida.toStdString() << texto.toStdString();
        EXPECT_FALSE(verificacao.saida.contains(InstalacaoServico::NomeUnidade))
            << nome << "\n"
            << verificacao.saida.toStdString();
        QString diretorio = pasta;
        EXPECT_TRUE(texto.contains(QStringLiteral("\nWorkingDirectory=") +
                                   diretorio.replace(u'%', QStringLiteral("%%")) + u'\n'))
            << nome << "\n"
            << texto.toStdString();
    }
}

// What a line of the unit cannot carry is refused before anything is written.
TEST(InstalacaoServico, CaminhoQueAUnidadeNaoCarregaERecusado)
{
    for (const char* caminho :
         {"/opt/k\"yv/drennic", "/opt/kyv\n[Service]\nUser=root/drennic", "/opt/k\\yv/drennic",
          "/opt/k'yv/drennic", "/opt/kyv /drennic", "/opt/k\tyv/drennic"}) {
        QTemporaryDir dir;
        EXPECT_THROW(InstalacaoServico::Instala(dir.path(), QString::fromUtf8(caminho),
                                                {QStringLiteral("/bin/true"), QStringLiteral("/bin/false")},
                                                QStringLiteral("root")),
                     ErroSistema)
            << caminho;
        EXPECT_FALSE(QFile::exists(dir.filePath(InstalacaoServico::NomeUnidade))) << caminho;
    }
}

// The service is confined as far as it can live with: it reaches MariaDB over TCP or a
// local socket, writes in its logs folder and nowhere else, and keeps no capability;
// a program inside a home folder stays readable to it.
TEST(InstalacaoServico, UnidadeConfinaOServico)
{
    if (!QFile::exists(SystemdAnalyze))
        GTEST_SKIP() << "systemd-analyze ausente: a exposição da unidade não pode ser medida aqui";
    QTemporaryDir dir;
    const QString texto = InstalacaoServico::TextoUnidade(QStringLiteral("/opt/kyv/drennic"));
    const Analise seguranca =
        Analisa(dir, texto, {QStringLiteral("security"), QStringLiteral("--offline=yes")});
    ASSERT_EQ(seguranca.codigo, 0) << seguranca.saida.toStdString();
    const QRegularExpressionMatch exposicao =
        QRegularExpression(QStringLiteral("Overall exposure level for \\S+: (\\d+\\.\\d)"))
            .match(seguranca.saida);
    ASSERT_TRUE(exposicao.hasMatch()) << seguranca.saida.toStdString();
    EXPECT_LE(exposicao.captured(1).toDouble(), 2.5) << seguranca.saida.toStdString();
    for (const char* linha : {"\nRestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\n",
                              "\nLogsDirectory=ServidorRepTCP\n", "\nProtectSystem=strict\n",
                              "\nProtectHome=yes\n", "\nCapabilityBoundingSet=\n", "\nLimitNOFILE=65536\n"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha;
    EXPECT_FALSE(texto.contains(QStringLiteral("ReadWritePaths")));
    EXPECT_TRUE(InstalacaoServico::TextoUnidade(QStringLiteral("/home/ana/kyv/drennic"))
                    .contains(QStringLiteral("\nProtectHome=read-only\n")));
}

namespace {

// A program folder and, apart from it, a file of someone else (uid and gid 4242, 0600)
// that a link in the folder may point at. Changing owners needs root.
class InstalacaoComDonos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "só o root muda o dono de um arquivo";
        ASSERT_TRUE(raiz.isValid() && outro.isValid());
        pasta = raiz.filePath(QStringLiteral("kyv"));
        programa = pasta + QStringLiteral("/drennic");
        ini = pasta + QStringLiteral("/sistema.ini");
        ASSERT_TRUE(CriaPrograma(programa));
        alheio = outro.filePath(QStringLiteral("shadow"));
        QFile arquivo(alheio);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("segredo\n");
        arquivo.close();
        ASSERT_EQ(::chown(QFile::encodeName(alheio).constData(), 4242, 4242), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(alheio).constData(), 0600), 0);
        ASSERT_EQ(::chown(QFile::encodeName(outro.path()).constData(), 4242, 4242), 0);
        const group* daemon = getgrnam("daemon");
        ASSERT_NE(daemon, nullptr);
        grupoDaemon = daemon->gr_gid;
    }

    // /INSTALL for the user "daemon" (there on Debian), systemctl doing nothing.
    void instala() const
    {
        InstalacaoServico::Instala(raiz.path(), programa,
                                   {QStringLiteral("/bin/true"), QStringLiteral("/bin/false")},
                                   QStringLiteral("daemon"));
    }

    QTemporaryDir raiz;
    QTemporaryDir outro;
    QString pasta;
    QString programa;
    QString ini;
    QString alheio;
    gid_t grupoDaemon = 0;
};

} // namespace

// The program and its folder are root's and writable by root only, the folder open to the
// service's group alone; sistema.ini is root's and readable by that group, by no one else.
TEST_F(InstalacaoComDonos, ProgramaEPastaDoRootConfiguracaoLegivelPeloGrupo)
{
    QFile configuracao(ini);
    ASSERT_TRUE(configuracao.open(QIODevice::WriteOnly));
    configuracao.close();
    for (const QString& caminho : {pasta, programa, ini})
        ASSERT_EQ(::chown(QFile::encodeName(caminho).constData(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(programa).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0666), 0);

    instala();
    const struct
    {
        QString caminho;
        uid_t dono;
        gid_t grupo;
        mode_t modo;
    } esperados[] = {{pasta, 0, grupoDaemon, 0750}, {programa, 0, 0, 0755}, {ini, 0, grupoDaemon, 0640}};
    for (const auto& e : esperados) {
        const struct stat st = Estado(e.caminho);
        EXPECT_EQ(st.st_uid, e.dono) << e.caminho.toStdString();
        EXPECT_EQ(st.st_gid, e.grupo) << e.caminho.toStdString();
        EXPECT_EQ(st.st_mode & 07777, e.modo) << e.caminho.toStdString();
    }
    EXPECT_TRUE(QFile::exists(raiz.filePath(InstalacaoServico::NomeUnidade)));
}

// A sistema.ini that is a link (symbolic or hard), or a program folder that is a link,
// is refused: the file it points at keeps its owner and mode, and no unit is written.
TEST_F(InstalacaoComDonos, LinkRecusadoSemMudarOArquivoApontado)
{
    const QByteArray alvo = QFile::encodeName(alheio);
    const struct
    {
        const char* caso;
        std::function<bool()> prepara;
    } casos[] = {
        {"sistema.ini simbólico",
         [&] { return ::symlink(alvo.constData(), QFile::encodeName(ini).constData()) == 0; }},
        {"sistema.ini físico",
         [&] { return ::link(alvo.constData(), QFile::encodeName(ini).constData()) == 0; }},
        {"pasta simbólica",
         [&] {
             const QString ligada = raiz.filePath(QStringLiteral("ligada"));
             programa = ligada + QStringLiteral("/drennic");
             return ::symlink(QFile::encodeName(outro.path()).constData(),
                              QFile::encodeName(ligada).constData()) == 0 &&
                    CriaPrograma(outro.filePath(QStringLiteral("drennic")));
         }},
    };
    for (const auto& c : casos) {
        QFile::remove(ini);
        ASSERT_TRUE(c.prepara()) << c.caso;
        EXPECT_THROW(instala(), ErroArquivo) << c.caso;
        for (const QString& caminho : {alheio, outro.path()}) {
            const struct stat st = Estado(caminho);
            EXPECT_EQ(st.st_uid, 4242u) << c.caso << " " << caminho.toStdString();
        }
        EXPECT_EQ(Estado(alheio).st_mode & 07777, 0600u) << c.caso;
        EXPECT_FALSE(QFile::exists(raiz.filePath(InstalacaoServico::NomeUnidade))) << c.caso;
    }
}

/*
 * Checks the AFD file writer byte by byte: its output for each layout and filter is compared with
 * reference files, and header, body and trailer are also read at fixed positions. The failure
 * tests give it an invalid filter, a stored line that is too short, a target that cannot be
 * created and a write that is cut off, then check that the earlier file survives and no work file
 * stays. Writing tests use a temporary folder of their own, and the fixed time GravadoEm keeps the
 * output repeatable.
 */
#include "drivers/afd/GravaArquivoAFD.h"
#include "tests/drivers/afd/DadosAFD.h"
#include "tests/support/TextoDoErro.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Splits at the line feed only, so each line keeps its carriage return: sizes are one more than
// the record's, and expected lines end in "\r".
QList<QByteArray> Linhas(const QByteArray& arquivo)
{
    QList<QByteArray> linhas = arquivo.split('\n');
    // A file that ends in a line feed yields one empty last piece, which is not a line.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace

TEST(AlinhaCampo, CortaOInicioEPreencheAteALargura)
{
    struct Caso
    {
        QString texto;
        bool aDireita;
        int tamanho;
        QString preenchimento;
        QString esperado;
    };
    // With aDireita true the fill goes on the right of the text, with false on the left. The fill
    // is added whole until the width is reached: "X" grows from 1 to 3 to 5 characters, so "ababX"
    // ends up wider than the 4 asked for.
    const Caso casos[] = {
        {"123", false, 5, "0", "00123"},
        {"12345678", false, 4, "0", "5678"}, // a long value loses its beginning
        {"ABC", true, 5, " ", "ABC  "},
        {"", false, 3, "0", "000"},
        {"AB", true, 4, "", "AB  "},    // no fill text: blanks
        {"X", false, 4, "ab", "ababX"}, // a longer fill stops once the width is reached
        {"ÇÃO", true, 4, " ", "ÇÃO "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AlinhaCampo(c.texto, c.aDireita, c.tamanho, c.preenchimento), c.esperado)
            << c.texto.toStdString();
}

TEST(GravaArquivoAFD, ArquivosDeReferencia)
{
    // The 45 seconds must not change the result: ColetaAFDTest.cpp expects the same
    // afd671-posterior.txt for a filter of 08:00.
    const FiltroAFD posterior = FiltroAFD::PosteriorA(QDateTime(QDate(2024, 3, 10), QTime(8, 0, 45)));
    // The inputs hold a record at 18:00 on 31 March, so the reference also fixes how the last day
    // of the period is treated.
    const FiltroAFD periodo = FiltroAFD::Periodo(QDate(2024, 3, 10), QDate(2024, 3, 31));
    struct Caso
    {
        const char* arquivo;
        LayoutAFD layout;
        FiltroAFD filtro;
        QList<QByteArray> linhas;
    };
    const Caso casos[] = {
        {"afd1510-nenhum.txt", LayoutAFD::Portaria1510, FiltroAFD::Nenhum(), Linhas1510},
        {"afd1510-posterior.txt", LayoutAFD::Portaria1510, posterior, Linhas1510},
        {"afd1510-periodo.txt", LayoutAFD::Portaria1510, periodo, Linhas1510},
        {"afd1510-vazio.txt", LayoutAFD::Portaria1510, FiltroAFD::Nenhum(), {}},
        {"afd671-nenhum.txt", LayoutAFD::Portaria671, FiltroAFD::Nenhum(), Linhas671},
        {"afd671-posterior.txt", LayoutAFD::Portaria671, posterior, Linhas671},
        {"afd671-periodo.txt", LayoutAFD::Portaria671, periodo, Linhas671},
        {"afd671-vazio.txt", LayoutAFD::Portaria671, FiltroAFD::Nenhum(), {}},
        {"afd671sf-nenhum.txt", LayoutAFD::Portaria671Superfacil, FiltroAFD::Nenhum(), Linhas671},
        {"afd671sf-posterior.txt", LayoutAFD::Portaria671Superfacil, posterior, Linhas671},
        {"afd671sf-periodo.txt", LayoutAFD::Portaria671Superfacil, periodo, Linhas671},
        {"afd671sf-vazio.txt", LayoutAFD::Portaria671Superfacil, FiltroAFD::Nenhum(), {}},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString destino = pasta.filePath(QString::fromLatin1(c.arquivo));
        ASSERT_TRUE(Grava(destino, QByteArray(4096, 'x'))); // an older, longer file is replaced
        ASSERT_NO_THROW(GravaArquivoAFD(destino, c.layout, Empregador, c.linhas, c.filtro, GravadoEm));
        const QByteArray esperado = LeArquivo(Referencia(c.arquivo));
        // Without this an empty reference could match an empty output and the case would prove
        // nothing.
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(LeArquivo(destino), esperado);
    }
    // Each case writes a file name of its own, so the folder must hold as many entries as there
    // are cases; Conteudo counts hidden ones too.
    EXPECT_EQ(Conteudo(pasta.path()).size(), std::size(casos)); // no work file left behind
}

TEST(GravaArquivoAFD, CamposDoCabecalho)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    // One record only, dated 1 March 2024, so the first and last dates in the header are the same
    // day.
    const QList<QByteArray> linhas{"0000000013010320240800012345678901"};

    // Short values are filled to their widths.
    EmpregadorAFD curto{QStringLiteral("F"), QStringLiteral("12345678901"), QString(), QStringLiteral("ABCD"),
                        QStringLiteral("123")};
    ASSERT_NO_THROW(
        GravaArquivoAFD(destino, LayoutAFD::Portaria1510, curto, linhas, FiltroAFD::Nenhum(), GravadoEm));
    QByteArray cabecalho = Linhas(LeArquivo(destino)).first();
    EXPECT_EQ(cabecalho.size(), 233); // 232 and the CR
    // Person type "F" is written as 2; "J" gives the 1 checked further down.
    EXPECT_EQ(cabecalho.mid(10, 1), "2");
    // The 11 digits are filled with zeros on the left to 14.
    EXPECT_EQ(cabecalho.mid(11, 14), "00012345678901");
    EXPECT_EQ(cabecalho.mid(25, 12), "000000000000");
    EXPECT_EQ(cabecalho.mid(37, 4), "ABCD");
    // The name field is 150 bytes from position 37: 4 letters and 146 blanks on the right.
    EXPECT_EQ(cabecalho.mid(41, 146), QByteArray(146, ' '));
    // The collector code is 17 wide: 14 zeros, then "123".
    EXPECT_EQ(cabecalho.mid(187, 14), QByteArray(14, '0'));
    EXPECT_EQ(cabecalho.mid(201, 3), "123");
    EXPECT_EQ(cabecalho.mid(204, 16), "0103202401032024");

    // Long values keep their ends; a name outside Latin-1 still takes one byte a character.
    const QString nome = QStringLiteral("INÍCIO CORTADO ") + QString(150, u'N') + QStringLiteral("€");
    EmpregadorAFD longo{QStringLiteral("J"), QStringLiteral("9912345678000199"),
                        QStringLiteral("12345678901234"), nome, QStringLiteral("123456789012345678")};
    ASSERT_NO_THROW(
        GravaArquivoAFD(destino, LayoutAFD::Portaria671, longo, {}, FiltroAFD::Nenhum(), GravadoEm));
    cabecalho = Linhas(LeArquivo(destino)).first();
    EXPECT_EQ(cabecalho.size(), 303);
    EXPECT_EQ(cabecalho.mid(10, 1), "1");
    // 16 digits in a field of 14 lose the leading "99".
    EXPECT_EQ(cabecalho.mid(11, 14), "12345678000199");
    EXPECT_EQ(cabecalho.mid(25, 14), QByteArray(14, '0')); // the CEI has no place in 671
    EXPECT_EQ(cabecalho.mid(39, 150), QByteArray(149, 'N') + "?");
    EXPECT_EQ(cabecalho.mid(189, 17), "23456789012345678");
}

TEST(GravaArquivoAFD, FiltroQueNadaDeixaPassarDaCabecalhoComDatasEmBranco)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    // Later than every record in Linhas671, so none passes the filter.
    const FiltroAFD depois = FiltroAFD::PosteriorA(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    ASSERT_NO_THROW(
        GravaArquivoAFD(destino, LayoutAFD::Portaria671, Empregador, Linhas671, depois, GravadoEm));
    const QList<QByteArray> linhas = Linhas(LeArquivo(destino));
    // Nothing to write is not an error: the file still gets its header and trailer.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].size(), 303);
    // Two dates of 10 characters each; with no record to take them from they are left blank.
    EXPECT_EQ(linhas[0].mid(206, 20), QByteArray(20, ' '));
    EXPECT_EQ(linhas[1], "9999999990000000000000000000000000000000000009\r");
}

// 60000 lines of 34 bytes and a line end make 2,160,000 bytes, enough to show a line lost,
// repeated or cut where one write ends and the next begins.
TEST(GravaArquivoAFD, MuitasLinhasAtravessamOsBlocosDeGravacao)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    QList<QByteArray> linhas;
    QByteArray corpo;
    for (int nsr = 1; nsr <= 60000; ++nsr) {
        // The number is repeated at the end of the line, so no two lines are equal and a swap
        // would show. Every third record is of type 4.
        const QByteArray linha = QByteArray::number(nsr).rightJustified(9, '0') + (nsr % 3 ? "3" : "4") +
                                 "150320240800" + QByteArray::number(nsr).rightJustified(12, '0');
        linhas << linha;
        corpo += linha + "\r\n";
    }
    ASSERT_NO_THROW(GravaArquivoAFD(destino, LayoutAFD::Portaria1510, Empregador, linhas, FiltroAFD::Nenhum(),
                                    GravadoEm));
    const QByteArray arquivo = LeArquivo(destino);
    const qsizetype cabecalho = 232 + 2;
    EXPECT_EQ(arquivo.mid(cabecalho, corpo.size()), corpo);
    // The trailer holds nine-digit counts by type: 000040000 for type 3 and 000020000 for type 4,
    // as every third of the 60000 records is of type 4.
    EXPECT_EQ(arquivo.mid(cabecalho + corpo.size()), "9999999990000000000000400000000200000000000009\r\n");
}

TEST(GravaArquivoAFD, FiltroInvalidoEhErroENadaMuda)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    ASSERT_TRUE(Grava(destino, "antigo"));
    // Both filters hold an invalid value: a null moment, and 30 February, which QDate does not
    // accept.
    for (const FiltroAFD& filtro :
         {FiltroAFD::PosteriorA(QDateTime()), FiltroAFD::Periodo(QDate(2024, 2, 30), QDate(2024, 3, 1))}) {
        EXPECT_THROW(
            GravaArquivoAFD(destino, LayoutAFD::Portaria1510, Empregador, Linhas1510, filtro, GravadoEm),
            ErroSistema);
    }
    // The filter has to be judged before the target is touched, or the old content would be gone.
    EXPECT_EQ(LeArquivo(destino), "antigo");
    EXPECT_EQ(Conteudo(pasta.path()), QStringList{QStringLiteral("AFD.TXT")});
}

TEST(GravaArquivoAFD, LinhaArmazenadaSemDataEHoraRecusaOArquivo)
{
    // Lines an older version may have stored: typed, yet too short to hold the date and
    // time the header and the filter read. The file is refused, naming the record, and
    // the previous file stays.
    struct Caso
    {
        const char* nome;
        LayoutAFD layout;
        QByteArray linha;
    };
    // The cut lines stop one byte before the end of the minutes: 21 bytes where 1510 needs 9+1+12
    // = 22, and 25 where 671 needs 26.
    const Caso casos[] = {
        {"1510, NSR and type only", LayoutAFD::Portaria1510, "0000000053"},
        {"1510, the time cut", LayoutAFD::Portaria1510, "000000005310032024080"},
        {"671, NSR and type only", LayoutAFD::Portaria671, "0000000053"},
        {"671, the minute cut", LayoutAFD::Portaria671, "00000000532024-03-10T08:0"},
        {"671 Superfacil, NSR and type only", LayoutAFD::Portaria671Superfacil, "0000000053"},
    };
    // The case without a filter matters as well, because the header takes its dates from the
    // records.
    const FiltroAFD filtros[] = {FiltroAFD::Nenhum(),
                                 FiltroAFD::PosteriorA(QDateTime(QDate(2024, 3, 10), QTime(7, 0))),
                                 FiltroAFD::Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31))};
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    ASSERT_TRUE(Grava(destino, "antigo"));
    for (const Caso& caso : casos) {
        QList<QByteArray> linhas = caso.layout == LayoutAFD::Portaria1510 ? Linhas1510 : Linhas671;
        // Index 4 holds record 5 in both lists, so the replaced line keeps its number, the one the
        // message must name.
        linhas[4] = caso.linha;
        for (const FiltroAFD& filtro : filtros) {
            SCOPED_TRACE(testing::Message() << caso.nome << ", filter " << int(filtro.forma));
            EXPECT_EQ(TextoDoErro([&] {
                          GravaArquivoAFD(destino, caso.layout, Empregador, linhas, filtro, GravadoEm);
                      }),
                      QStringLiteral("O registro de NSR 5 armazenado tem %1 caracteres, sem a data e a hora "
                                     "completas; o arquivo AFD não foi gravado.")
                          .arg(caso.linha.size()));
        }
    }
    // One check covers all 15 runs, 5 lines by 3 filters, since no run may write the file.
    EXPECT_EQ(LeArquivo(destino), "antigo");
    EXPECT_EQ(Conteudo(pasta.path()), QStringList{QStringLiteral("AFD.TXT")});

    // A line of no type is not read for a date: left out, or written as it stands in the
    // Superfacil form without a filter.
    QList<QByteArray> linhas = Linhas671;
    linhas[4] = "000000005X";
    ASSERT_NO_THROW(
        GravaArquivoAFD(destino, LayoutAFD::Portaria671, Empregador, linhas, filtros[1], GravadoEm));
    EXPECT_FALSE(Linhas(LeArquivo(destino)).contains("000000005X\r"));
    ASSERT_NO_THROW(GravaArquivoAFD(destino, LayoutAFD::Portaria671Superfacil, Empregador, linhas, filtros[0],
                                    GravadoEm));
    EXPECT_TRUE(Linhas(LeArquivo(destino)).contains("000000005X\r"));
}

TEST(GravaArquivoAFD, DestinoQueNaoPodeSerCriadoEhErroSemArquivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(Grava(pasta.filePath(QStringLiteral("arquivo")), "x"));
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("pasta")));
    const QStringList destinos{
        pasta.filePath(QStringLiteral("falta/AFD.TXT")),   // folder that does not exist
        pasta.filePath(QStringLiteral("arquivo/AFD.TXT")), // "folder" that is a file
        pasta.filePath(QStringLiteral("pasta")),           // target that is a folder
    };
    for (const QString& destino : destinos) {
        // Caught by hand and not with EXPECT_THROW because the message is read too: it must name
        // the target. An exception of another type leaves the test and fails it.
        try {
            GravaArquivoAFD(destino, LayoutAFD::Portaria1510, Empregador, Linhas1510, FiltroAFD::Nenhum(),
                            GravadoEm);
            ADD_FAILURE() << destino.toStdString();
        } catch (const ErroArquivo& e) {
            EXPECT_TRUE(e.mensagem().contains(destino)) << e.what();
        }
    }
    EXPECT_EQ(Conteudo(pasta.path()), (QStringList{QStringLiteral("arquivo"), QStringLiteral("pasta")}));
    // When the target is itself a folder, it must stay in place and receive no file.
    EXPECT_TRUE(Conteudo(pasta.filePath(QStringLiteral("pasta"))).isEmpty());
}

// Lets the process write files of at most `limite` bytes while it lives.
class LimiteDeArquivo
{
public:
    explicit LimiteDeArquivo(rlim_t limite)
    {
        // The default action of SIGXFSZ ends the process. Once it is ignored, a write past the
        // limit fails with an error the writer can report, so this comes before the limit is set.
        anterior_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &original_);
        rlimit novo = original_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        novo.rlim_cur = limite;
        ativo_ = setrlimit(RLIMIT_FSIZE, &novo) == 0;
    }
    ~LimiteDeArquivo()
    {
        // Reverse order of the constructor: the limit is lifted while the signal is still ignored,
        // so no write in between can end the process.
        setrlimit(RLIMIT_FSIZE, &original_);
        std::signal(SIGXFSZ, anterior_);
    }
    // Lets the test stop when the limit could not be set; otherwise the writer would succeed and
    // the failure would be misread.
    bool ativo() const { return ativo_; }

private:
    rlimit original_{};
    void (*anterior_)(int) = nullptr;
    bool ativo_ = false;
};

TEST(GravaArquivoAFD, FalhaAoGravarDeixaOArquivoAnteriorInteiro)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    QList<QByteArray> linhas;
    // 5000 lines of 36 bytes with their line ends are 180,000 bytes, far above the 4096 limit.
    for (int i = 0; i < 5000; ++i)
        linhas << Linhas1510[1];
    for (const rlim_t limite : {rlim_t(0), rlim_t(4096)}) { // at the first write; in the middle of the file
        // The content differs for each limit, so what the first round left cannot pass for the
        // second, and it is written before the limit applies.
        const QByteArray anterior = "ANTERIOR " + QByteArray::number(quint64(limite));
        ASSERT_TRUE(Grava(destino, anterior));
        QString erro;
        {
            // The limit holds for the whole process, so the inner block ends it before the checks
            // below run.
            LimiteDeArquivo limiteDeArquivo(limite);
            ASSERT_TRUE(limiteDeArquivo.ativo());
            erro = TextoDoErro([&] {
                GravaArquivoAFD(destino, LayoutAFD::Portaria1510, Empregador, linhas, FiltroAFD::Nenhum(),
                                GravadoEm);
            });
        }
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo AFD ") + destino))
            << erro.toStdString();
        EXPECT_EQ(LeArquivo(destino), anterior);
        EXPECT_EQ(Conteudo(pasta.path()), QStringList{QStringLiteral("AFD.TXT")});
    }
}

TEST(GravaArquivoAFD, ArquivoNovoOuExistenteSemPermissaoParaOutros)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("AFD.TXT"));
    QFile existente(destino);
    ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
    existente.close();
    // The existing file is opened to others on purpose: a writer that carried over the permissions
    // of the file it replaces would fail here.
    ASSERT_TRUE(existente.setPermissions(existente.permissions() | QFileDevice::ReadOther | QFileDevice::WriteOther));
    for (const QString& arquivo : {pasta.filePath(QStringLiteral("novo.txt")), destino}) {
        GravaArquivoAFD(arquivo, LayoutAFD::Portaria1510, Empregador, Linhas1510, FiltroAFD::Nenhum(), GravadoEm);
        const QFileDevice::Permissions grupoEOutros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                      QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The mask drops the owner's bits; of the rest only reading by the group may remain, for
        // the new file and the replaced one alike.
        EXPECT_EQ(QFile(arquivo).permissions() & grupoEOutros, QFileDevice::ReadGroup) << arquivo.toStdString();
    }
}

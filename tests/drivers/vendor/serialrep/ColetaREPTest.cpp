/*
 * Collects the memory of a fake serial clock into an AFD file and checks the three traces a run
 * leaves: the commands the clock received, the blocks kept in tbmemoriarep and the bytes of the
 * file. RecebeAFD reads the memory in blocks of 512 bytes, stores them, adds the records of the
 * clock's cache and writes the file, optionally limited to a period. Its outcome comes back as a
 * "code;message" text, with 0 for success. The stored blocks outlive a run, so a second collection
 * in the same test resumes from them. The fake also accumulates its commands and requested
 * addresses across runs.
 */
#include "core/data/Dataset.h"
#include "tests/drivers/vendor/serialrep/LinhaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QSqlQuery>

namespace {

using Falha = RelogioSerialFake::Falha;

const QString Serie = QStringLiteral("00004000000000123");

// A punch (type 3) of the 1510 layout.
QByteArray Marcacao(int nsr, const QByteArray& ddmmyyyy, const QByteArray& hhmm)
{
    // The sequence number is padded to nine digits, so 21 becomes 000000021. A record takes 34
    // bytes, 36 with the line break, and the block offsets in these tests rest on that size.
    return QByteArray::number(nsr).rightJustified(9, '0') + "3" + ddmmyyyy + hhmm + "012345678901";
}

QByteArray Todos()
{
    // Includes zero, CR, LF and 0xFF, the values most likely to be lost when a block passes
    // through a text column.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

// Records in the first block, every byte value, more records, then the rest of the
// memory left to the fake's 0xFF.
QByteArray MemoriaComRegistros()
{
    QByteArray memoria;
    // Ten punches on 28/02/2025, from 0801 to 0810, fill the first 360 bytes.
    for (int nsr = 1; nsr <= 10; ++nsr)
        memoria += Marcacao(nsr, "28022025", QByteArray::number(800 + nsr).rightJustified(4, '0')) + "\r\n";
    // Lies from byte 360 to 615 and so crosses the boundary at 512: the sequence is whole only if
    // two blocks are joined without loss.
    memoria += Todos() + "\r\n";
    memoria += "000000011"
               "4"
               "010320250900"
               "010320250905"
               "\r\n";
    memoria += "000000012"
               "5"
               "010320250910"
               "I"
               "012345678901" +
               QByteArray("JOSE DA SILVA").leftJustified(52, ' ') + "\r\n";
    // Punches from 01/03 to 08/03/2025; the fixed "0" before the day holds because nsr - 12 stays
    // below 10. The content ends at byte 1031, seven bytes into the third block.
    for (int nsr = 13; nsr <= 20; ++nsr)
        memoria += Marcacao(nsr, "0" + QByteArray::number(nsr - 12) + "032025", "1200") + "\r\n";
    return memoria;
}

class ColetaREPTest : public TesteComEsquema, public LinhaREPTeste
{
protected:
    void SetUp() override
    {
        preparaDados(QStringLiteral("ConexaoBD_coletarep"));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        dmDados = dm.get();
        // Stored blocks decide where a collection starts, so rows left by another test would
        // change the addresses requested.
        banco().executar(QStringLiteral("delete from tbmemoriarep"));
        QSqlQuery q(dm->banco());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, com) values "
                                          "('REP SERIAL', 'REPIP', '7')")));
        // The table is opened on the row just inserted, whose id has to be taken from the query
        // that made it.
        dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), q.lastInsertId());
        dm->tbColetor->abrir();

        relogio.memoria.mrp = MemoriaComRegistros();
        // Three blocks of 512, hence requests at 0, 512 and 1024.
        relogio.memoria.enderecoFinal = 1536;
        // Records 21 and 22 exist only in the cache. Their dates, 31/03 and 01/04, fall on either
        // side of the end of the period filtered later.
        relogio.memoria.cache =
            Marcacao(21, "31032025", "1700") + "\r\n" + Marcacao(22, "01042025", "0800") + "\r\n";
        relogio.memoria.cacheComFim = true;
        // A fixed clock keeps whatever depends on the current time the same on each run, which the
        // byte comparison with the reference file needs.
        operacoes->Agora = [] { return QDateTime(QDate(2025, 4, 2), QTime(10, 11, 12)); };
        arquivo = pasta.filePath(QStringLiteral("AFD7_250402.txt"));
    }

    void TearDown() override
    {
        // The operations go first, and the global pointer is cleared before the data module it
        // points to is destroyed.
        operacoes.reset();
        dmDados = nullptr;
        dm.reset();
    }

    QString coleta(const QString& filtro = QStringLiteral("N"), const QDate& de = {}, const QDate& ate = {})
    {
        return executa([&](OperacoesREP& op) { op.RecebeAFD(1, arquivo, filtro, de, ate); });
    }

    // tbmemoriarep of the REP, address and bytes, in address order.
    QList<std::pair<QString, QByteArray>> blocosArmazenados() const
    {
        QList<std::pair<QString, QByteArray>> blocos;
        QSqlQuery q(dm->banco());
        // Ordering by the address text gives memory order because the addresses are written with a
        // fixed width.
        q.prepare(QStringLiteral("select mrp, conteudo from tbmemoriarep where idrep = :i order by mrp"));
        q.bindValue(QStringLiteral(":i"), Serie);
        EXPECT_TRUE(q.exec());
        // The column is read as text, one character for each byte, and toLatin1 turns the
        // characters 0 to 255 back into the same bytes.
        while (q.next())
            blocos.emplaceBack(q.value(0).toString(), q.value(1).toString().toLatin1());
        return blocos;
    }

    QByteArray lido() const
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    }

    static QByteArray golden(const char* nome)
    {
        QFile f(ArquivoReferencia(__FILE__, nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        return f.readAll();
    }

    QString arquivo;
};

TEST_F(ColetaREPTest, ColetaArmazenaCadaBlocoByteAByteEGravaOArquivo)
{
    EXPECT_EQ(coleta(), QStringLiteral("0;AFD gerado com sucesso"));
    QList<QByteArray> letras;
    // Only the first three letters are compared, since the memory requests also carry an address.
    for (const auto& c : relogio.comandos())
        letras += c.bytes.left(3);
    EXPECT_EQ(letras, QList<QByteArray>({"TCM", "PME", "TCM", "MRP", "MRP", "MRP", "TCM", "UPA"}));
    EXPECT_EQ(relogio.enderecosPedidos(), QList<quint32>({0, 512, 1024}));

    // Rebuilds what the fake serves: the 1031 bytes of content, then 0xFF up to the end of the
    // third block.
    const QByteArray memoria = relogio.memoria.mrp.leftJustified(1536, char(0xFF));
    const auto blocos = blocosArmazenados();
    ASSERT_EQ(blocos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blocos[i].first, ComandosREP::Endereco(quint32(512 * i)));
        EXPECT_EQ(blocos[i].second, memoria.mid(512 * i, 512)) << i;
    }
    // Checks the test data itself: the run of all byte values must lie within the first two blocks
    // for the comparison above to cover it.
    EXPECT_TRUE(memoria.left(1024).contains(Todos()));
    EXPECT_EQ(lido(), golden("rep1510.txt"));
}

TEST_F(ColetaREPTest, SegundaColetaComecaNoMaiorBlocoArmazenado)
{
    ASSERT_EQ(coleta().left(2), QStringLiteral("0;"));
    relogio.memoria.mrp += Marcacao(21, "05042025", "0700") + "\r\n";
    // Pads up to 1536 so that record 23 starts exactly on a new block; 2048 as the final address
    // then makes that fourth block readable.
    relogio.memoria.mrp = relogio.memoria.mrp.leftJustified(1534, char(0xFF)) + "\r\n" +
                          Marcacao(23, "06042025", "0700") + "\r\n";
    relogio.memoria.enderecoFinal = 2048;
    EXPECT_EQ(coleta(), QStringLiteral("0;AFD gerado com sucesso"));
    // The first three addresses belong to the first run. The second starts at 1024 and not at
    // 1536, because the last stored block was only partly filled and may have gained records
    // since.
    EXPECT_EQ(relogio.enderecosPedidos(), QList<quint32>({0, 512, 1024, 1024, 1536}));
    // Four and not five: the block read again replaces its stored copy.
    EXPECT_EQ(blocosArmazenados().size(), 4);
    EXPECT_TRUE(lido().contains(Marcacao(23, "06042025", "0700") + "\r\n"));
}

TEST_F(ColetaREPTest, EnderecoFinalZeroLeSoOCache)
{
    ASSERT_EQ(coleta().left(2), QStringLiteral("0;"));
    relogio.memoria.enderecoFinal = 0;
    relogio.memoria.cache += Marcacao(23, "02042025", "0800") + "\r\n";
    // Marks where the second run begins in the accumulated list of commands.
    const int antes = int(relogio.comandos().size());
    EXPECT_EQ(coleta(), QStringLiteral("0;AFD gerado com sucesso"));
    QList<QByteArray> letras;
    for (const auto& c : relogio.comandos().mid(antes))
        letras += c.bytes;
    EXPECT_EQ(letras, QList<QByteArray>({"TCM", "PME", "TCM", "TCM", "UPA"}));
    const QByteArray arquivoLido = lido();
    // Record 1 was not read in this run; it comes from the blocks stored by the first. Record 23
    // comes from the cache.
    EXPECT_TRUE(arquivoLido.contains(Marcacao(1, "28022025", "0801")));
    EXPECT_TRUE(arquivoLido.contains(Marcacao(23, "02042025", "0800")));
}

TEST_F(ColetaREPTest, EnderecoFinalForaDoPassoParaDepoisDoSeuBloco)
{
    // Not a multiple of 512: address 1000 falls in the block that covers 512 to 1023, so that
    // block is read and the next is not requested.
    relogio.memoria.enderecoFinal = 1000;
    EXPECT_EQ(coleta(), QStringLiteral("0;AFD gerado com sucesso"));
    EXPECT_EQ(relogio.enderecosPedidos(), QList<quint32>({0, 512}));
}

TEST_F(ColetaREPTest, BlocoComSomaErradaEPedidoDeNovo)
{
    relogio.falha(Falha::SomaErrada, 1);
    EXPECT_EQ(coleta(), QStringLiteral("0;AFD gerado com sucesso"));
    // One bad checksum costs one repeated request for the same block, and the file comes out
    // identical to that of a clean run.
    EXPECT_EQ(relogio.enderecosPedidos(), QList<quint32>({0, 0, 512, 1024}));
    EXPECT_EQ(lido(), golden("rep1510.txt"));
}

TEST_F(ColetaREPTest, BlocoQueNuncaConfereEncerraAColetaSemArmazenar)
{
    relogio.falha(Falha::SomaErrada, RelogioSerialFake::Sempre);
    EXPECT_EQ(coleta(), QStringLiteral("25;Soma inválida no bloco 00000000 da memória do REP"));
    // The first request plus the allowed repetitions, all at address 0: the collection gives up
    // there and does not move on to the next block.
    EXPECT_EQ(relogio.enderecosPedidos(), QList<quint32>(1 + OperacoesREP::RepeticoesBloco, 0));
    EXPECT_TRUE(blocosArmazenados().isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(ColetaREPTest, EmpregadorSemDocumentoNaoLeAMemoria)
{
    relogio.memoria.cpfCnpj = "00000000000000";
    EXPECT_EQ(coleta(), QStringLiteral("23;Envie o empregador"));
    EXPECT_TRUE(relogio.enderecosPedidos().isEmpty());
    // The run stops after two commands, before any memory request.
    EXPECT_EQ(relogio.comandos().size(), 2);
}

TEST_F(ColetaREPTest, PeriodoSemRegistrosDaCabecalhoETrailer)
{
    EXPECT_EQ(coleta(QStringLiteral("S"), QDate(2024, 1, 1), QDate(2024, 1, 31)),
              QStringLiteral("0;AFD gerado com sucesso"));
    const QList<QByteArray> linhas = lido().split('\n');
    // Header, trailer and the empty piece that split leaves after the last line break; the CR
    // stays at the end of each line.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].mid(204, 16), QByteArray(16, ' ')); // no dates
    EXPECT_EQ(linhas[1], QByteArray("999999999"
                                    "000000000"
                                    "000000000"
                                    "000000000"
                                    "000000000"
                                    "9\r"));
}

TEST_F(ColetaREPTest, PeriodoGuardaOsDiasDasPontas)
{
    // Both ends of the period are included: record 11 on 01/03 and record 21 on 31/03 stay, while
    // 28/02 and 01/04 are left out. The header is written whatever the filter.
    EXPECT_EQ(coleta(QStringLiteral("S"), QDate(2025, 3, 1), QDate(2025, 3, 31)),
              QStringLiteral("0;AFD gerado com sucesso"));
    const QByteArray texto = lido();
    EXPECT_TRUE(texto.contains("000000011"
                               "4"
                               "01032025"));
    EXPECT_TRUE(texto.contains(Marcacao(21, "31032025", "1700")));
    EXPECT_FALSE(texto.contains(Marcacao(1, "28022025", "0801")));
    EXPECT_FALSE(texto.contains(Marcacao(22, "01042025", "0800")));
    EXPECT_TRUE(texto.startsWith("0000000001"
                                 "1"
                                 "12345678000195"
                                 "000000000000"));
}

TEST_F(ColetaREPTest, SemRegistroAlgumOArquivoFicaVazio)
{
    relogio.memoria.mrp.clear();
    relogio.memoria.enderecoFinal = 0;
    relogio.memoria.cache.clear();
    relogio.memoria.cacheComFim = false;
    // An old file is put in place first, to show that the run empties it. With no record at all
    // not even header and trailer are written, unlike a period that matches nothing.
    QFile antigo(arquivo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("conteudo antigo");
    antigo.close();
    EXPECT_EQ(coleta(), QStringLiteral("0;AFD gerado com sucesso"));
    EXPECT_TRUE(lido().isEmpty());
}

TEST_F(ColetaREPTest, ArquivoQueNaoSeGravaDaOitoEGuardaOsBlocos)
{
    arquivo = pasta.filePath(QStringLiteral("nao/existe/AFD.txt"));
    const QString retorno = coleta();
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("8;Não foi possível gravar o arquivo. Mensagem: ")))
        << retorno.toStdString();
    // Blocks are stored before the file is written, so a bad path does not lose what was read from
    // the clock.
    EXPECT_EQ(blocosArmazenados().size(), 3);
}

TEST_F(ColetaREPTest, BancoForaDoArDaVinteEQuatro)
{
    ParametrosConexao p = dm->ConexaoBD.parametros();
    // Changing the port cuts off the database after SetUp has used it, so the failure arises
    // within the collection.
    p.porta = 1;
    dm->ConexaoBD.configura(p);
    const QString retorno = coleta();
    EXPECT_TRUE(retorno.startsWith(
        QStringLiteral("24;Falha no banco de dados ao coletar a memória do REP. Mensagem: ")))
        << retorno.toStdString();
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(ColetaREPTest, ArquivoVazioNaoColeta)
{
    EXPECT_EQ(
        executa([](OperacoesREP& op) { op.RecebeAFD(1, QStringLiteral(" "), QStringLiteral("N"), {}, {}); }),
        QStringLiteral("7;Nome de arquivo inválido"));
    // A name made only of a space counts as empty and is refused before a single byte goes to the
    // clock.
    EXPECT_TRUE(relogio.recebidos().isEmpty());
}

} // namespace

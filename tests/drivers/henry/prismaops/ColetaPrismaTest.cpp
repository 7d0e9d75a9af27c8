#include "drivers/henry/prisma/ColetaPrisma.h"
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "tests/drivers/henry/prismaops/OperacoesPrismaTeste.h"
#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <functional>

using Falha = RelogioPrismaFake::Falha;

namespace {

const QDateTime Agora(QDate(2024, 2, 2), QTime(17, 45, 10));

QByteArray PedidoRR(int lote, int nsr)
{
    return "0+RR+00+N]" + QByteArray::number(lote) + ']' + QByteArray::number(nsr);
}

class ColetaPrismaTest : public OperacoesPrismaTeste
{
protected:
    void SetUp() override
    {
        OperacoesPrismaTeste::SetUp();
        // 21 records: the employer's (type 2), punches (type 3) and a time change (type 4).
        relogio.memoria.adicionaMarcacoes(21, QStringLiteral("012345678900"));
        relogio.memoria.registros[1] =
            QByteArray("000000001201022024075911234567800019900000000000EMPRESA DE TESTE LTDA")
                .leftJustified(299, ' ');
        relogio.memoria.registros[21] = "0000000214010220240830010220240829";
        coleta_.arquivo = pasta.filePath(QStringLiteral("AFD.TXT"));
        coleta_.empregador = {QStringLiteral("J"), QStringLiteral("12345678000199"), QString(),
                              QStringLiteral("EMPRESA DE TESTE LTDA"), QStringLiteral("00004004330012345")};
    }

    // One collection straight through the operation, at a fixed time.
    int coleta(int lote = 10)
    {
        TrocaPrisma troca;
        if (troca.Conecta(Local, relogio.porta())) {
            ContextoPrisma contexto{troca, dm->banco(), idColetor};
            contexto.agora = [] { return Agora; };
            contexto.arquivoRecusados = erros();
            Prisma::RecebeAFD(contexto, lote, coleta_);
        }
        texto_ = troca.TextoRetorno();
        return troca.CodigoRetorno();
    }

    bool arquivoGravado() const { return QFile::exists(coleta_.arquivo); }
    QString erros() const { return pasta.filePath(QStringLiteral("recusados.err")); }

    ColetaAFD coleta_;
    QString texto_;
};

} // namespace

TEST_F(ColetaPrismaTest, LotesGravamCadaRegistroUmaVezEOArquivoIgualAoDeReferencia)
{
    ASSERT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+RQ+0+R", PedidoRR(10, 1), PedidoRR(10, 11), PedidoRR(1, 21)}));
    EXPECT_EQ(armazenadas(), doRelogio(1, 21));
    EXPECT_EQ(linhas(QStringLiteral("select distinct datahoracoleta from tbafd")),
              QStringList({Agora.toString(Qt::ISODateWithMs)}));
    const QByteArray esperado = LeArquivo(ArquivoReferencia(__FILE__, "afd-prisma-21.txt"));
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(LeArquivo(coleta_.arquivo), esperado);

    // The next collection reads the highest stored record again (the same clock answers),
    // then asks only for what is new, and the file holds everything.
    relogio.memoria.adicionaMarcacoes(4, QStringLiteral("012345678900"));
    const qsizetype antes = relogio.requisicoes().size();
    ASSERT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos(antes), QList<QByteArray>({"0+RQ+0+R", PedidoRR(1, 21), PedidoRR(4, 22)}));
    EXPECT_EQ(armazenadas(), doRelogio(1, 25));
    EXPECT_TRUE(LeArquivo(coleta_.arquivo).contains(doRelogio(25, 25).first() + "\r\n999999999"));

    // Nothing new: no batch is asked for and the file is written again.
    QFile::remove(coleta_.arquivo);
    const qsizetype depois = relogio.requisicoes().size();
    ASSERT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos(depois), QList<QByteArray>({"0+RQ+0+R"}));
    EXPECT_TRUE(arquivoGravado());
}

// A batch answered with an error code ends the run: it says what it stored and where the
// next one goes on, and the file holds what is stored. (It said only the code's text and
// wrote no file.)
TEST_F(ColetaPrismaTest, LoteComErroParaACadeiaEAProximaColetaPreencheOBuraco)
{
    relogio.falhaNaRequisicao(3, Falha::CodigoErro, 42); // the batch from NSR 11
    EXPECT_EQ(coleta(), -1);
    EXPECT_EQ(texto_,
              QStringLiteral("Erro ao ler dados da MRP. 10 registros gravados; a próxima coleta continua do "
                             "NSR 11."));
    EXPECT_EQ(relogio.requisicoes().size(), 3);
    EXPECT_EQ(armazenadas(), doRelogio(1, 10));
    ASSERT_TRUE(arquivoGravado());
    EXPECT_EQ(LeArquivo(coleta_.arquivo).count("\r\n"), 12);

    const qsizetype antes = relogio.requisicoes().size();
    ASSERT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos(antes),
              QList<QByteArray>({"0+RQ+0+R", PedidoRR(1, 10), PedidoRR(10, 11), PedidoRR(1, 21)}));
    EXPECT_EQ(armazenadas(), doRelogio(1, 21));
    EXPECT_TRUE(arquivoGravado());
}

// "No events" (28) for a batch within the announced count: its NSRs are asked one at a
// time. Said once more for the one record at the place, the record is read again on a new
// connection in the same run: stored, nothing decided. (The run stopped there and the next
// one asked again.)
TEST_F(ColetaPrismaTest, SemEventosNumLotePedeUmAUmELeDeNovoNaMesmaColeta)
{
    relogio.falhaNaRequisicao(3, Falha::CodigoErro, 28); // the batch from NSR 11
    ASSERT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos().mid(2, 3), QList<QByteArray>({PedidoRR(10, 11), PedidoRR(1, 11), PedidoRR(1, 12)}));
    EXPECT_EQ(pedidos().constLast(), PedidoRR(1, 21));
    EXPECT_EQ(armazenadas(), doRelogio(1, 21));
    EXPECT_TRUE(FaixasRecusadas(conexao(), idColetor).isEmpty());
    EXPECT_TRUE(arquivoGravado());

    banco().executar(QStringLiteral("delete from tbafd"));
    QFile::remove(coleta_.arquivo);
    const qsizetype antes = relogio.requisicoes().size();
    const int conexoes = relogio.conexoes();
    relogio.falhaNaRequisicao(static_cast<int>(antes) + 3, Falha::CodigoErro, 28);
    relogio.falhaNaRequisicao(static_cast<int>(antes) + 4, Falha::CodigoErro, 28); // and the one record
    ASSERT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos(antes).mid(2, 3),
              QList<QByteArray>({PedidoRR(10, 11), PedidoRR(1, 11), PedidoRR(1, 11)}));
    EXPECT_GT(relogio.conexoes(), conexoes + 1) << "read again on a new connection";
    EXPECT_EQ(armazenadas(), doRelogio(1, 21));
    EXPECT_TRUE(FaixasRecusadas(conexao(), idColetor).isEmpty());
    EXPECT_TRUE(arquivoGravado());
}

// A doubt asks for a new connection, and the clock refuses it: the run ends there, saying
// what it stored and from which NSR the next one goes on, and the file holds what is stored.
TEST_F(ColetaPrismaTest, NovaConexaoRecusadaEncerraAColetaDizendoOQueGuardou)
{
    relogio.falhaNaRequisicao(3, Falha::CodigoErro, 28); // the batch from NSR 11
    relogio.falhaNaRequisicao(4, Falha::CodigoErro, 28); // and NSR 11 alone: a doubt
    QObject::connect(&relogio, &RelogioPrismaFake::pedido, &relogio, [this] {
        if (relogio.requisicoes().size() == 4)
            relogio.fechaPorta();
    });
    EXPECT_EQ(coleta(), -1);
    EXPECT_TRUE(texto_.startsWith(QStringLiteral("Ocorreu um erro ao conectar. 10 registros gravados; a próxima "
                                                 "coleta continua do NSR 11")))
        << texto_.toStdString();
    EXPECT_EQ(relogio.requisicoes().size(), 4);
    EXPECT_EQ(armazenadas(), doRelogio(1, 10));
    EXPECT_TRUE(FaixasRecusadas(conexao(), idColetor).isEmpty());
    ASSERT_TRUE(arquivoGravado());
    EXPECT_EQ(LeArquivo(coleta_.arquivo).count("\r\n"), 12);
}

// The window's employer came without a REP number and the clock no longer answers when it
// is asked for it after the last batch: the file is written from what is stored, with the
// REP number stored for the clock, and the run says what it stored and where
// the next one goes on; without any REP number no header can be written, and it says so.
// (It ended with 0 as if complete; without a stored number it said only "TIMEOUT - Sem
// resposta".)
TEST_F(ColetaPrismaTest, RelogioQueNaoDizONumeroREPDepoisDoUltimoLoteGravaOArquivoEDizOQueGuardou)
{
    for (const bool guardado : {true, false}) {
        SCOPED_TRACE(guardado ? "número guardado" : "sem número");
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbconfigprisma"));
        if (guardado)
            banco().executar(
                QStringLiteral(
                    "insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '00004004330099999')")
                    .arg(idColetor));
        QFile::remove(coleta_.arquivo);
        coleta_.empregador.codigoColetor.clear();
        const int inicio = static_cast<int>(relogio.requisicoes().size());
        for (int requisicao = inicio + 5; requisicao <= inicio + 9; ++requisicao) // RQ, three batches, RC
            relogio.falhaNaRequisicao(requisicao, Falha::Silencio);
        const QString gravados = QStringLiteral(
            "TIMEOUT - Sem resposta. 21 registros gravados; a próxima coleta continua do NSR 22.");
        EXPECT_EQ(coleta(), -1);
        EXPECT_EQ(relogio.comandos().mid(inicio + 4), QList<QByteArray>(5, "RC"));
        EXPECT_EQ(armazenadas(), doRelogio(1, 21));
        if (guardado) {
            EXPECT_EQ(texto_, gravados);
            ASSERT_TRUE(arquivoGravado());
            EXPECT_EQ(LeArquivo(coleta_.arquivo).mid(187, 17), "00004004330099999");
            EXPECT_EQ(LeArquivo(coleta_.arquivo).count("\r\n"), 23);
        } else { // a header needs a REP number: the box says so
            EXPECT_TRUE(texto_.startsWith(gravados + QStringLiteral(" Arquivo AFD não gravado: ")))
                << texto_.toStdString();
            EXPECT_FALSE(arquivoGravado());
        }
        relogio.limpaFalhas();
    }
}

TEST_F(ColetaPrismaTest, LacunaPreenchidaSemPedirOsArmazenadosTerminaComZeroEGravaOArquivo)
{
    // 11 to 21 were stored before; the batch from 1 fills the gap before them and the
    // stored ones are not asked for again.
    QList<RegistroAFD> depois;
    for (int nsr = 11; nsr <= 21; ++nsr)
        depois.append({nsr, relogio.memoria.registros.value(nsr)});
    ASSERT_NO_THROW(GravaRegistrosAFD(conexao(), idColetor).grava(depois));
    EXPECT_EQ(coleta(), 0) << texto_.toStdString();
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+RQ+0+R", PedidoRR(1, 21), PedidoRR(10, 1)}));
    EXPECT_EQ(armazenadas(), doRelogio(1, 21));
    EXPECT_TRUE(arquivoGravado());
}

// The highest stored record is not the clock's (another device answers at its address, or
// its memory was replaced): the run stores nothing, writes no file and says so. (The gap
// before it was filled with the other clock's records.)
TEST_F(ColetaPrismaTest, RegistroArmazenadoQueORelogioNaoTemNaoColetaNada)
{
    ASSERT_NO_THROW(
        GravaRegistrosAFD(conexao(), idColetor).grava({{5, "0000000053010220240915999999999999"}}));
    EXPECT_EQ(coleta(), -1);
    EXPECT_EQ(texto_, QStringLiteral("o relógio não tem o registro NSR 5 gravado: coleta não realizada"));
    EXPECT_EQ(armazenadas(), QList<QByteArray>({"0000000053010220240915999999999999"}));
    EXPECT_TRUE(FaixasRecusadas(conexao(), idColetor).isEmpty());
    EXPECT_FALSE(arquivoGravado());
}

// What the clock cannot give is read again, renewed, in the same run and decided there: the
// line is kept as it came, or the NSR the clock's numbering skipped is recorded, once, and
// the run goes on to the end. The next collection collects the new punches without asking
// for it. (The first run stopped there and the second decided.)
TEST_F(ColetaPrismaTest, RegistroRecusadoOuQueFaltaNoRelogioDecididoNaMesmaColeta)
{
    struct Caso
    {
        const char* nome;
        std::function<void(MemoriaPrisma&)> defeito;
        int nsr;
        QByteArray guardado; // the bytes in the error file; none for a gap in the clock's numbering
    };
    const Caso casos[] = {
        {"registro que falta no relógio", [](MemoriaPrisma& m) { m.registros.remove(15); }, 15, {}},
        {"linha sem tipo longa demais para a coluna",
         [](MemoriaPrisma& m) { m.registros[12] = "000000012X" + QByteArray(600, 'X'); }, 12,
         "000000012X" + QByteArray(600, 'X')},
        {"linha sem NSR", [](MemoriaPrisma& m) { m.registros[12] = "00000A0123010220240800"; }, 12,
         "00000A0123010220240800"},
        {"registro curto", [](MemoriaPrisma& m) { m.registros[12] = "0000000123"; }, 12, "0000000123"},
        {"registro longo demais", [](MemoriaPrisma& m) { m.registros[12] += QByteArray(600, 'X'); }, 12,
         {}},
        {"tipo que o AFD não tem", [](MemoriaPrisma& m) { m.registros[12][9] = '8'; }, 12, {}},
        {"só o NSR", [](MemoriaPrisma& m) { m.registros[12] = "000000012"; }, 12, "000000012"},
        {"registro com o NSR do seguinte",
         [](MemoriaPrisma& m) { m.registros[12] = "0000000133010220240812012345678911"; }, 12,
         "0000000133010220240812012345678911"},
    };
    const QString erros = this->erros();
    const MemoriaPrisma original = relogio.memoria;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"tbafd", "tbafdrecusado", "tbafdduvida"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        QFile::remove(erros);
        QFile::remove(coleta_.arquivo);
        relogio.memoria = original;
        caso.defeito(relogio.memoria);
        const QByteArray comoVeio = relogio.memoria.registros.value(caso.nsr);

        EXPECT_EQ(coleta(), 0) << texto_.toStdString();
        QList<QByteArray> esperadas = doRelogio(1, 21);
        esperadas.removeAt(caso.nsr - 1);
        EXPECT_EQ(armazenadas(), esperadas);
        EXPECT_EQ(FaixasRecusadas(conexao(), idColetor), (QList<FaixaNsr>{{caso.nsr, caso.nsr}}));
        if (comoVeio.isEmpty()) {
            EXPECT_FALSE(QFile::exists(erros));
        } else {
            EXPECT_TRUE(LeArquivo(erros).contains(" - " + comoVeio + "\n")) << LeArquivo(erros).toStdString();
        }
        if (!caso.guardado.isEmpty()) {
            EXPECT_EQ(comoVeio, caso.guardado);
        }
        EXPECT_TRUE(arquivoGravado());

        relogio.memoria.adicionaMarcacoes(3, QStringLiteral("012345678900"));
        const qsizetype antes = relogio.requisicoes().size();
        const QByteArray errosAntes = LeArquivo(erros);
        ASSERT_EQ(coleta(), 0) << texto_.toStdString();
        EXPECT_EQ(pedidos(antes), QList<QByteArray>({"0+RQ+0+R", PedidoRR(1, 21), PedidoRR(3, 22)}));
        EXPECT_EQ(armazenadas().mid(20), doRelogio(22, 24));
        EXPECT_EQ(LeArquivo(erros), errosAntes) << "kept once";
    }
}

TEST_F(ColetaPrismaTest, JanelaColetaComOLoteDoArquivoIni)
{
    gravar(dm->ArquivoIni, Chaves::NumRegistro, 8);
    TfmPrisma janela;
    janela.Coleta = coleta_;
    EXPECT_EQ(executa(janela, QStringLiteral("RQR")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+RQ+0+R", PedidoRR(8, 1), PedidoRR(8, 9), PedidoRR(5, 17)}));
    EXPECT_EQ(armazenadas(), doRelogio(1, 21));
    EXPECT_TRUE(arquivoGravado());
    const auto* itens = janela.findChild<QProgressBar*>(QStringLiteral("pbItens"));
    EXPECT_EQ(itens->maximum(), 21);
    EXPECT_EQ(itens->value(), 21);

    // Without a clock to stand on, nothing is asked.
    dm->tbColetor->fechar();
    const qsizetype antes = relogio.requisicoes().size();
    EXPECT_EQ(executa(janela, QStringLiteral("RQR")), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Nenhum equipamento selecionado."));
    EXPECT_EQ(relogio.requisicoes().size(), antes);
}

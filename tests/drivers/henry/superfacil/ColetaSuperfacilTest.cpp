/*
 * Checks the collection of a clock's records into tbafd and into an AFD file. SetUp loads 22
 * records into the fake clock; most tests collect them through the window with RQR, while the
 * reference test calls Prisma::RecebeAFD directly so that it can fix the time. Results are
 * compared with the clock's memory, the file and the payloads. Tests that collect twice rely on
 * what the earlier run stored, so the order of their steps matters.
 */
#include "core/Globais.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/henry/prisma/ColetaPrisma.h"
#include "drivers/henry/superfacil/TrocaSuperfacil.h"
#include "tests/drivers/henry/superfacil/OperacoesSuperfacilTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <utility>

using Falha = RelogioPrismaFake::Falha;

namespace {

const QDateTime AgoraSuperfacil(QDate(2024, 2, 2), QTime(17, 45, 10));

class ColetaSuperfacilTest : public OperacoesSuperfacilTeste
{
protected:
    void SetUp() override
    {
        // This override replaces the inherited one, so the base preparation has to be called by
        // name.
        OperacoesSuperfacilTeste::SetUp();
        // 22 records of the 671 layout: the employer's (type 2), punches (type 3), an
        // event (type 6) and a line of no type.
        auto& registros = relogio.memoria.registros;
        registros[1] = QByteArray("0000000012"
                                  "2024-02-01T07:59:00-0300"
                                  "11234567800019900000000000000000EMPRESA DE TESTE LTDA")
                           .leftJustified(331, ' ');
        // Each punch has 50 characters: 9 of NSR, the type, 24 of date and time, 12 of CPF and 4
        // of CRC. The NSR is also the minute, so NSR 15 is at 08:15.
        for (int nsr = 2; nsr <= 20; ++nsr)
            registros[nsr] = QByteArray::number(nsr).rightJustified(9, '0') + "3" +
                             "2024-02-01T08:" + QByteArray::number(nsr).rightJustified(2, '0') + ":00-0300" +
                             "052998224725" + "AB12";
        registros[21] = "0000000216"
                        "2024-02-01T08:30:00-0300"
                        "07";
        registros[22] = "000000022X"
                        "2024-02-01T08:31:00-0300";
        coleta_.arquivo = pasta.filePath(QStringLiteral("AFD.TXT"));
        coleta_.empregador = {QStringLiteral("J"), QStringLiteral("12345678000199"), QString(),
                              QStringLiteral("EMPRESA DE TESTE LTDA"), QStringLiteral("00004004330012345")};
    }

    // A collection through the window.
    int coleta(TfmSuperFacilREP& janela, bool modelo671 = true)
    {
        // Assigned before each run, so a second collection on the same window starts from the same
        // settings.
        janela.Coleta = coleta_;
        janela.Modelo671 = modelo671;
        return executa(janela, QStringLiteral("RQR"));
    }
    QByteArray cabecalho() const
    {
        // The header is the first line of the file, taken without its CR LF.
        const QByteArray arquivo = LeArquivo(coleta_.arquivo);
        return arquivo.left(arquivo.indexOf("\r\n"));
    }

    ColetaAFD coleta_;
};

} // namespace

TEST_F(ColetaSuperfacilTest, Coleta671NaFormaSuperfacilIgualAoArquivoDeReferencia)
{
    FamiliaSuperfacil familia;
    familia.Modelo671 = true;
    TrocaPrisma troca;
    Superfacil::ConfiguraTroca(troca);
    ASSERT_TRUE(troca.Conecta(Local, relogio.porta()));
    // The clock function returns a fixed moment, without which the file could not be compared byte
    // by byte with the reference.
    ContextoPrisma contexto{.troca = troca,
                            .db = dm->banco(),
                            .idColetor = idColetor,
                            .agora = [] { return AgoraSuperfacil; },
                            .familia = familia};
    Prisma::RecebeAFD(contexto, 10, coleta_);
    ASSERT_EQ(troca.CodigoRetorno(), 0) << troca.TextoRetorno().toStdString();
    EXPECT_EQ(armazenadas(), doRelogio(1, 22));

    const QByteArray esperado = LeArquivo(ArquivoReferencia(__FILE__, "afd-superfacil-671.txt"));
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(LeArquivo(coleta_.arquivo), esperado);
    const QByteArray topo = cabecalho();
    EXPECT_EQ(topo.size(), 298);
    // Offset 25 follows 9 digits of NSR, two of type and 14 of company number. The employer's
    // third field was left empty in SetUp and is filled with blanks here, while the other layout
    // has 12 zeros in that place.
    EXPECT_EQ(topo.mid(25, 14), QByteArray(14, ' '));
    EXPECT_EQ(topo.mid(250), "0031" + QByteArray(44, '0'));
}

TEST_F(ColetaSuperfacilTest, JanelaEscolheOLayoutPeloModelo)
{
    TfmSuperFacilREP janela;
    ASSERT_EQ(coleta(janela, false), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    // Batches of 10 start at NSR 1 and 11, and the last asks for just the 2 records left from 21.
    EXPECT_EQ(pedidos(),
              QList<QByteArray>({"0+RQ+0+R", "0+RR+00+N]10]1", "0+RR+00+N]10]11", "0+RR+00+N]2]21"}));
    EXPECT_EQ(cabecalho().size(), 232);
    EXPECT_TRUE(cabecalho().startsWith("0000000001112345678000199000000000000EMPRESA DE TESTE LTDA"));

    // The 22 records are already stored, yet the file is written again, now with the 298-character
    // header in place of the 232-character one.
    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(cabecalho().size(), 298);
    // Two dates of ten characters side by side, both the day the records carry.
    EXPECT_EQ(cabecalho().mid(206, 20), "2024-02-012024-02-01");
    EXPECT_EQ(armazenadas(), doRelogio(1, 22));
}

// A record that is no record of its type is read again, renewed, in the same run, kept as it
// came, told once and passed; the next run does not ask for it again. (The first run
// stopped there and the second decided.)
TEST_F(ColetaSuperfacilTest, RegistroForaDoTamanhoDoTipoGuardadoEPassado)
{
    // The refused lines go to a file in this global folder, so it points at the test's temporary
    // one. The guard puts the old value back even when an ASSERT leaves the test early.
    const QString pastaAnterior = std::exchange(Globais::PastaSistema, pasta.path() + u'/');
    const auto restaura = qScopeGuard([&] { Globais::PastaSistema = pastaAnterior; });
    // 50 characters less 4 gives 46, which matches neither of the two lengths the message names.
    relogio.memoria.registros[15].chop(4); // without its CRC
    const QByteArray comoVeio = relogio.memoria.registros[15];
    TfmSuperFacilREP janela;
    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(janela.mmStatus(),
              QStringList{QStringLiteral("Registro de NSR 15 recusado: O equipamento enviou o registro de NSR 15 com 46 "
                                         "caracteres; um registro do tipo 3 tem 34 (Portaria 1510) ou 50 (Portaria "
                                         "671). Guardado como veio em %1recusados%2.err; não será pedido de novo.")
                              .arg(Globais::PastaSistema)
                              .arg(idColetor)});
    QList<QByteArray> esperadas = doRelogio(1, 22);
    // Index 14 is NSR 15, the one record that must not reach tbafd.
    esperadas.removeAt(14);
    EXPECT_EQ(armazenadas(), esperadas);
    EXPECT_EQ(LeArquivo(pasta.filePath(QStringLiteral("recusados%1.err").arg(idColetor))).count(" - " + comoVeio + "\n"),
              1);

    relogio.memoria.adicionaMarcacoes(1);
    const qsizetype antes = relogio.requisicoes().size();
    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    // The run starts at NSR 22, already stored, and goes on to the new 23. NSR 15 is still absent
    // from tbafd but is not asked for.
    EXPECT_EQ(pedidos(antes), QList<QByteArray>({"0+RQ+0+R", "0+RR+00+N]1]22", "0+RR+00+N]1]23"}));
    EXPECT_TRUE(janela.mmStatus().isEmpty());
}

// "No events" (28) for a batch the clock holds records of is "no record": its NSRs are
// asked one by one and collected in the same run. (The family ended the exchange on 28:
// the run stopped with "Equipamento não possui eventos" and the rule never saw it.) A
// skipped NSR answered 28 is recorded as skipped in one run; a clock that answers 28 to
// everything has no record to give: "Equipamento não possui eventos" and no file.
TEST_F(ColetaSuperfacilTest, SemEventosENaoHaRegistroEOSemEventosDeVerdade)
{
    // Counted from 1: the opening request, the batch from NSR 1, then this one.
    relogio.falhaNaRequisicao(3, Falha::CodigoErro, 28); // the batch from NSR 11
    TfmSuperFacilREP janela;
    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(armazenadas(), doRelogio(1, 22));
    EXPECT_TRUE(FaixasRecusadas(conexao(), idColetor).isEmpty());
    EXPECT_TRUE(QFile::exists(coleta_.arquivo));

    relogio.memoria.adicionaMarcacoes(10);
    // Leaves a hole among the ten new records, 23 to 32, so that the clock truly has nothing to
    // give for NSR 27.
    relogio.memoria.registros.remove(27);
    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    QList<QByteArray> esperadas = doRelogio(1, 32);
    esperadas.removeAt(26);
    EXPECT_EQ(armazenadas(), esperadas);
    EXPECT_EQ(FaixasRecusadas(conexao(), idColetor), (QList<FaixaNsr>{{27, 27}}));

    // Forgets the stored, refused and doubtful NSRs, so the next run begins as a first collection.
    for (const char* tabela : {"tbafd", "tbafdrecusado", "tbafdduvida"})
        banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
    // The file of the earlier runs would otherwise still be there and defeat the last check.
    QFile::remove(coleta_.arquivo);
    relogio.memoria.registros.clear();
    // The fake announces NSR 3 as its last although its memory is empty, so there are NSRs to ask
    // for and each gets no record.
    relogio.protocolo.ultimoAnunciado = 3;
    EXPECT_EQ(coleta(janela), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), 28);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Equipamento não possui eventos"));
    EXPECT_TRUE(armazenadas().isEmpty());
    EXPECT_FALSE(QFile::exists(coleta_.arquivo));
}

TEST_F(ColetaSuperfacilTest, CodigoLetrasNoLoteMostraErro7)
{
    // The batch of NSR 1 to 10 has been answered by then, so the failure falls on the batch from
    // 11.
    relogio.falhaNaRequisicao(3, Falha::CodigoLetras);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Mensagens::Tipo::Erro, QStringLiteral("erro 7"));
    TfmSuperFacilREP janela;
    EXPECT_EQ(coleta(janela), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Resposta inválida do equipamento. 10 registros gravados; a "
                                                    "próxima coleta continua do NSR 11."));
    EXPECT_EQ(mensagens.pendentes(), 0);
    // What came before the failure stays stored, in agreement with the 10 records the message
    // reports.
    EXPECT_EQ(armazenadas(), doRelogio(1, 10));
    EXPECT_TRUE(QFile::exists(coleta_.arquivo)) << "the file of what is stored";
    // The NSR named in the message is the one the next collection will find as first missing.
    EXPECT_EQ(PrimeiroNsrFaltante(conexao(), idColetor), 11);
}

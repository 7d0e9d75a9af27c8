/*
 * Runs the TfHexa dialog end to end: request in through Globais::DadosComando, session with the
 * fake clock, result out through the exec() code, CodigoRetorno, mmRetorno and the database. The
 * dialog takes its reply time and batch size from sistema.ini when it is built and keeps its
 * session between runs, so showing it again needs no new login. Tests that change the ini
 * therefore build the dialog afterwards.
 */
#include "drivers/henry/hexa/TfHexa.h"
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "drivers/henry/hexa/ComandosHexa.h"
#include "tests/drivers/henry/hexa/JanelaHexaTeste.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TfHexaTest : public JanelaHexaTeste
{
};

} // namespace

TEST_F(TfHexaTest, MostradaDeNovoUsaAMesmaConexao)
{
    TfHexa janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Comunicação com REP Hexa"));
    ASSERT_EQ(executa(janela, Hexa::RequisicaoLeDataHora()), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    EXPECT_EQ(janela.CodigoRetorno(), 0);
    EXPECT_EQ(janela.mmRetorno(), (QStringList{"01/02/24 10:20:30", "00/00/00", "00/00/00"}));

    // The same dialog a second time, with another request in DadosComando; the clock's own memory
    // shows that the request was obeyed.
    ASSERT_EQ(executa(janela, Hexa::RequisicaoDataHora(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))),
              QDialog::Accepted);
    EXPECT_EQ(relogio.memoria.dataHora, QStringLiteral("06/05/24 07:08:09"));
    EXPECT_EQ(relogio.conexoes(), 1);
    EXPECT_EQ(relogio.comandos().count("RA"), 1);

    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("select chave_publica from tbconfighexa where idcoletor = %1").arg(idColetor)));
    ASSERT_TRUE(q.next()) << "the key of the clock dmDados->tbColetor stands on is pinned";
    EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("SHA256:")));
}

TEST_F(TfHexaTest, PassoQueFalhaTerminaComCancel)
{
    relogio.senha = QStringLiteral("outra");
    TfHexa janela;
    EXPECT_EQ(executa(janela, Hexa::RequisicaoLeDataHora()), QDialog::Rejected);
    // The clock's refusal of the login reaches the caller unchanged, as the code and its text.
    EXPECT_EQ(janela.CodigoRetorno(), 4);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Não está autorizado para este comando"));
}

TEST_F(TfHexaTest, ColetaNoEquipamentoDoConjuntoCompartilhadoEmLotesDoSistemaIni)
{
    relogio.memoria.adicionaMarcacoes(12);
    TfHexa janela;
    EmpregadorAFD empregador;
    empregador.codigoColetor = QStringLiteral("00004004330054321");
    janela.DefineColeta({pasta.filePath(QStringLiteral("afd.txt")), false, {}, empregador});
    // The R status request run with type R starts a whole collection: the records are fetched in
    // batches, stored in tbafd and written to the file given to DefineColeta.
    ASSERT_EQ(executa(janela, Hexa::RequisicaoStatus(u'R'), QStringLiteral("R")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    QList<QByteArray> lotes;
    for (const auto& r : relogio.requisicoes()) {
        if (r.comando == "RR")
            lotes << r.texto;
    }
    // Twelve records in batches of 7, the size SetUp wrote in the ini: 7 from number 1, then the 5
    // left from number 8.
    EXPECT_EQ(lotes, (QList<QByteArray>{"01+RR+00+N+7]1", "01+RR+00+N+5]8"}));
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(idColetor)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("afd.txt"))));
}

TEST_F(TfHexaTest, ValoresDoSistemaIni)
{
    struct Caso
    {
        QString timeout;
        QString registros;
        int respostaMs;
        int porLote;
    };
    // A time-out that is zero or not a number falls back on 5000 ms, and an empty batch size on
    // 10; 1000 is the largest size accepted.
    for (const Caso& caso :
         {Caso{"250", "7", 250, 7}, Caso{"0", "1000", 5000, 1000}, Caso{"abc", "", 5000, 10}}) {
        defineIni(caso.timeout, caso.registros);
        TfHexa janela;
        EXPECT_EQ(janela.driver().sessao().tempos().respostaMs, caso.respostaMs)
            << caso.timeout.toStdString();
        EXPECT_EQ(janela.driver().RegistrosPorLote(), caso.porLote) << caso.registros.toStdString();
    }
}

TEST_F(TfHexaTest, RegistrosPorLoteInvalidoRecusaAColeta)
{
    relogio.memoria.adicionaMarcacoes(12);
    const QString arquivo = pasta.filePath(QStringLiteral("afd.txt"));
    // Values outside 1 to 1000 on either side, plain text, the largest 32-bit int and a number too
    // big for it. None is replaced by the default of 10, and the message quotes the value as
    // written.
    for (const QString& valor :
         {QStringLiteral("-3"), QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("1001"),
          QStringLiteral("2147483647"), QStringLiteral("99999999999")}) {
        SCOPED_TRACE(valor.toStdString());
        defineIni(QStringLiteral("300"), valor);
        TfHexa janela;
        janela.DefineColeta({arquivo, false, {}, {}});
        EXPECT_EQ(executa(janela, Hexa::RequisicaoStatus(u'R'), QStringLiteral("R")), QDialog::Rejected);
        EXPECT_EQ(janela.CodigoRetorno(), -1);
        EXPECT_EQ(janela.TextoRetorno(),
                  QStringLiteral("Quantidade de registros por lote inválida: %1 ([COMUNICA] NUMREGISTROHEXA; "
                                 "de 1 a 1000).")
                      .arg(valor));
        // The other commands do not use the setting.
        EXPECT_EQ(executa(janela, Hexa::RequisicaoLeDataHora()), QDialog::Accepted)
            << janela.TextoRetorno().toStdString();
    }
    // The refusal comes before the clock is asked for records and before the output file is
    // created.
    EXPECT_EQ(relogio.comandos().count("RR"), 0);
    EXPECT_FALSE(QFile::exists(arquivo));
}

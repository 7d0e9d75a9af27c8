/*
 * Checks the step between a collection request and the AFD writer: the employer is read from a
 * query row, the filter from typed text, and the file is written from both. Results are compared
 * with the reference files that the writer's own tests use. The last test changes one request step
 * by step, so each check relies on the file left by the step before.
 */
#include "drivers/afd/ColetaAFD.h"
#include "tests/drivers/afd/DadosAFD.h"
#include "tests/support/TextoDoErro.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ColetaAFD, EmpregadorDaLinhaDaConsulta)
{
    QSqlRecord registro;
    // The field takes the type of its value, so a null QString still makes a typed column that
    // holds null.
    const auto coluna = [&registro](const char* nome, const QVariant& valor) {
        QSqlField campo(QString::fromLatin1(nome), valor.metaType());
        campo.setValue(valor);
        registro.append(campo);
    };
    coluna("idempresa", 7);
    coluna("TipoPessoaFJ", QStringLiteral("F"));
    coluna("cpfcnpj", QStringLiteral("12345678901"));
    coluna("cei", QVariant(QMetaType::fromType<QString>())); // null
    coluna("razaosocial", QStringLiteral("JOÃO DA SILVA"));
    coluna("codigocoletor", QStringLiteral("00004004330012345"));
    const EmpregadorAFD empregador = EmpregadorDoRegistro(registro);
    EXPECT_EQ(empregador.tipoPessoa, QStringLiteral("F"));
    EXPECT_EQ(empregador.cpfCnpj, QStringLiteral("12345678901"));
    EXPECT_EQ(empregador.cei, QString());
    EXPECT_EQ(empregador.razaoSocial, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(empregador.codigoColetor, QStringLiteral("00004004330012345"));

    // A row without the expected columns gives empty fields, not an error.
    const EmpregadorAFD vazio = EmpregadorDoRegistro(QSqlRecord());
    EXPECT_TRUE(vazio.tipoPessoa.isEmpty() && vazio.cpfCnpj.isEmpty() && vazio.razaoSocial.isEmpty());
}

TEST(ColetaAFD, DataDoFiltroLidaSoComACaixaMarcada)
{
    ColetaAFD coleta;
    // With filtrarPorData left unset the text is not read, so an unfilled mask is no error and
    // means no filter.
    coleta.data = QStringLiteral("__/__/____ __:__");
    std::optional<FiltroAFD> filtro = FiltroDaColeta(coleta);
    ASSERT_TRUE(filtro);
    EXPECT_EQ(filtro->forma, FiltroAFD::Forma::Nenhum);

    coleta.filtrarPorData = true;
    coleta.data = QStringLiteral("10/03/2024 08:05");
    filtro = FiltroDaColeta(coleta);
    ASSERT_TRUE(filtro);
    EXPECT_EQ(filtro->forma, FiltroAFD::Forma::PosteriorA);
    EXPECT_EQ(filtro->momento.date(), QDate(2024, 3, 10));
    EXPECT_EQ(filtro->momento.time(), QTime(8, 5));

    // Width alone does not decide: "+1/03/2024 08:00" and "10-03-2024 8h00m" have the 16
    // characters of a good value and are still refused. An unfilled mask is refused too once the
    // filter is on.
    for (const char* invalida :
         {"__/__/____ __:__", "31/02/2024 08:00", "10/03/2024 24:00", "10/13/2024 08:00", "1/03/2024 08:00",
          "+1/03/2024 08:00", "10/03/2024 08:00:00", "10-03-2024 8h00m"}) {
        coleta.data = QString::fromLatin1(invalida);
        EXPECT_FALSE(FiltroDaColeta(coleta)) << invalida;
    }
}

TEST(ColetaAFD, OsDriversGravamPeloContratoDaJanela)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The date is filled in but the filter is off, so the first file must equal the unfiltered
    // reference.
    ColetaAFD coleta{pasta.filePath(QStringLiteral("AFD2403101200.TXT")), false,
                     QStringLiteral("10/03/2024 08:00"), Empregador};

    ASSERT_NO_THROW(GravaArquivoAFD(coleta, LayoutAFD::Portaria1510, Linhas1510, GravadoEm));
    EXPECT_EQ(LeArquivo(coleta.arquivo), LeArquivo(Referencia("afd1510-nenhum.txt")));

    coleta.filtrarPorData = true;
    ASSERT_NO_THROW(GravaArquivoAFD(coleta, LayoutAFD::Portaria671, Linhas671, GravadoEm));
    EXPECT_EQ(LeArquivo(coleta.arquivo), LeArquivo(Referencia("afd671-posterior.txt")));

    // A date that cannot be read is an error, and the file already there stays as it was.
    coleta.data = QStringLiteral("31/02/2024 08:00");
    EXPECT_EQ(TextoDoErro([&] { GravaArquivoAFD(coleta, LayoutAFD::Portaria671, Linhas671, GravadoEm); }),
              QStringLiteral("\"31/02/2024 08:00\" não é uma data e hora válida para o filtro."));
    // The content of the previous step is the proof here: a writer that opened the target before
    // reading the date would have emptied it.
    EXPECT_EQ(LeArquivo(coleta.arquivo), LeArquivo(Referencia("afd671-posterior.txt")));
    EXPECT_EQ(Conteudo(pasta.path()), QStringList{QStringLiteral("AFD2403101200.TXT")});
}

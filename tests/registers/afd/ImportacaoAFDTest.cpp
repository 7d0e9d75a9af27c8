#include "registers/afd/ImportacaoAFD.h"
#include "registers/afd/ArquivoAFDImportado.h"
#include "registers/afd/TfImportaAFD.h"
#include "registers/afd/TfSelecioneRelogio.h"

#include "core/Globais.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "tests/registers/tarvelon/AFDTeste.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>

using namespace AFDTeste;
using Mensagens::Tipo;

namespace {

const QString Rep1510 = QStringLiteral("00004000000001234");
const QString Rep671 = QStringLiteral("00004000000005678");

struct CasoCabecalho
{
    const char* nome;
    QByteArray linha;
    std::optional<QString> numero;
};

void PrintTo(const CasoCabecalho& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class CabecalhoTest : public ::testing::TestWithParam<CasoCabecalho>
{
};

INSTANTIATE_TEST_SUITE_P(
    Casos, CabecalhoTest,
    ::testing::Values(
        CasoCabecalho{"layout1510", cabecalho(QStringLiteral("12345678000190"), {}).toLatin1(), Rep1510},
        CasoCabecalho{"layout671", cabecalho671(QStringLiteral("12345678000190")).toLatin1(), Rep671},
        CasoCabecalho{"curto", cabecalho(QStringLiteral("12345678000190"), {}).left(200).toLatin1(),
                      std::nullopt},
        CasoCabecalho{"semCabecalho", ponto(1).toLatin1(), std::nullopt},
        CasoCabecalho{"repEmBranco", cabecalho(QStringLiteral("1"), {}, QString(17, u' ')).toLatin1(),
                      std::nullopt},
        CasoCabecalho{"repZerado", cabecalho671(QStringLiteral("1"), QString(17, u'0')).toLatin1(),
                      std::nullopt},
        CasoCabecalho{"vazio", QByteArray(), std::nullopt},
        CasoCabecalho{"nsrZeradoDeOutroTipo",
                      (QStringLiteral("0000000003") + cabecalho(QStringLiteral("12345678000190"), {}).mid(10))
                          .toLatin1(),
                      std::nullopt}));

TEST_P(CabecalhoTest, NumeroREPDoCabecalho)
{
    EXPECT_EQ(ArquivoAFDImportado::NumeroREPDoCabecalho(GetParam().linha), GetParam().numero);
}

TEST(ArquivoAFDImportadoTest, UltimoCabecalhoELinhasDePonto)
{
    const QList<QByteArray> linhas = ArquivoAFDImportado::Linhas(arquivo(
        {cabecalho(QStringLiteral("12345678000190"), {}), ponto(1), cabecalho671(QStringLiteral("1")), ponto(2),
         trailer(0, 2, 0, 0)}));
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas.at(1), ponto(1).toLatin1()); // no CR left
    EXPECT_EQ(ArquivoAFDImportado::NumeroREP(linhas), Rep671);

    const ArquivoAFDImportado::LinhaLida lida = ArquivoAFDImportado::Le(ponto(7).toLatin1());
    ASSERT_TRUE(lida.registro);
    EXPECT_EQ(lida.registro->nsr, 7);
    EXPECT_EQ(lida.registro->linha, ponto(7).toLatin1());
    EXPECT_TRUE(lida.defeito.isEmpty());
    for (const QByteArray& passada :
         {cabecalho(QStringLiteral("1"), {}).toLatin1(), trailer(0, 1, 0, 0).toLatin1(),
          (trailer(0, 1, 0, 0).chopped(1) + QStringLiteral("000000002000000003") + u'9').toLatin1(), QByteArray()}) {
        const ArquivoAFDImportado::LinhaLida l = ArquivoAFDImportado::Le(passada);
        EXPECT_FALSE(l.registro) << passada.constData();
        EXPECT_TRUE(l.defeito.isEmpty()) << passada.constData();
    }
    for (const QByteArray& recusada :
         {QByteArray("00000001a3020120260800"), QByteArray("12345"), QByteArray(" 00000001"),
          ponto(999999999).toLatin1(), QByteArray("999999999"), (trailer(0, 1, 0, 0) + u'9').toLatin1()}) {
        const ArquivoAFDImportado::LinhaLida l = ArquivoAFDImportado::Le(recusada);
        EXPECT_FALSE(l.registro) << recusada.constData();
        EXPECT_FALSE(l.defeito.isEmpty()) << recusada.constData();
    }
}

class ImportacaoAFDTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela :
             {"tbafd", "tbempresarep", "tbconfighexa", "tbconfigrepsup", "tbconfigprisma", "tbcoletor"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        Globais::IdEmpresaAtual = 4;
        ASSERT_TRUE(pasta_.isValid());
    }

    int coletor(const QString& modelo, const QString& codigo = {})
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, codigocoletor, ativo) values "
                                 "('R', :m, :c, 'S')"));
        q.bindValue(QStringLiteral(":m"), modelo);
        q.bindValue(QStringLiteral(":c"), codigo);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }

    QString grava(const QStringList& linhas)
    {
        const QString caminho = pasta_.filePath(QStringLiteral("afd.txt"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivo(linhas));
        return caminho;
    }

    QStringList armazenadas(int idColetor)
    {
        QStringList linhas;
        for (const QByteArray& l : LinhasArmazenadas(conexao(), idColetor))
            linhas.append(QString::fromLatin1(l));
        return linhas;
    }

    int contaColetores()
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select count(*) from tbcoletor"));
        q.next();
        return q.value(0).toInt();
    }

    // Opens the window, types the path and clicks "&Importar" on its toolbar.
    void importa(const QString& caminho, TfImportaAFD::EscolheModelo escolhe = [](QWidget*) {
        return std::optional<QString>();
    })
    {
        TfImportaAFD janela(conexao(), std::move(escolhe));
        janela.show();
        QTest::keyClicks(janela.Edit1, caminho);
        auto* barra = janela.findChild<QToolBar*>();
        ASSERT_TRUE(barra);
        QWidget* botao = barra->widgetForAction(janela.actImportar);
        ASSERT_TRUE(botao);
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_TRUE(janela.actImportar->isEnabled());
        EXPECT_FALSE(janela.ProgressBar1->isVisible());
    }

    QTemporaryDir pasta_;
};

} // namespace

TEST_F(ImportacaoAFDTest, HexaPeloNumeroDoREPGravaUmaVez)
{
    const int hexa = coletor(QStringLiteral("HEXA"));
    const int outro = coletor(QStringLiteral("PRISMA"), Rep1510); // tbconfighexa comes first
    banco().executar(
        QStringLiteral("insert into tbconfighexa (idcoletor, nr_rep) values (%1, '%2')").arg(hexa).arg(Rep1510));
    const QString caminho =
        grava({cabecalho(QStringLiteral("12345678000190"), {}), ponto(1), ponto(2), ponto(3), trailer(0, 3, 0, 0)});
    for (int vez = 0; vez < 2; ++vez) {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Importação concluída!"));
        importa(caminho);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(armazenadas(hexa), QStringList({ponto(1), ponto(2), ponto(3)}));
    EXPECT_TRUE(armazenadas(outro).isEmpty());
}

TEST_F(ImportacaoAFDTest, LinhaLongaDemaisEAvisadaEORestoGravado)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep671);
    const QString longa = ponto(2) + QString(600, u'X');
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    importa(grava({cabecalho671(QStringLiteral("12345678000190")), ponto(1), longa, ponto(3)}));
    EXPECT_EQ(armazenadas(relogio), QStringList({ponto(1), ponto(3)}));
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_EQ(mensagens.caixas().at(0).tipo, Tipo::Aviso);
    EXPECT_TRUE(mensagens.caixas().at(0).texto.contains(QStringLiteral("Linha 3: ")));
    EXPECT_EQ(mensagens.caixas().at(1).texto, QStringLiteral("Importação concluída!"));
}

TEST_F(ImportacaoAFDTest, RecusasAntesDeQualquerMudanca)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo inválido!"));
    importa(pasta_.filePath(QStringLiteral("nao-existe.txt")));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo informado não possui identificação do REP!"));
    importa(grava({ponto(1), ponto(2)}));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo informado não possui identificação do REP!"));
    importa(grava({cabecalho(QStringLiteral("1"), {}).left(195), ponto(1)}));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não é possível continuar sem incluir o REP."));
    importa(grava({cabecalho(QStringLiteral("1"), {}), ponto(1)}));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(contaColetores(), 0);
}

TEST_F(ImportacaoAFDTest, REPDesconhecidoViraRelogioDoModeloEscolhido)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Importação concluída!"));
    // The model dialog as the user sees it: "Hexa" clicked, then "OK".
    importa(grava({cabecalho(QStringLiteral("12345678000190"), {}), ponto(1), ponto(2)}), [](QWidget* pai) {
        TfSelecioneRelogio dialogo(pai);
        aoAbrirModal<TfSelecioneRelogio>([](TfSelecioneRelogio* d) {
            auto* hexa = d->findChild<QRadioButton*>(QStringLiteral("HEXA"));
            QTest::mouseClick(hexa, Qt::LeftButton, {}, QPoint(8, hexa->height() / 2));
            QTest::mouseClick(d->findChild<QAbstractButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        return dialogo.exec() == QDialog::Accepted ? std::optional(dialogo.Modelo()) : std::nullopt;
    });
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select c.idcoletor, c.descricao, c.codigocoletor, c.tipoequipamento, "
                                      "c.tipocomunicacao, c.portaip, r.idempresa from tbcoletor c "
                                      "left join tbempresarep r on r.idcoletor = c.idcoletor")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString().trimmed(), Rep1510);
    EXPECT_EQ(q.value(2).toString(), Rep1510);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("HEXA"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("T"));
    EXPECT_EQ(q.value(5).toString().trimmed(), QStringLiteral("3000"));
    EXPECT_EQ(q.value(6).toInt(), 4);
    EXPECT_EQ(armazenadas(q.value(0).toInt()), QStringList({ponto(1), ponto(2)}));
    EXPECT_FALSE(q.next());
}

TEST_F(ImportacaoAFDTest, LinhasQueNaoSaoRegistrosInteirosSaoNomeadasENadaGuardam)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    struct Ruim
    {
        const char* nome;
        QString linha;
        const char* motivo; // part of the reason given
    };
    const QString pontoCerto = ponto(20);
    const QList<Ruim> ruins{
        {"curta", QStringLiteral("0000000023"), "com 10 caracteres"},
        {"dezCaracteres", QStringLiteral("999999998X"), "tipo de registro inválido"},
        {"longa", ponto(21) + u' ', "com 35 caracteres"},
        {"dataQueNaoExiste", pontoCerto.left(10) + QStringLiteral("31022026") + pontoCerto.mid(18), "campo data inválido"},
        {"horaQueNaoExiste", pontoCerto.left(18) + QStringLiteral("2460") + pontoCerto.mid(22), "campo hora inválido"},
        {"letraNoNsr", QStringLiteral("00000A022") + pontoCerto.mid(9), "sem NSR válido"},
        {"letraNoPis", pontoCerto.left(30) + QStringLiteral("X") + pontoCerto.mid(31), "campo PIS inválido"},
        {"semTipo", QStringLiteral("000000024 020120260800012345678900XX"), "tipo de registro inválido"},
        {"operacaoDesconhecida", colaborador(25, u'X', QStringLiteral("12345678901")), "campo operação inválido"},
        {"671ComCpfComLetra",
         QStringLiteral("0000000263") + QStringLiteral("2026-02-01T08:00:00-0300") + QStringLiteral("01234567890Z") +
             QStringLiteral("1A2B"),
         "campo CPF inválido"},
        {"671ComFusoInvalido",
         QStringLiteral("0000000273") + QStringLiteral("2026-02-01T08:00:00 0300") + QStringLiteral("012345678901") +
             QStringLiteral("1A2B"),
         "campo data e hora inválido"},
        {"controle", colaborador(28, u'I', QStringLiteral("12345678901")).left(35) + QStringLiteral("FULANO\tTAL").leftJustified(52),
         "campo nome inválido"},
    };
    // NSR 3: the next in the file's sequence, after the two records taken.
    const QString ponto671 = QStringLiteral("0000000033") + QStringLiteral("2026-02-01T08:00:00-0300") +
                             QStringLiteral("012345678901") + QStringLiteral("1a2B");
    const QStringList boas{ponto(1), colaborador(2, u'I', QStringLiteral("12345678901")), ponto671};
    QStringList linhas{cabecalho(QStringLiteral("12345678000190"), {}), boas.at(0), boas.at(1)};
    for (const Ruim& ruim : ruins)
        linhas << ruim.linha;
    linhas << boas.at(2) << trailer(0, 2, 0, 1);

    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    importa(grava(linhas));
    EXPECT_EQ(armazenadas(relogio), boas);
    ASSERT_EQ(mensagens.caixas().size(), 2);
    const QString aviso = mensagens.caixas().at(0).texto;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("%1 linha(s) não foram importadas:").arg(ruins.size()))) << aviso.toStdString();
    for (int i = 0; i < ruins.size(); ++i) {
        const QString esperado = QStringLiteral("Linha %1: ").arg(i + 4);
        const qsizetype onde = aviso.indexOf(esperado);
        ASSERT_GE(onde, 0) << ruins.at(i).nome;
        const QString motivo = aviso.mid(onde, aviso.indexOf(u'\n', onde) - onde);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(ruins.at(i).motivo))) << ruins.at(i).nome << ": "
                                                                          << motivo.toStdString();
    }
    EXPECT_EQ(mensagens.caixas().at(1).texto, QStringLiteral("Importação concluída!"));
}

TEST_F(ImportacaoAFDTest, REPEmBrancoOuZeradoNaoIdentificaRelogioNemCriaOutro)
{
    coletor(QStringLiteral("PRISMA")); // an empty codigocoletor, which blanks would match
    for (const QString& rep : {QString(17, u' '), QString(17, u'0')}) {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo informado não possui identificação do REP!"));
        importa(grava({cabecalho(QStringLiteral("12345678000190"), {}, rep), ponto(1)}), [](QWidget*) {
            ADD_FAILURE() << "model asked";
            return std::optional(QStringLiteral("PRISMA"));
        });
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(contaColetores(), 1);
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tbafd")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(ImportacaoAFDTest, PrismaPeloNumeroDoREPDaSuaConfiguracao)
{
    const int prisma = coletor(QStringLiteral("PRISMA"), QStringLiteral("1")); // its own id, as the wizard keeps it
    banco().executar(
        QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '%2')").arg(prisma).arg(Rep671));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Importação concluída!"));
    importa(grava({cabecalho671(QStringLiteral("12345678000190")), ponto(1)}));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(contaColetores(), 1);
    EXPECT_EQ(armazenadas(prisma), QStringList({ponto(1)}));
}

namespace {

// One file of the tables below: the header, `registros`, the trailer; the clock holds
// the record `armazenado` before the import (none when 0).
struct CasoSequencia
{
    const char* nome;
    int armazenado;
    QStringList registros;
    QMap<int, QString> recusadas; // line number in the file (the header is line 1): its reason
};

} // namespace

// A record whose NSR leaps far past the file and the stored records, or whose NSR is
// 000000000 outside the header, is named in the warning and not stored; the records
// around it are.
TEST_F(ImportacaoAFDTest, NsrQueSaltaOuZeradoENomeadoENaoGravado)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    const auto salto = [](int nsr, int maior, int linhas) {
        return QStringLiteral("NSR %1 fora da sequência: o maior até aqui é %2 e o arquivo tem %3 linhas")
            .arg(nsr)
            .arg(maior)
            .arg(linhas);
    };
    const QList<CasoSequencia> casos{
        {"saltoNoMeio", 0, {ponto(1), ponto(2), ponto(999999998), ponto(3)}, {{4, salto(999999998, 2, 6)}}},
        {"saltoNoFim", 0, {ponto(1), ponto(2), ponto(999999998)}, {{4, salto(999999998, 2, 5)}}},
        {"saltoPrimeiro", 0, {ponto(999999998), ponto(1), ponto(2)}, {{2, salto(999999998, 0, 5)}}},
        {"saltoAlemDoArmazenado",
         500,
         {ponto(501), ponto(502), ponto(900000000)},
         {{4, salto(900000000, 502, 5)}}},
        // Five lines: 8 is past 2 + 5.
        {"saltoLogoAlemDoLimite", 0, {ponto(1), ponto(2), ponto(8)}, {{4, salto(8, 2, 5)}}},
        {"doisSaltos",
         0,
         {ponto(1), ponto(700000000), ponto(2), ponto(800000000)},
         {{3, salto(700000000, 1, 6)}, {5, salto(800000000, 2, 6)}}},
        {"nsrZeradoForaDoCabecalho",
         0,
         {ponto(1), ponto(0), ponto(2)},
         {{3, QStringLiteral("sem NSR válido")}}},
        // Lines that start as the trailer but are none.
        {"nsrDoTrailerForaDoTrailer",
         0,
         {ponto(1), ponto(999999999), QStringLiteral("999999999"), ponto(2)},
         {{3, QStringLiteral("sem NSR válido")}, {4, QStringLiteral("sem NSR válido")}}},
        // Nine lines: a well-formed pair after the file's five records, each following
        // the other, is no numbering of the file's.
        {"parForjadoDepoisDosRegistros",
         0,
         {ponto(1), ponto(2), ponto(3), ponto(4), ponto(5), ponto(999999997), ponto(999999998)},
         {{7, salto(999999997, 5, 9)}, {8, salto(999999998, 5, 9)}}},
        {"parForjadoAntesDosRegistros",
         0,
         {ponto(999999997), ponto(999999998), ponto(1), ponto(2), ponto(3)},
         {{2, salto(999999997, 0, 7)}, {3, salto(999999998, 0, 7)}}},
        // Eleven lines: steps of 5 that each follow the one before climb no further.
        {"cadeiaDePassos",
         0,
         {ponto(1), ponto(2), ponto(3), ponto(4), ponto(5), ponto(1005), ponto(1010), ponto(1015), ponto(1020)},
         {{7, salto(1005, 5, 11)}, {8, salto(1010, 5, 11)}, {9, salto(1015, 5, 11)}, {10, salto(1020, 5, 11)}}},
        {"cadeiaDepoisDeUmRegistro",
         0,
         {ponto(1), ponto(1005), ponto(1010), ponto(1015), ponto(1020)},
         {{3, salto(1005, 1, 7)}, {4, salto(1010, 1, 7)}, {5, salto(1015, 1, 7)}, {6, salto(1020, 1, 7)}}},
        // A gap in the middle of the file wider than its lines: only a file's first record
        // may start past the records before it.
        {"lacunaNoMeioAlemDasLinhas",
         0,
         {ponto(1), ponto(2), ponto(500), ponto(501)},
         {{4, salto(500, 2, 6)}, {5, salto(501, 2, 6)}}},
        {"lacunaDepoisDoPrimeiro",
         0,
         {ponto(1), ponto(9000), ponto(9001), ponto(9002)},
         {{3, salto(9000, 1, 6)}, {4, salto(9001, 1, 6)}, {5, salto(9002, 1, 6)}}},
    };
    for (const CasoSequencia& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco().executar(QStringLiteral("delete from tbafd"));
        QStringList esperadas;
        if (caso.armazenado > 0) {
            GravaRegistrosAFD(conexao(), relogio)
                .grava({{caso.armazenado, ponto(caso.armazenado).toLatin1()}});
            esperadas << ponto(caso.armazenado);
        }
        QStringList linhas{cabecalho(QStringLiteral("12345678000190"), {})};
        linhas << caso.registros << trailer(0, int(caso.registros.size()), 0, 0);
        for (int i = 0; i < caso.registros.size(); ++i) {
            if (!caso.recusadas.contains(i + 2))
                esperadas << caso.registros.at(i);
        }
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        importa(grava(linhas));
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(armazenadas(relogio), esperadas);
        EXPECT_EQ(mensagens.caixas().size(), 2);
        if (mensagens.caixas().size() != 2)
            continue;
        EXPECT_EQ(mensagens.caixas().at(0).tipo, Tipo::Aviso);
        const QString aviso = mensagens.caixas().at(0).texto;
        EXPECT_TRUE(
            aviso.startsWith(QStringLiteral("%1 linha(s) não foram importadas:").arg(caso.recusadas.size())))
            << aviso.toStdString();
        for (auto recusada = caso.recusadas.cbegin(); recusada != caso.recusadas.cend(); ++recusada)
            EXPECT_TRUE(aviso.split(u'\n').contains(
                QStringLiteral("Linha %1: %2").arg(recusada.key()).arg(recusada.value())))
                << aviso.toStdString();
        EXPECT_EQ(mensagens.caixas().at(1).texto, QStringLiteral("Importação concluída!"));
    }
}

// A file that starts past the stored records, a gap within the file's number of lines
// and a file of records already stored import whole, without a warning.
TEST_F(ImportacaoAFDTest, ArquivoQueComecaAdiantadoELacunaDentroDasLinhasEntramInteiros)
{
    const int relogio = coletor(QStringLiteral("PRISMA"), Rep1510);
    const QList<CasoSequencia> casos{
        {"comecaAdiantado", 0, {ponto(5000000), ponto(5000001), ponto(5000002)}, {}},
        {"comecaAlemDoArmazenado", 500, {ponto(90000), ponto(90001)}, {}},
        // Five lines: 7 is within 2 + 5.
        {"lacunaNoFimDentroDoLimite", 0, {ponto(1), ponto(2), ponto(7)}, {}},
        {"abaixoDoArmazenado", 900, {ponto(10), ponto(11), ponto(12)}, {}},
    };
    for (const CasoSequencia& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco().executar(QStringLiteral("delete from tbafd"));
        QStringList esperadas = caso.registros;
        if (caso.armazenado > 0) {
            GravaRegistrosAFD(conexao(), relogio)
                .grava({{caso.armazenado, ponto(caso.armazenado).toLatin1()}});
            esperadas << ponto(caso.armazenado);
        }
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Importação concluída!"));
        importa(grava(QStringList{cabecalho(QStringLiteral("12345678000190"), {})}
                      << caso.registros << trailer(0, int(caso.registros.size()), 0, 0)));
        EXPECT_EQ(mensagens.pendentes(), 0);
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(armazenadas(relogio), esperadas);
    }
}

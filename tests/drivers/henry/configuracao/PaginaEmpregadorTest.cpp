/*
 * Exercises the employer page straight against the database, with no window or clock. Each test
 * starts with one company linked to the clock, then stores a received employer, reads the labels
 * or prepares an employer for sending. The checks read the tables back through the suite's own
 * connection, so they see what was stored and not what the page holds in memory. Two rules run
 * through them: a received or chosen employer ends as the clock's only link, and a refused or
 * failed one changes nothing.
 */
#include "drivers/henry/configuracao/PaginaEmpregador.h"
#include "core/data/Dataset.h"
#include "core/db/ErroBanco.h"
#include "core/util/Erros.h"
#include "tests/drivers/henry/configuracao/ConfiguracaoTeste.h"

namespace {

class PaginaEmpregadorTest : public ConfiguracaoTeste
{
protected:
    void SetUp() override
    {
        // The base has to run first, because insereColetor writes through the data module that it
        // opens.
        ConfiguracaoTeste::SetUp();
        insereColetor(QStringLiteral("PRISMA"), 3000);
        outro = insereEmpresa(QStringLiteral("OUTRA LTDA"), QStringLiteral("99999999000191"));
        liga(outro, idColetor);
    }

    // Name, kind, document, CEI and workplace of the companies, by name.
    QStringList empresas() const
    {
        return banco().linhas(QStringLiteral("select concat_ws('|', razaosocial, tipopessoafj, cpfcnpj, "
                                             "coalesce(cei, ''), coalesce(localtrabalho, '')) "
                                             "from tbempresa order by 1"));
    }
    // Finding the row also moves the page's query to it. The position returned is what Vinculada,
    // ParaEnvio and VinculaSomente take.
    int linhaDe(PaginaEmpregador& pagina, const QString& razao) const
    {
        Dataset& q = pagina.qyEmpresa();
        EXPECT_TRUE(q.localizar(QStringLiteral("razaosocial"), razao)) << razao.toStdString();
        return q.posicao();
    }

    int outro = 0;
};

} // namespace

TEST_F(PaginaEmpregadorTest, EmpregadorRecebidoViraAUnicaEmpresaDoRelogio)
{
    // Same document as the first reply but another kind, CEI and workplace: those three are
    // overwritten, while the stored name wins over the one from the clock.
    const int existente = insereEmpresa(QStringLiteral("NOME GUARDADO"), QStringLiteral("12345678000195"),
                                        QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("VELHO"));
    struct Caso
    {
        QStringList linhas;
        QString esperada; // the company linked, as empresas() writes it
    };
    // The reply's fields are kind, document, CEI, name and workplace. Kind 1 is stored as J and 2
    // as F, and the document is filled with zeros on the left to fourteen digits: 98765432100
    // becomes 00098765432100. The last reply has only its kind; the missing fields count as empty,
    // so its all-zero document finds the company stored by the case before. The order of these
    // cases therefore matters.
    const Caso casos[] = {
        {{"1", "12345678000195", "123456789012", "NOME NO RELOGIO", "RUA NOVA"},
         "NOME GUARDADO|J|12345678000195|123456789012|RUA NOVA"},
        {{"2", "98765432100", "", "PESSOA FISICA", "SITIO"}, "PESSOA FISICA|F|00098765432100||SITIO"},
        {{"1", "", "", "SEM DOCUMENTO", ""}, "SEM DOCUMENTO|J|00000000000000||"},
        {{"1"}, "SEM DOCUMENTO|J|00000000000000||"},
    };
    for (const Caso& c : casos) {
        PaginaEmpregador pagina(*dm, idColetor);
        pagina.GravaRecebido(c.linhas);
        // Each round begins with a link in place, from SetUp or from the round before, so a size
        // of 1 proves that it was replaced and not added to.
        EXPECT_EQ(vinculadas().size(), 1);
        EXPECT_TRUE(empresas().contains(c.esperada)) << c.esperada.toStdString() << "\n"
                                                     << empresas().join(u'\n').toStdString();
        EXPECT_EQ(vinculadas(), QStringList{c.esperada.section(u'|', 0, 0)});
        EXPECT_GT(pagina.qyEmpresa().registros(), 0);
    }
    EXPECT_EQ(valor(QStringLiteral("select razaosocial from tbempresa where idempresa = %1").arg(existente)),
              QStringLiteral("NOME GUARDADO"));
    // The company rules after a post ran: every company has its monitoring row.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbempresa where idempresa not in "
                                   "(select idempresa from tbagendamonitora) and idempresa <> %1")
                        .arg(outro)),
              QStringLiteral("0"));
}

TEST_F(PaginaEmpregadorTest, DocumentoRecebidoQueNaoENumeroNaoMudaNada)
{
    const QStringList antes = empresas();
    // Punctuation, letters, fifteen digits where fourteen fit, and blanks among digits: each must
    // be refused before the links or companies are touched.
    for (const char* documento : {"12.345.678/0001-95", "ABC", "123456789012345", " 1 2"}) {
        PaginaEmpregador pagina(*dm, idColetor);
        EXPECT_THROW(pagina.GravaRecebido({"1", QString::fromLatin1(documento), "", "NOVA", ""}), ErroSistema)
            << documento;
    }
    EXPECT_EQ(empresas(), antes);
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("OUTRA LTDA")});
}

TEST_F(PaginaEmpregadorTest, FalhaDoBancoDesfazATrocaDosVinculos)
{
    PaginaEmpregador pagina(*dm, idColetor);
    // A workplace longer than its column fails the company write after the links went.
    EXPECT_THROW(pagina.GravaRecebido({"1", "12345678000195", "", "LONGA", QString(101, u'X')}), ErroBanco);
    // The old link has to come back, so removing links and writing the company must succeed or
    // fail together.
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("OUTRA LTDA")});
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbempresa where razaosocial = 'LONGA'")),
              QStringLiteral("0"));
    // The dataset belongs to the module and outlives the page, so the failure path must put its
    // Tag back to 0 as well.
    EXPECT_EQ(dm->tbEmpresa->Tag, 0);
}

TEST_F(PaginaEmpregadorTest, RotulosEVerdeSaoDaEmpresaLigadaAoRelogio)
{
    insereEmpresa(QStringLiteral("ALFA"), QStringLiteral("123"), QStringLiteral("J"), QStringLiteral("55"));
    PaginaEmpregador pagina(*dm, idColetor);
    pagina.Abre();
    ASSERT_EQ(pagina.qyEmpresa().registros(), 2);
    EXPECT_FALSE(pagina.Vinculada(linhaDe(pagina, QStringLiteral("ALFA"))));
    EXPECT_TRUE(pagina.Vinculada(linhaDe(pagina, QStringLiteral("OUTRA LTDA"))));
    // Besides giving the labels, the call must leave the company list standing on the linked row,
    // as the last check of this group confirms.
    PaginaEmpregador::Rotulos r = pagina.MostraEmpregador();
    EXPECT_EQ(r.tipoPessoa, QStringLiteral("JURIDICA"));
    EXPECT_EQ(r.razaoSocial, QStringLiteral("OUTRA LTDA"));
    EXPECT_EQ(r.documento, QStringLiteral("99999999000191"));
    EXPECT_EQ(pagina.qyEmpresa().texto(QStringLiteral("razaosocial")), QStringLiteral("OUTRA LTDA"));

    // A stored document that is no number keeps the label shown before.
    banco().executar(
        QStringLiteral("update tbempresa set cpfcnpj = '99.999', tipopessoafj = 'F' where idempresa = %1")
            .arg(outro));
    // The row was changed by SQL behind the page's back, so Abre has to read it again. The labels
    // shown before are then passed in, and only the document falls back to them; the kind follows
    // the new row.
    pagina.Abre();
    r = pagina.MostraEmpregador(r);
    EXPECT_EQ(r.tipoPessoa, QStringLiteral("FISICA"));
    EXPECT_EQ(r.documento, QStringLiteral("99999999000191"));

    banco().executar(QStringLiteral("delete from tbempresarep"));
    pagina.Abre();
    // With no link at all the old labels are not kept, although they are passed in: all three must
    // come back empty.
    r = pagina.MostraEmpregador(r);
    EXPECT_TRUE(r.razaoSocial.isEmpty() && r.documento.isEmpty() && r.tipoPessoa.isEmpty());
}

TEST_F(PaginaEmpregadorTest, EmpregadorEnviadoECpfComOnzeDigitosEVinculoUnico)
{
    // Stored with fourteen digits for a person: sending drops the three leading zeros and gives
    // the eleven of 12345678901.
    insereEmpresa(QStringLiteral("PESSOA"), QStringLiteral("00012345678901"), QStringLiteral("F"),
                  QStringLiteral("77"), QStringLiteral("CASA"));
    // Fourteen characters, so the length fits and only the dot makes it unfit for sending.
    insereEmpresa(QStringLiteral("PONTO"), QStringLiteral("1.345678000195"));
    const int segunda = insereEmpresa(QStringLiteral("SEGUNDA"), QStringLiteral("11111111000191"));
    // A second link, so that VinculaSomente has more than one to remove.
    liga(segunda, idColetor);
    PaginaEmpregador pagina(*dm, idColetor);
    pagina.Abre();

    const Prisma::Empregador fisica = pagina.ParaEnvio(linhaDe(pagina, QStringLiteral("PESSOA")));
    EXPECT_EQ(fisica.tipo, QStringLiteral("2"));
    EXPECT_EQ(fisica.documento, QStringLiteral("12345678901"));
    EXPECT_EQ(fisica.cei, QStringLiteral("77"));
    EXPECT_EQ(fisica.localTrabalho, QStringLiteral("CASA"));
    const Prisma::Empregador juridica = pagina.ParaEnvio(linhaDe(pagina, QStringLiteral("OUTRA LTDA")));
    EXPECT_EQ(juridica.tipo, QStringLiteral("1"));
    EXPECT_EQ(juridica.documento, QStringLiteral("99999999000191"));
    EXPECT_THROW(pagina.ParaEnvio(linhaDe(pagina, QStringLiteral("PONTO"))), ErroSistema);

    ASSERT_EQ(vinculadas().size(), 2);
    pagina.VinculaSomente(linhaDe(pagina, QStringLiteral("PESSOA")));
    EXPECT_EQ(vinculadas(), QStringList{QStringLiteral("PESSOA")});
    // Asked without another Abre, so VinculaSomente must also refresh what Vinculada answers from.
    EXPECT_TRUE(pagina.Vinculada(linhaDe(pagina, QStringLiteral("PESSOA"))));
    EXPECT_FALSE(pagina.Vinculada(linhaDe(pagina, QStringLiteral("SEGUNDA"))));
}

/*
 * Checks the path of an employer's data between a time clock and the database. The first tests are
 * plain calls: the person type sent to a clock, the document cut, padded and turned into a
 * comparison key, the reply of several drivers parsed into a DadosEmpregador, and the JSON built
 * from one for Control iD. The GravaRecebidoTest cases then pass such a record to GravaRecebido
 * and look at the outcome, the company rows and the links between companies and clocks. They share
 * the suite's database and the operator globals, which SetUp prepares and TearDown restores.
 */
#include "operations/empresa/EmpregadorRelogio.h"
#include "drivers/vendor/serialrep/ComandosREP.h"
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/util/Erros.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace EmpregadorRelogio;

// The clocks number the person type in two ways: the first four models take 1 for J and 2 for F,
// while REPIP and PRISMA take 0 and 1.
TEST(EmpregadorRelogio, TipoEnviadoNaFormaDeCadaModelo)
{
    struct Caso
    {
        const char* modelo;
        int j;
        int f;
    };
    for (const Caso& c : {Caso{"CI671", 1, 2}, Caso{"TOPD", 1, 2}, Caso{"CLASS", 1, 2}, Caso{"MDREP", 1, 2},
                          Caso{"REPIP", 0, 1}, Caso{"PRISMA", 0, 1}}) {
        const QString modelo = QString::fromLatin1(c.modelo);
        EXPECT_EQ(TipoEnviado(modelo, QStringLiteral("J")), c.j) << c.modelo;
        EXPECT_EQ(TipoEnviado(modelo, QStringLiteral("F")), c.f) << c.modelo;
        // A null type is sent as F, the same fallback that TipoPessoa applies when reading.
        EXPECT_EQ(TipoEnviado(modelo, QString()), c.f) << c.modelo;
    }
    // Reading goes by the digit "1" alone. Even the letter "J" yields F, so a value that is
    // already converted must not be passed through TipoPessoa again.
    EXPECT_EQ(TipoPessoa(QStringLiteral("1")), QStringLiteral("J"));
    for (const char* outro : {"2", "0", "", "J"})
        EXPECT_EQ(TipoPessoa(QString::fromLatin1(outro)), QStringLiteral("F")) << outro;
}

// Documents that name the same company once cut and padded, whatever the clock dropped.
TEST(EmpregadorRelogio, DocumentoNormalizadoEChaveDeVinteCaracteres)
{
    // The tipo here is the digit a clock reports, "1" or "2", not the letter kept in the database.
    struct Caso
    {
        const char* modelo;
        const char* tipo;
        const char* recebido;
        const char* normalizado;
    };
    // CI671 and CLASS are padded by type: 11 digits of type 1 grow to 14, and 9 digits of type 2
    // grow to 11. Fifteen digits of type 1 lose the last one. MDREP keeps its 11 digits although
    // the type is 1, and REPIP keeps its 14 although the type is 2, so those two rely on
    // ChaveDocumento for matching.
    for (const Caso& c :
         {Caso{"CI671", "1", "12345000190", "00012345000190"},
          Caso{"TOPD", "2", "12345678901", "12345678901"}, Caso{"CLASS", "2", "123456789", "00123456789"},
          Caso{"CLASS", "1", "123456789012345", "12345678901234"},
          Caso{"MDREP", "1", "12345000190", "12345000190"},
          Caso{"REPIP", "2", "00012345678901", "00012345678901"}}) {
        EXPECT_EQ(DocumentoRecebido(QString::fromLatin1(c.modelo), QString::fromLatin1(c.tipo),
                                    QString::fromLatin1(c.recebido)),
                  QString::fromLatin1(c.normalizado))
            << c.modelo << " " << c.recebido;
    }
    // Two documents are the same company when their keys are equal, whether the leading zeros were
    // stored, sent or dropped.
    EXPECT_EQ(ChaveDocumento(QStringLiteral("00012345000190")),
              ChaveDocumento(QStringLiteral("12345000190")));
    EXPECT_EQ(ChaveDocumento(QStringLiteral("00012345678901")),
              ChaveDocumento(QStringLiteral("12345678901")));
    // Zeros on the left fill the key to 20 characters: 11 digits here, so 9 zeros before them.
    EXPECT_EQ(ChaveDocumento(QStringLiteral("12345000190")), QStringLiteral("00000000012345000190"));
    EXPECT_NE(ChaveDocumento(QStringLiteral("12345000190")), ChaveDocumento(QStringLiteral("12345000191")));
    // A null document and one of zeros share a key, so a lookup by key could not tell a blank
    // employer from a zeroed one. SemEmpregador has to be asked first.
    EXPECT_EQ(ChaveDocumento(QString()), ChaveDocumento(QStringLiteral("00000000000000")));
    for (const char* vazio : {"", "   ", "0", "00000000000000"})
        EXPECT_TRUE(SemEmpregador(QString::fromLatin1(vazio))) << vazio;
    // One digit other than zero is enough to count as an employer; neither length nor check digits
    // matter here.
    for (const char* documento : {"1", "00000000000001", "12345000190"})
        EXPECT_FALSE(SemEmpregador(QString::fromLatin1(documento))) << documento;
}

TEST(EmpregadorRelogio, EmpregadorLidoDeCadaDriver)
{
    // Compares the five fields in one go. Name and workplace are decoded as UTF-8 because they may
    // hold accents; type, document and CEI are plain ASCII.
    const auto confere = [](const DadosEmpregador& e, const char* nome, const char* tipo,
                            const char* documento, const char* cei, const char* local) {
        EXPECT_EQ(e.razaosocial, QString::fromUtf8(nome));
        EXPECT_EQ(e.tipopessoafj, QString::fromLatin1(tipo));
        EXPECT_EQ(e.cpfcnpj, QString::fromLatin1(documento));
        EXPECT_EQ(e.cei, QString::fromLatin1(cei));
        EXPECT_EQ(e.localtrabalho, QString::fromUtf8(local));
    };
    // Control iD: numbers as they stand, never in exponent form.
    const std::optional<DadosEmpregador> id671 = RecebidoID671(QStringLiteral(
        R"({"company":{"tipo_doc":1,"cpf_cnpj":12345000190,"cei":0,"name":"AÇO \"X\"","address":"RUA 1"}})"));
    // Must be an ASSERT: the optional is dereferenced on the next line.
    ASSERT_TRUE(id671);
    // The JSON number has lost its leading zeros, so the 11 digits of a tipo_doc 1 come back
    // padded to 14. A numeric cei of 0 becomes the text "0", not an empty field.
    confere(*id671, "AÇO \"X\"", "J", "00012345000190", "0", "RUA 1");
    // Valid JSON without a company and text that is not JSON both give no value, rather than an
    // employer with blank fields.
    EXPECT_FALSE(RecebidoID671(QStringLiteral(R"({"users":[]})")));
    EXPECT_FALSE(RecebidoID671(QStringLiteral("saida")));

    // Top Data: CPF wins when both tags are filled.
    confere(RecebidoTopData(
                QStringLiteral("<RazaoSocial>TOP</RazaoSocial><Local>SALA</Local><CNPJ>12345000190</CNPJ>"
                               "<CPF></CPF><CEI>7</CEI>")),
            "TOP", "J", "00012345000190", "7", "SALA");
    // The filled CPF also decides the type: the result is F and the 99 in the CNPJ tag is ignored.
    confere(RecebidoTopData(QStringLiteral("<RazaoSocial>TOP</RazaoSocial><Local></Local><CNPJ>99</CNPJ>"
                                           "<CPF>12345678901</CPF><CEI></CEI>")),
            "TOP", "F", "12345678901", "", "");

    // The list is positional: document, type digit, name, workplace, CEI.
    confere(RecebidoIDClass({QStringLiteral("123456789"), QStringLiteral("2"), QStringLiteral("CLASSE"),
                             QStringLiteral("GALPAO"), QStringLiteral("55")}),
            "CLASSE", "F", "00123456789", "55", "GALPAO");
    // Missing positions read as blank. A blank type falls back to F, whose padding turns the blank
    // document into 11 zeros.
    confere(RecebidoIDClass({}), "", "F", "00000000000", "", "");

    // After the "0;" status come type, name, document, CEI and workplace. The split stops at the
    // fifth field, so the bar in "RUA|10" stays in the workplace, and the spaces around the name
    // and at the end are trimmed.
    const std::optional<DadosEmpregador> serial =
        RecebidoREPSerial(QStringLiteral("0;1|  SERIAL LTDA  |12345678000195|000000000000|RUA|10  "));
    ASSERT_TRUE(serial);
    confere(*serial, "SERIAL LTDA", "J", "12345678000195", "000000000000", "RUA|10");
    // The type digit decides, not the length: a CPF sent in 14 characters is still F.
    const std::optional<DadosEmpregador> cpf = RecebidoREPSerial(QStringLiteral("0;2|P|00012345678901|0|L"));
    ASSERT_TRUE(cpf);
    EXPECT_EQ(cpf->tipopessoafj, QStringLiteral("F"));
    // Refused in turn: no text, a status with no data, a status other than 0, too few fields, and
    // a type longer than one digit.
    for (const char* ruim : {"", "0;", "1;Erro", "0;1|NOME|DOC", "0;12|A|B|C|D"})
        EXPECT_FALSE(RecebidoREPSerial(QString::fromLatin1(ruim))) << ruim;
}

// The employer block of a serial REP, through the result text its driver leaves, is
// read back field for field, a "|" in the name included.
TEST(EmpregadorRelogio, EmpregadorDoREPSerialVoltaPeloTextoDoResultado)
{
    // Fixed-width layout: 1 for the type, 150 for the name, 14 for the document, 12 for the CEI
    // and 100 for the workplace, 277 bytes before the line end. A width changed here shifts the
    // fields after it.
    const QByteArray bloco = "1" + QByteArray("LOJA|A").leftJustified(150, ' ') + "12345678000195" +
                             "000000000123" + QByteArray("RUA 1").leftJustified(100, ' ') + "\r\n";
    const auto empregador = ComandosREP::LeEmpregador(bloco);
    ASSERT_TRUE(empregador);
    const std::optional<DadosEmpregador> lido =
        EmpregadorRelogio::RecebidoREPSerial(ComandosREP::RetornoEmpregador(*empregador));
    ASSERT_TRUE(lido);
    // The bar separates fields in the result text, so one inside the name would push the later
    // fields out of place. It comes back as a space.
    EXPECT_EQ(lido->razaosocial, QStringLiteral("LOJA A"));
    EXPECT_EQ(lido->tipopessoafj, QStringLiteral("J"));
    EXPECT_EQ(lido->cpfcnpj, QStringLiteral("12345678000195"));
    EXPECT_EQ(lido->cei, QStringLiteral("000000000123"));
    EXPECT_EQ(lido->localtrabalho, QStringLiteral("RUA 1"));
}

TEST(EmpregadorRelogio, EmpresaDoControlIdEmOrdemComNumerosEAspasEscapadas)
{
    // Fields in order: name, type, document, CEI, workplace. The null CEI is deliberate, since it
    // must go out as 0.
    const DadosEmpregador empresa{QStringLiteral("ACME \"MATRIZ\" \\ LTDA"), QStringLiteral("J"),
                                  QStringLiteral("00012345000190"), QString(), QStringLiteral("RUA 1")};
    // The whole byte string is compared, so key order and spacing count as well. The document goes
    // as a number, which drops its three leading zeros, and the quotes and backslash of the name
    // are escaped.
    EXPECT_EQ(EmpresaID671(empresa, QStringLiteral("12345678901")),
              QByteArray(R"({"tipo_doc":1,"cpf_cnpj":12345000190,"cei":0,"cpf":12345678901,)"
                         R"("name":"ACME \"MATRIZ\" \\ LTDA","address":"RUA 1"})"));
    DadosEmpregador pessoa = empresa;
    pessoa.tipopessoafj = QStringLiteral("F");
    pessoa.cei = QStringLiteral("123456789012");
    EXPECT_TRUE(EmpresaID671(pessoa, QStringLiteral("12345678901")).startsWith(R"({"tipo_doc":2,)"));
    // Twelve digits exceed a 32-bit integer, yet the CEI must go out in full and without quotes.
    EXPECT_TRUE(EmpresaID671(pessoa, QStringLiteral("12345678901")).contains(R"("cei":123456789012,)"));

    // Not digits: refused before anything goes out, naming the field and never the value.
    struct Caso
    {
        const char* documento;
        const char* cei;
        const char* cpf;
        const char* campo;
    };
    // One field is wrong in each case: a document with punctuation or blank, a CEI with a hyphen,
    // then a responsible CPF that is blank, has 10 digits or is punctuated. A blank CEI is
    // accepted, a blank document or CPF is not.
    for (const Caso& c :
         {Caso{"12.345.000/0190", "", "12345678901", "CPF/CNPJ"}, Caso{"", "", "12345678901", "CPF/CNPJ"},
          Caso{"12345000190", "12-3", "12345678901", "CEI"}, Caso{"12345000190", "", "", "CPFResponsavel"},
          Caso{"12345000190", "", "1234567890", "CPFResponsavel"},
          Caso{"12345000190", "", "123.456.789-01", "CPFResponsavel"}}) {
        DadosEmpregador e = empresa;
        e.cpfcnpj = QString::fromLatin1(c.documento);
        e.cei = QString::fromLatin1(c.cei);
        try {
            EmpresaID671(e, QString::fromLatin1(c.cpf));
            // Reached only when nothing was thrown, which would let a malformed value through to
            // the clock.
            ADD_FAILURE() << c.documento << " " << c.cei << " " << c.cpf;
        } catch (const ErroSistema& erro) {
            EXPECT_TRUE(erro.mensagem().contains(QString::fromLatin1(c.campo)))
                << erro.mensagem().toStdString();
            // Any text contains the empty string, so the check for a leaked value makes sense only
            // when there is a document.
            if (*c.documento) {
                EXPECT_FALSE(erro.mensagem().contains(QString::fromLatin1(c.documento)));
            }
        }
    }
}

namespace {

// A data module on the suite's database; three companies, the clock 9 linked to two of them.
class GravaRecebidoTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // Clears what earlier tests left. The three tables that refer to a company by idempresa
        // are emptied before tbempresa itself.
        for (const char* tabela : {"tbempresarep", "tbempresapermisso", "tbagendamonitora", "tbempresa"})
            banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
        ASSERT_TRUE(pasta.isValid());
        // The module gets a connection of its own, under its own name but with the suite's
        // parameters. Rows inserted by the helpers must therefore be committed before
        // GravaRecebido can see them.
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_empregador"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        dmDados = dm.get();
        // Two documents are stored with extra leading zeros, so that the shorter forms sent by the
        // tests match only through the key.
        cnpj = empresa("CNPJ COM ZEROS", "J", "00012345000190");
        cpf = empresa("PESSOA", "F", "00012345678901");
        outra = empresa("OUTRA", "J", "99999999000191");
        for (int id : {cnpj, outra})
            banco().executar(
                QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, 9)").arg(id));
        // Clock 8 is the control: its link must survive whatever is done to clock 9.
        banco().executar(
            QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, 8)").arg(cpf));
        // The old globals are kept for TearDown. Tests start with access to all companies; a test
        // that limits the operator has OUTRA as the current company and 77 as the permission.
        todas_ = std::exchange(Globais::AcessoTodasEmpresas, true);
        atual_ = std::exchange(Globais::IdEmpresaAtual, outra);
        permisso_ = std::exchange(Globais::IdPermissoAtual, 77);
    }
    // The global dmDados is cleared before the module is destroyed, so it never points to a freed
    // object.
    void TearDown() override
    {
        Globais::AcessoTodasEmpresas = todas_;
        Globais::IdEmpresaAtual = atual_;
        Globais::IdPermissoAtual = permisso_;
        dmDados = nullptr;
        dm.reset();
    }

    // Inserts a company and returns its generated id, which the links and the expected values are
    // built from.
    int empresa(const char* nome, const char* tipo, const char* documento)
    {
        QSqlQuery q(conexao());
        q.prepare(
            QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj) values (:r, :t, :c)"));
        q.bindValue(QStringLiteral(":r"), QString::fromUtf8(nome));
        q.bindValue(QStringLiteral(":t"), QString::fromLatin1(tipo));
        q.bindValue(QStringLiteral(":c"), QString::fromLatin1(documento));
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // has a result.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }
    // Every link, "empresa/coletor", and every company, "nome|tipo|documento|cei|local".
    QStringList linhas(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList l;
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << q.value(i).toString();
            l << campos.join(u'|');
        }
        return l;
    }
    // Sorted by clock first, so in the expected lists the link of clock 8 comes before those of
    // clock 9.
    QStringList vinculos() const
    {
        return linhas(
            QStringLiteral("select idempresa, idcoletor from tbempresarep order by idcoletor, idempresa"));
    }
    // Sorted by id, so the company added last is the last line; the test for new companies relies
    // on it.
    QStringList empresas() const
    {
        return linhas(QStringLiteral("select razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho from "
                                     "tbempresa order by idempresa"));
    }
    // Name, CEI and workplace differ from the stored companies on purpose: if a match overwrote
    // the row, the comparison of empresas() would show it.
    static DadosEmpregador Lido(const char* documento, const char* tipo = "J")
    {
        return {QStringLiteral("DO RELOGIO"), QString::fromLatin1(tipo), QString::fromLatin1(documento),
                QStringLiteral("77"), QStringLiteral("PATIO")};
    }
    // Same "empresa|coletor" form as the lines of vinculos(), for use in expected lists.
    QString vinculo(int empresa, int coletor) const
    {
        return QStringLiteral("%1|%2").arg(empresa).arg(coletor);
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    int cnpj = 0;
    int cpf = 0;
    int outra = 0;

private:
    bool todas_ = false;
    int atual_ = 0;
    int permisso_ = 0;
};

} // namespace

TEST_F(GravaRecebidoTest, DocumentoSemZerosEncontraAEmpresaQueFicaSoEmUmaTransacao)
{
    const QStringList antes = empresas();
    // The 11 digits find the company stored with 14. Clock 9 had two links and keeps only the one
    // found; OUTRA loses its link but remains a company.
    Recebimento r = GravaRecebido(*dm, 9, Lido("12345000190"));
    EXPECT_EQ(r.gravacao, Gravacao::Vinculada);
    EXPECT_EQ(r.idempresa, cnpj);
    EXPECT_EQ(vinculos(), QStringList({vinculo(cpf, 8), vinculo(cnpj, 9)}));

    // A 14-character CPF stored matches the clock's 11 digits; the other clock keeps its link.
    r = GravaRecebido(*dm, 9, Lido("12345678901", "F"));
    EXPECT_EQ(r.gravacao, Gravacao::Vinculada);
    EXPECT_EQ(r.idempresa, cpf);
    EXPECT_EQ(vinculos(), QStringList({vinculo(cpf, 8), vinculo(cpf, 9)}));
    // Matching links a company and leaves its data alone: nothing the clock sent was copied over
    // the stored rows.
    EXPECT_EQ(empresas(), antes);
}

TEST_F(GravaRecebidoTest, DesconhecidaViraEmpresaNovaComOTipoEORegraDepoisDeGravar)
{
    // The second pass starts from the clock linked to the company of the first, so it also shows
    // that a link to a newly added company is replaced.
    for (const char* tipo : {"J", "F"}) {
        const QString documento = QString::fromLatin1(*tipo == 'J' ? "55555555000155" : "12.3");
        const Recebimento r =
            GravaRecebido(*dm, 9,
                          {QStringLiteral("NOVA ") + QLatin1String(tipo), QString::fromLatin1(tipo),
                           documento, QStringLiteral("77"), QStringLiteral("PATIO")});
        EXPECT_EQ(r.gravacao, Gravacao::Incluida);
        // The save checks stay off for the new row (no padding, no check digits), and come back on.
        EXPECT_EQ(empresas().constLast(),
                  QStringLiteral("NOVA %1|%1|%2|77|PATIO").arg(QLatin1String(tipo), documento));
        // Tag is how the save checks are switched; it must be back at 0 or later saves through the
        // same table would skip them.
        EXPECT_EQ(dm->tbEmpresa->Tag, 0);
        EXPECT_EQ(vinculos(), QStringList({vinculo(cpf, 8), vinculo(r.idempresa, 9)}));
        // A new company also gets its one row in tbagendamonitora, which a bare insert into
        // tbempresa would leave out of this test's count.
        EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbagendamonitora where idempresa = %1")
                             .arg(r.idempresa)),
                  QStringList{QStringLiteral("1")});
    }
}

TEST_F(GravaRecebidoTest, SemEmpregadorOuForaDoAlcanceDoOperadorNadaEGravado)
{
    const QStringList antes = empresas();
    const QStringList vinculosAntes = vinculos();
    // Blank and zeroed documents end here with the old links of clock 9 still in place, not
    // deleted.
    EXPECT_EQ(GravaRecebido(*dm, 9, Lido("")).gravacao, Gravacao::SemEmpregador);
    EXPECT_EQ(GravaRecebido(*dm, 9, Lido("00000000000000")).gravacao, Gravacao::SemEmpregador);

    // Limited to the current company and those granted: neither another one nor a new one.
    Globais::AcessoTodasEmpresas = false;
    // The company exists and is already linked to this clock, but it is neither the current one
    // nor granted, so the link gives no right to it.
    const Recebimento r = GravaRecebido(*dm, 9, Lido("12345000190"));
    EXPECT_EQ(r.gravacao, Gravacao::SemPrivilegio);
    EXPECT_EQ(GravaRecebido(*dm, 9, Lido("55555555000155")).gravacao, Gravacao::SemPrivilegio);
    EXPECT_EQ(empresas(), antes);
    EXPECT_EQ(vinculos(), vinculosAntes);

    // The current company, and one granted to the operator, are his.
    EXPECT_EQ(GravaRecebido(*dm, 9, Lido("99999999000191")).gravacao, Gravacao::Vinculada);
    // The grant is tied to permission 77, the value SetUp put in IdPermissoAtual, and takes effect
    // on the next call without reloading anything.
    banco().executar(
        QStringLiteral("insert into tbempresapermisso (idempresa, idpermisso) values (%1, 77)").arg(cnpj));
    EXPECT_EQ(GravaRecebido(*dm, 9, Lido("12345000190")).gravacao, Gravacao::Vinculada);
    EXPECT_EQ(vinculos(), QStringList({vinculo(cpf, 8), vinculo(cnpj, 9)}));
}

TEST_F(GravaRecebidoTest, FalhaAoGravarDesfazTudo)
{
    const QStringList vinculosAntes = vinculos();
    // A name longer than its column: the insert fails after the links were deleted.
    DadosEmpregador longo = Lido("55555555000155");
    // 151 characters, one more than the 150 the name takes in the serial block above.
    longo.razaosocial = QString(151, u'X');
    EXPECT_THROW(GravaRecebido(*dm, 9, longo), ErroSistema);
    // Both links of clock 9 are back, which shows that the delete and the insert share one
    // transaction.
    EXPECT_EQ(vinculos(), vinculosAntes);
    EXPECT_EQ(empresas().size(), 3);
    // The checks are switched on again on the exception path too, not just after a successful
    // save.
    EXPECT_EQ(dm->tbEmpresa->Tag, 0);
}

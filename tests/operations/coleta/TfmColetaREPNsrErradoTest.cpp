#include "core/Globais.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/NsrErradoTeste.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Prisma and Hexa clocks of 120 punch records each on the fake clocks, collected
// through the collection window.
class TfmColetaREPNsrErradoTest : public ColetaREPTeste
{
protected:
    static constexpr int Quantidade = 120;

    struct Relogio
    {
        const char* modelo;
        int id;
        MemoriaPrisma& memoria;
    };

    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        hexaSalvos = std::exchange(SessaoHexa::TemposPadrao(), {2000, 5, 2000, 1000, 0});
    }
    void TearDown() override
    {
        SessaoHexa::TemposPadrao() = hexaSalvos;
        ColetaREPTeste::TearDown();
    }

    Relogio novo(const char* modelo)
    {
        const bool ehHexa = QByteArray(modelo) == "HEXA";
        auto& fake = ehHexa ? static_cast<MemoriaPrisma&>(hexa.memoria) : prisma.memoria;
        fake.registros.clear();
        fake.adicionaMarcacoes(Quantidade);
        const int id = insereRelogio(QString::fromLatin1(modelo), QStringLiteral("127.0.0.1"),
                                     ehHexa ? hexa.porta() : prisma.porta());
        vinculaEmpresa(id, ehHexa ? QStringLiteral("tbconfighexa") : QStringLiteral("tbconfigprisma"));
        return {modelo, id, fake};
    }

    // "&Coletar" through the window; the texts of the boxes it showed.
    QStringList coleta(int id)
    {
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        TfmColetaREP janela(nullptr);
        EXPECT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QStringLiteral("AFD%1.TXT").arg(id)));
        janela.actColetar->trigger();
        return mensagens.textos();
    }

    QString valor(const QString& sql, int id) { return banco().linhas(sql.arg(id)).value(0); }

    RelogioPrismaFake prisma;
    RelogioHexaFake hexa;
    SessaoHexa::Tempos hexaSalvos;
};

} // namespace

// One record carries a wrong NSR (in the middle of a batch, the last of a batch, past
// the count or within it, or 999999999): the collection ends "Arquivo coletado!", the operator is told once
// of the record refused as the NSR whose place it took, every other record is stored under its own NSR and
// nothing past the clock's count is recorded; the next collection gets the punches added meanwhile and asks
// nothing again.
TEST_F(TfmColetaREPNsrErradoTest, RegistroComNsrErradoRecusadoNoSeuLugarEAColetaSegue)
{
    const CasoNsrErrado casos[] = {
        {"no meio do lote", 15, "000099999"},
        {"no fim do lote", 100, "000099999"},
        {"999999999", 60, "999999999"},
        {"no fim do lote, dentro da contagem", 100, "000000110"},
    };
    for (const char* modelo : {"PRISMA", "HEXA"}) {
        for (const CasoNsrErrado& c : casos) {
            SCOPED_TRACE(std::string(modelo) + ", " + c.nome);
            const Relogio r = novo(modelo);
            const QByteArray errado = NumeraErrado(r.memoria.registros, c);
            const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(r.id);
            const QString armazenados = QStringLiteral(
                "select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where idcoletor = %1");
            const QString recusados = QStringLiteral("select group_concat(concat_ws('-', nsrinicial, "
                                                     "nsrfinal)) from tbafdrecusado where idcoletor = %1");

            const QStringList textos = coleta(r.id);
            ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
            EXPECT_TRUE(
                textos[0].startsWith(QStringLiteral("Registro de NSR %1 recusado: O equipamento o numerou %2")
                                         .arg(c.nsr)
                                         .arg(c.campo.toInt())))
                << textos[0].toStdString();
            EXPECT_EQ(textos[1], QStringLiteral("Arquivo coletado!"));
            EXPECT_EQ(valor(armazenados, r.id),
                      QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(Quantidade));
            EXPECT_EQ(valor(recusados, r.id), QStringLiteral("%1-%1").arg(c.nsr));
            EXPECT_EQ(LeArquivo(erros).count(errado), 1);

            r.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coleta(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(valor(armazenados, r.id),
                      QStringLiteral("%1/1/%2").arg(Quantidade + 3).arg(Quantidade + 4));
            EXPECT_EQ(valor(recusados, r.id), QStringLiteral("%1-%1").arg(c.nsr));
            EXPECT_EQ(ComoNoRelogio(conexao(), r.id, r.memoria.registros, c), Quantidade + 3);
        }
    }
}

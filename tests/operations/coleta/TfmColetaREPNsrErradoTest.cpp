#include "core/Globais.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/NsrErradoTeste.h"
#include "tests/support/ValorTemporario.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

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

    ValorTemporario<SessaoHexa::Tempos> temposHexa_{SessaoHexa::TemposPadrao(), {2000, 5, 2000, 1000, 0}};

    // PRISMA on the Prisma fake; HEXA (ten records per batch) or SFADV (one) on the Hexa fake.
    Relogio novo(const char* modelo)
    {
        const bool ehHexa = QByteArray(modelo) != "PRISMA";
        auto& fake = ehHexa ? static_cast<MemoriaPrisma&>(hexa.memoria) : prisma.memoria;
        fake.registros.clear();
        fake.adicionaMarcacoes(Quantidade);
        const int id = insereRelogio(QString::fromLatin1(modelo), QStringLiteral("127.0.0.1"),
                                     ehHexa ? hexa.porta() : prisma.porta());
        vinculaEmpresa(id, ehHexa ? QStringLiteral("tbconfighexa") : QStringLiteral("tbconfigprisma"));
        return {modelo, id, fake};
    }

    QString valor(const QString& sql, int id) { return banco().linhas(sql.arg(id)).value(0); }

    RelogioPrismaFake prisma;
    RelogioHexaFake hexa;
};

} // namespace

// One record carries a wrong NSR (in the middle of a batch, the last of a batch, past
// the count or within it, or 999999999): read again in the same collection, which ends "Arquivo coletado!";
// the operator is told once of the record refused as the NSR whose place it took, every other record is
// stored under its own NSR and nothing past the clock's count is recorded; the next collection gets the
// punches added meanwhile and asks nothing again. (The first collection stopped there; the second decided.)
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

            const QStringList textos = coletaPelaJanela(r.id);
            ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
            EXPECT_TRUE(textos[0].startsWith(
                QStringLiteral("Registro de NSR %1 recusado: O equipamento enviou no lugar do NSR %1 o registro "
                               "numerado %2.")
                    .arg(c.nsr)
                    .arg(c.campo.toInt())))
                << textos[0].toStdString();
            EXPECT_EQ(textos[1], QStringLiteral("Arquivo coletado!"));
            EXPECT_EQ(valor(armazenados, r.id),
                      QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(Quantidade));
            EXPECT_EQ(valor(recusados, r.id), QStringLiteral("%1-%1").arg(c.nsr));
            EXPECT_EQ(LeArquivo(erros).count(errado), 1);

            r.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(valor(armazenados, r.id),
                      QStringLiteral("%1/1/%2").arg(Quantidade + 3).arg(Quantidade + 4));
            EXPECT_EQ(valor(recusados, r.id), QStringLiteral("%1-%1").arg(c.nsr));
            EXPECT_EQ(ComoNoRelogio(conexao(), r.id, r.memoria.registros, c), Quantidade + 3);
        }
    }
}

// Record 55 reads NSR 56 (the next record's): asking 56 alone brings the clock's own 56,
// so the collection refuses 55, its bytes kept once in the refused-record file, and stores
// the clock's own 56 and every record after it, in one collection. (The first collection
// stopped at 55 and the second decided.) Every record the clock holds well-formed is
// stored once, as the clock holds it.
TEST_F(TfmColetaREPNsrErradoTest, RegistroComONumeroDoSeguinteRecusadoNaMesmaColeta)
{
    for (const char* modelo : {"PRISMA", "HEXA", "SFADV"}) {
        SCOPED_TRACE(modelo);
        const Relogio r = novo(modelo);
        const CasoNsrErrado c{"o número do seguinte", 55, "000000056"};
        const QByteArray errado = NumeraErrado(r.memoria.registros, c);
        const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(r.id);

        const QStringList textos = coletaPelaJanela(r.id);
        ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
        EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Registro de NSR 55 recusado: O equipamento enviou no lugar "
                                                        "do NSR 55 o registro numerado 56.")))
            << textos[0].toStdString();
        EXPECT_EQ(textos[1], QStringLiteral("Arquivo coletado!"));
        EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where "
                                       "idcoletor = %1"),
                        r.id),
                  QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(Quantidade));
        EXPECT_EQ(ComoNoRelogio(conexao(), r.id, r.memoria.registros, c), Quantidade - 1);
        EXPECT_EQ(valor(QStringLiteral("select concat_ws('-', nsrinicial, nsrfinal, conteudo) from tbafdrecusado "
                                       "where idcoletor = %1"),
                        r.id),
                  QStringLiteral("55-55-") + QString::fromLatin1(errado));
        EXPECT_EQ(LeArquivo(erros).count(" - " + errado + "\n"), 1);
        EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_EQ(LeArquivo(erros).count(errado), 1);
    }
}

namespace {

// A record the clock sends spoiled: what is done to it, and how the notice that refuses
// it goes on after "Registro de NSR <nsr> recusado: ".
struct RegistroEstragado
{
    const char* nome;
    int nsr;
    std::function<void(QByteArray&)> estraga;
    QString aviso;
};

} // namespace

// A record that reads the NSR of the record before it (in the middle of a batch of ten, as
// its last line or as the first of the next), or that is of no AFD type or dated 32/13: the
// collection reads it again and refuses it in its place and tells it once, every
// other record is stored under its own NSR (the stored one is the clock's own), no gap is
// recorded, and the file holds what is stored; the next collection gets the punches added
// meanwhile. On SF Advance, one record a batch, the repeated record is a batch of its own.
TEST_F(TfmColetaREPNsrErradoTest, RegistroRepetidoOuComCamposInvalidosRecusadoNoSeuLugar)
{
    const auto repete = [](QByteArray& linha) {
        linha.replace(0, 9, QByteArray::number(linha.left(9).toInt() - 1).rightJustified(9, '0'));
    };
    const QString repetido = QStringLiteral("O equipamento o numerou %1, ");
    const RegistroEstragado casos[] = {
        {"NSR repetido no meio do lote", 55, repete, repetido.arg(54)},
        {"NSR repetido no fim do lote", 60, repete, repetido.arg(59)},
        {"NSR repetido no primeiro do lote", 61, repete, repetido.arg(60)},
        {"tipo X", 30, [](QByteArray& linha) { linha[9] = 'X'; },
         QStringLiteral("O equipamento enviou o registro de NSR 30 com o tipo X, que o AFD não tem.")},
        {"data 32/13", 40, [](QByteArray& linha) { linha.replace(10, 4, "3213"); },
         QStringLiteral("O equipamento enviou o registro de NSR 40, do tipo 3, com o campo data inválido.")},
    };
    for (const char* modelo : {"PRISMA", "HEXA", "SFADV"}) {
        for (const RegistroEstragado& c : casos) {
            SCOPED_TRACE(std::string(modelo) + ", " + c.nome);
            const Relogio r = novo(modelo);
            c.estraga(r.memoria.registros[c.nsr]);
            const QByteArray estragado = r.memoria.registros[c.nsr];
            const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(r.id);
            const QString armazenados = QStringLiteral(
                "select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where idcoletor = %1");
            const QString recusados = QStringLiteral("select group_concat(concat_ws('-', nsrinicial, "
                                                     "nsrfinal)) from tbafdrecusado where idcoletor = %1");
            const auto comoNoRelogio = [&] {
                return ComoNoRelogio(conexao(), r.id, r.memoria.registros, {"", c.nsr, {}});
            };

            QString aviso = c.aviso;
            if (aviso.startsWith(QStringLiteral("O equipamento o numerou ")))
                aviso = QStringLiteral("O equipamento enviou no lugar do NSR %1 o registro numerado %2.")
                            .arg(c.nsr)
                            .arg(c.nsr - 1);
            const QStringList textos = coletaPelaJanela(r.id);
            EXPECT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
            EXPECT_TRUE(
                textos.value(0).startsWith(QStringLiteral("Registro de NSR %1 recusado: ").arg(c.nsr) + aviso))
                << textos.value(0).toStdString();
            EXPECT_EQ(textos.value(1), QStringLiteral("Arquivo coletado!"));
            EXPECT_EQ(valor(armazenados, r.id), QStringLiteral("%1/1/%2").arg(Quantidade - 1).arg(Quantidade));
            EXPECT_EQ(comoNoRelogio(), Quantidade - 1) << "every stored record the clock's own";
            EXPECT_EQ(valor(recusados, r.id), QStringLiteral("%1-%1").arg(c.nsr));
            EXPECT_EQ(LeArquivo(erros).count(estragado), 1);
            const QByteArray arquivo = LeArquivo(caminho(QStringLiteral("AFD%1.TXT").arg(r.id)));
            EXPECT_FALSE(arquivo.contains(estragado)) << "the file holds what is stored";
            EXPECT_EQ(arquivo.count("\r\n"), Quantidade + 1);

            r.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(valor(armazenados, r.id), QStringLiteral("%1/1/%2").arg(Quantidade + 3).arg(Quantidade + 4));
            EXPECT_EQ(comoNoRelogio(), Quantidade + 3);
            EXPECT_EQ(valor(recusados, r.id), QStringLiteral("%1-%1").arg(c.nsr));
            EXPECT_EQ(LeArquivo(erros).count(estragado), 1);
        }
    }
}

// A punch made while the window collects (after the clock gave its count) comes past that
// count in the last batch of ten: the collection ends "Arquivo coletado!" without it and
// without a word about it; the next one collects it.
TEST_F(TfmColetaREPNsrErradoTest, MarcacaoFeitaDuranteAColetaFicaParaAProxima)
{
    const Relogio r = novo("PRISMA");
    r.memoria.adicionaMarcacoes(5); // 125: the last batch asks past the count
    bool marcou = false;
    const QMetaObject::Connection ligacao =
        QObject::connect(&prisma, &RelogioPrismaFake::pedido, [&](const QByteArray& payload) {
            if (!marcou && payload.contains("+RR+")) {
                marcou = true;
                r.memoria.adicionaMarcacoes(1);
            }
        });
    const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(r.id);
    const QString armazenados =
        QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where idcoletor = %1");
    const QString recusados = QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1");

    EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
    QObject::disconnect(ligacao);
    ASSERT_TRUE(marcou);
    EXPECT_EQ(valor(armazenados, r.id), QStringLiteral("125/1/125"));
    EXPECT_EQ(valor(recusados, r.id), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(erros));

    EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
    EXPECT_EQ(valor(armazenados, r.id), QStringLiteral("126/1/126"));
    EXPECT_EQ(ComoNoRelogio(conexao(), r.id, r.memoria.registros, {"", 0, {}}), 126);
    EXPECT_EQ(valor(recusados, r.id), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(erros));
}

#include "operations/coleta/ColetaID671.h"
#include "core/Globais.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/vendor/controlid671/CertificadoID671.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/ColetaConferida.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

const QString NumeroREP = QStringLiteral("00014003750000123");

// A 671 record of the type's length: NSR, type, time stamp, then `resto`, padded with "0".
QByteArray Registro671(int nsr, char tipo, const char* momento, const QByteArray& resto)
{
    const int tamanho = tipo == '2' ? 331 : tipo == '4' ? 73 : tipo == '5' ? 118 : 50;
    return (QByteArray::number(nsr).rightJustified(9, '0') + tipo + momento + "-0300" + resto)
        .leftJustified(tamanho, '0');
}

// The clock's records 1 to `ate`: the employer, punches, a time change and an employee whose
// name has an accent (Latin-1, as stored).
QMap<int, QByteArray> Registros(int ate)
{
    QMap<int, QByteArray> registros;
    for (int nsr = 1; nsr <= ate; ++nsr) {
        QByteArray linha;
        if (nsr == 1)
            linha =
                Registro671(nsr, '2', "2024-02-01T07:59:00", "123456789091" + QByteArray("12345678000199"));
        else if (nsr == 24)
            linha = Registro671(nsr, '4', "2024-03-10T12:00:00", "2024-03-10T12:05:00-0300");
        else if (nsr == 25)
            linha = Registro671(nsr, '5', "2024-03-11T09:00:00",
                                "I012345678909" +
                                    QString::fromUtf8("JOSÉ DA SILVA").toLatin1().leftJustified(52, ' '));
        else
            linha = Registro671(nsr, '3',
                                QStringLiteral("2024-03-%1T08:%2:00")
                                    .arg(nsr / 2 + 1, 2, 10, QChar(u'0'))
                                    .arg(nsr % 60, 2, 10, QChar(u'0'))
                                    .toLatin1()
                                    .constData(),
                                "012345678909");
        registros.insert(nsr, linha);
    }
    return registros;
}

// The file written, with the writing time of its 671 header (positions 227 to 242) in
// place of "yyyy-mm-ddThh:nn", as the golden file holds it.
QByteArray SemHoraDeGravacao671(QByteArray arquivo, const QDateTime& antes, const QDateTime& depois)
{
    const QByteArray gravadoEm = arquivo.mid(226, 16);
    const QStringList esperados = {antes.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")),
                                   depois.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"))};
    EXPECT_TRUE(esperados.contains(QString::fromLatin1(gravadoEm))) << gravadoEm.toStdString();
    return arquivo.replace(226, 16, "aaaa-mm-ddThh:nn");
}

class ColetaID671Test : public ColetaREPTeste
{
protected:
    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        esperaSalva_ = std::exchange(TfID671::EsperaStatusMs(), 0);
        relogio.login = QStringLiteral("rep"); // as the clock's row
        relogio.senha = QStringLiteral("1234");
        relogio.registros = Registros(25);
        id = insereRelogio(QStringLiteral("CI671"), QStringLiteral("127.0.0.1"), relogio.porta(), NumeroREP);
        vinculaEmpresa(id);
    }
    void TearDown() override
    {
        TfID671::EsperaStatusMs() = esperaSalva_;
        ColetaREPTeste::TearDown();
    }

    // "Coletar" on the clock into `nome`, as the operator does.
    void coleta(TfmColetaREP& janela, const QString& nome)
    {
        janela.Edit1->setText(caminho(nome));
        janela.actColetar->trigger();
        EXPECT_TRUE(janela.Button1->isEnabled());
    }
    QList<QByteArray> esperados(int ate) const { return Registros(ate).values(); }

    RelogioControlidFake relogio;
    int id = 0;

private:
    int esperaSalva_ = 0;
};

} // namespace

TEST_F(ColetaID671Test, PrimeiraColetaConfirmaOCertificadoEGravaOArquivoDeReferencia)
{
    MensagensRoteirizadas mensagens; // the end is told as for the other models
    mensagens.espera(Tipo::Pergunta,
                     TextoConfirmaCertificado(EnviaPost::ImpressaoLegivel(relogio.impressao())),
                     Resposta::Sim);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    const QDateTime antes = QDateTime::currentDateTime();
    coleta(janela, QStringLiteral("CI671.TXT"));
    const QDateTime depois = QDateTime::currentDateTime();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(mensagens.caixas().size(), 2);
    EXPECT_EQ(janela.ProgressBar1->value(), janela.ProgressBar1->maximum());

    EXPECT_EQ(CertificadoFixado(conexao(), id), relogio.impressao());
    EXPECT_EQ(relogio.endpoints().mid(0, 2),
              (QStringList{QStringLiteral("login.fcgi"), QStringLiteral("get_afd.fcgi")}));
    EXPECT_EQ(relogio.requisicoes()[0].corpo, R"({"login":"rep","password":"1234"})");
    EXPECT_EQ(relogio.requisicoes()[1].corpo, R"({"initial_nsr":0})"); // the whole AFD
    const qsizetype primeira = relogio.requisicoes().size();
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), esperados(25));
    const QByteArray referencia = LeArquivo(ArquivoReferencia(__FILE__, "afd-coleta-ci671.txt"));
    ASSERT_FALSE(referencia.isEmpty());
    EXPECT_EQ(SemHoraDeGravacao671(LeArquivo(janela.Edit1->text()), antes, depois), referencia);

    // Five more: the second collection asks from the highest stored NSR and stores only those.
    relogio.registros = Registros(30);
    MensagensRoteirizadas fim;
    fim.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta(janela, QStringLiteral("CI671-2.TXT"));
    EXPECT_EQ(fim.pendentes(), 0);
    ASSERT_GT(relogio.requisicoes().size(), primeira + 1);
    EXPECT_EQ(relogio.requisicoes().at(primeira + 1).corpo, R"({"initial_nsr":25})");
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), esperados(30));
    EXPECT_EQ(LeArquivo(janela.Edit1->text()).count("\r\n"), 32);
}

TEST_F(ColetaID671Test, FalhasMostramAMensagemDaJanelaEOTextoDoRelogioSemArquivo)
{
    FixaCertificado(conexao(), id, relogio.impressao());
    struct Caso
    {
        const char* nome;
        std::function<void()> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"senha errada", [this] { relogio.senha = QStringLiteral("outra"); },
         QStringLiteral("Falha ao realizar login. \nUsuário ou senha inválidos")},
        {"erro no get_afd",
         [this] {
             relogio.roteiro.insert(QStringLiteral("get_afd.fcgi"),
                                    {R"({"code":1,"error":"Sessão inválida"})", 401});
         },
         QStringLiteral("Falha ao coletar.\nSessão inválida")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        relogio.senha = QStringLiteral("1234");
        relogio.roteiro.clear();
        relogio.registros = Registros(25);
        c.prepara();
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        coleta(janela, QString::fromLatin1(c.nome) + QStringLiteral(".TXT"));
        ASSERT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Aviso);
        EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(c.mensagem))
            << mensagens.caixas()[0].texto.toStdString();
        EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
        EXPECT_TRUE(LinhasArmazenadas(conexao(), id).isEmpty());
    }
}

TEST_F(ColetaID671Test, CertificadoRecusadoPeloOperadorOuTrocadoNaoColeta)
{
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta,
                         TextoConfirmaCertificado(EnviaPost::ImpressaoLegivel(relogio.impressao())),
                         Resposta::Nao);
        mensagens.espera(Tipo::Aviso,
                         QStringLiteral("Falha ao realizar login. \nO certificado do relógio (SHA-256 %1) "
                                        "não foi confirmado.")
                             .arg(EnviaPost::ImpressaoLegivel(relogio.impressao())));
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        coleta(janela, QStringLiteral("NAO.TXT"));
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_TRUE(CertificadoFixado(conexao(), id).isEmpty());
        EXPECT_TRUE(relogio.requisicoes().isEmpty());
    }
    FixaCertificado(conexao(), id, relogio.impressao());
    relogio.novoCertificado(); // the clock restarted with another certificate
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    coleta(janela, QStringLiteral("OUTRO.TXT"));
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(
        QStringLiteral("Falha ao realizar login. \nO relógio apresentou "
                       "um certificado diferente")));
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
    EXPECT_NE(CertificadoFixado(conexao(), id), relogio.impressao());
    EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
}

TEST_F(ColetaID671Test, InsercaoRecusadaPeloBancoEncerraAColetaSemArquivo)
{
    FixaCertificado(conexao(), id, relogio.impressao());
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("create trigger tbafd_recusa before insert on tbafd for each row "
                                      "signal sqlstate '45000' set message_text = 'insercao recusada'")))
        << q.lastError().text().toStdString();
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    coleta(janela, QStringLiteral("RECUSA.TXT"));
    q.exec(QStringLiteral("drop trigger tbafd_recusa"));
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(QStringLiteral("Falha ao coletar.\n")));
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("insercao recusada")))
        << mensagens.caixas()[0].texto.toStdString();
    EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
}

// Record 11 reads the far NSR 099999999 and record 21 is cut to 20 characters: one run
// reads each again on a new connection, refuses it in its place (told once, its bytes
// kept) and ends "Arquivo coletado!"; every other record is stored under its own NSR. The
// next collection asks from the highest stored NSR and gets the punches added meanwhile.
TEST_F(ColetaID671Test, RegistroLongeOuCortadoRecusadoNoSeuLugarNaMesmaColeta)
{
    FixaCertificado(conexao(), id, relogio.impressao());
    relogio.registros = Registros(40);
    const QByteArray longe = relogio.registros[11].replace(0, 9, "099999999");
    const QByteArray cortado = relogio.registros[21].left(20);
    relogio.registros[21] = cortado;
    const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(id);
    const auto valor = [this](const QString& sql) { return banco().linhas(sql.arg(id)).value(0); };
    const QString armazenados =
        QStringLiteral("select concat_ws('/', count(*), min(nsr), max(nsr)) from tbafd where idcoletor = %1");
    const QString recusados = QStringLiteral(
        "select group_concat(concat_ws('-', nsrinicial, nsrfinal) order by nsrinicial) from tbafdrecusado "
        "where idcoletor = %1");

    const QStringList textos = coletaPelaJanela(id);
    ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Registro de NSR 11 recusado: "))) << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("\nRegistro de NSR 21 recusado: "))) << textos[0].toStdString();
    EXPECT_EQ(textos[1], QStringLiteral("Arquivo coletado!"));
    EXPECT_EQ(relogio.requisicoes().at(1).corpo, R"({"initial_nsr":0})");
    EXPECT_GT(relogio.conexoes(), 1) << "read again on a new connection";
    EXPECT_EQ(valor(armazenados), QStringLiteral("38/1/40"));
    EXPECT_EQ(valor(recusados), QStringLiteral("11-11,21-21"));
    EXPECT_TRUE(ColetaConferida(conexao(), id, relogio.registros, erros));

    const QMap<int, QByteArray> mais = Registros(45);
    for (int nsr = 41; nsr <= 45; ++nsr)
        relogio.registros.insert(nsr, mais.value(nsr));
    relogio.esqueceRequisicoes();
    EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
    EXPECT_EQ(relogio.requisicoes().value(1).corpo, R"({"initial_nsr":40})"); // the highest stored
    EXPECT_EQ(valor(armazenados), QStringLiteral("43/1/45"));
    EXPECT_EQ(valor(recusados), QStringLiteral("11-11,21-21")) << "told once";
    EXPECT_EQ(LeArquivo(erros).count(longe), 1);
    EXPECT_EQ(LeArquivo(erros).count(cortado + "\n"), 1);
    EXPECT_TRUE(ColetaConferida(conexao(), id, relogio.registros, erros));
}

namespace {

// A clock whose answers break the numbering or the text somewhere.
struct CasoDuvidaID671
{
    const char* nome;
    std::function<void(RelogioControlidFake&)> defeito;
};

} // namespace

// One run decides every doubt (each line read again on a new connection): it ends
// "Arquivo coletado!" with every record in its place stored once as the clock holds it,
// every other line refused in its place with its bytes, every NSR the clock's numbering
// skipped recorded as skipped, and nothing stored under a number it does not carry. The
// next run asks from the highest stored NSR, gets the punches made afterwards and decides
// nothing again.
TEST_F(ColetaID671Test, LinhaForaDoSeuLugarDecididaNaMesmaColeta)
{
    const auto troca = [](QMap<int, QByteArray>& r, int a, int b) { std::swap(r[a], r[b]); };
    const CasoDuvidaID671 casos[] = {
        // The collection before stopped at 20 and decided it on the next run.
        {"registro numerado como o seguinte", [](RelogioControlidFake& f) { f.registros[20].replace(0, 9, "000000021"); }},
        {"último registro que salta", [](RelogioControlidFake& f) { f.registros[40].replace(0, 9, "000000075"); }},
        {"dois registros trocados", [&](RelogioControlidFake& f) { troca(f.registros, 20, 21); }},
        {"39 e 40 trocados no fim", [&](RelogioControlidFake& f) { troca(f.registros, 39, 40); }},
        // The collection before stored the clock's 20 and 21 as 21 and 22 and recorded 20
        // as skipped.
        {"dois seguidos numerados como o seguinte",
         [](RelogioControlidFake& f) {
             f.registros[20].replace(0, 9, "000000021");
             f.registros[21].replace(0, 9, "000000022");
         }},
        // The collection before refused the clock's 40 under 39, then recorded 40 as skipped.
        {"numeração salta 39 antes do último", [](RelogioControlidFake& f) { f.registros.remove(39); }},
        // The collection before passed the clock's 41 as the line of the refused 40 and
        // recorded 41 as skipped.
        {"último registro lê 39", [](RelogioControlidFake& f) { f.registros[40].replace(0, 9, "000000039"); }},
        // The collection before stored 29 of 40 and said "Arquivo coletado!", every run.
        {"trailer e header dentro da resposta",
         [](RelogioControlidFake& f) {
             f.registros[30] = "999999999000000000000000000000000000000000009";
             f.registros[35] = "0000000001112345678000199" + QByteArray(14, '0') + "EMPRESA DO RELOGIO LTDA";
         }},
        // The collection before stored the accented name of record 25 as "?".
        {"AFD em ISO-8859-1", [](RelogioControlidFake& f) { f.afdEmLatin1 = true; }},
        // The collection before failed four runs once records were stored, then refused
        // 41 without bytes, left 42-45 unstored and said "Arquivo coletado!".
        {"responde depois do NSR pedido", [](RelogioControlidFake& f) { f.afdSemOInicial = true; }},
    };
    FixaCertificado(conexao(), id, relogio.impressao());
    const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(id);
    const auto semFalha = [](const QStringList& textos) {
        return textos.filter(QStringLiteral("Falha")).isEmpty() && textos.filter(QStringLiteral("gravados")).isEmpty();
    };
    for (const CasoDuvidaID671& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
        banco().executar(QStringLiteral("delete from tbafdduvida"));
        QFile::remove(erros);
        relogio.afdEmLatin1 = relogio.afdSemOInicial = false;
        relogio.registros = Registros(40);
        c.defeito(relogio);
        QStringList textos = coletaPelaJanela(id);
        EXPECT_EQ(textos.constLast(), QStringLiteral("Arquivo coletado!")) << textos.join(u'|').toStdString();
        EXPECT_TRUE(semFalha(textos)) << textos.join(u'|').toStdString();
        EXPECT_TRUE(ColetaConferida(conexao(), id, relogio.registros, erros));

        const QMap<int, QByteArray> mais = Registros(45);
        for (int nsr = 41; nsr <= 45; ++nsr)
            relogio.registros.insert(nsr, mais.value(nsr));
        const QByteArray arquivoAntes = LeArquivo(erros);
        textos = coletaPelaJanela(id);
        EXPECT_EQ(textos, QStringList{QStringLiteral("Arquivo coletado!")}) << textos.join(u'|').toStdString();
        EXPECT_TRUE(ColetaConferida(conexao(), id, relogio.registros, erros));
        EXPECT_EQ(LeArquivo(erros), arquivoAntes) << "told once";
    }
}

/*
 * Covers the reading of the REP number from the clock's web page: building the request, finding
 * the number in the HTML, and the whole conversation with a fake page. A successful read makes
 * three requests in order, the login, the page holding the number and the logout; when no number
 * is found the logout is left out. The result keeps apart a page that was read without a number, a
 * missing or refused answer, and a failed connection. The fixture shortens the times and records
 * both the requests and the label changes.
 */
#include "drivers/henry/superfacil/WebSuperfacil.h"
#include "tests/drivers/henry/superfacil/TemposWebCurtos.h"
#include "tests/fakes/PortaSemServidor.h"
#include "tests/fakes/superfacil/PaginaWebSuperfacilFake.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using Superfacil::ExtraiNumeroREP;
using Superfacil::LeituraWebREP;
using Superfacil::RequisicaoWeb;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

class WebSuperfacilTest : public ::testing::Test
{
protected:
    // The callback is set before Le(), since the label changes while the read is running. The
    // labels pile up in the fixture over repeated calls.
    LeituraWebREP::Resultado le(const QString& login, const QString& senha)
    {
        LeituraWebREP leitura(Loopback, pagina.porta(), login, senha);
        leitura.aoMudarRotulo = [this](const QString& rotulo) { rotulos.append(rotulo); };
        return leitura.Le();
    }
    // Lets the page take in what was sent to it last.
    void esperaRequisicoes(qsizetype quantidade)
    {
        // Le() can return before the page has handled the last request, so events are processed
        // until it arrives. After 5 s the wait gives up and the caller's own check fails, instead
        // of the test hanging.
        const QDeadlineTimer limite(5000);
        while (pagina.requisicoes().size() < quantidade && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QList<QPair<int, int>> paginasPedidas() const
    {
        QList<QPair<int, int>> paginas;
        for (const auto& r : pagina.requisicoes())
            paginas.append({r.pagina, r.operacao});
        return paginas;
    }

    PaginaWebSuperfacilFake pagina;
    QStringList rotulos;

private:
    TemposWebCurtos tempos_;
};

} // namespace

TEST(RequisicaoWeb, LinhasDoPedidoComLoginESenhaCodificados)
{
    // Compared byte for byte, with the blank line that ends the headers. Port 80 is the HTTP
    // default and is left out of Host, while 8080 below is written.
    EXPECT_EQ(
        RequisicaoWeb(QStringLiteral("10.0.0.5"), 80, 7, 1, QStringLiteral("rep"), QStringLiteral("1234")),
        QByteArray("GET /rep.html?pgCode=7&opType=1&lblId=0&lblLogin=rep&lblPass=1234&1089 HTTP/1.1\r\n"
                   "Host: 10.0.0.5\r\n"
                   "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:16.0) Gecko/20100101Firefox/16.0\r\n"
                   "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                   "Accept-Language: pt-BR,pt;q=0.8,en-US;q=0.5,en;q=0.3\r\n"
                   "Accept-Encoding: gzip, deflate\r\n"
                   "Connection: keep-alive\r\n"
                   "Referer: http://10.0.0.5/\r\n"
                   "\r\n"));
    // Raw "&" and "=" would split the query into other parameters, and "#" would end it. The "ç"
    // becomes %C3%A7, its two UTF-8 bytes.
    const QByteArray especial = RequisicaoWeb(QStringLiteral("10.0.0.5"), 8080, 4, 2,
                                              QStringLiteral("a b&c=d"), QStringLiteral("x/y?z#1%ç"));
    EXPECT_TRUE(especial.startsWith("GET /rep.html?pgCode=4&opType=2&lblId=0&lblLogin=a%20b%26c%3Dd&lblPass="
                                    "x%2Fy%3Fz%231%25%C3%A7&1089 HTTP/1.1\r\nHost: 10.0.0.5:8080\r\n"))
        << especial.toStdString();
}

TEST(ExtraiNumeroREP, CelulaDepoisDoRotulo)
{
    struct Caso
    {
        const char* nome;
        QString pagina;
        QString numero;
    };
    // The text has 46 characters, so the limit of 40 drops "ABCDEF".
    const QString longo = QStringLiteral("0123456789012345678901234567890123456789ABCDEF");
    // The label to look for first wins even when the other stands earlier in the page, hence 222
    // and not 111. The cell must open with a lower-case tag, but may close in either case. A
    // closed cell loses its outer blanks, while one cut off by the end of the page keeps them.
    const Caso casos[] = {
        {"celula com brancos", QStringLiteral("<tr><td>N&uacute;mero do REP</td><td> 0004567 </td></tr>"),
         QStringLiteral("0004567")},
        {"rotulo de identificacao",
         QStringLiteral(
             "<td>N&uacute;mero de Identifica&ccedil;&atilde;o</td>\r\n<td>00004004330012345</TD>"),
         QStringLiteral("00004004330012345")},
        {"o primeiro rotulo vale mais",
         QStringLiteral("<td>N&uacute;mero de Identifica&ccedil;&atilde;o</td><td>111</td>"
                        "<td>N&uacute;mero do REP</td><td>222</td>"),
         QStringLiteral("222")},
        {"sem rotulo", QStringLiteral("<td>Modelo</td><td>SUPERFACIL</td>"), QString()},
        {"sem celula depois do rotulo", QStringLiteral("<td>N&uacute;mero do REP</td><TD>1</TD>"), QString()},
        {"celula longa sem fim",
         QStringLiteral("<td>N&uacute;mero do REP</td><td>") + longo + QStringLiteral("</td>"),
         longo.left(40)},
        {"fim da pagina", QStringLiteral("<td>N&uacute;mero do REP</td><td> 98"), QStringLiteral(" 98")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ExtraiNumeroREP(c.pagina), c.numero) << c.nome;
}

TEST_F(WebSuperfacilTest, NumeroLidoDaPaginaComLoginESenha)
{
    // Blanks, "&", "%" and "=" would show any slip in the encoding.
    pagina.login = QStringLiteral("adm in&1");
    pagina.senha = QStringLiteral("58%07=96");
    const LeituraWebREP::Resultado resultado = le(pagina.login, pagina.senha);
    EXPECT_EQ(resultado.numero, QStringLiteral("0004567"));
    EXPECT_TRUE(resultado.lida);
    EXPECT_EQ(resultado.mensagem, QString());
    EXPECT_EQ(resultado.rotulo, QString());
    // Only the start of the search goes through the callback; the empty label in the result is
    // what remains at the end.
    EXPECT_EQ(rotulos, QStringList({"Buscando REP..."}));
    esperaRequisicoes(3);
    EXPECT_EQ(paginasPedidas(), (QList<QPair<int, int>>{{7, 1}, {4, 2}, {7, 2}}));
    for (const auto& r : pagina.requisicoes()) {
        EXPECT_EQ(r.caminho, QStringLiteral("/rep.html"));
        EXPECT_EQ(r.login, pagina.login);
        EXPECT_EQ(r.senha, pagina.senha);
        // The fields above are already decoded, so the raw query is checked too, to show that the
        // encoding took place on the wire.
        EXPECT_TRUE(r.parametros.contains("lblLogin=adm%20in%261&lblPass=58%2507%3D96&"))
            << r.linha.toStdString();
    }
}

TEST_F(WebSuperfacilTest, PaginaSemNumeroOuSemResposta)
{
    // A wrong login gets the login page, which has no number; nobody logs out.
    LeituraWebREP::Resultado resultado = le(QStringLiteral("rep"), QStringLiteral("000000"));
    EXPECT_EQ(resultado.numero, QString());
    EXPECT_TRUE(resultado.lida); // a page without a number is a finding
    EXPECT_EQ(resultado.mensagem,
              QStringLiteral("Número do REP não encontrado, verifique o login e a senha!"));
    esperaRequisicoes(2);
    EXPECT_EQ(paginasPedidas(), (QList<QPair<int, int>>{{7, 1}, {4, 2}}));

    pagina.silenciosa = true;
    resultado = le(pagina.login, pagina.senha);
    EXPECT_EQ(resultado.numero, QString());
    // Silence is not a finding, unlike the page without a number above, so the caller can tell the
    // two apart.
    EXPECT_FALSE(resultado.lida);
    EXPECT_EQ(resultado.mensagem, QStringLiteral("Sem resposta do equipamento, verifique o login e a senha"));
}

TEST_F(WebSuperfacilTest, PaginaGrandeDemaisERecusada)
{
    // A page up to the limit is read.
    pagina.inundacao = LeituraWebREP::TamanhoMaximoPagina - 1024;
    EXPECT_EQ(le(pagina.login, pagina.senha).numero, QStringLiteral("0004567"));
    esperaRequisicoes(3);

    // A peer that sends more: nothing of it is taken, and nobody logs out. The pause is
    // long enough for more than the limit to arrive on a loaded machine.
    LeituraWebREP::TemposPadrao().pausaMs = 5000;
    // Sixteen times the limit is 4 MiB.
    pagina.inundacao = 16 * LeituraWebREP::TamanhoMaximoPagina;
    const qsizetype antes = pagina.requisicoes().size();
    const LeituraWebREP::Resultado resultado = le(pagina.login, pagina.senha);
    EXPECT_EQ(resultado.numero, QString());
    EXPECT_FALSE(resultado.lida);
    EXPECT_EQ(resultado.mensagem, QStringLiteral("A página do equipamento passa de 256 KiB e não foi lida."));
    esperaRequisicoes(antes + 2);
    // mid(antes) skips the requests of the first read, which did log out.
    EXPECT_EQ(paginasPedidas().mid(antes), (QList<QPair<int, int>>{{7, 1}, {4, 2}}));
}

TEST_F(WebSuperfacilTest, SemConexaoNaoPedeNada)
{
    // Built by hand because le() connects to the fake page's port.
    LeituraWebREP leitura(Loopback, PortaSemServidor(), pagina.login, pagina.senha);
    leitura.aoMudarRotulo = [this](const QString& rotulo) { rotulos.append(rotulo); };
    const LeituraWebREP::Resultado resultado = leitura.Le();
    EXPECT_EQ(resultado.numero, QString());
    EXPECT_EQ(resultado.rotulo, QStringLiteral("Não conectado!"));
    EXPECT_FALSE(resultado.lida);
    EXPECT_EQ(resultado.mensagem, QString());
    // The search label appears only once there is a connection, so here the callback stays unused.
    EXPECT_TRUE(rotulos.isEmpty());

    // Both lie outside 1 to 65535. Cut to 16 bits, 70000 would turn into 4464 and reach for
    // another port, so it has to be refused as it stands.
    for (const int porta : {0, 70000}) {
        LeituraWebREP invalida(Loopback, porta, pagina.login, pagina.senha);
        EXPECT_EQ(invalida.Le().rotulo, QStringLiteral("Não conectado!")) << porta;
    }
    EXPECT_TRUE(pagina.requisicoes().isEmpty());
}

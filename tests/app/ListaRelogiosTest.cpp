/*
 * Checks the clock list of the main window: which clocks an operator sees, how the list follows
 * tbcoletor, and how selection, search and view mode behave. Tests insert rows, open the window,
 * which builds the list, and compare the list with Relogios(), its parallel set of records, and
 * with the devices registered in the simulated kernel. AtualizaRelogios(), also run by a timer,
 * merges changes into the existing items, while LimpaRelogios() empties everything so that the
 * next rebuild starts afresh. Dynamic addresses arrive later through the event loop, and several
 * tests depend on that delay.
 */
#include "core/Globais.h"
#include "app/ListaEquipamentos.h"
#include "app/Relogios.h"
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// One row of the list as the operator sees it. With operator== and PrintTo below, whole lists can
// be compared in one EXPECT_EQ and a failure shows readable rows.
struct Item
{
    QString caption;
    // Index of the icon, which depends on type and on whether the clock is active: HEXA goes from
    // 12 to 13 when deactivated, and PRISMA is 6 active and 7 inactive.
    int imagem;
    QString local;
};

// Copies the rows in display order, so comparing the result also checks the order of the clocks.
QList<Item> itens(const TfmMain& janela)
{
    QList<Item> lista;
    const ListaEquipamentos& l = *janela.lista();
    for (int i = 0; i < l.quantidade(); ++i)
        lista.append({l.caption(i), l.imagem(i), l.local(i)});
    return lista;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Item. It
// prints, for example, "REP Serial [8] COM3".
void PrintTo(const Item& i, std::ostream* os)
{
    *os << i.caption.toStdString() << " [" << i.imagem << "] " << i.local.toStdString();
}

// Compares every field; a field added to Item has to be added here too, or differences in it go
// unnoticed.
bool operator==(const Item& a, const Item& b)
{
    return a.caption == b.caption && a.imagem == b.imagem && a.local == b.local;
}

// Counts entries equal to the whole text, arguments included, so "RemoveEquipamento(0)" does not
// count the removal of device 1. The log keeps growing during a test, so expected counts are
// running totals.
int contaChamadas(const Kernel7xSimulado& k, const QString& chamada)
{
    return int(k.chamadas().count(chamada));
}

} // namespace

// Readable failures of the icon rectangles.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

// Adds access to the rebuild timer, which tests check for being active or speed up.
class ListaRelogiosTest : public JanelaPrincipalTeste
{
protected:
    // Looks the timer up by object name in the open window, so it can be called only after
    // abreJanela().
    QTimer* timer() const { return janela->findChild<QTimer*>(QStringLiteral("tmAtualizaRelogios")); }
};

// Five clocks differ in type, company and active state, and each case lists those that should
// remain under one combination of access, company filter and the inactive option.
TEST_F(ListaRelogiosTest, MostraOsRelogiosQueOOperadorPodeVer)
{
    Coletor portaria{QStringLiteral("Relógio Portaria"), QStringLiteral("7X"), QStringLiteral("N")};
    portaria.ip = QStringLiteral("10.0.0.7");
    portaria.catraca = QStringLiteral("S");
    portaria.recebeuconfig = QStringLiteral("S");
    ligaEmpresa(e1, insereColetor(portaria));
    Coletor hexa{QStringLiteral("Hexa Fábrica"), QStringLiteral("HEXA")};
    hexa.ip = QStringLiteral("10.0.0.2");
    ligaEmpresa(e2, insereColetor(hexa));
    ligaEmpresa(e1, insereColetor({QStringLiteral("Primme Recepção"), QStringLiteral("PRISMA")}));
    // This clock is tied to no company, so it is expected only where the operator has access to
    // all companies and no filter applies.
    insereColetor(
        {QStringLiteral("REP Serial"), QStringLiteral("REPIP"), QStringLiteral("S"), QStringLiteral("2")});
    Coletor topd{QStringLiteral("Top Data Doca"), QStringLiteral("TOPD"), QStringLiteral("N")};
    topd.portaip = QStringLiteral("3001");
    ligaEmpresa(e1, insereColetor(topd));

    const Item itPortaria{QStringLiteral("Relógio Portaria"), 3, QStringLiteral("10.0.0.7:3000")};
    const Item itHexa{QStringLiteral("Hexa Fábrica"), 12, QStringLiteral("10.0.0.2:3000")};
    const Item itPrimme{QStringLiteral("Primme Recepção"), 6, QStringLiteral("10.0.0.1:3000")};
    const Item itRep{QStringLiteral("REP Serial"), 8, QStringLiteral("COM3")};
    const Item itTopd{QStringLiteral("Top Data Doca"), 18, QStringLiteral("10.0.0.1:3001")};
    struct Caso
    {
        bool todasEmpresas;
        bool filtraEmpresa;
        bool inativos;
        QList<Item> esperado;
    };
    // The company filter decides over the access flag: with it on, only Hexa of e2 is listed
    // whether or not the operator has access to all companies. With both off, the clocks of e1 are
    // listed.
    const Caso casos[] = {
        {true, false, true, {itPortaria, itHexa, itPrimme, itRep, itTopd}},
        {true, false, false, {itHexa, itPrimme, itRep}},
        {false, false, true, {itPortaria, itPrimme, itTopd}},
        {false, true, true, {itHexa}},
        {true, true, false, {itHexa}},
    };
    // The rows stay the same in every pass and only the settings change. They are written before
    // abreJanela(), because opening the window is what builds the list from them.
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "todas " << c.todasEmpresas << ", filtra " << c.filtraEmpresa
                                        << ", inativos " << c.inativos);
        Globais::AcessoTodasEmpresas = c.todasEmpresas;
        Globais::FiltraRelogiosEmpresa = c.filtraEmpresa;
        // The current company is e2 in every case, so it matters only when the filter is on: the
        // third case leaves Hexa out although it belongs to e2.
        Globais::IdEmpresaAtual = e2;
        gravar(dm->ArquivoIni, Chaves::ExibirInativos, c.inativos);
        abreJanela();
        EXPECT_EQ(acao(QStringLiteral("m310"))->isChecked(), c.inativos);
        EXPECT_EQ(itens(*janela), c.esperado);
        // The list and Relogios() run in parallel: position i must stand for the same idcoletor in
        // both, which stateIndex() returns for the list.
        ASSERT_EQ(janela->Relogios().size(), c.esperado.size());
        for (int i = 0; i < janela->Relogios().size(); ++i)
            EXPECT_EQ(janela->Relogios().at(i).IdColetor, janela->lista()->stateIndex(i));
        EXPECT_TRUE(timer()->isActive());
    }
}

// With no clocks the timer still has to run every 5000 ms, since it is what brings in a clock
// added later.
TEST_F(ListaRelogiosTest, SemRelogiosAListaFicaVaziaEOTimerSegue)
{
    abreJanela();
    EXPECT_EQ(janela->lista()->quantidade(), 0);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 5000);
}

// The inactive clock is appended at the end when the option is switched on, not sorted in: "A
// Inativo" comes after "B Ativo". Switching it off removes the clock from the list and from
// Relogios().
TEST_F(ListaRelogiosTest, ExibirInativosAcrescentaNoFimERetiraAoDesmarcar)
{
    insereColetor({QStringLiteral("B Ativo"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("A Inativo"), QStringLiteral("PRISMA"), QStringLiteral("N")});
    gravar(dm->ArquivoIni, Chaves::ExibirInativos, false);
    abreJanela();
    EXPECT_EQ(captions(), QStringList{QStringLiteral("B Ativo")});

    // The action both rebuilds the list and saves the option, so the key must follow each toggle.
    acao(QStringLiteral("m310"))->trigger();
    EXPECT_TRUE(ler(dm->ArquivoIni, Chaves::ExibirInativos));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("B Ativo"), QStringLiteral("A Inativo")}));
    // 7 is the inactive PRISMA icon; an active one has 6.
    EXPECT_EQ(janela->lista()->imagem(1), 7);

    acao(QStringLiteral("m310"))->trigger();
    EXPECT_FALSE(ler(dm->ArquivoIni, Chaves::ExibirInativos));
    EXPECT_EQ(captions(), QStringList{QStringLiteral("B Ativo")});
    EXPECT_EQ(janela->Relogios().size(), 1);
}

// A rebuild updates a listed clock in place: its icon goes from 12 to 13, while position and
// selection stay. The test never writes Chaves::ExibirInativos, so it counts on inactive clocks
// being shown by default.
TEST_F(ListaRelogiosTest, ORelogioDesativadoComInativosVisiveisMantemItemESelecao)
{
    const int id = insereColetor({QStringLiteral("Hexa"), QStringLiteral("HEXA")});
    insereColetor({QStringLiteral("Prisma"), QStringLiteral("PRISMA")});
    abreJanela();
    janela->lista()->seleciona(0);
    banco().executar(
        QStringLiteral("update tbcoletor set ativo = 'N', descricao = 'Outro nome' where idcoletor = %1")
            .arg(id));
    janela->AtualizaRelogios();
    EXPECT_EQ(janela->lista()->selecionado(), 0);
    EXPECT_EQ(janela->lista()->imagem(0), 13);
    EXPECT_EQ(janela->lista()->caption(0), QStringLiteral("Hexa")); // the caption waits for a reset
    // Once the list has been emptied, the rebuild creates the items again from the rows and picks
    // up the new description.
    janela->LimpaRelogios();
    janela->AtualizaRelogios();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Outro nome"), QStringLiteral("Prisma")}));
}

// Nothing here calls AtualizaRelogios(): both the insert and the delete must reach the list
// through the timer alone.
TEST_F(ListaRelogiosTest, OTimerAcrescentaRelogioNovoERetiraOExcluido)
{
    const int primeiro = insereColetor({QStringLiteral("Primeiro"), QStringLiteral("PRISMA")});
    abreJanela();
    // One millisecond in place of the 5000, so that QTRY_COMPARE sees the change well before it
    // gives up.
    timer()->setInterval(1);
    const int novo = insereColetor({QStringLiteral("Novo"), QStringLiteral("HEXA")});
    // The new HEXA clock goes to the end, although a list built from empty would put it before the
    // PRISMA one.
    QTRY_COMPARE(captions(), (QStringList{QStringLiteral("Primeiro"), QStringLiteral("Novo")}));
    EXPECT_EQ(janela->lista()->stateIndex(1), novo);

    banco().executar(QStringLiteral("delete from tbcoletor where idcoletor = %1").arg(primeiro));
    QTRY_COMPARE(captions(), QStringList{QStringLiteral("Novo")});
    // With the first clock gone, Novo moves from position 1 to 0, and its record in Relogios()
    // must move with it.
    ASSERT_EQ(janela->Relogios().size(), 1);
    EXPECT_EQ(janela->Relogios().at(0).IdColetor, novo);
    EXPECT_TRUE(timer()->isActive());
}

// The timer must leave the list alone in two situations, an edit in progress on the shared dataset
// and an open modal window, and catch up as soon as each ends.
TEST_F(ListaRelogiosTest, OTimerEsperaEnquantoOColetorEstaEmEdicaoOuUmaJanelaModalAberta)
{
    const int id = insereColetor({QStringLiteral("Primeiro"), QStringLiteral("PRISMA")});
    abreJanela();
    timer()->setInterval(1);

    // The dataset has to stand on a clock before editar() can put that row in edit.
    janela->PosicionaColetor(id);
    dm->tbColetor->editar();
    insereColetor({QStringLiteral("Segundo"), QStringLiteral("PRISMA")});
    // Thirty milliseconds at an interval of one give the timer many chances to fire, so an
    // unchanged list means it held back and not that it had no time.
    QTest::qWait(30);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Primeiro")});
    // A rebuild that moved or refreshed the dataset would have ended the edit and lost what was
    // being typed.
    EXPECT_EQ(dm->tbColetor->estado(), Dataset::Estado::Editando);
    dm->tbColetor->cancelar();
    QTRY_COMPARE(janela->lista()->quantidade(), 2);

    // Any modal dialog will do; it is filled with nothing and serves only to keep a modal loop
    // running.
    QDialog modal(janela.get());
    aoAbrirModal([&](QWidget* w) {
        insereColetor({QStringLiteral("Terceiro"), QStringLiteral("PRISMA")});
        QTest::qWait(30);
        EXPECT_EQ(janela->lista()->quantidade(), 2);
        // Closes the dialog so that exec() returns; the third clock may appear only after that.
        static_cast<QDialog*>(w)->accept();
    });
    modal.exec();
    QTRY_COMPARE(janela->lista()->quantidade(), 3);
}

// Follows the kernel registrations of three 7X clocks through repeated rebuilds, a deletion and a
// reset. IndiceKernel is the link between a clock's record and its device, so it must stay right
// when positions in the list change.
TEST_F(ListaRelogiosTest, Relogios7XRegistradosUmaVezComOIndiceGuardado)
{
    Coletor tcp{QStringLiteral("7X TCP"), QStringLiteral("7X")};
    tcp.ip = QStringLiteral("10.0.0.70");
    tcp.portaip = QStringLiteral("3070");
    const int idTcp = insereColetor(tcp);
    insereColetor({QStringLiteral("7X USB"), QStringLiteral("7X"), QStringLiteral("S"), QStringLiteral("U")});
    insereColetor(
        {QStringLiteral("7X Outro"), QStringLiteral("7X"), QStringLiteral("S"), QStringLiteral("X")});
    insereColetor({QStringLiteral("Prisma"), QStringLiteral("PRISMA")});
    abreJanela();
    janela->AtualizaRelogios();
    janela->AtualizaRelogios();

    // Three rebuilds have run, one on opening and two by hand, yet each 7X clock is registered
    // only once.
    EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()")), 3);
    const QList<TRelogios>& r = janela->Relogios();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("7X TCP"), QStringLiteral("7X USB"),
                                       QStringLiteral("7X Outro"), QStringLiteral("Prisma")}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.at(i).TipoEquipamento, QStringLiteral("7X"));
        // At this point position and device index agree, because the 7X clocks come first and were
        // registered in list order.
        EXPECT_EQ(r.at(i).IndiceKernel, i);
        EXPECT_NE(kernel->relogio(i), nullptr);
    }
    EXPECT_EQ(r.at(0).Conexao.tipoConexao, SComConfig::TcpIp);
    EXPECT_EQ(r.at(0).Conexao.tcpip.ip, QStringLiteral("10.0.0.70"));
    EXPECT_EQ(r.at(0).Conexao.tcpip.porta, 3070);
    EXPECT_EQ(janela->lista()->local(0), QStringLiteral("10.0.0.70:3070"));
    EXPECT_EQ(r.at(1).Conexao.tipoConexao, SComConfig::Usb);
    EXPECT_EQ(janela->lista()->local(1), QStringLiteral("USB"));
    EXPECT_EQ(r.at(2).Conexao.tipoConexao, SComConfig::Serial232); // a link type outside the list
    EXPECT_EQ(janela->lista()->local(2), QString());
    // A clock that is not a 7X also holds 0 here, the index of a real device, so IndiceKernel
    // means something only when TipoEquipamento is 7X.
    EXPECT_EQ(r.at(3).IndiceKernel, 0);

    // A deleted 7X clock releases its device; the others keep theirs.
    banco().executar(QStringLiteral("delete from tbcoletor where idcoletor = %1").arg(idTcp));
    janela->AtualizaRelogios();
    // Only device 0, that of the deleted clock, is removed.
    EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RemoveEquipamento(0)")), 1);
    ASSERT_EQ(janela->Relogios().size(), 3);
    // Positions 0 and 1 now hold devices 1 and 2: the position in the list can no longer be used
    // as the device index.
    EXPECT_EQ(janela->Relogios().at(0).IndiceKernel, 1);
    EXPECT_EQ(janela->Relogios().at(1).IndiceKernel, 2);
    EXPECT_EQ(kernel->relogio(0), nullptr);

    // A reset releases every registration and the rebuild registers the clocks again.
    janela->LimpaRelogios();
    EXPECT_EQ(janela->lista()->quantidade(), 0);
    EXPECT_TRUE(janela->Relogios().isEmpty());
    EXPECT_EQ(kernel->relogio(1), nullptr);
    EXPECT_EQ(kernel->relogio(2), nullptr);
    janela->AtualizaRelogios();
    // The total goes from 3 to 5, as the two remaining 7X clocks are registered again.
    EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()")), 5);
    // The reset freed every device, so numbering starts again from 0.
    EXPECT_EQ(janela->Relogios().at(0).IndiceKernel, 0);
    EXPECT_EQ(janela->Relogios().at(1).IndiceKernel, 1);
}

// Takes name lookups through their whole life with a resolver the test controls: asked once,
// pending across rebuilds, answered or failed, then applied to the row, the list and the 7X link.
TEST_F(ListaRelogiosTest, EnderecoDinamicoResolvidoSemPrenderAReconstrucao)
{
    Coletor prisma{QStringLiteral("Prisma"), QStringLiteral("PRISMA")};
    prisma.ipdinamico = QStringLiteral("S");
    prisma.url = QStringLiteral("relogio.exemplo");
    const int idPrisma = insereColetor(prisma);
    prisma.descricao = QStringLiteral("Prisma 2"); // the same name: one lookup for both
    const int idPrisma2 = insereColetor(prisma);
    Coletor falha{QStringLiteral("Sem nome"), QStringLiteral("HEXA")};
    falha.ipdinamico = QStringLiteral("S");
    // The stored address is set to a value of its own, so the test can tell that a failed lookup
    // leaves it as it was.
    falha.url = QStringLiteral("desconhecido.exemplo");
    falha.ip = QStringLiteral("10.9.9.9");
    const int idFalha = insereColetor(falha);
    Coletor x7{QStringLiteral("7X"), QStringLiteral("7X")};
    x7.ipdinamico = QStringLiteral("S");
    x7.url = QStringLiteral("sete.exemplo");
    const int id7x = insereColetor(x7);
    // Reads the address saved in the table, to tell it apart from the one displayed.
    const auto ip = [this](int id) {
        return valor(QStringLiteral("select ip from tbcoletor where idcoletor = %1").arg(id));
    };

    // The lookups are held until the test answers them.
    QHash<QString, ResolucaoEnderecos::Pronto> pedidos;
    // Keeps the order and the number of requests, which the map of callbacks, keyed by host,
    // cannot show.
    QStringList consultados;
    // The window is not shown yet, so the resolver can be replaced before show() starts the first
    // rebuild.
    abreJanela(TfmMain::VersaoKernelExigida, false);
    janela->defineResolvedor([&](const QString& host, QObject*, ResolucaoEnderecos::Pronto pronto) {
        consultados << host;
        pedidos.insert(host, std::move(pronto));
    });
    janela->show();

    // The rebuild has returned with every name asked once and the stored addresses shown.
    EXPECT_EQ(consultados,
              (QStringList{QStringLiteral("sete.exemplo"), QStringLiteral("desconhecido.exemplo"),
                           QStringLiteral("relogio.exemplo")}));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("7X"), QStringLiteral("Sem nome"),
                                       QStringLiteral("Prisma"), QStringLiteral("Prisma 2")}));
    // No answer has been given, so the list and the 7X link use the address stored in the row.
    EXPECT_EQ(janela->lista()->local(0), QStringLiteral("10.0.0.1:3000"));
    EXPECT_EQ(janela->lista()->local(2), QStringLiteral("10.0.0.1:3000"));
    EXPECT_EQ(janela->Relogios().at(0).Conexao.tcpip.ip, QStringLiteral("10.0.0.1"));
    // The panel keeps this text as long as at least one name is pending.
    EXPECT_EQ(janela->painel(3)->text(), QStringLiteral("Resolvendo IP"));
    EXPECT_EQ(ip(idPrisma), QStringLiteral("10.0.0.1"));

    // Rebuilds while the lookups run ask for no name again, not even after a reset.
    janela->AtualizaRelogios();
    janela->LimpaRelogios();
    janela->AtualizaRelogios();
    EXPECT_EQ(consultados.size(), 3);
    // The totals are taken here as a baseline, because the reset above has already added a removal
    // and a registration. The removal text is built now, while the record still holds the old
    // device index.
    const int registros7x = contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()"));
    const QString remocao = QStringLiteral("RemoveEquipamento(%1)").arg(janela->Relogios().at(0).IndiceKernel);
    const int remocoes = contaChamadas(*kernel, remocao);

    // The answers: applied once the event loop delivers them, without moving the shared
    // clock dataset that a window may stand on.
    janela->PosicionaColetor(idFalha);
    pedidos.take(QStringLiteral("relogio.exemplo"))(QStringLiteral("192.168.10.20"));
    // An empty optional is a failed lookup.
    pedidos.take(QStringLiteral("desconhecido.exemplo"))(std::nullopt);
    // Still the old address straight after the callback: the answer is not applied inside the call
    // but when the event loop runs, which QTRY_COMPARE lets it do.
    EXPECT_EQ(janela->lista()->local(2), QStringLiteral("10.0.0.1:3000"));
    QTRY_COMPARE(janela->lista()->local(2), QStringLiteral("192.168.10.20:3000"));
    // One answer updates both clocks that share the name, in the list and in the table.
    EXPECT_EQ(janela->lista()->local(3), QStringLiteral("192.168.10.20:3000"));
    EXPECT_EQ(janela->lista()->local(1), QStringLiteral("10.9.9.9:3000"));
    EXPECT_EQ(ip(idPrisma), QStringLiteral("192.168.10.20"));
    EXPECT_EQ(ip(idPrisma2), QStringLiteral("192.168.10.20"));
    EXPECT_EQ(ip(idFalha), QStringLiteral("10.9.9.9"));
    EXPECT_EQ(janela->painel(3)->text(), QStringLiteral("Resolvendo IP")); // the 7X name is pending

    // The 7X link is registered again with the resolved address.
    pedidos.take(QStringLiteral("sete.exemplo"))(QStringLiteral("192.168.10.77"));
    QTRY_COMPARE(janela->lista()->local(0), QStringLiteral("192.168.10.77:3000"));
    EXPECT_EQ(ip(id7x), QStringLiteral("192.168.10.77"));
    EXPECT_EQ(janela->Relogios().at(0).Conexao.tcpip.ip, QStringLiteral("192.168.10.77"));
    // Exactly one removal and one new registration beyond the baseline: the link is replaced, not
    // added beside the old one.
    EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()")), registros7x + 1);
    EXPECT_EQ(contaChamadas(*kernel, remocao), remocoes + 1);
    ASSERT_NE(kernel->relogio(janela->Relogios().at(0).IndiceKernel), nullptr);
    // The last pending name has been answered, so the panel is cleared.
    EXPECT_EQ(janela->painel(3)->text(), QString());
    EXPECT_EQ(dm->tbColetor->estado(), Dataset::Estado::Navegando);
    EXPECT_EQ(dm->tbColetor->inteiro(QStringLiteral("idcoletor")), idFalha);

    // The periodic rebuild asks nothing again; a clock added later asks for its name anew.
    janela->AtualizaRelogios();
    EXPECT_EQ(consultados.size(), 3);
    janela->LimpaRelogios();
    janela->AtualizaRelogios();
    // After a reset all clocks count as new, so the three names are asked again, making 3 + 3. The
    // list meanwhile shows the address saved from the earlier answer.
    EXPECT_EQ(consultados.size(), 6);
    EXPECT_EQ(janela->lista()->local(2), QStringLiteral("192.168.10.20:3000"));
}

// The address arrives while a modal window is open: the list shows it at once, but the 7X link
// changes only on the rebuild after the window closes.
TEST_F(ListaRelogiosTest, Endereco7XQueChegaComJanelaModalAbertaReligaNaReconstrucaoSeguinte)
{
    Coletor x7{QStringLiteral("7X"), QStringLiteral("7X")};
    x7.ipdinamico = QStringLiteral("S");
    x7.url = QStringLiteral("sete.exemplo");
    insereColetor(x7);
    ResolucaoEnderecos::Pronto pronto;
    abreJanela(TfmMain::VersaoKernelExigida, false);
    // Keeps the callback so the test can answer later, from inside the modal window.
    janela->defineResolvedor(
        [&](const QString&, QObject*, ResolucaoEnderecos::Pronto p) { pronto = std::move(p); });
    janela->show();
    // A filled callback shows that the rebuild asked for the name; calling an empty one below
    // would throw.
    ASSERT_TRUE(pronto);
    const int indice = janela->Relogios().at(0).IndiceKernel;
    const int registros = contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()"));

    // A 7X window may be running on the link: it keeps its device until it closes.
    QDialog modal(janela.get());
    aoAbrirModal([&](QWidget* w) {
        pronto(QStringLiteral("192.168.10.77"));
        // The display is already new, while the record's connection and the kernel registration
        // checked next still belong to the old address.
        QTRY_COMPARE(janela->lista()->local(0), QStringLiteral("192.168.10.77:3000"));
        EXPECT_EQ(janela->Relogios().at(0).IndiceKernel, indice);
        EXPECT_EQ(janela->Relogios().at(0).Conexao.tcpip.ip, QStringLiteral("10.0.0.1"));
        EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()")), registros);
        static_cast<QDialog*>(w)->accept();
    });
    modal.exec();

    // This rebuild finds the saved address different from the one in the link, so it releases the
    // old device and registers the clock again.
    janela->AtualizaRelogios();
    EXPECT_EQ(janela->Relogios().at(0).Conexao.tcpip.ip, QStringLiteral("192.168.10.77"));
    EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RegistraEquipamento()")), registros + 1);
    EXPECT_EQ(contaChamadas(*kernel, QStringLiteral("RemoveEquipamento(%1)").arg(indice)), 1);
    EXPECT_NE(kernel->relogio(janela->Relogios().at(0).IndiceKernel), nullptr);
}

// Uses the resolver the window has by default, with localhost as a name that needs no network. The
// two checks right after opening hold because the answer waits for the event loop, which first
// runs in QTRY_COMPARE.
TEST_F(ListaRelogiosTest, EnderecoDinamicoDoResolvedorDoSistemaChegaDepoisDaReconstrucao)
{
    Coletor prisma{QStringLiteral("Prisma"), QStringLiteral("PRISMA")};
    prisma.ipdinamico = QStringLiteral("S");
    prisma.url = QStringLiteral("localhost");
    const int id = insereColetor(prisma);
    abreJanela();
    EXPECT_EQ(janela->lista()->local(0), QStringLiteral("10.0.0.1:3000"));
    EXPECT_EQ(janela->painel(3)->text(), QStringLiteral("Resolvendo IP"));
    QTRY_COMPARE(janela->lista()->local(0), QStringLiteral("127.0.0.1:3000"));
    EXPECT_EQ(valor(QStringLiteral("select ip from tbcoletor where idcoletor = %1").arg(id)),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(janela->painel(3)->text(), QString());
}

// Selecting a clock moves the shared dataset to its row and fills the details panel, whose labels
// depend on the type, the link and whether a collection has been made.
TEST_F(ListaRelogiosTest, SelecaoMostraOsDetalhesDoRelogio)
{
    banco().executar(QStringLiteral(
        "insert into tbcoletor (descricao, tipoequipamento, ativo, tipocomunicacao, ip, portaip, modocom, "
        "qtderegistros, ultimacoleta, dadosultimacoleta) values ('Portaria', '7X', 'S', 'T', '10.0.0.5', "
        "'3000', "
        "'2', 42, '2024-03-05 10:20:00', '42 registros coletados')"));
    // This row has no last collection, which is why the collection box must be hidden for it.
    banco().executar(QStringLiteral(
        "insert into tbcoletor (descricao, tipoequipamento, ativo, tipocomunicacao, com, modocom, "
        "qtderegistros, "
        "codigocoletor) values ('Serial', 'REPIP', 'S', '2', '4', '1', 7, '00004000000012345')"));
    abreJanela();
    auto* gbDados = janela->findChild<QGroupBox*>(QStringLiteral("gbDados"));
    // The label must exist under the given name, as its text is read without a check.
    const auto texto = [&](const char* nome) {
        return janela->findChild<QLabel*>(QString::fromLatin1(nome))->text();
    };
    // isHidden() reads the widget's own flag, so the result does not depend on whether the window
    // around it is on screen.
    EXPECT_TRUE(gbDados->isHidden());

    janela->lista()->seleciona(0);
    EXPECT_FALSE(gbDados->isHidden());
    EXPECT_EQ(texto("Label1"), QStringLiteral("Portaria"));
    EXPECT_EQ(texto("Label2"), QStringLiteral("IP: 10.0.0.5:3000"));
    EXPECT_EQ(texto("Label3"), QStringLiteral("On/offline"));
    // The count is padded to six digits, so 42 becomes 000042, and the date 2024-03-05 is shown as
    // 05/03/2024.
    EXPECT_EQ(texto("Label4"), QStringLiteral("000042 registros"));
    EXPECT_FALSE(janela->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isHidden());
    EXPECT_EQ(texto("Label5"), QStringLiteral("Data: 05/03/2024"));
    EXPECT_EQ(texto("Label6"), QStringLiteral("42 registros coletados"));
    EXPECT_FALSE(janela->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(dm->tbColetor->texto(QStringLiteral("descricao")), QStringLiteral("Portaria"));

    janela->lista()->seleciona(1);
    EXPECT_EQ(texto("Label2"), QStringLiteral("Serial 232 - COM 4"));
    // For the REPIP clock the third label carries codigocoletor, and the fourth stays empty even
    // though the row has 7 records.
    EXPECT_EQ(texto("Label3"), QStringLiteral("00004000000012345"));
    EXPECT_EQ(texto("Label4"), QString());
    EXPECT_TRUE(janela->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isHidden());

    // An index of -1 clears the selection, and with it the panel.
    janela->lista()->seleciona(-1);
    EXPECT_TRUE(gbDados->isHidden());
}

// The search ignores case, matches anywhere in the caption and takes the first hit: "doca" selects
// Beta at 1 and not Gama at 2. Text without a match, or an empty box, leaves the selection where
// it was.
TEST_F(ListaRelogiosTest, PesquisaSelecionaOPrimeiroCaptionQueContemOTexto)
{
    for (const char* nome : {"Alfa Portaria", "Beta Doca", "Gama Doca"})
        insereColetor({QString::fromUtf8(nome), QStringLiteral("PRISMA")});
    abreJanela();
    auto* Edit1 = janela->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    Edit1->setText(QStringLiteral("doca"));
    EXPECT_EQ(janela->lista()->selecionado(), 1);
    Edit1->setText(QStringLiteral("inexistente"));
    EXPECT_EQ(janela->lista()->selecionado(), 1);
    Edit1->clear();
    EXPECT_EQ(janela->lista()->selecionado(), 1);
    Edit1->setText(QStringLiteral("GAMA"));
    EXPECT_EQ(janela->lista()->selecionado(), 2);
}

// The view mode is read from the ini file on opening and written back by each of the two actions,
// which exclude each other. The font goes with the mode: bold at 10 points for icons, not bold for
// the list.
TEST_F(ListaRelogiosTest, ExibicaoEmIconesOuListaGuardadaNoIni)
{
    gravar(dm->ArquivoIni, Chaves::Exibir, QStringLiteral("LISTA"));
    abreJanela();
    EXPECT_FALSE(janela->lista()->icones());
    EXPECT_TRUE(acao(QStringLiteral("Lista1"))->isChecked());
    EXPECT_FALSE(janela->lista()->font().bold());

    acao(QStringLiteral("cones1"))->trigger();
    EXPECT_TRUE(janela->lista()->icones());
    EXPECT_TRUE(janela->lista()->font().bold());
    EXPECT_EQ(janela->lista()->font().pointSize(), 10);
    EXPECT_EQ(ler(dm->ArquivoIni, Chaves::Exibir), QStringLiteral("ICONE"));
    acao(QStringLiteral("Lista1"))->trigger();
    EXPECT_EQ(ler(dm->ArquivoIni, Chaves::Exibir), QStringLiteral("LISTA"));
    EXPECT_FALSE(acao(QStringLiteral("cones1"))->isChecked());
}

// In icon view the items stay where the operator saw them when a click selects one and
// the details panel shows, and when a click on empty room hides it again: a right click
// where a clock was seen opens that clock's menu.
TEST_F(ListaRelogiosTest, IconesNaoSeMexemQuandoOPainelDoSelecionadoAparece)
{
    // The names are already in the order of their types, so an index in this list is also the
    // index of the clock in the window.
    const QStringList nomes = {QStringLiteral("HEXA UM"),  QStringLiteral("HEXA DOIS"),   QStringLiteral("HEXA TRES"),
                               QStringLiteral("HEXA QUATRO"), QStringLiteral("PRIMME UM"), QStringLiteral("PRIMME DOIS"),
                               QStringLiteral("TOPDATA UM"), QStringLiteral("TOPDATA DOIS")};
    // The first letter chooses the type: H for HEXA, P for PRISMA, anything else for TOPD.
    for (const QString& nome : nomes)
        insereColetor({nome, nome.startsWith(u'H')   ? QStringLiteral("HEXA")
                             : nome.startsWith(u'P') ? QStringLiteral("PRISMA")
                                                     : QStringLiteral("TOPD")});
    abreJanela();
    ASSERT_TRUE(janela->lista()->icones());
    janela->resize(1000, 700);
    // Handling one layout request can post another, so the events are delivered three times before
    // positions are read.
    const auto assenta = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    assenta();
    QAbstractItemView* vista = janela->lista()->vistaAtual();
    QWidget* viewport = vista->viewport();
    // The rectangles are in viewport coordinates, the same ones the clicks below use.
    const auto retangulos = [&] {
        QList<QRect> r;
        for (int i = 0; i < janela->lista()->quantidade(); ++i)
            r << vista->visualRect(vista->model()->index(i, 0));
        return r;
    };
    // The positions before any selection, against which every later step is compared.
    const QList<QRect> vistos = retangulos();
    ASSERT_EQ(vistos.size(), nomes.size());
    // With a single row, icons that wrap differently once the panel takes up room might not show
    // as a change.
    ASSERT_NE(vistos.first().top(), vistos.last().top()) << "the icons take more than one row";
    auto* gbDados = janela->findChild<QGroupBox*>(QStringLiteral("gbDados"));
    auto* pmOpcoes = janela->findChild<QMenu*>(QStringLiteral("pmOpcoes"));

    // The first selection is what makes the panel appear, and so the moment when the icons could
    // move.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, vistos.first().center());
    assenta();
    EXPECT_FALSE(gbDados->isHidden());
    EXPECT_EQ(janela->lista()->selecionado(), 0);
    EXPECT_EQ(retangulos(), vistos);

    // Every clock where it was seen, the last one (on the second row) included.
    for (int i : {int(nomes.size()) - 1, 2, 5}) {
        const QString caption = janela->lista()->caption(i);
        SCOPED_TRACE(caption.toStdString());
        const QPoint ponto = vistos[i].center();
        QTest::mouseClick(viewport, Qt::RightButton, {}, ponto);
        // The context menu is asked for with an event of its own after the right click; it needs
        // the point in the viewport and also on the screen.
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, ponto, viewport->mapToGlobal(ponto));
        QCoreApplication::sendEvent(viewport, &pedido);
        assenta();
        EXPECT_EQ(janela->lista()->selecionado(), i);
        EXPECT_TRUE(pmOpcoes->isVisible());
        EXPECT_EQ(dm->tbColetor->texto(QStringLiteral("descricao")), caption);
        // The menu must be closed before the next pass, since an open popup would take the
        // following click.
        pmOpcoes->close();
        EXPECT_EQ(retangulos(), vistos);
    }

    // A click on empty room hides the panel; the icons stay.
    const QPoint vazio(viewport->width() - 5, viewport->height() - 5);
    // Makes sure the point near the lower right corner hits no icon; otherwise the click would
    // select a clock and not clear the selection.
    ASSERT_FALSE(vista->indexAt(vazio).isValid());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, vazio);
    assenta();
    EXPECT_TRUE(gbDados->isHidden());
    EXPECT_EQ(retangulos(), vistos);
}

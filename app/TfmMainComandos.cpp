// The main window's commands on one clock: the popup menu of the clock list, the new
// clock, and the main-menu commands that pick a clock.
#include "core/Globais.h"
#include "app/ListaEquipamentos.h"
#include "core/relogios/ModelosRelogio.h"
#include "app/TfmMain.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/CadastroRelogios.h"
#include "core/ui/Mensagens.h"
#include "core/ui/pesquisa/AbrePesquisa.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "operations/colaboradores/TfTrocaRelogio.h"
#include "platform/kernel7x/Kernel7x.h"
#include "registers/listas/ResultadosLista.h"
#include "registers/listas/TfmListaColetores.h"
#include "registers/listas/TfmListaEmpresas.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

using namespace ComandosRelogio;

namespace {

// Object names and command keys go through this conversion; captions go through fromUtf8 instead.
QString latin(const char* texto)
{
    return QString::fromLatin1(texto);
}

// Reads the model with a query of its own, so the current row of tbColetor is not moved. The
// result is trimmed, and empty when no clock has that id.
QString ModeloDoColetor(int idColetor)
{
    QSqlQuery q = ExecutaSQL(dmDados->banco(), QStringLiteral("Modelo do equipamento"),
                             QStringLiteral("select tipoequipamento from tbcoletor where idcoletor = :pidcoletor"),
                             {{"pidcoletor", idColetor}});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

// Builds the popup from two tables, MenusPopup() and ItensPopup(), in the order of the items. A
// submenu is created when the first item that names it comes up, so its place in the popup follows
// from that item.
void TfmMain::montaPopup()
{
    QHash<QString, QMenu*> menus;
    const auto menuDe = [this, &menus](const char* nomeMenu) -> QMenu* {
        // An item without a menu name goes on the popup itself.
        if (!nomeMenu)
            return pmOpcoes;
        // A submenu made for an earlier item is reused, or the second item of a group would open
        // another submenu with the same caption.
        if (QMenu* m = menus.value(latin(nomeMenu)))
            return m;
        for (const MenuPopup& m : MenusPopup()) {
            if (qstrcmp(m.nome, nomeMenu) == 0)
                return menus[latin(nomeMenu)] = submenu(pmOpcoes, m.nome, QString::fromUtf8(m.caption));
        }
        // Every menu name used in ItensPopup() must have a row in MenusPopup(). Reaching this line
        // is undefined behaviour, so a new submenu needs its row there first.
        Q_UNREACHABLE();
    };
    for (const ItemPopup& i : ItensPopup()) {
        QMenu* menu = menuDe(i.menu);
        // The separator is a QAction too; its object name makes it reachable by the name lookup in
        // AplicaPopup.
        if (i.separadorAcima)
            menu->addSeparator()->setObjectName(latin(i.separadorAcima));
        item(menu, i.nome, QString::fromUtf8(i.caption));
        // The handler runs long after the loop, so it captures the command by value and not the
        // loop variable.
        const Comando comando = i.comando;
        defineComando(latin(i.nome), [this, comando] { ComandoRelogio(comando); });
    }
    connect(pmOpcoes, &QMenu::aboutToShow, this, [this] { protegido([this] { pmOpcoesPopup(); }); });
    // A double click counts only with a clock selected. It runs Configuracao by the item name
    // registered in the loop above instead of calling ComandoRelogio directly.
    connect(lvEquipamentos, &ListaEquipamentos::duploClique, this, [this] {
        if (lvEquipamentos->selecionado() >= 0)
            executaComando(latin(ItemDe(Comando::Configuracao).nome),
                           latin(ItemDe(Comando::Configuracao).nome));
    });
}

// One opener is kept per destination: defining a destination again replaces the earlier opener.
void TfmMain::defineJanela(Destino destino, AbreJanela abre)
{
    janelas_.insert(destino, std::move(abre));
}

// A destination with no opener defined is passed over silently. This is also what happens to
// Destino::Nenhum as long as nobody defines an opener for it.
void TfmMain::abre(Destino destino, const CamposJanela& campos)
{
    const auto janela = janelas_.constFind(destino);
    if (janela != janelas_.constEnd())
        (*janela)(campos);
}

// Runs each time the popup is about to show, so the items match the clock selected at that moment.
void TfmMain::pmOpcoesPopup()
{
    const int selecionado = lvEquipamentos->selecionado();
    if (selecionado < 0)
        return;
    const int idcoletor = lvEquipamentos->stateIndex(selecionado);
    const Dataset& t = *dmDados->tbColetor;
    // The dataset is repositioned only when its row is not the selected clock. The tests for an
    // open, non-empty dataset come first because the id is read from the current row.
    if (!t.ativo() || t.vazio() || t.inteiro(QStringLiteral("idcoletor")) != idcoletor)
        PosicionaColetor(idcoletor);
    AplicaPopup();
}

// Works on whatever row tbColetor stands on, so the caller positions it first, as pmOpcoesPopup
// and ExibeEquipamento do. With no row the items keep their last state.
void TfmMain::AplicaPopup()
{
    const Dataset& t = *dmDados->tbColetor;
    if (!t.ativo() || t.vazio())
        return;
    const EstadoPopup estado =
        Popup({t.texto(QStringLiteral("tipoequipamento")), t.inteiro(QStringLiteral("placa")),
               t.texto(QStringLiteral("ativo")), Globais::TipoUsuarioAtual});
    // An item shows only if both the clock's state and the operator's permission allow it; neither
    // can bring back what the other hides. The search covers the submenus, and all actions sharing
    // the name are set.
    for (auto i = estado.visiveis.constBegin(); i != estado.visiveis.constEnd(); ++i) {
        for (QAction* acao : findChildren<QAction*>(i.key()))
            acao->setVisible(i.value() && permissoes_.visivel(i.key()));
    }
    for (QAction* acao : findChildren<QAction*>(latin(ItemDe(Comando::AtivarDesativar).nome)))
        acao->setText(estado.captionAtivacao);
}

// Common path of the popup commands: the selected clock is looked up, tbColetor is put on its row,
// and Rota() turns command and model into a destination. The switch on the command then fills the
// fields its window needs, or finishes the command itself; what is left goes to the switch on the
// destination.
void TfmMain::ComandoRelogio(Comando comando)
{
    const int posicao = lvEquipamentos->selecionado();
    if (posicao < 0)
        return;
    // A position in lvEquipamentos is also the index in Relogios_; the two lists are kept in step.
    // The entry is copied, so its id and kernel index stay readable if Relogios_ changes later.
    const TRelogios relogio = Relogios_.at(posicao);
    PosicionaColetor(relogio.IdColetor);
    const Dataset& t = *dmDados->tbColetor;
    if (t.vazio())
        return;
    const QString modelo = t.texto(QStringLiteral("tipoequipamento"));
    const Destino destino = Rota(comando, modelo);
    // The component check applies only to commands that talk to the clock and have a route for
    // this model. A missing component ends the command with its warning, before any window opens.
    if (FalaComRelogio(comando) && destino != Destino::Nenhum) {
        if (const std::optional<QString> falta = FaltaComponente(modelo)) {
            Mensagens::aviso(*falta);
            return;
        }
    }

    CamposJanela campos;
    campos.IdColetor = relogio.IdColetor;
    campos.IndiceKernel = relogio.IndiceKernel;
    switch (comando) {
    case Comando::Configuracao:
        if (modelo == Modelo::COMPAC)
            campos.Caption = QStringLiteral("Configurações Morvenza");
        // The list is rebuilt after this window whether or not anything was changed, unlike in
        // Alterar below.
        abre(destino, campos);
        AtualizaRelogios();
        return;
    case Comando::Formatacao:
        campos.Digitos = t.texto(QStringLiteral("digitos")).trimmed().toInt();
        campos.MemoriaExpandida = t.texto(QStringLiteral("expansao")) == QLatin1String("S");
        break;
    case Comando::Alterar:
        campos.Habilita7X = modelo == Modelo::M7X;
        campos.Ip = t.texto(QStringLiteral("ip")).trimmed();
        // Cleared before the window opens, so that a change left by an earlier use does not count.
        // The test after abre relies on the window having finished by then.
        relogioAlterado_ = false;
        abre(destino, campos);
        if (relogioAlterado_) {
            // The list is emptied first because a rebuild refreshes only the place and image of a
            // clock it already lists. Adding the clock anew also brings in a changed description,
            // model or connection.
            LimpaRelogios();
            AtualizaRelogios();
        }
        return;
    case Comando::Excluir:
        Excluir();
        return;
    case Comando::AtivarDesativar:
        // Nothing is opened here; the route only tells whether the command applies to this model.
        if (destino != Destino::Nenhum)
            AtivarDesativar();
        return;
    case Comando::Digitais:
        Digitais(posicao);
        return;
    case Comando::ListaColaborador:
        ListaColaboradores(posicao);
        return;
    case Comando::ColetarRegistros:
        // VerificaEmpresa decides by command and model whether a company is required at all. Only
        // then is the clock's company looked up, and a missing one stops the collection.
        if (VerificaEmpresa(comando, modelo) && !VerificaEmpresaREP(relogio.IdColetor))
            return;
        break;
    case Comando::EnviarReceberEmpresa:
        campos.CodigoColetor = t.texto(QStringLiteral("codigocoletor")).trimmed();
        break;
    case Comando::ReemitirAFD:
        campos.Label6 = t.texto(QStringLiteral("descricao")).trimmed();
        break;
    default:
        break;
    }

    // Three destinations act at once on the 7X link through IndiceKernel and report in the footer;
    // the others open a window. For example, BipNegado routed to BipKernel sends 1 as the second
    // argument, and any other command routed there sends 0.
    switch (destino) {
    case Destino::BipKernel:
        ComandoRapido7X(Kernel1->EnviaBip(relogio.IndiceKernel, comando == Comando::BipNegado ? 1 : 0),
                        "Bip enviado", "Bip não enviado");
        break;
    case Destino::RecuperaRegistrosKernel:
        ComandoRapido7X(Kernel1->RecuperaRegistros(relogio.IndiceKernel), "Registros recuperados",
                        "Os registros não foram recuperados");
        break;
    case Destino::DataHoraKernel:
        ComandoRapido7X(Kernel1->EnviaDataHora(relogio.IndiceKernel, QDateTime::currentDateTime()),
                        "Data/hora enviadas", "Data/hora não enviadas");
        break;
    default:
        abre(destino, campos);
        break;
    }
}

// The command has already run when this is entered, since its result is the first argument; only
// the message is chosen here.
void TfmMain::ComandoRapido7X(bool sucesso, const char* sim, const char* nao)
{
    MensagemRodape(QString::fromUtf8(sucesso ? sim : nao));
}

// A false result has already told the operator why, so the caller just returns.
bool TfmMain::VerificaEmpresaREP(int idcoletor)
{
    if (CadastroRelogios::TemEmpresa(*dmDados, idcoletor))
        return true;
    Mensagens::informacao(QStringLiteral("Receba a empresa antes de coletar!"));
    return false;
}

void TfmMain::Excluir()
{
    if (!Mensagens::pergunta(QStringLiteral("Deseja realmente excluir? ")))
        return;
    // The selection is read after the question has closed, so the clock deleted is the one
    // selected at that moment.
    const int posicao = lvEquipamentos->selecionado();
    if (posicao < 0)
        return;
    CadastroRelogios::ExcluiRelogio(*dmDados, lvEquipamentos->stateIndex(posicao));
    LimpaRelogios();
    AtualizaRelogios();
}

// Takes the clock from the current row of tbColetor, which ComandoRelogio has positioned. Any
// value of ativo other than "S" counts as inactive.
void TfmMain::AtivarDesativar()
{
    const Dataset& t = *dmDados->tbColetor;
    const int idcoletor = t.inteiro(QStringLiteral("idcoletor"));
    if (t.texto(QStringLiteral("ativo")) != QLatin1String("S")) {
        if (!Mensagens::pergunta(QStringLiteral("Deseja ATIVAR o relógio?")))
            return;
        CadastroRelogios::AtivaRelogio(*dmDados, idcoletor);
    } else {
        if (!Mensagens::pergunta(QStringLiteral("Deseja DESATIVAR o relógio?")))
            return;
        CadastroRelogios::DesativaRelogio(*dmDados, idcoletor);
        // With m310 checked, inactive clocks stay listed and a refresh is enough. Unchecked, the
        // list is emptied and rebuilt without this clock.
        if (!m310->isChecked())
            LimpaRelogios();
    }
    AtualizaRelogios();
}

// Gives the chosen company's id, 0 for all companies, or nothing when the operator gives up. The 0
// can come back only if todasComSim is set; otherwise a ResultadoSim counts as giving up.
std::optional<int> TfmMain::EscolheEmpresa(int idcoletor, bool todasComSim)
{
    TfmListaEmpresas lista(this);
    lista.IdColetor = idcoletor;
    // Called directly so that the query can be counted before the dialog is shown: a single
    // company is taken without asking, while none or several open the dialog.
    lista.Timer1Timer();
    const Dataset& empresas = *lista.qyPesquisa();
    if (empresas.registros() == 1)
        return empresas.inteiro(QStringLiteral("idempresa"));
    const int resultado = lista.exec();
    if (resultado == QDialog::Accepted)
        return empresas.inteiro(QStringLiteral("idempresa"));
    if (todasComSim && resultado == ResultadoSim)
        return 0;
    return std::nullopt;
}

// Unlike EscolheEmpresa, this asks even when there is only one row. The answer is the row the
// list's query stands on after the dialog is accepted.
std::optional<ColetorEscolhido> TfmMain::EscolheColetor(int idExcluido)
{
    TfmListaColetores lista(this);
    lista.CondicaoExtra = idExcluido;
    lista.Timer1Timer();
    if (lista.exec() != QDialog::Accepted)
        return std::nullopt;
    const Dataset& coletores = *lista.qyPesquisa();
    return ColetorEscolhido{coletores.inteiro(QStringLiteral("idcoletor")),
                            coletores.texto(QStringLiteral("descricao"))};
}

void TfmMain::ListaColaboradores(int posicao)
{
    const Dataset& t = *dmDados->tbColetor;
    const QString modelo = t.texto(QStringLiteral("tipoequipamento"));
    const Destino destino = Rota(Comando::ListaColaborador, modelo);
    // Only the REP window can take all companies, so only for it is that answer accepted;
    // IdEmpresa is then 0.
    const std::optional<int> empresa =
        EscolheEmpresa(Relogios_.at(posicao).IdColetor, destino == Destino::TfmColaboradoresREP);
    if (!empresa)
        return;
    CamposJanela campos;
    campos.IdEmpresa = *empresa;
    campos.Label8 = lvEquipamentos->caption(posicao);
    // The send/receive window identifies the clock by its stored code, the others by id and kernel
    // index.
    if (destino == Destino::TfEnviaRecebeColaborador) {
        campos.CodigoColetor = t.texto(QStringLiteral("codigocoletor")).trimmed();
    } else {
        campos.Caption = TextoDoModelo(modelo, QStringLiteral("Lista de colaboradores no REP - ") +
                                                   lvEquipamentos->caption(posicao));
        campos.IndiceKernel = Relogios_.at(posicao).IndiceKernel;
        campos.IdColetor = Relogios_.at(posicao).IdColetor;
    }
    abre(destino, campos);
}

void TfmMain::Digitais(int posicao)
{
    const TRelogios relogio = Relogios_.at(posicao);
    TfmListaEmpresas lista(this);
    lista.IdColetor = relogio.IdColetor;
    lista.Timer1Timer();
    const Dataset& empresas = *lista.qyPesquisa();
    // The dialog opens only for two or more companies. With none the command still goes on, and
    // IdEmpresa becomes 0 further down; EscolheEmpresa would ask in that case.
    if (empresas.registros() > 1 && lista.exec() != QDialog::Accepted)
        return;
    const QString modelo = dmDados->tbColetor->texto(QStringLiteral("tipoequipamento"));
    const Destino destino = Rota(Comando::Digitais, modelo);
    CamposJanela campos;
    campos.Caption = TextoDoModelo(modelo, QStringLiteral("Digitais - ") + lvEquipamentos->caption(posicao));
    campos.IdEmpresa = empresas.vazio() ? 0 : empresas.inteiro(QStringLiteral("idempresa"));
    if (destino == Destino::TfmDigital) {
        campos.IndiceKernel = relogio.IndiceKernel;
        campos.PosicaoRelogio = campos.PosicaoMarcada = posicao;
        campos.IdColetor = relogio.IdColetor;
    }
    abre(destino, campos);
}

// Works on no particular clock: 0 stands in for the clock id, and the window gets neither
// IdColetor nor IndiceKernel.
void TfmMain::m22Click()
{
    const std::optional<int> empresa = EscolheEmpresa(0, true);
    if (!empresa)
        return;
    CamposJanela campos;
    campos.Caption = QStringLiteral("Lista de colaboradores no REP - TODOS OS EQUIPAMENTOS");
    campos.IdEmpresa = *empresa;
    abre(Destino::TfmColaboradoresREP, campos);
}

// The wizard is a callable set from outside; without one the command does nothing, and an empty
// answer means it was cancelled. No clearing is needed before the rebuild, which adds the clocks
// it does not list yet.
void TfmMain::NovoEquipamento()
{
    if (!assistente_)
        return;
    const std::optional<CadastroRelogios::DadosNovoRelogio> dados = assistente_();
    if (!dados)
        return;
    CadastroRelogios::NovoRelogio(*dmDados, *dados);
    AtualizaRelogios();
}

// The clock comes from a search over the active clocks, not from the selection in the list.
// Operators without access to all companies are offered only clocks linked to a company they are
// permitted.
void TfmMain::Biometrias(Destino destino, const QString& modo)
{
    ArgumentosPesquisa a;
    a.Titulo = QStringLiteral("Pesquisa de Coletores");
    a.Tabela = QStringLiteral("tbcoletor");
    a.Rotulos = {QStringLiteral("Descrição")};
    // The order fixes the indexes read below: 0 is the description, 1 the id. Only the first field
    // has a label.
    a.Campos = {QStringLiteral("descricao"), QStringLiteral("idcoletor")};
    a.Limite = QStringLiteral("200");
    a.Filtro = QStringLiteral("(ativo='S')");
    if (!Globais::AcessoTodasEmpresas)
        a.Filtro += QStringLiteral(" and idcoletor in (select idcoletor from tbempresarep where idempresa in "
                                   "(select idempresa from tbempresapermisso where idpermisso=%1))")
                        .arg(Globais::IdPermissoAtual);
    a.Conexao = dmDados->ConexaoBD.nome();
    Globais::RetornoPesquisa = Rotinas::AbrePesquisa(a, dmDados->ArquivoIni, this);
    const QString descricao = Globais::RetornoPesquisa[0].toString();
    // An empty description is taken as no choice.
    if (descricao.isEmpty())
        return;
    CamposJanela campos;
    campos.IdColetor = Globais::RetornoPesquisa[1].toInt();
    campos.Label8 = QStringLiteral("Coletor: ") + descricao.trimmed();
    campos.ModoBiometria = modo;
    // The model is queried only for "RECOLHER"; other modes skip the test and open the window
    // directly.
    if (modo == u"RECOLHER" && !RecolheBiometria(ModeloDoColetor(campos.IdColetor))) {
        Mensagens::informacao(QStringLiteral("Opção não disponível para esse modelo de equipamento"));
        return;
    }
    abre(destino, campos);
}

// The clock list of the main window.
#include "app/ImagensRelogio.h"
#include "app/ListaEquipamentos.h"
#include "app/TfmMain.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <optional>

Q_LOGGING_CATEGORY(lcRelogios, "kyv.relogios")

void TfmMain::AtualizaRelogios()
{
    if (reconstruindo_ || !Kernel1) // rebuilding already, or the window has closed
        return;
    // Makes a nested call return at once, and is undone on every way out, including an exception.
    QScopedValueRollback guarda(reconstruindo_, true);
    tmAtualizaRelogios->stop();
    const int selecionado = lvEquipamentos->selecionado();
    // The selection is remembered by clock id, because removals below can shift the positions.
    const int idSelecionado = selecionado >= 0 ? lvEquipamentos->stateIndex(selecionado) : 0;

    const ListaRelogios::Consulta consulta = ListaRelogios::ConsultaColetores();
    qyListaColetores->fechar();
    qyListaColetores->setSql(consulta.sql);
    qyListaColetores->limparParametros();
    for (const auto& [nomeParametro, valor] : consulta.parametros)
        qyListaColetores->setParametro(nomeParametro, valor);
    qyListaColetores->abrir();
    // All rows are read and the query closed before the list is touched, so a failing query leaves
    // the displayed clocks as they were.
    QList<DadosColetor> visiveis;
    for (; !qyListaColetores->eof(); qyListaColetores->proximo()) {
        if (qyListaColetores->texto(QStringLiteral("ativo")) == QLatin1String("S") || m310->isChecked())
            visiveis.append(DadosColetor::de(*qyListaColetores));
    }
    qyListaColetores->fechar();

    QSet<int> ids;
    for (const DadosColetor& c : visiveis)
        ids.insert(c.idcoletor);
    // Runs from the end because each removal shifts the entries after it. With ids 10, 20, 30 and
    // 20 gone, index 2 is kept, 1 removed, and 0 is still the entry for 10.
    for (int i = int(Relogios_.size()) - 1; i >= 0; --i) {
        if (!ids.contains(Relogios_.at(i).IdColetor))
            removeRelogio(i);
    }
    // Clocks already listed are refreshed in place and keep their 7X link; new ones go to the end.
    for (const DadosColetor& c : visiveis) {
        const int posicao = posicaoDoRelogio(c.idcoletor);
        if (posicao >= 0)
            refrescaRelogio(posicao, c);
        else
            incluiRelogio(c);
    }

    if (selecionado >= 0) {
        const int posicao = posicaoDoRelogio(idSelecionado);
        if (posicao >= 0)
            lvEquipamentos->seleciona(posicao);
    }
    // With a modal window open the links are left alone, as the window may be using one; the
    // entries of religar_ wait for a later call.
    if (!QApplication::activeModalWidget())
        religaRelogios();
    tmAtualizaRelogios->start();
}

// Empties the displayed list and Relogios_ together, since they share positions. The kernel links
// are released before the clear, which discards their indexes.
void TfmMain::LimpaRelogios()
{
    if (!Kernel1)
        return;
    lvEquipamentos->limpa();
    for (const TRelogios& r : std::as_const(Relogios_)) {
        if (r.TipoEquipamento == Modelo::M7X && r.IndiceKernel >= 0)
            Kernel1->RemoveEquipamento(r.IndiceKernel);
    }
    Relogios_.clear();
}

// Gives the index shared by Relogios_ and lvEquipamentos, or -1 if the clock is not listed.
// Callers must test it, since a clock can leave the list between a request and its answer.
int TfmMain::posicaoDoRelogio(int idcoletor) const
{
    for (int i = 0; i < Relogios_.size(); ++i) {
        if (Relogios_.at(i).IdColetor == idcoletor)
            return i;
    }
    return -1;
}

// The link is released first: r refers into Relogios_ and is no longer valid after removeAt.
void TfmMain::removeRelogio(int posicao)
{
    const TRelogios& r = Relogios_.at(posicao);
    if (r.TipoEquipamento == Modelo::M7X && r.IndiceKernel >= 0)
        Kernel1->RemoveEquipamento(r.IndiceKernel);
    Relogios_.removeAt(posicao);
    lvEquipamentos->remove(posicao);
}

// Which parts are refreshed depends on the model. Description, model and connection are not
// touched, and a clock with no place to show gets an empty text.
void TfmMain::refrescaRelogio(int posicao, const DadosColetor& c)
{
    if (ListaRelogios::RefrescaLocal(c.tipoequipamento))
        lvEquipamentos->defineLocal(posicao, ListaRelogios::Local(c).value_or(QString()));
    if (ListaRelogios::RefrescaImagem(c.tipoequipamento))
        lvEquipamentos->defineImagem(posicao, ListaRelogios::Imagem(c));
}

void TfmMain::incluiRelogio(const DadosColetor& c)
{
    TRelogios entrada;
    entrada.IdColetor = c.idcoletor;
    entrada.TipoEquipamento = c.tipoequipamento;
    Relogios_.append(entrada);
    // The position returned is used below as the index in Relogios_, so each append there must be
    // matched by one here.
    const int posicao = lvEquipamentos->adiciona(c.descricao, c.idcoletor);

    // The answer arrives later in EnderecoResolvido; until then the clock is listed and linked
    // with its stored address.
    if (ListaRelogios::ResolveAoIncluir(c))
        ResolveIPDinamico(c);
    if (const std::optional<QString> local = ListaRelogios::Local(c)) {
        lvEquipamentos->defineLocal(posicao, *local);
        lvEquipamentos->defineImagem(posicao, ListaRelogios::Imagem(c));
    }
    if (c.tipoequipamento == Modelo::M7X) {
        TRelogios& r = Relogios_[posicao];
        r.Conexao = ListaRelogios::Conexao(c);
        // -1 marks a clock without a link; the removal code skips negative indexes.
        r.IndiceKernel = -1;
        Kernel1->RegistraEquipamento(r.Conexao, r.IndiceKernel);
    }
}

void TfmMain::PosicionaColetor(int idcoletor)
{
    CadastroRelogios::PosicionaColetor(*dmDados, idcoletor);
}

// Clocks wait under their host name, so one answer serves all clocks sharing it. Asking again for
// the same clock replaces its waiting data instead of adding a second entry.
void TfmMain::ResolveIPDinamico(const DadosColetor& c)
{
    if (c.ipdinamico != QLatin1String("S"))
        return;
    QList<DadosColetor>& aguardando = aguardandoEndereco_[c.url];
    aguardando.removeIf([&c](const DadosColetor& outro) { return outro.idcoletor == c.idcoletor; });
    aguardando.append(c);
    resolucao_->pede(c.url);
    paineis_[3]->setText(QStringLiteral("Resolvendo IP"));
}

void TfmMain::EnderecoResolvido(const QString& host, const QString& endereco)
{
    // The waiting clocks are taken out even when no address came, so a later request starts
    // afresh.
    const QList<DadosColetor> aguardando = aguardandoEndereco_.take(host);
    if (!resolucao_->algumPendente())
        paineis_[3]->clear();
    if (endereco.isEmpty() || !Kernel1) // no address, or the window has closed: the stored one stays
        return;
    const int selecionado = lvEquipamentos->selecionado();
    bool detalhes = false;
    // Each clock is a copy, because its ip is overwritten below to work out the new place text.
    for (DadosColetor c : aguardando) {
        if (c.ip == endereco)
            continue;
        // A failed write is logged and skips only that clock, leaving its display and link on the
        // old address.
        try {
            ListaRelogios::GravaEndereco(dmDados->banco(), c.idcoletor, endereco);
        } catch (const ErroBanco& e) {
            qCWarning(lcRelogios) << "endereço resolvido não gravado:" << e.mensagem();
            continue;
        }
        c.ip = endereco;
        const int posicao = posicaoDoRelogio(c.idcoletor);
        // The clock may have left the list while the name was being resolved; its address is
        // stored all the same.
        if (posicao < 0)
            continue;
        if (const std::optional<QString> local = ListaRelogios::Local(c))
            lvEquipamentos->defineLocal(posicao, *local);
        // Only noted here: the link is changed in religaRelogios, once no window can be using it.
        if (c.tipoequipamento == Modelo::M7X)
            religar_.insert(c.idcoletor, endereco);
        detalhes = detalhes || posicao == selecionado;
    }
    // A modal window may hold dmDados.tbColetor or a 7X link: the next rebuild relinks.
    if (!podeReconstruir())
        return;
    religaRelogios();
    if (detalhes)
        lvEquipamentosSelectItem();
}

// Moves 7X links to their newly resolved addresses. A clock no longer listed, or already linked to
// that address because it was added again meanwhile, is skipped; its note is dropped with the rest
// at the end.
void TfmMain::religaRelogios()
{
    for (auto i = religar_.cbegin(); i != religar_.cend(); ++i) {
        const int posicao = posicaoDoRelogio(i.key());
        if (posicao < 0 || Relogios_.at(posicao).Conexao.tcpip.ip == i.value())
            continue;
        TRelogios& r = Relogios_[posicao];
        // The old link is removed before the index is reset, or the index needed to remove it
        // would be lost.
        if (r.IndiceKernel >= 0)
            Kernel1->RemoveEquipamento(r.IndiceKernel);
        r.Conexao.tcpip.ip = i.value();
        r.IndiceKernel = -1;
        Kernel1->RegistraEquipamento(r.Conexao, r.IndiceKernel);
    }
    religar_.clear();
}

// Showing a clock's details repositions tbColetor, so a row being edited or inserted there has to
// hold that back.
bool TfmMain::coletorEmEdicao() const
{
    const Dataset::Estado estado = dmDados->tbColetor->estado();
    return estado == Dataset::Estado::Editando || estado == Dataset::Estado::Inserindo;
}

bool TfmMain::podeReconstruir() const
{
    return !reconstruindo_ && !QApplication::activeModalWidget() && !coletorEmEdicao();
}

void TfmMain::tmAtualizaRelogiosTimer()
{
    // A modal window may hold dmDados.tbColetor on its clock: the rebuild waits.
    if (!podeReconstruir())
        return;
    tmAtualizaRelogios->stop();
    protegido([this] { AtualizaRelogios(); });
    // Started here as well, because AtualizaRelogios restarts the timer only when it reaches its
    // end.
    tmAtualizaRelogios->start();
}

// The details are filled in before the panel is shown; with no selection the panel is hidden.
void TfmMain::lvEquipamentosSelectItem()
{
    const bool selecionado = lvEquipamentos->selecionado() >= 0;
    if (selecionado)
        protegido([this] { ExibeEquipamento(); });
    gbDados->setVisible(selecionado);
}

void TfmMain::MostraOpcoes(const QPoint& posicao)
{
    if (lvEquipamentos->selecionado() >= 0)
        pmOpcoes->popup(posicao);
}

// Puts tbColetor on the selected clock and fills the panel from that row, which AplicaPopup then
// uses at the end. A missing ligacao or modo leaves the label's previous text.
void TfmMain::ExibeEquipamento()
{
    const int selecionado = lvEquipamentos->selecionado();
    if (selecionado < 0)
        return;
    PosicionaColetor(lvEquipamentos->stateIndex(selecionado));
    const ListaRelogios::Detalhes d = ListaRelogios::DetalhesDoColetor(DadosColetor::de(*dmDados->tbColetor));
    Label1->setText(d.descricao);
    if (d.ligacao)
        Label2->setText(*d.ligacao);
    if (d.modo)
        Label3->setText(*d.modo);
    Label4->setText(d.registros);
    GroupBox1->setVisible(d.dataColeta.has_value());
    if (d.dataColeta) {
        Label5->setText(*d.dataColeta);
        Label6->setText(d.dadosColeta);
    }
    // No value leaves the picture as it is; a value of NumeroTiposCom or above hides it.
    if (d.imagemLigacao) {
        Image1->clear();
        Image1->hide();
        if (*d.imagemLigacao < ImagensRelogio::NumeroTiposCom) {
            Image1->setPixmap(ImagensRelogio::TipoCom(*d.imagemLigacao));
            Image1->show();
        }
    }
    AplicaPopup();
}

// Selects the first caption containing the text, ignoring case: "por" finds "Portaria". An empty
// text or no match leaves the selection alone.
void TfmMain::Edit1Change(const QString& texto)
{
    if (texto.isEmpty())
        return;
    const QString procurado = texto.toUpper();
    for (int i = 0; i < lvEquipamentos->quantidade(); ++i) {
        if (lvEquipamentos->caption(i).toUpper().contains(procurado)) {
            lvEquipamentos->seleciona(i);
            return;
        }
    }
}

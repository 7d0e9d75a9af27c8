#include "registers/listas/TfmLista.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "registers/listas/ResultadosLista.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The list's columns, in its order and with its titles, over the dataset's rows.
class ColunasLista : public QAbstractProxyModel
{
public:
    ColunasLista(const QList<ColunaLista>& colunas, QAbstractItemModel* fonte, QObject* pai)
        : QAbstractProxyModel(pai), colunas_(colunas)
    {
        setSourceModel(fonte);
        connect(fonte, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { beginResetModel(); });
        connect(fonte, &QAbstractItemModel::modelReset, this, [this]() {
            mapear();
            endResetModel();
        });
        mapear();
    }

    int rowCount(const QModelIndex& pai = {}) const override
    {
        return pai.isValid() ? 0 : sourceModel()->rowCount();
    }
    int columnCount(const QModelIndex& pai = {}) const override
    {
        return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
    }
    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override
    {
        const bool dentro = linha >= 0 && linha < rowCount() && coluna >= 0 && coluna < columnCount();
        return pai.isValid() || !dentro ? QModelIndex() : createIndex(linha, coluna);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    QModelIndex mapToSource(const QModelIndex& indice) const override
    {
        if (!indice.isValid() || fonte_[indice.column()] < 0)
            return {};
        return sourceModel()->index(indice.row(), fonte_[indice.column()]);
    }
    QModelIndex mapFromSource(const QModelIndex& indice) const override
    {
        const int coluna = indice.isValid() ? static_cast<int>(fonte_.indexOf(indice.column())) : -1;
        return coluna < 0 ? QModelIndex() : index(indice.row(), coluna);
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < colunas_.size())
            return colunas_[secao].titulo;
        return {};
    }

private:
    // The dataset column of each field; -1 while the field is not selected.
    void mapear()
    {
        fonte_.clear();
        const int total = sourceModel()->columnCount();
        for (const ColunaLista& coluna : colunas_) {
            int achada = -1;
            for (int i = 0; i < total && achada < 0; ++i) {
                const QString nome = sourceModel()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                if (nome.compare(coluna.campo, Qt::CaseInsensitive) == 0)
                    achada = i;
            }
            fonte_ << achada;
        }
    }

    QList<ColunaLista> colunas_;
    QList<int> fonte_;
};

bool ehEnter(int tecla)
{
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

} // namespace

TfmLista::TfmLista(const DefinicaoLista& definicao, QWidget* pai) : QDialog(pai), definicao_(definicao)
{
    setObjectName(definicao_.nome);
    qyPesquisa_ = new Dataset(QStringLiteral("qyPesquisa"), this);
    qyPesquisa_->setConexao(dmDados->ConexaoBD.nome());
    montarTela();
}

void TfmLista::montarTela()
{
    setWindowTitle(definicao_.titulo.isEmpty() ? QGuiApplication::applicationDisplayName()
                                               : definicao_.titulo);
    resize(640, 440);
    auto* corpo = new QVBoxLayout(this);

    if (!definicao_.cabecalho.isEmpty()) {
        auto* cabecalho = new QLabel(definicao_.cabecalho, this);
        cabecalho->setObjectName(QStringLiteral("lbCabecalho"));
        QFont fonte = cabecalho->font();
        fonte.setPointSize(14);
        fonte.setBold(true);
        cabecalho->setFont(fonte);
        corpo->addWidget(cabecalho);
    }

    Label1 = new QLabel(definicao_.rotulo, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    corpo->addWidget(Label1);
    corpo->addWidget(Edit1);

    DBGrid1 = CriaGradeSelecao(this);
    DBGrid1->setModel(new ColunasLista(definicao_.colunas, qyPesquisa_->modelo(), this));
    corpo->addWidget(DBGrid1, 1);

    rodape_ = new QHBoxLayout;
    if (!definicao_.ordens.isEmpty()) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const OrdemLista& ordem : definicao_.ordens)
            ComboBox1->addItem(ordem.item);
        if (definicao_.campoChave) {
            auto* rotulo = new QLabel(QStringLiteral("&Campo chave:"), this);
            rotulo->setBuddy(ComboBox1);
            rodape_->addWidget(rotulo);
        }
        rodape_->addWidget(ComboBox1);
        connect(ComboBox1, &QComboBox::activated, this, &TfmLista::Timer1Timer);
    }
    rodape_->addStretch(1);
    if (definicao_.campoChave) {
        BtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
        BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
        BtnFechar->setToolTip(QStringLiteral("Cancelar pesquisa"));
        BtnFechar->setAutoDefault(false);
        rodape_->addWidget(BtnFechar);
        connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    }
    corpo->addLayout(rodape_);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfmLista::Timer1Timer);
    connect(Edit1, &QLineEdit::textChanged, Timer1, qOverload<>(&QTimer::start));

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { qyPesquisa_->irPara(atual.row()); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmLista::ordenarPelaColuna);
    observaTeclas(this);
}

void TfmLista::adicionaAoRodape(QWidget* controle)
{
    rodape_->insertWidget(rodape_->count() - (BtnFechar ? 1 : 0), controle);
    observaTeclas(controle);
}

// The window sees the keys of its controls first.
void TfmLista::observaTeclas(QWidget* controle)
{
    controle->installEventFilter(this);
    for (QWidget* filho : controle->findChildren<QWidget*>())
        filho->installEventFilter(this);
}

void TfmLista::Timer1Timer()
{
    Timer1->stop();
    qyPesquisa_->fechar();
    const QString campoOrdem =
        ComboBox1 ? definicao_.ordens.value(ComboBox1->currentIndex()).campo : QString();
    try {
        const ComandoLista c = comando(Edit1->text(), campoOrdem);
        qyPesquisa_->setSql(c.sql);
        qyPesquisa_->limparParametros();
        for (auto it = c.parametros.cbegin(); it != c.parametros.cend(); ++it)
            qyPesquisa_->setParametro(it.key(), it.value());
        qyPesquisa_->abrir();
    } catch (const ErroSistema& e) {
        qyPesquisa_->fechar();
        Mensagens::erro(e.mensagem());
    }
    DBGrid1->resizeColumnsToContents();
    irParaLinha(0);
}

void TfmLista::irParaLinha(int linha)
{
    if (linha >= 0 && linha < qyPesquisa_->registros())
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(linha, 0));
}

void TfmLista::ordenarPelaColuna(int coluna)
{
    const int ordem = definicao_.colunas.value(coluna).ordem;
    if (!ComboBox1 || ordem < 0 || ordem == ComboBox1->currentIndex())
        return;
    ComboBox1->setCurrentIndex(ordem);
    Timer1Timer();
}

void TfmLista::aceitar(int resultado)
{
    const bool aceita = definicao_.chave.isEmpty() ? qyPesquisa_->registros() > 0
                                                   : qyPesquisa_->campo(definicao_.chave).toInt() > 0;
    if (aceita)
        done(resultado);
}

void TfmLista::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (mostrado_)
        return;
    mostrado_ = true;
    Edit1->setFocus();
    if (definicao_.preencheAoMostrar)
        Timer1Timer();
}

bool TfmLista::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == DBGrid1->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        if (DBGrid1->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint()).isValid())
            aceitar(QDialog::Accepted);
        return true;
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (ehEnter(tecla->key())) {
        const Qt::KeyboardModifiers modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
        const bool sim = definicao_.shiftEnterSim && modificadores == Qt::ShiftModifier;
        aceitar(sim ? ResultadoSim : QDialog::Accepted);
        return true;
    }
    if (objeto == Edit1 && (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down)) {
        irParaLinha(qBound(0, qyPesquisa_->posicao() + (tecla->key() == Qt::Key_Up ? -1 : 1),
                           qyPesquisa_->registros() - 1));
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

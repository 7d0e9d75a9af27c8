/*
 * Keeps an id and the name shown for it in step: both come from the same row of a lookup list, and
 * both are cleared together. The box is read-only, so the two buttons are the operator's only way
 * to change the choice.
 */
#include "registers/exporta/CampoEscolha.h"

#include "core/data/Dataset.h"
#include "registers/listas/ResultadosLista.h"
#include "registers/listas/TfmLista.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

CampoEscolha::CampoEscolha(const char* nome, CriaLista criaLista, QString campoId, QString campoNome, QWidget* pai)
    : QWidget(pai), criaLista_(std::move(criaLista)), campoId_(std::move(campoId)), campoNome_(std::move(campoNome))
{
    // The inner widgets have the same object names in every instance, so `nome` is what tells two
    // of these fields apart.
    setObjectName(QLatin1String(nome));
    edNome = new QLineEdit(this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setReadOnly(true);
    btEscolhe = new QToolButton(this);
    btEscolhe->setObjectName(QStringLiteral("btEscolhe"));
    btEscolhe->setText(QStringLiteral("..."));
    btLimpa = new QToolButton(this);
    btLimpa->setObjectName(QStringLiteral("btLimpa"));
    btLimpa->setText(QStringLiteral("X"));
    btLimpa->setToolTip(QStringLiteral("Limpar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edNome, 1);
    layout->addWidget(btEscolhe);
    layout->addWidget(btLimpa);
    connect(btEscolhe, &QToolButton::clicked, this, &CampoEscolha::escolhe);
    connect(btLimpa, &QToolButton::clicked, this, &CampoEscolha::limpa);
}

void CampoEscolha::escolhe()
{
    // A new list is made for each click and destroyed on return, so the row must be read before
    // this method ends.
    const std::unique_ptr<TfmLista> lista = criaLista_(this);
    const int resultado = lista->exec();
    // Two results count as a choice, Accepted and ResultadoSim; after any other the earlier id and
    // name remain.
    if (resultado != QDialog::Accepted && resultado != ResultadoSim)
        return;
    id_ = lista->qyPesquisa()->inteiro(campoId_);
    edNome->setText(lista->qyPesquisa()->texto(campoNome_).trimmed());
}

void CampoEscolha::limpa()
{
    id_ = 0;
    edNome->clear();
}

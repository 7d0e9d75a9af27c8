/*
 * Keeps a record's key and its displayed text together: escolhe sets both from a search and limpa
 * resets both.
 */
#include "registers/relatorios/CampoPesquisa.h"

#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"

#include <QKeyEvent>
#include <QPushButton>

CampoPesquisa::CampoPesquisa(const char* nome, const QSqlDatabase& banco, QWidget* pai)
    : QLineEdit(pai), banco_(banco), botao_(new QPushButton(QStringLiteral("..."), pai))
{
    setObjectName(QLatin1String(nome));
    setReadOnly(true);
    setToolTip(QStringLiteral("Duplo clique ou DEL para limpar o campo"));
    // Swaps the first two characters of the name for "bt", so "edNome" gives "btNome".
    botao_->setObjectName(QStringLiteral("bt") + QLatin1String(nome).mid(2));
    botao_->setFixedWidth(30);
}

void CampoPesquisa::escolhe(ArgumentosPesquisa argumentos)
{
    argumentos.Conexao = banco_.connectionName();
    argumentos.Limite = QStringLiteral("200");
    // Three fields give chave 2, with the text taken from field 1; Campos needs at least two.
    const qsizetype chave = argumentos.Campos.size() - 1;
    try {
        const ResultadoPesquisa r = Rotinas::AbrePesquisa(argumentos, window());
        // No key means nothing was chosen, so the old record stays.
        if (!r[chave].isValid() || r[chave].isNull())
            return;
        id_ = r[chave].toInt();
        setText(r[chave - 1].toString());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void CampoPesquisa::limpa()
{
    id_ = 0;
    clear();
}

void CampoPesquisa::mouseDoubleClickEvent(QMouseEvent* evento)
{
    limpa();
    evento->accept();
}

void CampoPesquisa::keyPressEvent(QKeyEvent* evento)
{
    // Handled here because a read-only QLineEdit does not delete text itself.
    if (evento->key() == Qt::Key_Delete) {
        limpa();
        evento->accept();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

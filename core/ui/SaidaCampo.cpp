#include "core/ui/SaidaCampo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// Drops the mouse press being delivered, when it goes to another control of the field's
// window; removed as soon as the events already on their way are handled.
class DescartaPressao : public QObject
{
public:
    explicit DescartaPressao(QLineEdit* campo) : campo_(campo) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::MouseButtonPress && evento->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* alvo = qobject_cast<QWidget*>(objeto);
        return campo_ && alvo && alvo != campo_ && alvo->window() == campo_->window();
    }

private:
    QPointer<QLineEdit> campo_;
};

} // namespace

void RecusaSaida(QLineEdit* campo, const QFocusEvent* saida)
{
    // The press that moved the focus is delivered right after the focus loss returns.
    if (saida->reason() == Qt::MouseFocusReason) {
        auto* filtro = new DescartaPressao(campo);
        qApp->installEventFilter(filtro);
        QMetaObject::invokeMethod(filtro, &QObject::deleteLater, Qt::QueuedConnection);
    }
    QPointer<QLineEdit> alvo(campo);
    QMetaObject::invokeMethod(
        campo,
        [alvo] {
            if (!alvo)
                return;
            alvo->setFocus(Qt::OtherFocusReason);
            alvo->selectAll();
        },
        Qt::QueuedConnection);
}

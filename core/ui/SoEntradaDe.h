#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, user input (mouse, keys, wheel, touch, context menus) reaches only one
// widget and its children; input meant for anything else in the program is dropped, as
// a modal window would have it.
class SoEntradaDe : public QObject
{
public:
    explicit SoEntradaDe(QWidget& permitido);
    ~SoEntradaDe() override;
    SoEntradaDe(const SoEntradaDe&) = delete;
    SoEntradaDe& operator=(const SoEntradaDe&) = delete;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QPointer<QWidget> permitido_;
};

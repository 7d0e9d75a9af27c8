#include "core/ui/CampoData.h"

#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>

namespace {

// Digits typed into a section replace what it holds, as in the fields of the forms of
// old: the first digit typed in a section selects it whole, the next ones go on in it.
class DataDigitavel : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* evento) override
    {
        const QString texto = evento->text();
        const bool digito = texto.size() == 1 && texto.at(0).isDigit();
        if (!digito) {
            digitando_ = NoSection;
        } else if (currentSection() != digitando_) {
            digitando_ = currentSection();
            setSelectedSection(digitando_);
        }
        QDateEdit::keyPressEvent(evento);
    }
    void focusInEvent(QFocusEvent* evento) override
    {
        digitando_ = NoSection;
        QDateEdit::focusInEvent(evento);
    }
    void mousePressEvent(QMouseEvent* evento) override
    {
        digitando_ = NoSection;
        QDateEdit::mousePressEvent(evento);
    }

private:
    Section digitando_ = NoSection;
};

} // namespace

QDateEdit* CampoData(const char* nome, QWidget* pai)
{
    auto* campo = new DataDigitavel(QDate::currentDate(), pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    return campo;
}

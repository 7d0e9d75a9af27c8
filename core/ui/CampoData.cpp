/*
 * Builds the date and time fields of the forms. The three public functions go through Campo, which
 * creates a Digitavel, the Qt editor with its key, focus and mouse events intercepted. Digitavel
 * remembers the section being typed into and so tells a first digit, which replaces, from a
 * following one, which continues.
 */
#include "core/ui/CampoData.h"

#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTimeEdit>

namespace {

// Digits typed into a section replace what it holds, as in the fields of the forms of
// old: the first digit typed in a section selects it whole, the next ones go on in it.
template <class Edicao> class Digitavel : public Edicao
{
public:
    using Edicao::Edicao;
    using Section = typename Edicao::Section;

protected:
    // With 15 in the day section, typing 0 selects the 15 and replaces it, and a 7 then makes 07.
    // The selection must precede the base class's handler, which puts the digit over whatever is
    // selected.
    void keyPressEvent(QKeyEvent* evento) override
    {
        const QString texto = evento->text();
        const bool digito = texto.size() == 1 && texto.at(0).isDigit();
        if (!digito) {
            // Arrows and other keys end the run, so a digit typed after coming back to a section
            // replaces it again.
            digitando_ = Edicao::NoSection;
        } else if (this->currentSection() != digitando_) {
            digitando_ = this->currentSection();
            this->setSelectedSection(digitando_);
        }
        Edicao::keyPressEvent(evento);
    }
    void focusInEvent(QFocusEvent* evento) override
    {
        // Without this, a field left halfway through a section would carry on with the old digits
        // on return.
        digitando_ = Edicao::NoSection;
        Edicao::focusInEvent(evento);
    }
    void mousePressEvent(QMouseEvent* evento) override
    {
        digitando_ = Edicao::NoSection;
        Edicao::mousePressEvent(evento);
    }

private:
    Section digitando_ = Edicao::NoSection;
};

template <class Edicao> Edicao* Campo(const char* nome, const QString& formato, QWidget* pai)
{
    auto* campo = new Digitavel<Edicao>(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setDisplayFormat(formato);
    return campo;
}

} // namespace

QDateEdit* CampoData(const char* nome, QWidget* pai)
{
    auto* campo = Campo<QDateEdit>(nome, QStringLiteral("dd/MM/yyyy"), pai);
    campo->setDate(QDate::currentDate());
    campo->setCalendarPopup(true);
    return campo;
}

QDateTimeEdit* CampoDataHora(const char* nome, const QString& formato, QWidget* pai)
{
    // Unlike CampoData this sets no current date: the field holds Qt's initial value until the
    // caller sets one.
    auto* campo = Campo<QDateTimeEdit>(nome, formato, pai);
    campo->setCalendarPopup(true);
    return campo;
}

QTimeEdit* CampoHora(const char* nome, QWidget* pai)
{
    return Campo<QTimeEdit>(nome, QStringLiteral("HH:mm"), pai);
}

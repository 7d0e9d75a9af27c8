/*
 * Builds the summary window of one company: NotasResumoTarvelon turns the result into notes, and
 * AcrescentaNota writes each into the memo.
 */
#include "registers/tarvelon/TFmImportTarvelon.h"

#include "registers/tarvelon/MemoNotas.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

TFmImportTarvelon::TFmImportTarvelon(const ResumoEmpresaTarvelon& resumo, QWidget* pai)
    : QWidget(pai, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FmImportTarvelon"));
    setWindowTitle(QStringLiteral("Resumo de Integração"));
    // Because of this the window has to be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QPalette branco = Memo1->palette();
    branco.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(branco);
    QFont negrito = Memo1->font();
    negrito.setBold(true);
    Memo1->setFont(negrito);
    for (const NotaImportacao& nota : NotasResumoTarvelon(resumo))
        AcrescentaNota(*Memo1, nota);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(560, 420);
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        // Needs the size set just above. On a free area of 1920 x 1040 at 0,0 the centre is
        // 959,519, which puts the window at 680,310.
        QRect area = rect();
        area.moveCenter(tela->availableGeometry().center());
        move(area.topLeft());
    }
}

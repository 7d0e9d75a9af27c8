/*
 * Edits a work schedule: for each weekday and for holidays a check box with a start and an end
 * time, plus one pair of times that can be copied to the marked days. The constructor builds the
 * editors from the Dias table and binds them to dataset() through DtsPadrao. projeta and
 * ActIncluirExecute write to the dataset first and then call mostrar to bring the values to the
 * screen. Keys typed in the time editors pass through eventFilter, which lets DigitacaoHora decide
 * and moves the focus along horas_.
 */
#include "registers/cadastros/TfEscala.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/base/FonteDados.h"
#include "registers/cadastros/DigitacaoHora.h"
#include "registers/cadastros/EditorColuna.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The column prefix also gives the widgets their names, so an entry here fixes columns, object
// names and label together.
struct NomeDia
{
    const char* coluna;
    const char* rotulo;
};

const NomeDia Dias[] = {{"dom", "Domingo"}, {"seg", "Segunda"}, {"ter", "Terça"},  {"qua", "Quarta"},
                        {"qui", "Quinta"},  {"sex", "Sexta"},   {"sab", "Sábado"}, {"fer", "Feriado"}};

// "seg" alone is the column of the check box; with the suffixes "ini" and "fim" it gives "segini"
// and "segfim", the day's two times.
QString Coluna(const NomeDia& dia, const char* sufixo = "")
{
    return QString::fromLatin1(dia.coluna) + QLatin1String(sufixo);
}

} // namespace

TfEscala::TfEscala(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbEscala, pai), edDescricao(EditorColuna("edDescricao", QStringLiteral("tbescala"),
                                                             QStringLiteral("descricao"), corpo())),
      btProjetar(new QPushButton(QStringLiteral("&Projetar"), corpo()))
{
    setObjectName(QStringLiteral("fEscala"));
    Label1->setText(QStringLiteral("Escalas"));
    const QString chave = QStringLiteral("pidescala");
    dataset().setParametro(chave, QVariant()); // opens empty until a schedule is looked up
    DtsPadrao->ligar(edDescricao, QStringLiteral("descricao"));

    // Makes, binds and registers a time editor. The order of the calls matters, because horas_ is
    // the path the focus follows when a time is complete.
    const auto hora = [this](const QString& coluna) {
        auto* editor = EditorColuna("", QStringLiteral("tbescala"), coluna, corpo());
        editor->setObjectName(QStringLiteral("ed") + coluna);
        editor->setMaximumWidth(70);
        editor->installEventFilter(this);
        DtsPadrao->ligar(editor, coluna);
        horas_ << editor;
        return editor;
    };

    auto* escala = new QGroupBox(QStringLiteral("Escala"), corpo());
    auto* grade = new QGridLayout(escala);
    grade->addWidget(new QLabel(QStringLiteral("Início")), 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Fim")), 0, 2);
    for (const NomeDia& d : Dias) {
        auto* aberto = new QCheckBox(QString::fromUtf8(d.rotulo), escala);
        aberto->setObjectName(QStringLiteral("ck") + Coluna(d));
        DtsPadrao->ligar(aberto, Coluna(d));
        // A braced list is evaluated from left to right, so the start enters horas_ before the
        // end, day after day. edInicio and edFim follow when the projection group is built.
        dias << Dia{aberto, hora(Coluna(d, "ini")), hora(Coluna(d, "fim"))};
        // Read before the row is filled: the headings take row 0, so Domingo lands in row 1 and
        // Feriado in row 8.
        const int linha = grade->rowCount();
        grade->addWidget(aberto, linha, 0);
        grade->addWidget(dias.last().inicio, linha, 1);
        grade->addWidget(dias.last().fim, linha, 2);
    }

    auto* projecao = new QGroupBox(QStringLiteral("Projeção"), corpo());
    auto* campos = new QFormLayout;
    edInicio = hora(QStringLiteral("inicio"));
    edFim = hora(QStringLiteral("fim"));
    campos->addRow(QStringLiteral("Início"), edInicio);
    campos->addRow(QStringLiteral("Fim"), edFim);
    auto* colunaProjecao = new QVBoxLayout(projecao);
    colunaProjecao->addLayout(campos);
    colunaProjecao->addWidget(btProjetar);
    colunaProjecao->addStretch();
    btProjetar->setObjectName(QStringLiteral("btProjetar"));
    connect(btProjetar, &QPushButton::clicked, this, &TfEscala::projeta);

    auto* descricao = new QFormLayout;
    descricao->addRow(QStringLiteral("Descrição"), edDescricao);
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(escala);
    grupos->addWidget(projecao);
    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(descricao);
    layout->addLayout(grupos, 1);
    resize(560, 480);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idescala")};
    pesquisa.Tabela = QStringLiteral("tbescala");
    pesquisa.Titulo = QStringLiteral("Pesquisa de escalas");
    pesquisa.Limite = QStringLiteral("200");
    // The 1 is the position of idescala in Campos, counted from 0, passed along with the name of
    // the dataset's parameter.
    setLocalizacao({pesquisa, 1, chave});
}

void TfEscala::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    // The base class may return without an insert having begun; the defaults must then not be
    // written over the current record.
    if (dataset().estado() != Dataset::Estado::Inserindo)
        return;
    executar([this] {
        // A new schedule starts with all eight day columns marked "S", so the operator unmarks the
        // days off.
        for (const NomeDia& d : Dias)
            dataset().setCampo(Coluna(d), QStringLiteral("S"));
    });
    DtsPadrao->mostrar();
    edDescricao->setFocus();
}

// Copies inicio and fim to the days marked "S" and leaves the times of the others as they are.
// With 08:00 and 18:00 and only seg marked, segini and segfim change and sabini does not. Outside
// editing or inserting it does nothing.
void TfEscala::projeta()
{
    Dataset& d = dataset();
    if (d.estado() != Dataset::Estado::Editando && d.estado() != Dataset::Estado::Inserindo)
        return;
    executar([&] {
        for (const NomeDia& dia : Dias) {
            if (d.texto(Coluna(dia)) != QLatin1String("S"))
                continue;
            d.setCampo(Coluna(dia, "ini"), d.campo(QStringLiteral("inicio")));
            d.setCampo(Coluna(dia, "fim"), d.campo(QStringLiteral("fim")));
        }
    });
    DtsPadrao->mostrar();
}

bool TfEscala::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* editor = qobject_cast<QLineEdit*>(objeto);
    // Read-only editors and events other than key presses keep the base class's handling.
    if (evento->type() != QEvent::KeyPress || !editor || editor->isReadOnly())
        return T_FPai::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    const QString texto = tecla->text();
    const bool apaga = tecla->key() == Qt::Key_Backspace;
    if (!apaga && (texto.size() != 1 || !texto.at(0).isPrint()))
        return T_FPai::eventFilter(objeto, evento); // moves, Tab, shortcuts
    QString atual = editor->text();
    int cursor = editor->cursorPosition();
    // Typing over a selection replaces it, so the selected part is taken out of the copy first.
    // With "08:30" fully selected, "1" is judged against an empty text instead of being refused as
    // a sixth character.
    if (editor->hasSelectedText()) {
        cursor = editor->selectionStart();
        atual.remove(cursor, editor->selectedText().size());
        if (apaga) { // the selection is what backspace removes
            editor->del();
            return true;
        }
    }
    // Only the copy has changed so far, so when the key is refused the field keeps both its text
    // and its selection.
    const DigitacaoHora r = DigitacaoHora::Digita(atual, cursor, apaga ? QChar(u'\b') : texto.at(0));
    if (!r.aceita)
        return true;
    // insert replaces the selection, so selecting everything swaps the whole text in one step; the
    // cursor ends up behind it and has to be set afterwards.
    editor->selectAll();
    editor->insert(r.texto); // as typed: the data source takes it
    editor->setCursorPosition(r.cursor);
    if (r.avanca) {
        // A completed start time leads to the end time of the same day, that one to the next day's
        // start, and the last editor, edFim, to btProjetar.
        const qsizetype i = horas_.indexOf(editor);
        QWidget* proximo = i + 1 < horas_.size() ? horas_[i + 1] : static_cast<QWidget*>(btProjetar);
        proximo->setFocus(Qt::TabFocusReason);
    }
    return true;
}

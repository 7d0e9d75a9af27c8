#pragma once

#include <QDateTime>
#include <QDialog>

#include <array>
#include <functional>

class Dataset;
class Kernel7x;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// The standard messages of the 7X clocks (the first row of tbmsgpadrao): the default,
// entry and exit messages, each a style and two lines, entry and exit with a duration.
// "&Enviar" saves the row and sends it to the clock IndiceKernel; "&Receber" stores the
// clock's messages in the row (a new one when the table is empty). Closing discards
// what neither saved.
class TfmMensagensPadrao : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMensagensPadrao(Kernel7x* kernel, QWidget* pai = nullptr);

    int IndiceKernel = 0;
    // The time of the date sample; the computer's unless set.
    void defineRelogio(std::function<QDateTime()> agora) { agora_ = std::move(agora); }
    // The pause before a transfer (200 ms).
    void definePausa(int ms) { pausa_ = ms; }

    // One page: "Padrão", "Entrada", "Saída".
    struct Pagina
    {
        const char* prefixo;
        QComboBox* cbEstilo;
        QLineEdit* edLinha1;
        QLineEdit* edLinha2;
        QLineEdit* edDuracao; // nullptr on the default page
    };
    std::array<Pagina, 3> Paginas{};
    std::array<QToolButton*, 3> Botoes{};
    Dataset* qyMsgPadrao;
    QLabel* StatusBar1;
    QAction* actEnviar;
    QAction* actReceber;
    QAction* actFechar;

private:
    void montaTela();
    QWidget* montaPagina(Pagina& pagina, bool padrao);
    void mostra();
    // The row in editing, a new one when the table is empty.
    void garanteEdicao();
    void escolheEstilo(const Pagina& pagina);
    void altera(const QString& campo, const QString& valor);
    void status(const QString& texto);
    void actEnviarExecute();
    void actReceberExecute();

    Kernel7x* kernel_;
    QStackedWidget* paginas_;
    std::function<QDateTime()> agora_;
    int pausa_ = 200;
};

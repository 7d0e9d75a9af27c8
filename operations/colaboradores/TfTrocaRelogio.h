#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TrocaRelogio;

// A clock picked in the clock lookup list.
struct ColetorEscolhido
{
    int idcoletor = 0;
    QString descricao;
};

// "Substituição de equipamentos": copies the old clock's associations to the new clock
// and sends the new clock its employees and their templates (TrocaRelogio). The clock
// lookup comes from the caller: it gets the id of the clock to leave out (the one
// chosen on the other side, 0 when none) and returns the clock picked, or nothing.
class TfTrocaRelogio : public QDialog
{
    Q_OBJECT
public:
    using EscolheColetor = std::function<std::optional<ColetorEscolhido>(int idExcluido)>;

    explicit TfTrocaRelogio(EscolheColetor escolheColetor, QWidget* pai = nullptr);
    ~TfTrocaRelogio() override;

    int IdColetorAntigo = 0;
    int IdColetorNovo = 0;
    int PausaMs = 1000; // before each attempt of a send

    QLineEdit* edColetorAntigo;
    QLineEdit* edColetorNovo;
    QToolButton* btColetorAntigo;
    QToolButton* btColetorNovo;
    QTreeWidget* lvColaboradoresRep;
    QTreeWidget* lvDigitaisBanco;
    QProgressBar* ProgressBar1;
    QPushButton* btSubstituir;
    QPushButton* btFechar;

    void btSubstituirClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void escolhe(bool antigo);
    void limpa(bool antigo);
    void listaColaboradores();
    void listaDigitais();
    void mostraColaborador(int linha);
    void mostraDigital(int linha);

    EscolheColetor escolheColetor_;
    std::unique_ptr<TrocaRelogio> troca_;
};

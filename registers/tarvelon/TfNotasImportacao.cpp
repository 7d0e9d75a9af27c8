/*
 * Shows the notes of an AFD check and, on request, delivers the file's punches to the company
 * database. The caller fills the memo through AdicionaNota and sets the public fields first.
 * SpeedButton1Click then reads the file again from disk, takes the engine from the connection and
 * passes the lines to EntregaPontosTarvelon, which reports progress through a callback.
 */
#include "registers/tarvelon/TfNotasImportacao.h"

#include "core/db/ConexaoBD.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/tarvelon/MemoNotas.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfNotasImportacao::TfNotasImportacao(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fNotasImportacao"));
    setWindowTitle(QStringLiteral("Importação de AFD"));

    auto* Panel1 = CriaFaixaTitulo(QStringLiteral("Notas de importação"), this).painel;

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    SpeedButton1 = new QPushButton(QStringLiteral("Importar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Without this, Enter in the dialog could press the button and start the import.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(QStringLiteral("Cancelar"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(ProgressBar1, 1);
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 10);
    corpo->addWidget(RichEdit1, 1);
    corpo->addLayout(botoes);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addLayout(corpo, 1);
    resize(640, 480);

    connect(SpeedButton1, &QPushButton::clicked, this, &TfNotasImportacao::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfNotasImportacao::SpeedButton2Click);
}

void TfNotasImportacao::AdicionaNota(const QString& texto, const QColor& cor, bool negrito, int tamanho)
{
    AcrescentaNota(*RichEdit1, {texto, cor, negrito, tamanho});
}

void TfNotasImportacao::SpeedButton1Click()
{
    // Taken anew at each click, so every attempt carries its own stamp.
    Sessao = SessaoTarvelon::agora();
    ProgressBar1->setValue(0);
    QFile arquivo(Arquivo);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        Mensagens::erro(QStringLiteral("Não foi possível abrir o arquivo ") + Arquivo + QStringLiteral(": ") +
                        arquivo.errorString());
        return;
    }
    // The lines are all in memory after this, so the file can be closed before the database work
    // starts.
    const AFDParaEntrega afd = LeAFDParaEntrega(arquivo);
    arquivo.close();
    try {
        // A missing connection and an engine that is not known both give null, and share the error
        // thrown below.
        const MotorBanco* motor =
            ConexaoEmpTarv ? MotorBanco::para(ConexaoEmpTarv->parametros().tipoBanco) : nullptr;
        if (!motor)
            throw ErroSistema(QStringLiteral("Sem conexão com o banco de dados da empresa no Tarvelon."));
        // The handled lines other than punches (the header, other types) count first.
        const int antes = afd.linhasTratadas - static_cast<int>(afd.linhas.size());
        EntregaPontosTarvelon(ConexaoEmpTarv->banco(), *motor, afd.linhas, afd.rep, Sessao, afd.layout671,
                              [this, antes](int linhas) {
                                  // QProgressBar ignores a value above its maximum, so the limit
                                  // lets the bar reach its end instead of stopping short.
                                  ProgressBar1->setValue(qMin(antes + linhas, ProgressBar1->maximum()));
                                  // Repaints the bar during the work; leaving user input out keeps
                                  // the buttons from being clicked in the middle of the delivery.
                                  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                              });
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    ProgressBar1->setValue(qMin(afd.linhasTratadas, ProgressBar1->maximum()));
    AdicionaNota(QStringLiteral("ARQUIVO IMPORTADO"), CoresNota::Preto, true, 10);
    // An empty note, which leaves a blank line after the heading.
    AdicionaNota(NotaImportacao{});
    Mensagens::informacao(QStringLiteral("Arquivo importado!"));
    SpeedButton2->setText(QStringLiteral("Fechar"));
}

void TfNotasImportacao::SpeedButton2Click()
{
    close();
}

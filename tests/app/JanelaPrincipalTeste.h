#pragma once

#include "app/TfmMain.h"
#include "core/data/TdmDados.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "tests/support/EsquemaTeste.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A data module on the suite's database with its own sistema.ini, the clock, company
// and employee tables emptied, two companies (the operator may work with the first),
// an operator with every right, and the main window on a simulated 7X component.
class JanelaPrincipalTeste : public TesteComEsquema
{
protected:
    void SetUp() override;
    void TearDown() override;

    struct Coletor
    {
        QString descricao;
        QString tipoequipamento;
        QString ativo = QStringLiteral("S");
        QString tipocomunicacao = QStringLiteral("T");
        QString ip = QStringLiteral("10.0.0.1");
        QString portaip = QStringLiteral("3000");
        QString com = QStringLiteral("3");
        int placa = 0;
        QString catraca = QStringLiteral("N");
        QString recebeuconfig = QStringLiteral("N");
        QString ipdinamico = QStringLiteral("N");
        QString url = {};
    };
    int insereColetor(const Coletor& c) const;
    int insereEmpresa(const QString& razaosocial, const QString& cpfcnpj) const;
    void ligaEmpresa(int idempresa, int idcoletor) const;
    // The operator idAdministrador may work with the company.
    void permiteEmpresa(int idempresa) const;
    // A value of one row, as text.
    QString valor(const QString& sql) const;

    enum class Grupo
    {
        Com,
        Nenhum,   // idgrupousuario null
        Excluido, // the group row deleted after the operator was saved
    };
    // The current operator ("OPERADOR") of the type, in a new group whose flags are
    // "S" but those given (column names in lower case).
    void operador(const QString& tipo, const QHash<QString, QString>& flags = {}, Grupo grupo = Grupo::Com);

    // Creates the main window (its Kernel is `kernel`) and shows it unless told not to.
    TfmMain& abreJanela(const QString& versaoKernel = TfmMain::VersaoKernelExigida, bool mostra = true);
    QAction* acao(const QString& nome) const;
    // Captions of the clock list, in order.
    QStringList captions() const;
    // A right click on the clock's item as the platform delivers it: the press and
    // release, then the context-menu request.
    void cliqueDireito(const QString& caption) const;
    // The clock's popup by a right click, then a click on its item `nomeAcao`.
    void comandoDoMenu(const QString& caption, const QString& nomeAcao) const;
    // A click on the button of the action `nomeAcao` in the window's tool bar "ToolBar1".
    static void clicaNaBarra(QWidget* janela, const QString& nomeAcao);

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    std::unique_ptr<TfmMain> janela;
    Kernel7xSimulado* kernel = nullptr;
    int idAdministrador = 0;
    int e1 = 0; // "EMPRESA UM", allowed to idAdministrador
    int e2 = 0; // "EMPRESA DOIS"
};

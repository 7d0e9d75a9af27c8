/*
 * Builds and takes down what the window tests run on. A derived SetUp must call prepara before a
 * window is opened, since it sets the global dmDados, the clock and the mark from which chamadas
 * reports calls.
 */
#include "tests/drivers/henry/7x/Janela7xTeste.h"

#include <QRegularExpression>
#include <QTest>

void Janela7xTeste::prepara(const QStringList& tabelas)
{
    for (const QString& tabela : tabelas)
        banco().executar(QStringLiteral("delete from ") + tabela);
    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_7x"));
    dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    dmDados = dm.get();
    SComConfig conexao;
    conexao.tipoConexao = SComConfig::TcpIp;
    conexao.tcpip = {QStringLiteral("10.0.0.7"), 3000};
    ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
    relogio = kernel.relogio(indice);
    // Marks the end of the calls made so far, so the registration above stays out of chamadas().
    chamadasAntes_ = kernel.chamadas().size();
}

void Janela7xTeste::TearDown()
{
    // The global only borrows the module, so it is cleared before the module is destroyed.
    dmDados = nullptr;
    dm.reset();
}

void Janela7xTeste::clica(QWidget* controle)
{
    QTest::mouseClick(controle, Qt::LeftButton, {}, controle->rect().center());
}

QStringList Janela7xTeste::chamadas() const
{
    QStringList nomes;
    for (const QString& c : kernel.chamadas().mid(chamadasAntes_))
        nomes << QString(c).remove(QRegularExpression(QStringLiteral("\\(.*\\)$")));
    return nomes;
}

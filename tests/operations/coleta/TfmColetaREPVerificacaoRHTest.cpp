#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "operations/coleta/VerificacaoRH.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// Records the files it is asked to check; throws when told to.
class VerificacaoRHFake : public VerificacaoRH
{
public:
    bool ImportaAFDTarvelon(const QString& arquivo, QWidget* pai) override
    {
        arquivos.append(arquivo);
        janelaPai = pai;
        // The call is recorded before the throw, so a failing check still shows which file and
        // window it was given.
        if (!erro.isEmpty())
            throw ErroSistema(erro);
        return false;
    }

    QStringList arquivos;
    QWidget* janelaPai = nullptr;
    QString erro;
};

class TfmColetaREPVerificacaoRHTest : public ColetaREPTeste
{
protected:
    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        // The key 1 agrees with the record's first nine digits, 000000001, its NSR.
        relogio.memoria.registros.insert(1, QByteArray("0000000013010220240800012345678900"));
        id = insereRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), relogio.porta());
        vinculaEmpresa(id, QStringLiteral("tbconfigprisma"));
    }

    // A Prisma collection into `arquivo` with the check handed in.
    void coleta(TfmColetaREP& janela, const QString& arquivo)
    {
        janela.defineVerificacaoRH(&verificacao);
        // A failed ASSERT returns from this helper only; the calling test goes on to its own
        // expectations.
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(arquivo);
        janela.actColetar->trigger();
    }

    RelogioPrismaFake relogio;
    VerificacaoRHFake verificacao;
    int id = 0;
};

} // namespace

TEST_F(TfmColetaREPVerificacaoRHTest, AposAColetaVerificaOArquivoNoRH)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    TfmColetaREP janela(nullptr);
    coleta(janela, caminho(QStringLiteral("afd.txt")));
    EXPECT_EQ(verificacao.arquivos, QStringList({caminho(QStringLiteral("afd.txt"))}));
    EXPECT_EQ(verificacao.janelaPai, &janela);
}

TEST_F(TfmColetaREPVerificacaoRHTest, NivelDoisNaoVerifica)
{
    // Written before the window is created. At level 2 the collection still ends with its usual
    // message, but the check receives no file.
    gravar(dm->ArquivoIni, Chaves::IntegraNivel, 2);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    TfmColetaREP janela(nullptr);
    coleta(janela, caminho(QStringLiteral("afd.txt")));
    EXPECT_TRUE(verificacao.arquivos.isEmpty());
}

TEST_F(TfmColetaREPVerificacaoRHTest, ErroDaVerificacaoEMostradoEAJanelaVoltaAEstarUsavel)
{
    verificacao.erro = QStringLiteral("Table 'emp001.importaafd' doesn't exist");
    MensagensRoteirizadas mensagens;
    // Two boxes are expected, the success message and then the text thrown by the check: the
    // collection is already complete when the check fails.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"))
        .espera(Tipo::Erro, verificacao.erro);
    TfmColetaREP janela(nullptr);
    coleta(janela, caminho(QStringLiteral("afd.txt")));
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The exception must not leave the window locked, so the controls have to be enabled again on
    // this path too.
    EXPECT_TRUE(janela.Button1->isEnabled());
    EXPECT_TRUE(janela.actColetar->isEnabled());
    EXPECT_TRUE(janela.ActSair->isEnabled());
}

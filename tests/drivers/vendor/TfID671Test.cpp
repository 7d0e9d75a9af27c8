#include "drivers/vendor/controlid671/TfID671.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <utility>

TEST(TfID671, PainelDeStatusSemBordaSempreNaFrenteQueMostraCadaPasso)
{
    const int espera = std::exchange(TfID671::EsperaStatusMs(), 0);
    RelogioControlidFake relogio;
    {
        TfID671 janela;
        EXPECT_TRUE(janela.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(janela.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("Control ID 671"));
        EXPECT_TRUE(janela.lbStatus->text().isEmpty());
        janela.show();
        EXPECT_FALSE(janela.Memo1->isVisible());

        janela.DefineCertificado(relogio.impressao());
        janela.Resposta =
            janela.AbreConexao(relogio.endereco(), QStringLiteral("admin"), QStringLiteral("admin"));
        EXPECT_TRUE(janela.Resposta.Sucesso);
        EXPECT_EQ(janela.Sessao, janela.Resposta.Mensagem);
        EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Login feito com sucesso!"));
        janela.Resposta = janela.RecebeAFD(QString(), janela.Sessao);
        EXPECT_TRUE(janela.Resposta.Sucesso);
        EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Coletando AFD..."));
        janela.Resposta = janela.RecebeDataHora();
        EXPECT_EQ(janela.lbStatus->text(), QStringLiteral("Lendo data/hora..."));
    }
    TfID671::EsperaStatusMs() = espera;
}

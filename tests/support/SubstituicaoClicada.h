#pragma once

#include "tests/support/RoteiroDialogos.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// A save over a file that exists, as the operator makes it: `aciona` starts it (a click on the
// window's action), the boxes before the dialog are answered with the buttons `antes`, the
// dialog gets `nome` typed in `pasta` and Return, and the question about `arquivo` (which
// holds other bytes) is clicked "Não": the file keeps its bytes. Then all again with "Sim",
// and the boxes after it clicked "OK": the file is replaced. The question must default to
// "Não". Gives the question's text.
inline QString SubstituiSoComSim(const std::function<void()>& aciona, const QString& pasta, const QString& nome,
                                 const QString& arquivo, const QList<QMessageBox::StandardButton>& antes = {},
                                 int caixasDepois = 1)
{
    const QByteArray antigo("arquivo do operador\r\n");
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antigo);
    }
    QString pergunta;
    for (const QMessageBox::StandardButton resposta : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(resposta == QMessageBox::Yes ? "Sim" : "Não");
        {
            RoteiroDialogos roteiro;
            for (const QMessageBox::StandardButton botao : antes)
                roteiro.caixa(botao);
            roteiro.depois<QFileDialog>([&](QFileDialog* dialogo) {
                dialogo->setDirectory(pasta);
                auto* campo = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(campo);
                campo->clear();
                QTest::keyClicks(campo, nome);
                QTest::keyClick(campo, Qt::Key_Return);
            });
            roteiro.depois<QMessageBox>([&](QMessageBox* caixa) {
                pergunta = caixa->text();
                EXPECT_EQ(caixa->icon(), QMessageBox::Question);
                EXPECT_EQ(caixa->defaultButton(), caixa->button(QMessageBox::No));
                QAbstractButton* botao = caixa->button(resposta);
                ASSERT_TRUE(botao);
                QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
            });
            if (resposta == QMessageBox::Yes) {
                for (int i = 0; i < caixasDepois; ++i)
                    roteiro.caixa(QMessageBox::Ok);
            }
            aciona();
        }
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        if (resposta == QMessageBox::No)
            EXPECT_EQ(f.readAll(), antigo);
        else
            EXPECT_NE(f.readAll(), antigo);
    }
    return pergunta;
}

#include "registers/colaboradores/CadastroDigital.h"

#include <gtest/gtest.h>

namespace {

// Templates of 384 bytes; the first four bytes name the finger.
QByteArray Modelo(char dedo, char resto)
{
    return QByteArray(4, dedo) + QByteArray(380, resto);
}

class CadastroDigitalTest : public ::testing::Test
{
protected:
    // Runs the four preparation steps while they succeed; the messages shown.
    QStringList prepara()
    {
        QStringList mensagens;
        for (int passo = 0; passo < LeitorDigital::Passos; ++passo) {
            const LeitorDigital::Passo p = leitor.Prepara(passo);
            if (!p.mensagem.isEmpty())
                mensagens << p.mensagem;
            if (!p.ok)
                break;
        }
        return mensagens;
    }
    // Two captures and the check, as the dialog runs them; the texts it would show.
    QString cadastra(CadastroDigital& cadastro)
    {
        cadastro.Inicia();
        if (!cadastro.CapturaDigital().ok)
            return QStringLiteral("Leitura falhou");
        if (!cadastro.CapturaDigital().ok)
            return QStringLiteral("Digitais não conferem");
        QString mensagem;
        return cadastro.ComparaDigitais(mensagem) ? QStringLiteral("ok") : QStringLiteral("Digitais não conferem");
    }

    UniFingerSimulado uf;
    LeitorDigital leitor{uf};
};

} // namespace

// With no scanner attached the preparation stops at step 2 with its message; once one is
// attached the next enrolment prepares again without reloading the libraries.
TEST_F(CadastroDigitalTest, SemLeitorDepoisConectadoPreparaDeNovo)
{
    uf.leitores = 0;
    EXPECT_EQ(prepara(), QStringList({"Nenhum leitor localizado!"}));
    EXPECT_FALSE(leitor.LeitorPreparado());
    uf.leitores = 1;
    EXPECT_TRUE(prepara().isEmpty());
    EXPECT_TRUE(leitor.LeitorPreparado());
    EXPECT_EQ(uf.chamadas().count(QStringLiteral("Carrega")), 1);
    EXPECT_TRUE(uf.chamadas().contains(QStringLiteral("UFM_SetParameter")));
    CadastroDigital cadastro(leitor, 80);
    EXPECT_EQ(cadastra(cadastro), QStringLiteral("ok"));
}

// A missing library shows the system's text as an error; a missing export of a step
// shows "Função não disponível na DLL!"; a failing capture its own message.
TEST_F(CadastroDigitalTest, FalhasDaBibliotecaEDaCaptura)
{
    uf.erroCarga = QStringLiteral("libUFScanner.so: cannot open shared object file");
    LeitorDigital::Passo p = leitor.Prepara(0);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.erro);
    EXPECT_EQ(p.mensagem, uf.erroCarga);

    uf.erroCarga.clear();
    uf.semFuncao = {QStringLiteral("UFS_Init")};
    EXPECT_EQ(prepara(), QStringList({"Função não disponível na DLL!"}));
    uf.semFuncao.clear();
    ASSERT_TRUE(prepara().isEmpty());

    uf.capturas = {{90, Modelo(1, 2), true}};
    CadastroDigital cadastro(leitor, 80);
    cadastro.Inicia();
    const CadastroDigital::Captura c = cadastro.CapturaDigital();
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.mensagem, QStringLiteral("Falha ao capturar digital!"));
    EXPECT_FALSE(cadastro.primeiraFeita());
}

// The kept template and the verdict for pairs of captures, with a minimum quality of 90.
TEST_F(CadastroDigitalTest, QualidadeEscolhaEConferencia)
{
    ASSERT_TRUE(prepara().isEmpty());
    const QString a = QString::fromLatin1(Modelo(1, 'A').toHex().toUpper());
    const QString b = QString::fromLatin1(Modelo(1, 'B').toHex().toUpper());
    struct Caso
    {
        const char* nome;
        QList<UniFingerSimulado::Captura> capturas;
        QString resultado;
        QString texto;
    };
    const Caso casos[] = {
        {"quality 85 is below the minimum", {{85, Modelo(1, 'A')}}, "Leitura falhou", ""},
        {"second below the minimum", {{95, Modelo(1, 'A')}, {89, Modelo(1, 'B')}}, "Digitais não conferem", a},
        {"a tie keeps A", {{92, Modelo(1, 'A')}, {92, Modelo(1, 'B')}}, "ok", a},
        {"a better B is kept", {{91, Modelo(1, 'A')}, {97, Modelo(1, 'B')}}, "ok", b},
        {"another finger", {{95, Modelo(1, 'A')}, {95, Modelo(2, 'A')}}, "Digitais não conferem", a},
    };
    for (const Caso& caso : casos) {
        uf.capturas = caso.capturas;
        CadastroDigital cadastro(leitor, 90);
        EXPECT_EQ(cadastra(cadastro), caso.resultado) << caso.nome;
        EXPECT_EQ(cadastro.TextoDigital, caso.texto) << caso.nome;
    }
    EXPECT_EQ(a.size(), 768);
}

TEST(CorQualidadeTest, FaixasFixas)
{
    const std::pair<int, QColor> casos[] = {{0, Qt::red},     {79, Qt::red},      {80, Qt::yellow},
                                            {85, Qt::yellow}, {89, Qt::yellow},   {90, Qt::green}};
    for (const auto& [qualidade, cor] : casos)
        EXPECT_EQ(CorQualidade(qualidade), cor) << qualidade;
}

/*
 * Checks what an operator may see and use in the main menu, first by reading the permissions
 * straight from the database and then through the opened main window. The operator's own flags and
 * those of the group both count, and a read that fails must be reported and must leave the
 * governed items closed.
 */
#include "app/PermissoesMenu.h"
#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>

// The permissions read without a window.
using PermissoesMenuTest = JanelaPrincipalTeste;

// The operator's own "N" on m3 holds in all three cases and also closes what lies under it. The
// remaining governed items follow the group, so they open only where a group exists and is not
// deleted.
TEST_F(PermissoesMenuTest, GrupoDoOperadorSemGrupoOuExcluidoNadaConcede)
{
    struct Caso
    {
        const char* nome;
        Grupo grupo;
        bool concede; // the group's "S" flags count
    };
    const Caso casos[] = {
        {"com grupo", Grupo::Com, true},
        {"sem grupo", Grupo::Nenhum, false},
        {"grupo excluído", Grupo::Excluido, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        operador(QStringLiteral("A"), {{QStringLiteral("m3"), QStringLiteral("N")}}, c.grupo);
        const PermissoesMenu p =
            PermissoesMenu::DoOperador(*dm, Globais::IdPermissoAtual, QStringLiteral("A"));
        EXPECT_FALSE(p.visivel(QStringLiteral("m3")));
        EXPECT_FALSE(p.permitido(QStringLiteral("m31")));
        EXPECT_FALSE(p.permitido(QStringLiteral("ImportarAFD1"))); // a free item under a hidden menu
        for (const char* item : {"M1", "m11", "m14", "bm3", "m2", "m21", "bm7", "m41"}) {
            EXPECT_EQ(p.visivel(QString::fromLatin1(item)), c.concede) << item;
            EXPECT_EQ(p.permitido(QString::fromLatin1(item)), c.concede) << item;
        }
        // Items the group does not govern.
        for (const char* livre : {"AAA2", "Alterar1", "ATIVARDESATIVAR1", "Fechar1"})
            EXPECT_TRUE(p.permitido(QString::fromLatin1(livre))) << livre;
        // Each round registers the operator again, so the flags of the previous round are removed
        // first.
        banco().executar(QStringLiteral("delete from tbpermisso where login = 'OPERADOR'"));
    }
}

TEST_F(PermissoesMenuTest, ConsultaQueFalhaEErro)
{
    operador(QStringLiteral("A"));
    dm->ConexaoBD.fecha();
    // The error has to reach the caller. An empty set of permissions would look just like an
    // operator without a group.
    EXPECT_THROW(PermissoesMenu::DoOperador(*dm, Globais::IdPermissoAtual, QStringLiteral("A")), ErroBanco);
}

// Renames tbgrupousuario while it lives, so that the group cannot be read.
class GrupoIlegivel
{
public:
    explicit GrupoIlegivel(const BancoTeste& banco) : banco_(banco)
    {
        banco_.executar(QStringLiteral("rename table tbgrupousuario to tbgrupousuario_fora"));
    }
    // The name is restored even when the scope is left by an exception, because the other tests
    // need the same table.
    ~GrupoIlegivel()
    {
        banco_.executar(QStringLiteral("rename table tbgrupousuario_fora to tbgrupousuario"));
    }

private:
    // Only a reference is kept, so the database object must outlive this one.
    const BancoTeste& banco_;
};

TEST_F(PermissoesMenuTest, JanelaMostraAFalhaDaLeituraEFechaOsItens)
{
    operador(QStringLiteral("A"));
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    {
        // The table is missing only while the window opens. It is back before the checks, so a
        // failing ASSERT cannot leave it renamed.
        GrupoIlegivel ilegivel(banco());
        abreJanela();
    }
    // The script accepts any box, so the number is checked here, and index 0 is read only after
    // that.
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Mensagens::Tipo::Erro);
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("tbgrupousuario")))
        << mensagens.caixas()[0].texto.toStdString();
    for (const char* item : {"M1", "m11", "m2", "m21", "m3", "m4"}) {
        EXPECT_FALSE(acao(QString::fromLatin1(item))->isVisible()) << item;
        EXPECT_FALSE(janela->Permissoes().permitido(QString::fromLatin1(item))) << item;
    }
    // Closing the program does not depend on the group, so it stays available after the failed
    // read.
    EXPECT_TRUE(acao(QStringLiteral("Fechar1"))->isVisible());
}

/*
 * Checks the rules that decide which commands a clock model offers and where each one leads,
 * without opening a window. Popup turns a model, a board number, an active flag and an operator
 * type into item visibility and an activation caption. Rota maps a command and a model to a
 * destination, and VerificaEmpresa tells whether the company check applies. Visibility and routing
 * are tested apart, because a hidden item may still have a destination: MDREP hides Digitais1, yet
 * Rota gives TfmDigital for Digitais there.
 */
#include "app/ComandosRelogio.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace ComandosRelogio;

namespace {

// The position of a name matters: the routing table in RotaDeCadaComandoPorModelo pairs column i
// with entry i here, so index 4 is HEXA and index 10 is MDREP. A new model needs a destination in
// every row of that table and its own case in ItensDoPopupPorModelo, which does not loop over this
// list. Swapping two names keeps the sizes equal, so the size check would not notice it.
const QStringList Modelos = {"7X",     "PRISMA", "REPSUP", "REPSUP671", "HEXA",  "SFADV",
                             "COMPAC", "CLASS",  "CI671",  "TOPD",      "MDREP", "REPIP"};

// The visible names among those asked about.
QSet<QString> visiveis(const EstadoPopup& e, const QStringList& nomes)
{
    QSet<QString> v;
    for (const QString& n : nomes) {
        // value() returns false for an unknown key, the same answer as for a hidden item. Testing
        // contains() first makes a misspelt or dropped name fail instead of passing as hidden.
        EXPECT_TRUE(e.visiveis.contains(n)) << n.toStdString();
        if (e.visiveis.value(n))
            v.insert(n);
    }
    return v;
}

} // namespace

// Whole sets are compared, so an item shown by mistake fails just like a missing one. On 7X, 13 of
// the 16 model-dependent items are expected, which also demands that Status1,
// EnviarReceberEmpresa1 and ReemitirAFD1 stay hidden.
TEST(ComandosRelogio, ItensDoPopupPorModelo)
{
    // Only names listed here are looked up per model. A name used in a case below but absent here
    // could never be found, and that case would fail.
    const QStringList porModelo = {"Configurao1",
                                   "Formatao1",
                                   "Status1",
                                   "Bip1",
                                   "ConfigMSGpadro1",
                                   "Setoresdimensionveis1",
                                   "Recuperarregistros1",
                                   "Configurvel1",
                                   "Digitais1",
                                   "EnviarReceberEmpresa1",
                                   "ReemitirAFD1",
                                   "ATIVARDESATIVAR1",
                                   "N1",
                                   "N2",
                                   "N3",
                                   "N4"};
    // These do not depend on the model, but they can depend on the operator: the next test finds
    // Alterar1 hidden for type "U".
    const QStringList sempre = {"Excluir1", "Listadecolaboradores1", "Datahora1", "Atual1", "Alterar1"};
    struct Caso
    {
        const char* modelo;
        QStringList visiveis;
    };
    // REPSUP, REPSUP671, HEXA, SFADV and COMPAC show exactly these eight. operator+ builds a new
    // list, so the shared one stays unchanged from case to case. CLASS, CI671, MDREP and REPIP
    // lack some of the eight and therefore spell out their own lists.
    const QStringList comuns = {"Configurvel1", "ATIVARDESATIVAR1", "N1",       "N2", "N3",
                                "N4",           "Configurao1",      "Digitais1"};
    const Caso casos[] = {
        {"7X", comuns + QStringList{"Formatao1", "Bip1", "ConfigMSGpadro1", "Setoresdimensionveis1",
                                    "Recuperarregistros1"}},
        {"PRISMA", comuns + QStringList{"ReemitirAFD1"}},
        {"REPSUP", comuns},
        {"REPSUP671", comuns},
        {"HEXA", comuns},
        {"SFADV", comuns},
        {"COMPAC", comuns},
        {"TOPD", comuns + QStringList{"EnviarReceberEmpresa1"}},
        {"CLASS", {"ATIVARDESATIVAR1", "N1", "N2", "N3", "Digitais1", "EnviarReceberEmpresa1"}},
        {"CI671", {"Configurvel1", "ATIVARDESATIVAR1", "N1", "N2", "N4", "EnviarReceberEmpresa1"}},
        {"MDREP", {"N3", "N4", "EnviarReceberEmpresa1"}},
        {"REPIP", {"Status1", "Configurvel1", "ATIVARDESATIVAR1", "N1", "N2", "N4", "EnviarReceberEmpresa1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Board 0, "S" and "A" stay fixed so that only the model can change the result.
        const EstadoPopup e =
            Popup({QString::fromLatin1(c.modelo), 0, QStringLiteral("S"), QStringLiteral("A")});
        const QStringList esperados = c.visiveis;
        EXPECT_EQ(visiveis(e, porModelo), QSet<QString>(esperados.begin(), esperados.end()));
        EXPECT_EQ(visiveis(e, sempre), QSet<QString>(sempre.begin(), sempre.end()));
    }
}

TEST(ComandosRelogio, ColetaPorPlacaEAtivacaoPorTipoDeOperador)
{
    for (const QString& modelo : Modelos) {
        SCOPED_TRACE(modelo.toStdString());
        // Board 3 swaps one collection item for the other, on every model. The opposite
        // expectations for board 2 also prove that both names are real keys, which EXPECT_FALSE on
        // value() alone could not show.
        const EstadoPopup placa3 = Popup({modelo, 3, QStringLiteral("S"), QStringLiteral("A")});
        EXPECT_FALSE(placa3.visiveis.value("Coletarregistros1"));
        EXPECT_TRUE(placa3.visiveis.value("ColetarRegistrosREP1"));
        const EstadoPopup outra = Popup({modelo, 2, QStringLiteral("S"), QStringLiteral("A")});
        EXPECT_TRUE(outra.visiveis.value("Coletarregistros1"));
        EXPECT_FALSE(outra.visiveis.value("ColetarRegistrosREP1"));

        // Type "U" loses the items that change a clock's record or activation but keeps Excluir1,
        // so the restriction is not a general one.
        const EstadoPopup usuario = Popup({modelo, 0, QStringLiteral("S"), QStringLiteral("U")});
        EXPECT_FALSE(usuario.visiveis.value("Alterar1"));
        EXPECT_FALSE(usuario.visiveis.value("ATIVARDESATIVAR1"));
        EXPECT_TRUE(usuario.visiveis.value("Excluir1"));
    }
    // The caption names the action a click would take, not the present state. An empty flag counts
    // as inactive, like "N".
    EXPECT_EQ(Popup({"PRISMA", 0, "S", "A"}).captionAtivacao, "Desativar");
    EXPECT_EQ(Popup({"PRISMA", 0, "N", "A"}).captionAtivacao, "Ativar");
    EXPECT_EQ(Popup({"PRISMA", 0, "", "A"}).captionAtivacao, "Ativar");
}

TEST(ComandosRelogio, RotaDeCadaComandoPorModelo)
{
    using D = Destino;
    // One column per model, in the order of Modelos.
    struct Linha
    {
        Comando comando;
        std::vector<D> destinos;
    };
    // Read each row against Modelos: in the Configuracao row, index 6 is COMPAC and gives
    // TfmConfigMorvenza, while CLASS at index 7 gives Nenhum.
    const Linha tabela[] = {
        {Comando::Configuracao,
         {D::TfmConfig, D::TfmConfigPrisma, D::TfmConfigSuperfacil, D::TfmConfigSuperfacil, D::TfmConfigHexa,
          D::TfmConfigHexa, D::TfmConfigMorvenza, D::Nenhum, D::Nenhum, D::Nenhum, D::Nenhum, D::Nenhum}},
        {Comando::Digitais,
         {D::TfmDigital, D::TfmDigitalPrisma, D::TfmDigitalPrisma, D::TfmDigitalPrisma, D::TfmDigitalPrisma,
          D::TfmDigitalPrisma, D::TfmDigitalPrisma, D::TfmDigitalPrisma, D::TfmDigital, D::TfmDigitalPrisma,
          D::TfmDigital, D::TfmDigital}},
        {Comando::ColetarRegistros,
         {D::TfmColeta, D::TfmColetaREP, D::TfmColetaREP, D::TfmColetaREP, D::TfmColetaREP, D::TfmColetaREP,
          D::TfmColetaREP, D::TfmColetaREP, D::TfmColetaREP, D::TfmColetaREP, D::ColetaDimep,
          D::RecebeAFDSerial}},
        {Comando::ListaColaborador,
         {D::TfmColaboradoresREP, D::TfmColaboradoresREP, D::TfmColaboradoresREP, D::TfmColaboradoresREP,
          D::TfmColaboradoresREP, D::TfmColaboradoresREP, D::TfmColaboradoresREP, D::TfEnviaRecebeColaborador,
          D::TfmColaboradoresREP, D::TfmColaboradoresREP, D::TfmColaboradoresREP,
          D::TfEnviaRecebeColaborador}},
        {Comando::DataHoraConfiguravel,
         {D::TfmDataHora, D::TfmDataHora, D::TfmDataHora, D::TfmDataHora, D::TfmDataHora, D::TfmDataHora,
          D::TfmDataHora, D::Nenhum, D::TfmDataHora, D::TfmDataHora, D::Nenhum, D::TfmDataHora}},
        {Comando::DataHoraAtual,
         {D::DataHoraKernel, D::DataHoraPorModelo, D::DataHoraPorModelo, D::DataHoraPorModelo,
          D::DataHoraPorModelo, D::DataHoraPorModelo, D::DataHoraPorModelo, D::DataHoraPorModelo,
          D::DataHoraPorModelo, D::DataHoraPorModelo, D::DataHoraPorModelo, D::DataHoraPorModelo}},
        {Comando::EnviarReceberEmpresa,
         {D::Nenhum, D::Nenhum, D::Nenhum, D::Nenhum, D::Nenhum, D::Nenhum, D::Nenhum,
          D::TfEnviaRecebeEmpresa, D::TfEnviaRecebeEmpresa, D::TfEnviaRecebeEmpresa, D::TfEnviaRecebeEmpresa,
          D::TfEnviaRecebeEmpresa}},
        {Comando::AtivarDesativar,
         {D::AtivacaoRelogio, D::AtivacaoRelogio, D::AtivacaoRelogio, D::AtivacaoRelogio, D::AtivacaoRelogio,
          D::AtivacaoRelogio, D::AtivacaoRelogio, D::AtivacaoRelogio, D::AtivacaoRelogio, D::AtivacaoRelogio,
          D::Nenhum, D::AtivacaoRelogio}},
    };
    for (const Linha& l : tabela) {
        // ASSERT stops the test here when a row is too short or too long; with EXPECT, the loop
        // below would go on and read past the end of a short row.
        ASSERT_EQ(l.destinos.size(), std::size_t(Modelos.size()));
        for (int i = 0; i < Modelos.size(); ++i)
            EXPECT_EQ(Rota(l.comando, Modelos[i]), l.destinos[std::size_t(i)])
                << ItemDe(l.comando).nome << " " << Modelos[i].toStdString();
    }

    // Commands of 7X clocks only: the window or the quick command on 7X, nothing elsewhere.
    const std::pair<Comando, D> so7x[] = {
        {Comando::Formatacao, D::TfmFormatacao},
        {Comando::MensagensPadrao, D::TfmMensagensPadrao},
        {Comando::MensagensEspecificas, D::TfmMsgEspecificas},
        {Comando::Acionamentos, D::TfmAcionamentos},
        {Comando::Feriados, D::TfmFeriados},
        {Comando::ListaAcesso, D::TfmListaAcesso},
        {Comando::BipNegado, D::BipKernel},
        {Comando::BipLiberado, D::BipKernel},
        {Comando::RecuperarRegistros, D::RecuperaRegistrosKernel},
    };
    for (const auto& [comando, destino] : so7x) {
        for (const QString& modelo : Modelos)
            EXPECT_EQ(Rota(comando, modelo), modelo == "7X" ? destino : D::Nenhum)
                << ItemDe(comando).nome << " " << modelo.toStdString();
    }
    for (const QString& modelo : Modelos) {
        EXPECT_EQ(Rota(Comando::Alterar, modelo), D::TfmAltera);
        EXPECT_EQ(Rota(Comando::Excluir, modelo), D::Exclusao);
        // This route ignores the model, unlike ColetarRegistros, which leads to TfmColeta on 7X
        // and ColetaDimep on MDREP.
        EXPECT_EQ(Rota(Comando::ColetarRegistrosREP, modelo), D::TfmColetaREP);
        EXPECT_EQ(Rota(Comando::Status, modelo), modelo == "REPIP" ? D::StatusREP : D::Nenhum);
        EXPECT_EQ(Rota(Comando::ReemitirAFD, modelo), modelo == "PRISMA" ? D::TfReemissao : D::Nenhum);
        // The company check guards every collection but the Dimep one and the board-3 item.
        EXPECT_EQ(VerificaEmpresa(Comando::ColetarRegistros, modelo), modelo != "MDREP");
        EXPECT_FALSE(VerificaEmpresa(Comando::ColetarRegistrosREP, modelo));
    }
    // An unknown model must not fall through to a common window. ColetarRegistros shows this best,
    // since it has a destination for every model in Modelos.
    EXPECT_EQ(Rota(Comando::Configuracao, "XYZ"), D::Nenhum);
    EXPECT_EQ(Rota(Comando::ColetarRegistros, "XYZ"), D::Nenhum);
}

/*
 * Runs the collector as a program: takes the schedule id from the command line, reads sistema.ini,
 * opens the database and executes one collection. The exit code is 0 only for a successful
 * collection and 1 for the other outcomes handled here. The program folder must be set before the
 * ini file is read or a line is logged, as both paths are built from it. When the settings ask for
 * it, the collection also receives a closure that imports the punches over separate connections.
 */
#include "agents/comum/ConfiguracaoAgente.h"
#include "agents/quillom/ColetaQuillom.h"
#include "core/Globais.h"
#include "core/data/Tarvelon.h"
#include "core/db/ConexaoBD.h"
#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "core/util/Erros.h"
#include "platform/kernel7x/Kernel7xSimulado.h"

#include <QApplication>

namespace {

const QString ArquivoLog = QStringLiteral("quillom.log");

void Log(const QString& linha)
{
    // The result is dropped on purpose of the run: a log that cannot be written does not stop the
    // collection.
    GravaLogAgente(ArquivoLog, linha);
}

// The hand-over to the HR product on connections of its own, with the run's settings.
ColetaQuillom::Entrega EntregaTarvelon(const ConfiguracaoAgente& c, const IniFile& ini)
{
    // Settings and credentials are captured by value, so the closure does not depend on the
    // lifetime of the objects it was built from.
    return [c, tarv = lerCredenciaisTarvelon(ini)](const QString& caminhoAFD) {
        const MotorBanco& motor = MotorBanco::exige(c.conexao.tipoBanco);
        const auto conecta = [&](::ConexaoBD& conexao, const QString& banco) {
            // The check comes before the name is used in the settings. It covers the configured
            // central database as well as the company names the import passes to the callback.
            ExigeIdentificadorSeguro(banco);
            conexao.configura(motor.parametrosTarvelon(c.conexao, banco, tarv.usuario, tarv.senha));
            if (!conexao.abre())
                throw ErroSistema(QStringLiteral("Não foi possível conectar ao banco %1: %2")
                                      .arg(banco, conexao.ultimoErro()));
            return conexao.banco();
        };
        ::ConexaoBD central(QStringLiteral("ConexaoTarvelon"));
        ::ConexaoBD empresa(QStringLiteral("ConexaoEmp"));
        const PontosEntreguesTarvelon entregues =
            ImportaPontosTarvelon(caminhoAFD, conecta(central, c.bancoTarvelon), motor,
                                  [&](const QString& banco) { return conecta(empresa, banco); });
        // This is logged without throwing, so the callback returns normally and its caller takes
        // the hand-over as completed.
        if (entregues.banco.isEmpty())
            Log(QStringLiteral("Nenhuma empresa do Tarvelon RH tem o empregador de %1.").arg(caminhoAFD));
    };
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Coleta AFD"));
    // mid(1) drops the program name, leaving the one argument that is expected.
    const std::optional<int> idAgendamento = IdAgendamentoDosArgumentos(QApplication::arguments().mid(1));
    if (!idAgendamento)
        return 1;

    Globais::PastaSistema = QApplication::applicationDirPath() + u'/';
    try {
        const IniFile ini(Globais::PastaSistema + QStringLiteral("sistema.ini"));
        const std::optional<ConfiguracaoAgente> configuracao = LeConfiguracaoAgente(ini);
        if (!configuracao)
            return 1;
        const MotorBanco& motor = MotorBanco::exige(configuracao->conexao.tipoBanco);
        Globais::TipoBanco = motor.tipo();
        Globais::SufixoNoLock = motor.sufixoNoLock();
        ::ConexaoBD conexao(QStringLiteral("ConexaoBD"));
        conexao.configura(configuracao->conexao);
        if (!conexao.abre())
            return 1;

        // Declared before the collection, which keeps a reference to it and must be destroyed
        // first.
        Kernel7xSimulado kernel;
        ColetaQuillom::Opcoes opcoes;
        opcoes.pastaSistema = Globais::PastaSistema;
        ColetaQuillom coleta(conexao.banco(), motor, kernel, opcoes, Log,
                             configuracao->importaTarvelon ? EntregaTarvelon(*configuracao, ini)
                                                           : ColetaQuillom::Entrega());
        const ResultadoQuillom resultado = coleta.executa(*idAgendamento);
        return resultado.fim == ResultadoQuillom::Fim::Sucesso ? 0 : 1;
    } catch (const ErroSistema& e) {
        Log(QStringLiteral("Agendamento %1: %2").arg(*idAgendamento).arg(e.mensagem()));
        return 1;
    }
}

/*
 * Copies the associations of a replaced clock to its substitute, then sends the substitute its
 * employees and, after them, their templates. Each pass fills a public list, builds a driver list
 * with the same row order and walks both by index with one modal driver, so row i means the same
 * entry in both. The template list is queried only after the employee pass, because it selects by
 * tbcolabrep, which that pass updates. The optional callbacks fire once a list is built and after
 * each row change, so a window can follow the run.
 */
#include "operations/colaboradores/TrocaRelogio.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/SuspendeRegras.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/colaboradores/ListaColaboradores.h"
#include "operations/colaboradores/Tabelao.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The tables of a clock's associations and the columns copied with the clock.
struct Associacao
{
    const char* tabela;
    const char* colunas;
};

// The names are joined into the SQL text unbound, so they must stay constants. `colunas` serves as
// both the insert list and the select list; idcoletor is left out because its value changes.
constexpr Associacao Associacoes[] = {
    {"tbcolabcoletor", "idcolaborador"},
    {"tbgruporelogiocoletor", "idgruporelogio"},
    {"tbcolabcoletorbloq", "idcolaborador, databloqueio, motivo"},
    {"tbdeptocoletor", "iddepto"},
};

} // namespace

void CopiaAssociacoes(const QSqlDatabase& banco, int idAntigo, int idNovo)
{
    Transacao transacao(banco, QStringLiteral("Substituição de equipamentos"));
    for (const Associacao& a : Associacoes) {
        const QString tabela = QString::fromLatin1(a.tabela);
        const QString colunas = QString::fromLatin1(a.colunas);
        // Rows the new clock already had go first, so they neither mix nor collide with the
        // copies. The two ids must differ, since the insert reads what this delete would otherwise
        // have removed.
        ExecutaSQL(banco, QStringLiteral("Limpeza de ") + tabela,
                   QStringLiteral("delete from ") + tabela + QStringLiteral(" where idcoletor = :pnovo"),
                   {{"pnovo", idNovo}});
        // The new id is selected as a constant beside the copied columns: for tbdeptocoletor this
        // gives "(idcoletor, iddepto) select :pnovo, iddepto ... where idcoletor = :pantigo".
        ExecutaSQL(banco, QStringLiteral("Cópia de ") + tabela,
                   QStringLiteral("insert into ") + tabela + QStringLiteral(" (idcoletor, ") + colunas +
                       QStringLiteral(") select :pnovo, ") + colunas + QStringLiteral(" from ") + tabela +
                       QStringLiteral(" where idcoletor = :pantigo"),
                   {{"pnovo", idNovo}, {"pantigo", idAntigo}});
    }
    // Reached only when all the statements passed; an exception from any of them skips it.
    transacao.confirma();
}

TrocaRelogio::TrocaRelogio(TdmDados& dados) : dados_(dados) {}

void TrocaRelogio::Substitui(int idAntigo, int idNovo)
{
    CopiaAssociacoes(dados_.banco(), idAntigo, idNovo);
    Dataset& tbColetor = *dados_.tbColetor;
    // EnviaColaboradores takes the clock from this dataset, so it is reopened on the new id first.
    // The copy is already confirmed here: a send that fails later does not undo it.
    tbColetor.fechar();
    tbColetor.setParametro(QStringLiteral("pidcoletor"), idNovo);
    tbColetor.abrir();
    EnviaColaboradores();
}

void TrocaRelogio::EnviaColaboradores()
{
    const SuspendeRegras regras(*dados_.tbcolaborador);
    const RelogioEnvio relogio = RelogioDe(*dados_.tbColetor);
    // Resolved before the first send, so a port that is refused ends the run with no employee
    // sent.
    const int porta = PortaDe(relogio);
    enviaColaboradores(relogio.tipoequipamento, relogio.ip, porta, relogio.idcoletor);
    listaDigitais(relogio.idcoletor);
    enviaDigitais(relogio.tipoequipamento, relogio.ip, porta);
}

void TrocaRelogio::enviaColaboradores(const QString& modelo, const QString& ip, int porta, int idColetor)
{
    Colaboradores.clear();
    for (const LinhaTabelao& l : MontaTabelao(dados_.banco(), idColetor)) {
        if (l.demitido == u"S" || l.operacao == u"Exclusão")
            continue;
        // A proximity without a display form keeps its stored text. The result starts empty and
        // the image at 0, waiting.
        Colaboradores.append({l.nome,
                              l.matricula,
                              ProximidadeExibida(l.proximidade).value_or(l.proximidade),
                              l.pis,
                              l.usadigital == u"S" ? QStringLiteral("Sim") : QStringLiteral("Não"),
                              l.operacao,
                              {},
                              0,
                              l.idcolaborador});
    }
    // Called for an empty list too, so a listener can clear rows of an earlier run.
    if (aoListarColaboradores)
        aoListarColaboradores();
    if (Colaboradores.isEmpty())
        return;
    QList<LinhaListaPrisma> lista;
    for (const LinhaTroca& l : std::as_const(Colaboradores))
        lista.append({l.matricula, l.verificaDigital, l.operacao, l.idcolaborador});
    const std::unique_ptr<TfmPrisma> driver = DriverPrismaDo(modelo, pai);
    driver->ModoExclusao = false;
    for (int i = 0; i < Colaboradores.size(); ++i) {
        // An accepted send or a stop code leaves this loop; other failures try again until
        // Tentativas is reached. Either way the run goes on with the next employee.
        for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
            pausa();
            // Passes the row's own text back, so on a retry the previous failure stays readable
            // while the image shows sending.
            mudaColaborador(i, 1, Colaboradores[i].resultado);
            driver->IndiceLista = i;
            driver->AbreComunicacao(ip, porta, QStringLiteral("EU"), lista);
            if (driver->exec() == QDialog::Accepted) {
                mudaColaborador(i, 2, QStringLiteral("OK"));
                const LinhaTroca& l = Colaboradores[i];
                // The clock has already accepted the employee here. If recording it fails, the row
                // turns to failed with the database's message, and the break below still prevents
                // a second send.
                try {
                    if (l.operacao == u"Inclusão")
                        MarcaEnviado(dados_, l.idcolaborador, l.matricula, true);
                    VinculaRelogio(dados_, l.pis, idColetor, false, l.matricula, true);
                } catch (const ErroSistema& e) {
                    mudaColaborador(i, 3, e.mensagem());
                }
                break;
            }
            mudaColaborador(i, 3, driver->TextoRetorno());
            if (CodigoDeParada(driver->CodigoRetorno()))
                break;
        }
        // Counts employees, not attempts, and counts failed ones too: three rows report 1, 2 and 3
        // of 3.
        if (aoProgresso)
            aoProgresso(i + 1, static_cast<int>(Colaboradores.size()));
    }
}

void TrocaRelogio::listaDigitais(int idColetor)
{
    const QString noLock = MotorBanco::exige(Globais::TipoBanco).sufixoNoLock();
    // The PIS links the clock's tbcolabrep rows to employees, and the clock id is bound as text.
    // The order by matricula is required: enviaDigitais groups only adjacent rows. The engine's
    // suffix follows each table name.
    QSqlQuery q = ExecutaSQL(
        dados_.banco(), QStringLiteral("Digitais do relógio"),
        QStringLiteral("select tbdigitais.dedo, tbcolaborador.matricula, tbcolaborador.nome, "
                       "tbcolaborador.idcolaborador "
                       "from tbdigitais") +
            noLock + QStringLiteral(" inner join tbcolaborador") + noLock +
            QStringLiteral(
                " on (tbcolaborador.idcolaborador = tbdigitais.idcolaborador) where tbcolaborador.pis "
                "in (select pis from tbcolabrep") +
            noLock +
            QStringLiteral(" where codigocoletor = :pcodigocoletor) order by tbcolaborador.matricula, "
                           "tbcolaborador.nome"),
        {{"pcodigocoletor", QString::number(idColetor)}});
    Digitais.clear();
    while (q.next())
        Digitais.append(
            {q.value(2).toString(), q.value(1).toString(), q.value(0).toInt(), {}, 0, q.value(3).toInt()});
    if (aoListarDigitais)
        aoListarDigitais();
}

void TrocaRelogio::enviaDigitais(const QString& modelo, const QString& ip, int porta)
{
    if (Digitais.isEmpty())
        return;
    // One entry per template, not per employee, so that IndiceLista can be an index of Digitais.
    QList<LinhaListaPrisma> lista;
    for (const LinhaDigitalTroca& d : std::as_const(Digitais))
        lista.append({d.matricula, {}, {}, d.idcolaborador});
    const std::unique_ptr<TfmPrisma> driver = DriverPrismaDo(modelo, pai);
    driver->ModoExclusao = false;
    // One exchange is opened per employee, at the first row of the group, and its outcome is
    // written to the whole group. With matriculas 10, 10, 12 the first pass has i = 0 and fim = 2,
    // the second i = 2 and fim = 3.
    for (int i = 0; i < Digitais.size();) {
        int fim = i + 1; // the employee's group: the rows of the same matricula
        while (fim < Digitais.size() && Digitais[fim].matricula == Digitais[i].matricula)
            ++fim;
        for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
            pausa();
            // The image numbers are not those of the employee list: 3 is sending here, but failed
            // there.
            mudaDigitais(i, fim, 3, Digitais[i].resultado);
            driver->IndiceLista = i;
            driver->AbreComunicacao(ip, porta, QStringLiteral("ED"), lista);
            if (driver->exec() == QDialog::Accepted) {
                mudaDigitais(i, fim, 1, QStringLiteral("OK"));
                break;
            }
            mudaDigitais(i, fim, 2, driver->TextoRetorno());
            // Templates have their own test for stop codes; a stop ends this group only.
            if (CodigoDeParadaDigital(driver->CodigoRetorno()))
                break;
        }
        i = fim;
    }
}

// The row is stored before the callback runs, so a listener can read the new state by index.
void TrocaRelogio::mudaColaborador(int linha, int imagem, const QString& resultado)
{
    Colaboradores[linha].imagem = imagem;
    Colaboradores[linha].resultado = resultado;
    if (aoMudarColaborador)
        aoMudarColaborador(linha);
}

// `ultima` is exclusive: 0 and 2 change rows 0 and 1, with one callback for each.
void TrocaRelogio::mudaDigitais(int primeira, int ultima, int imagem, const QString& resultado)
{
    for (int i = primeira; i < ultima; ++i) {
        Digitais[i].imagem = imagem;
        Digitais[i].resultado = resultado;
        if (aoMudarDigital)
            aoMudarDigital(i);
    }
}

// The sleep blocks this thread, so events are handled before it, to show the latest row change,
// and after it, for what queued meanwhile. Handlers can therefore run in the middle of a send and
// must not alter the lists being walked.
void TrocaRelogio::pausa() const
{
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(PausaMs));
    QCoreApplication::processEvents();
}

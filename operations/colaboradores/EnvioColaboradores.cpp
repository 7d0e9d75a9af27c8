/*
 * Sends the checked employees to the selected clocks and records in the database what the clocks
 * accepted. Envia checks the selection, opens tbColetor on one clock at a time and hands it to
 * enviaRelogio, which picks the exchange for the model. An exchange takes its row indexes from
 * linhasParaEnviar, talks to its driver and reports by changing the shared row list and calling
 * the callbacks. Accepted rows then update the employee's link to the clock and, depending on
 * model and operation, his status; TOPD instead reads the whole list back from the clock.
 * tbColetor has to stay on the current clock until its exchange ends.
 */
#include "operations/colaboradores/EnvioColaboradores.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/hexa/TfMorvenza.h"
#include "drivers/henry/hexa/TfSFAdvance.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/ServicosDriver.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/TfTopData.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/colaboradores/OperacoesLista.h"
#include "operations/colaboradores/RecebimentoColaboradores.h"
#include "platform/kernel7x/Hamster.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace {

// Text other than the inclusion or exclusion constant becomes an alteration, so a row without an
// operation would be sent as a change. linhasParaEnviar drops such rows before envia7X gets here.
int OperacaoKernel(const QString& operacao)
{
    if (operacao == Inclusao)
        return SUsuarioEquipamento::Inclusao;
    if (operacao == Exclusao)
        return SUsuarioEquipamento::Exclusao;
    return SUsuarioEquipamento::Alteracao;
}

// An employee's templates follow his exchange unless it failed without reaching the
// clock (code -1: no connection, a socket error, no reply).
bool DigitaisSeguem(bool sucesso, int codigo)
{
    return sucesso || codigo >= 0;
}

// The checked rows: the maximum of the progress bars.
int MarcadasParaBarra(const QList<LinhaColaborador>& linhas)
{
    return static_cast<int>(std::count_if(linhas.cbegin(), linhas.cend(),
                                          [](const LinhaColaborador& l) { return l.marcado; }));
}

} // namespace

// Gives the raw bytes of a template for the Hexa batch command, or nullopt when it can't go in
// one. The result has exactly Prisma::TamanhoDigital bytes; the batch built in enviaDigitaisHexa
// carries no length per template, so the size has to be fixed here.
std::optional<QByteArray> BytesDigitalHexa(const QString& modelo, const QByteArray& texto)
{
    // An M7X template is stored as raw bytes: the first 4 are skipped and the next TamanhoDigital
    // taken. A shorter one is refused, because mid would quietly return fewer bytes.
    if (modelo == Modelo::M7X)
        return texto.size() >= 4 + Prisma::TamanhoDigital
                   ? std::optional(texto.mid(4, Prisma::TamanhoDigital))
                   : std::nullopt;
    if (modelo == u"B1000" || modelo == Modelo::TOPD || modelo == Modelo::CLASS)
        return std::nullopt;
    const bool hexadecimal = std::all_of(texto.cbegin(), texto.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    // Hex text uses two characters per byte, hence twice TamanhoDigital. The digits are checked
    // first because fromHex skips characters that are not hex and would give a shorter template
    // instead of an error.
    if (!hexadecimal || texto.size() != 2 * Prisma::TamanhoDigital)
        return std::nullopt;
    return QByteArray::fromHex(texto);
}

// Codes after which repeating the employee's exchange is pointless: the retry loops of
// enviaPrismaOuSuperfacil and enviaColaboradorHexa leave at once on them. Other codes, -1
// included, use up the attempts.
bool CodigoDeParada(int codigo)
{
    for (const int c : {23, 24, 33, 34, 36, 40, 61, 62})
        if (codigo == c)
            return true;
    return false;
}

// The counterpart of CodigoDeParada for templates, a closed range: 20 and 27 stop, 19 and 28 do
// not. The two sets differ (23 is in both, 33 only in the other), so they can't be swapped.
bool CodigoDeParadaDigital(int codigo)
{
    return codigo >= 20 && codigo <= 27;
}

// Sets the employee's status to BROWSE through the shared tbcolaborador dataset. An employee no
// longer in the table is left alone without an error.
void MarcaEnviado(TdmDados& dados, int idColaborador, const QString& matricula, bool suspendeRegras)
{
    Dataset& colaborador = Prisma::Abre(*dados.tbcolaborador, {{"pidcolaborador", idColaborador}});
    if (colaborador.vazio())
        return;
    // The dataset is shared, so its Tag must return to the earlier value even when editar or Grava
    // throws; the destructor does that on each way out. It is declared before Tag changes, so it
    // captures the old value.
    struct Restaura
    {
        Dataset& d;
        int tag;
        ~Restaura() { d.Tag = tag; }
    } restaura{colaborador, colaborador.Tag};
    colaborador.Tag = suspendeRegras ? 1 : 0;
    colaborador.editar();
    colaborador.setCampo(QStringLiteral("status"), QStringLiteral("BROWSE"));
    Prisma::Grava(colaborador, matricula);
}

// Brings tbColabREP in line with what the clock now holds for this PIS. An exclusion deletes the
// row if there is one and other operations insert it if there is none, so repeating a send neither
// fails nor adds a second row.
void VinculaRelogio(TdmDados& dados, const QString& pis, int idColetor, bool exclusao,
                    const QString& matricula, bool comDataHora)
{
    Dataset& colabRep =
        Prisma::Abre(*dados.tbColabREP, {{"ppis", pis}, {"pcodigocoletor", QString::number(idColetor)}});
    if (exclusao) {
        if (!colabRep.vazio())
            colabRep.excluir();
    } else if (colabRep.vazio()) {
        colabRep.inserir();
        colabRep.setCampo(QStringLiteral("pis"), pis);
        colabRep.setCampo(QStringLiteral("codigocoletor"), QString::number(idColetor));
        if (comDataHora)
            colabRep.setCampo(QStringLiteral("datahora"), QDateTime::currentDateTime());
        Prisma::Grava(colabRep, matricula);
    }
}

// Joins the codes that identify the employee on a 7X clock, matrícula first. With matrícula 123,
// proximity 456 and references 7 and 8 the result is "123;456;7;8"; an empty proximity is left out
// along with its separator. The references come in no fixed order, since the query sets none.
QString CodigosDoColaborador7X(TdmDados& dados, const LinhaColaborador& linha)
{
    QString codigos = linha.matricula;
    if (!linha.proximidade.isEmpty())
        codigos += u';' + linha.proximidade;
    QSqlQuery q(dados.banco());
    q.prepare(
        QStringLiteral("select distinct codigoref from tbreferencia where idcolaborador = :pidcolaborador"));
    q.bindValue(QStringLiteral(":pidcolaborador"), linha.idcolaborador);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Códigos de referência"), q.lastError());
    while (q.next())
        codigos += u';' + q.value(0).toString();
    return codigos;
}

// An M7X template goes out as stored. Other accepted models hold hex text, which is decoded and
// converted by the Hamster; without one, or when the conversion fails, the result is nullopt and
// the caller lists the model as not sent.
std::optional<QByteArray> Digital7X(const QString& modelo, const QByteArray& texto, const QString& matricula,
                                    Hamster* hamster)
{
    if (modelo == Modelo::M7X)
        return texto;
    if (modelo == u"B1000" || modelo == Modelo::TOPD || modelo == Modelo::CLASS || !hamster)
        return std::nullopt;
    // Empty text has to be refused explicitly, since all_of is true for an empty range. An odd
    // length can't be whole bytes, and fromHex would not report either case.
    const bool hexadecimal =
        !texto.isEmpty() && texto.size() % 2 == 0 && std::all_of(texto.cbegin(), texto.cend(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
    QByteArray convertida;
    if (!hexadecimal || !hamster->ConverteDigital(QByteArray::fromHex(texto), matricula, convertida))
        return std::nullopt;
    return convertida;
}

// Reads the CPF from the database because the row doesn't supply it here. The text keeps its
// leading zeros, which matter to the Hexa request; enviaUsuarioID671 turns it into a number
// itself.
QString CpfArmazenado(TdmDados& dados, int idColaborador)
{
    QSqlQuery q(dados.banco());
    q.prepare(QStringLiteral("select cpf from tbcolaborador where idcolaborador = :pidcolaborador"));
    q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo o CPF do colaborador"), q.lastError());
    // A missing employee and an empty CPF end the same way, in the exception below. A CPF of zeros
    // also counts as missing: "00000000000" is not empty but converts to 0.
    const QString cpf = q.next() ? Rotinas::ApenasDigitos(q.value(0).toString()) : QString();
    if (cpf.isEmpty() || cpf.toLongLong() == 0)
        throw ErroSistema(QStringLiteral("Colaborador sem CPF cadastrado."));
    return cpf;
}

// Builds the seven-character code for the Dimep driver from the part before the first ";". "123"
// and "123;45" both give "0000123", while a longer one keeps its last seven: "123456789" gives
// "3456789". Send and exclusion must both use this function so that they name the same code.
QString CodigoDimep(const QString& matricula)
{
    return matricula.rightJustified(20, u'0').section(u';', 0, 0).right(7);
}

// Packs facility and card number into one value by joining their hex texts. "12345678" splits into
// 123 and 45678, hex 7b and b26e, so 7bb26e, which is 8106606. Text that isn't numeric gives 0,
// and so does an empty one, which is padded to "00000".
qint64 CartaoID671(const QString& proximidade)
{
    const QString texto = proximidade.rightJustified(5, u'0');
    bool ok1 = false;
    bool ok2 = false;
    const int facilidade = texto.left(3).toInt(&ok1);
    // The card takes at most five characters, from the fourth to the eighth; anything after them
    // is ignored.
    const int cartao = texto.mid(3, 5).toInt(&ok2);
    if (!ok1 || !ok2 || facilidade < 0 || cartao < 0)
        return 0;
    bool ok = false;
    const qint64 valor = (QString::number(facilidade, 16).rightJustified(2, u'0') +
                          QString::number(cartao, 16).rightJustified(4, u'0'))
                             .toLongLong(&ok, 16);
    return ok ? valor : 0;
}

// Copies the fields out of the current record, so the result stays valid when the dataset moves
// on. The values are positional and must follow the member order of RelogioEnvio. The port stays
// text here; PortaDe checks it for the models that need it.
RelogioEnvio RelogioDe(const Dataset& tbColetor)
{
    const auto texto = [&tbColetor](const char* campo) { return tbColetor.texto(QLatin1String(campo)); };
    return {tbColetor.inteiro(QStringLiteral("idcoletor")),
            texto("tipoequipamento"),
            texto("descricao"),
            texto("ip"),
            texto("portaip"),
            texto("loginhexa"),
            texto("senhahexa")};
}

// Models other than SFADV and COMPAC get the plain TfHexa, so a new model that needs its own
// driver must be added before the last line. The caller owns the driver.
std::unique_ptr<TfHexa> DriverHexaDo(const QString& modelo, QWidget* pai)
{
    if (modelo == Modelo::SFADV)
        return std::make_unique<TfSFAdvance>(pai);
    if (modelo == Modelo::COMPAC)
        return std::make_unique<TfMorvenza>(pai);
    return std::make_unique<TfHexa>(pai);
}

std::unique_ptr<TfmPrisma> DriverPrismaDo(const QString& modelo, QWidget* pai)
{
    if (modelo != Modelo::REPSUP && modelo != Modelo::REPSUP671)
        return std::make_unique<TfmPrisma>(pai);
    // Both SuperFácil models share one driver class, and the flag tells them apart. It is set here
    // so that the caller has a ready driver before opening the communication.
    auto superfacil = std::make_unique<TfmSuperFacilREP>(pai);
    superfacil->Modelo671 = modelo == Modelo::REPSUP671;
    return superfacil;
}

// Surrounding spaces are accepted: " 3000 " gives 3000. Empty or non-numeric text throws, and
// enviaRelogio turns that into a failure on the rows before a driver is created.
int PortaDe(const RelogioEnvio& relogio)
{
    bool ok = false;
    const int porta = relogio.portaip.trimmed().toInt(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("Porta do equipamento inválida: ") + relogio.portaip);
    return porta;
}

// Decides which document number enviaColaboradorHexa puts in its request. Only HEXA and SFADV can
// use the CPF, and only when the stored version starts with "3"; a clock without a tbconfighexa
// row, or of another model, gets the PIS.
bool IdentificaPorCpf(TdmDados& dados, const RelogioEnvio& relogio)
{
    if (relogio.tipoequipamento != Modelo::HEXA && relogio.tipoequipamento != Modelo::SFADV)
        return false;
    QSqlQuery q(dados.banco());
    q.prepare(QStringLiteral("select versao_produto from tbconfighexa where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), relogio.idcoletor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Versão do equipamento"), q.lastError());
    return q.next() && q.value(0).toString().startsWith(u'3');
}

EnvioColaboradores::EnvioColaboradores(TdmDados& dados, QList<LinhaColaborador>& linhas, bool todosRelogios)
    : dados_(dados), linhas_(linhas), todosRelogios_(todosRelogios)
{
}

// False means nothing was sent: no clock chosen, the confirmation refused or no row checked. True
// means the clocks were gone through, not that the rows succeeded; their outcome is in the row
// list.
bool EnvioColaboradores::Envia(const QList<int>& relogiosMarcados)
{
    if (relogiosMarcados.isEmpty()) {
        Mensagens::informacao(QStringLiteral("Favor selecionar pelo menos um equipamento a enviar!"));
        return false;
    }
    if (relogiosMarcados.size() > 1 &&
        !Mensagens::pergunta(
            QStringLiteral("Enviar os colaboradores para %1 equipamentos?").arg(relogiosMarcados.size())))
        return false;
    // The whole list is reset, unchecked rows too, so no result of an earlier send stays on
    // screen. This happens before the check for checked rows, so old results vanish even when that
    // check ends the send.
    int marcadas = 0;
    for (int i = 0; i < linhas_.size(); ++i) {
        linhas_[i].imagem = 0;
        linhas_[i].resultado.clear();
        linhas_[i].situacao.clear();
        marcadas += linhas_[i].marcado ? 1 : 0;
        if (aoMudarLinha)
            aoMudarLinha(i);
    }
    if (marcadas == 0) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos um colaborador para enviar!"));
        return false;
    }
    if (aoIniciar)
        aoIniciar();
    bool simulado = false; // a clock reached through a simulated component
    for (const int idColetor : relogiosMarcados) {
        // This dataset has to stay on the clock during enviaRelogio, because enviaColaboradorHexa
        // reads idcoletor from it again.
        Dataset& tbColetor = *dados_.tbColetor;
        tbColetor.setParametro(QStringLiteral("pidcoletor"), idColetor);
        tbColetor.abrir();
        if (tbColetor.vazio())
            continue;
        const RelogioEnvio relogio = RelogioDe(tbColetor);
        // When all clocks are handled, a REPIP is skipped before the history names it. In the
        // single-clock mode it goes on to enviaRelogio, which sends it nothing.
        if (todosRelogios_) {
            if (relogio.tipoequipamento == Modelo::REPIP)
                continue;
            historico(QStringLiteral("Coletor ") + relogio.descricao);
            historico(QStringLiteral("Tipo: ") + relogio.tipoequipamento);
        }
        // Once true it stays true: one simulated clock among several is enough to mark the closing
        // message.
        simulado = simulado || ModeloSimulado(relogio.tipoequipamento);
        enviaRelogio(relogio);
        historico(QStringLiteral("  "));
    }
    progressoEnvio(0, 0, false);
    status({});
    const QString concluido = QStringLiteral("Operação de envio de funcionários foi concluída!");
    Mensagens::informacao(simulado ? MarcaSimulado(concluido) : concluido);
    return true;
}

// Chooses the exchange by model. The order matters: a missing component ends it first, and CI671,
// M7X and MDREP branch off before the port is parsed, so the port check below applies only to
// TOPD, the Hexa group and the Prisma group.
void EnvioColaboradores::enviaRelogio(const RelogioEnvio& relogio)
{
    const QString& modelo = relogio.tipoequipamento;
    const bool hexa = modelo == Modelo::HEXA || modelo == Modelo::SFADV || modelo == Modelo::COMPAC;
    const bool prisma = modelo == Modelo::PRISMA || modelo == Modelo::REPSUP || modelo == Modelo::REPSUP671;
    // The reason goes on the rows that would have been sent, so the operator sees it there and the
    // loop over the clocks goes on. linhasParaEnviar writes to the history when it meets a row
    // without an operation, so a path through here calls it just once per clock.
    if (const std::optional<QString> falta = FaltaComponente(modelo)) {
        for (const int i : linhasParaEnviar())
            defineLinha(i, 3, *falta);
        historico(*falta);
        return;
    }
    if (modelo == Modelo::CI671) {
        enviaID671(relogio);
        return;
    }
    if (modelo == Modelo::M7X) {
        envia7X(relogio);
        return;
    }
    if (modelo == Modelo::MDREP) {
        enviaDimep(relogio);
        return;
    }
    // A model without an employee send (CLASS, REPIP) gets nothing.
    if (!hexa && !prisma && modelo != Modelo::TOPD)
        return;
    int porta = 0;
    try {
        porta = PortaDe(relogio);
    } catch (const ErroSistema& e) {
        for (const int i : linhasParaEnviar())
            defineLinha(i, 3, e.mensagem());
        return;
    }
    if (modelo == Modelo::TOPD)
        enviaTopData(relogio, porta);
    else if (hexa)
        enviaHexa(relogio, porta);
    else
        enviaPrismaOuSuperfacil(relogio, porta);
}

// TOPD takes the employees as one batch, one tagged line each in Memo1, so there is no outcome per
// row: a failure is shown once in a message and the rows keep their cleared state.
void EnvioColaboradores::enviaTopData(const RelogioEnvio& relogio, int porta)
{
    TfTopData driver(pai);
    driver.show();
    driver.Memo1.clear();
    // Rows without an operation stay out: the clock takes an empty one for an inclusion.
    for (const int i : linhasParaEnviar()) {
        const LinhaColaborador& l = linhas_[i];
        driver.Memo1 << QStringLiteral("<empregado><nome>") + l.nome + QStringLiteral("</nome><matricula>") +
                            l.matricula + QStringLiteral("</matricula><proximidade>") + l.proximidade +
                            QStringLiteral("</proximidade><pis>") + l.pis +
                            QStringLiteral("</pis><verificadigital>") + l.verificaDigital +
                            QStringLiteral("</verificadigital><operacao>") + l.operacao +
                            QStringLiteral("</operacao></empregado>");
    }
    if (driver.Memo1.isEmpty())
        return;
    if (!driver.EnviaColaboradores({relogio.ip, porta, relogio.loginhexa, relogio.senhahexa})) {
        Mensagens::erro(QStringLiteral("Falha: ") + driver.TextoRetorno);
        return;
    }
    // The driver object lives until the method returns, so without this its window would stay open
    // during the receive. The list is then read back from the clock, and Recebido tells the owner
    // of this object that a receive has run.
    driver.close();
    RecebimentoColaboradores recebimento(dados_, Servicos, IdEmpresa);
    recebimento.pai = pai;
    recebimento.aoProgresso = aoPainel;
    recebimento.Recebe();
    Recebido = true;
}

// Logs in once and sends the rows over that session, held in driver.Sessao. An empty text from
// EntraID671 means success; otherwise the text is shown and no row is touched.
void EnvioColaboradores::enviaID671(const RelogioEnvio& relogio)
{
    TfID671 driver(pai);
    driver.show();
    if (const QString falha =
            EntraID671(driver, {relogio.tipoequipamento, relogio.ip, relogio.portaip.trimmed().toInt(), relogio.loginhexa,
                                relogio.senhahexa},
                       dados_.banco(), relogio.idcoletor, Servicos.confirma);
        !falha.isEmpty()) {
        Mensagens::informacao(QStringLiteral("Falha ao realizar login. \n") + falha);
        return;
    }
    for (const int i : linhasParaEnviar()) {
        QCoreApplication::processEvents();
        // Passing the row's own text changes only the picture and keeps the result shown so far.
        // The other exchanges do the same when they start a row.
        defineLinha(i, 1, linhas_[i].resultado);
        historico(QStringLiteral("Enviando: ") + linhas_[i].operacao + QStringLiteral(" - ") +
                  linhas_[i].nome);
        if (!enviaUsuarioID671(driver, i)) {
            defineLinha(i, 3, driver.Resposta.Mensagem);
            continue;
        }
        defineLinha(i, 2, linhas_[i].resultado);
        // Here the status is set after an accepted operation of whatever kind, whereas gravaLinha
        // sets it only for an inclusion. A database error in either step turns the row's picture
        // to 3 although the clock accepted it.
        marcaEnviado(i, true);
        vinculaLinha(i, relogio.idcoletor, linhas_[i].pis);
    }
}

// Leaves the outcome in driver.Resposta, also for failures that occur before the clock is
// contacted, so enviaID671 finds the message in one place. An exclusion needs just the CPF and
// returns before templates are read.
bool EnvioColaboradores::enviaUsuarioID671(TfID671& driver, int indice)
{
    const LinhaColaborador& linha = linhas_[indice];
    qint64 cpf = 0;
    try {
        cpf = CpfArmazenado(dados_, linha.idcolaborador).toLongLong();
    } catch (const ErroSistema& e) {
        driver.Resposta = {false, e.mensagem(), Controlid671::CodigoFalha};
        return false;
    }
    if (linha.operacao == Exclusao) {
        driver.Resposta = driver.ExcluiColaboradores(driver.Sessao, cpf);
        return driver.Resposta.Sucesso;
    }
    // Holds the texts for fingers 1 and 2, at positions 0 and 1. tbDigital is reopened for each
    // finger, so the text is copied out before the next opening. A finger without a CLASS template
    // stays empty and doesn't stop the send.
    QString digitais[2];
    if (EnviarDigitais) {
        try {
            for (int dedo = 1; dedo <= 2; ++dedo) {
                const Dataset& d = Prisma::Abre(*dados_.tbDigital, {{"pidcolaborador", linha.idcolaborador},
                                                                    {"pdedo", dedo},
                                                                    {"ptipoequipamento", Modelo::CLASS}});
                if (!d.vazio())
                    digitais[dedo - 1] =
                        QString::fromLatin1(d.campo(QStringLiteral("digital")).toByteArray());
            }
        } catch (const ErroSistema& e) {
            driver.Resposta = {false, e.mensagem(), Controlid671::CodigoFalha};
            return false;
        }
    }
    const QByteArray usuario = OperacoesID671::MontaColaboradorJSON(
        true, linha.nome, cpf, CartaoID671(linha.proximidade), linha.matricula, linha.matricula.toLongLong(),
        ConfiguracaoDriver(Chaves::SenhaPadraoControlID), false, digitais[0], digitais[1]);
    driver.Resposta = linha.operacao == Inclusao ? driver.EnviaColaboradores(usuario, driver.Sessao)
                                                 : driver.AtualizaColaboradores(usuario, driver.Sessao);
    return driver.Resposta.Sucesso;
}

// Sends through the shared kernel instead of a driver window. The row's picture is passed back
// unchanged here and the outcome goes in its text ("OK" or "FALHA"); only a database error
// afterwards sets picture 3.
void EnvioColaboradores::envia7X(const RelogioEnvio& relogio)
{
    QDir(Globais::PastaSistema).mkpath(QStringLiteral("LOG"));
    const QList<int> indices = linhasParaEnviar();
    const int marcadas = MarcadasParaBarra(linhas_);
    // -1 stands for a clock that the kernel doesn't know, and also for a missing callback. Both
    // end below before Servicos.Kernel is dereferenced.
    const int indiceKernel = Servicos.IndiceKernel ? Servicos.IndiceKernel(relogio.idcoletor) : -1;
    if (!Servicos.Kernel || indiceKernel < 0) {
        for (const int i : indices)
            defineLinha(i, linhas_[i].imagem, QStringLiteral("FALHA"));
        historico(QStringLiteral("Falha: relógio não registrado"));
        return;
    }
    Kernel7x& kernel = *Servicos.Kernel;
    progressoEnvio(0, marcadas, true);
    kernel.IniciaAtualizacao(indiceKernel);
    int posicao = 0;
    for (const int i : indices) {
        const LinhaColaborador& linha = linhas_[i];
        SUsuarioEquipamento u;
        try {
            // The codes come from the database. An error there fails this row alone, and continue
            // keeps a half-filled user from reaching the kernel.
            u.codigos = CodigosDoColaborador7X(dados_, linha);
        } catch (const ErroSistema& e) {
            defineLinha(i, linha.imagem, e.mensagem());
            continue;
        }
        u.pis = Rotinas::ApenasDigitos(linha.pis);
        u.nome = TdmDados::RemoveAcentos(linha.nome);
        u.verificaDigital = linha.verificaDigital == u"Sim";
        u.operacao = OperacaoKernel(linha.operacao);
        status(QStringLiteral("Enviando: %1/%2  -  ").arg(++posicao).arg(marcadas) + u.nome);
        historico(QStringLiteral("Enviando: ") + linha.operacao + QStringLiteral(" - ") + linha.nome);
        if (kernel.EnviaColaborador(indiceKernel, u)) {
            defineLinha(i, linha.imagem, QStringLiteral("OK"));
            historico(QStringLiteral("OK"));
            gravaLinha(i, relogio.idcoletor, false);
        } else {
            defineLinha(i, linha.imagem, QStringLiteral("FALHA"));
            historico(QStringLiteral("Falha"));
        }
        // Templates are tried whatever the outcome above, without the DigitaisSeguem test of the
        // other exchanges. An exclusion has none to send.
        if (EnviarDigitais && linha.operacao != Exclusao)
            enviaDigitais7X(indiceKernel, i);
        progressoEnvio(posicao, marcadas, true);
    }
    status({});
}

// Sends the employee's templates one by one. Each result overwrites situacao, so the row ends with
// that of the last one sent, followed by the models that could not be converted, as in "Digital OK
// (não enviadas: B1000,CLASS)".
void EnvioColaboradores::enviaDigitais7X(int indiceKernel, int indice)
{
    Kernel7x& kernel = *Servicos.Kernel;
    const QString& matricula = linhas_[indice].matricula;
    QStringList deFora;
    try {
        Dataset& digitais =
            Prisma::Abre(*dados_.qyAchaDigitalPrisma, {{"pidcolaborador", linhas_[indice].idcolaborador}});
        for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
            const QString modelo = digitais.texto(QStringLiteral("tipoequipamento"));
            const int dedo = digitais.inteiro(QStringLiteral("dedo"));
            const std::optional<QByteArray> texto =
                Digital7X(modelo, digitais.campo(QStringLiteral("digital")).toByteArray(), matricula,
                          Servicos.Hamster1);
            if (!texto) {
                deFora << modelo;
                continue;
            }
            QString id;
            // Fingers are stored from 1 and numbered from 0 for the kernel: finger 1 goes as 0.
            kernel.MontaIdDigital(3, matricula, dedo - 1, id);
            historico(QStringLiteral("Enviando digital... ") + QString::number(dedo));
            if (kernel.EnviaDigital(indiceKernel, *texto)) {
                defineDigital(indice, QStringLiteral("Digital OK"));
                historico(QStringLiteral("OK"));
            } else {
                // The failed transfer is cancelled before the loop goes on to the next template;
                // one failure doesn't end the others.
                kernel.CancelaEnvio(indiceKernel);
                defineDigital(indice, QStringLiteral("FALHA AO ENVIAR DIGITAL"));
                historico(QStringLiteral("Falha"));
            }
            QCoreApplication::processEvents();
        }
    } catch (const ErroSistema& e) {
        defineDigital(indice, e.mensagem());
        return;
    }
    if (!deFora.isEmpty())
        defineDigital(indice, linhas_[indice].situacao + QStringLiteral(" (não enviadas: ") +
                                  deFora.join(u',') + u')');
}

// The driver comes from a factory as a reference, so it isn't destroyed here. The clock gets
// digits-only PIS, a name without accents and the seven-character code.
void EnvioColaboradores::enviaDimep(const RelogioEnvio& relogio)
{
    if (!Servicos.CriaDimep)
        return;
    TfREPDimep& dimep = Servicos.CriaDimep();
    QDir(Globais::PastaSistema).mkpath(QStringLiteral("LOG"));
    const QList<int> indices = linhasParaEnviar();
    int posicao = 0;
    for (const int i : indices) {
        const LinhaColaborador& linha = linhas_[i];
        defineLinha(i, 1, linha.resultado);
        const QString codigo = CodigoDimep(linha.matricula);
        const QString nome = TdmDados::RemoveAcentos(linha.nome);
        const QString pis = Rotinas::ApenasDigitos(linha.pis);
        status(QStringLiteral("Enviando: %1/%2  -  ").arg(++posicao).arg(indices.size()) + nome);
        historico(QStringLiteral("Enviando: ") + linha.operacao + QStringLiteral(" - ") + linha.nome);
        const bool sucesso =
            linha.operacao == Exclusao
                ? dimep.ExcluiColaboradores(pis, codigo)
                : dimep.EnviaColaboradores(pis, nome, codigo, linha.verificaDigital == u"Sim");
        if (!sucesso) {
            defineLinha(i, 3, QStringLiteral("FALHA"));
            historico(QStringLiteral("FALHA"));
            continue;
        }
        defineLinha(i, 2, QStringLiteral("OK"));
        historico(QStringLiteral("OK"));
        // After an inclusion the link uses the PIS as the employee's record holds it, which may be
        // written differently from the digits sent. The record is found by those digits; if there
        // is none, the row stays OK and no link is written. Other operations link with the digits
        // themselves.
        QString pisVinculo = pis;
        if (linha.operacao == Inclusao) {
            try {
                const Dataset& achado = Prisma::Abre(*dados_.qyAchaColabPis, {{"ppis", pis}});
                if (achado.vazio())
                    continue;
                pisVinculo = Prisma::Abre(*dados_.tbcolaborador,
                                          {{"pidcolaborador", achado.campo(QStringLiteral("idcolaborador"))}})
                                 .texto(QStringLiteral("pis"));
            } catch (const ErroSistema& e) {
                defineLinha(i, 3, e.mensagem());
                continue;
            }
        }
        vinculaLinha(i, relogio.idcoletor, pisVinculo);
    }
    status({});
}

// Collects indexes instead of copies, so the exchanges write outcomes straight into linhas_. They
// stay valid only while the list keeps its size and order during the send.
QList<int> EnvioColaboradores::linhasParaEnviar()
{
    QList<int> indices;
    for (int i = 0; i < linhas_.size(); ++i) {
        if (!linhas_[i].marcado)
            continue;
        if (linhas_[i].operacao.isEmpty())
            historico(QStringLiteral("Não será enviado ") + linhas_[i].nome +
                      QStringLiteral(" - Ação não definida"));
        else
            indices << i;
    }
    return indices;
}

void EnvioColaboradores::enviaPrismaOuSuperfacil(const RelogioEnvio& relogio, int porta)
{
    const bool superfacil = relogio.tipoequipamento != Modelo::PRISMA;
    // The driver gets the complete list, unchecked rows included, because IndiceLista below is a
    // position in linhas_. Leaving rows out would shift the positions and send the wrong employee.
    QList<LinhaListaPrisma> lista;
    for (const LinhaColaborador& l : std::as_const(linhas_))
        lista.append({l.matricula, l.verificaDigital, l.operacao, l.idcolaborador});
    const int marcadas = MarcadasParaBarra(linhas_);
    int posicao = 0;
    progressoEnvio(0, marcadas, false);
    for (const int i : linhasParaEnviar()) {
        defineLinha(i, 1, linhas_[i].resultado);
        historico(QStringLiteral("Enviando: ") + linhas_[i].operacao + QStringLiteral(" - ") +
                  linhas_[i].nome);
        bool sucesso = false;
        QString texto;
        int codigo = 0;
        // A fresh driver is made for each attempt, after a pause that also precedes the first one.
        // The loop ends on success, on a stop code or when Tentativas is used up; texto and codigo
        // then hold the last attempt's values for the steps below.
        for (int tentativa = 1; tentativa <= Tentativas && !sucesso; ++tentativa) {
            pausa();
            const std::unique_ptr<TfmPrisma> driver = DriverPrismaDo(relogio.tipoequipamento, pai);
            driver->ModoExclusao = false;
            driver->IndiceLista = i;
            driver->AbreComunicacao(relogio.ip, porta, QStringLiteral("EU"), lista);
            sucesso = driver->exec() == QDialog::Accepted;
            texto = driver->TextoRetorno();
            codigo = driver->CodigoRetorno();
            if (!sucesso && superfacil)
                historico(QStringLiteral("Falha: ") + texto);
            if (!sucesso && CodigoDeParada(codigo))
                break;
        }
        progressoEnvio(++posicao, marcadas, false);
        if (sucesso) {
            defineLinha(i, 2, QStringLiteral("OK"));
            historico(QStringLiteral("OK"));
            gravaLinha(i, relogio.idcoletor, false);
        } else {
            defineLinha(i, 3, texto);
        }
        // A refusal by the clock, with a code of 0 or more, still lets the templates go, since the
        // employee may already be there. Code -1 means that the clock was not reached, and trying
        // again would only cost more waiting.
        if (DigitaisSeguem(sucesso, codigo) && EnviarDigitais && linhas_[i].operacao != Exclusao) {
            if (!superfacil)
                historico(QStringLiteral("Enviando digital"));
            EnviaDigitais(relogio, porta, i);
        }
    }
}

// Uses the plain Prisma driver for the SuperFácil models too. One dialog serves the attempts, so
// AbreComunicacaoDigitais must come before each exec. The templates go as an inclusion even when
// the row is an alteration.
void EnvioColaboradores::EnviaDigitais(const RelogioEnvio& relogio, int porta, int indice)
{
    TfmPrisma driver(pai);
    driver.ModoExclusao = false;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        driver.AbreComunicacaoDigitais(relogio.ip, porta, linhas_[indice].idcolaborador,
                                       linhas_[indice].matricula, Inclusao);
        if (driver.exec() == QDialog::Accepted) {
            defineDigital(indice, QStringLiteral("Digital OK"));
            historico(QStringLiteral("OK"));
            return;
        }
        defineDigital(indice, QStringLiteral("Digital: ") + driver.TextoRetorno());
        historico(QStringLiteral("Falha: ") + driver.TextoRetorno());
        if (CodigoDeParadaDigital(driver.CodigoRetorno()))
            return;
        pausa();
    }
}

// One driver, configured once, carries the employees and templates of this clock. The choice
// between CPF and PIS is also made once, before a row is sent. The row bar moves after the
// employee's exchange and the send bar only after his templates.
void EnvioColaboradores::enviaHexa(const RelogioEnvio& relogio, int porta)
{
    const bool cpf = IdentificaPorCpf(dados_, relogio);
    const std::unique_ptr<TfHexa> driver = DriverHexaDo(relogio.tipoequipamento, pai);
    driver->ConfiguraConexao(relogio.ip, porta, relogio.loginhexa, relogio.senhahexa);
    const int marcadas = MarcadasParaBarra(linhas_);
    int posicao = 0;
    progressoEnvio(0, marcadas, false);
    progressoLinhas(0, marcadas);
    for (const int i : linhasParaEnviar()) {
        defineLinha(i, 1, linhas_[i].resultado);
        historico(QStringLiteral("Enviando: ") + linhas_[i].operacao + QStringLiteral(" - ") +
                  linhas_[i].nome);
        const bool digitaisSeguem = enviaColaboradorHexa(*driver, i, cpf);
        progressoLinhas(++posicao, marcadas);
        if (digitaisSeguem && EnviarDigitais && linhas_[i].operacao != Exclusao)
            enviaDigitaisHexa(*driver, i, relogio.tipoequipamento == Modelo::SFADV);
        progressoEnvio(posicao, marcadas, false);
    }
}

// Builds the request, sends it with retries and stores the outcome. The result tells enviaHexa
// whether the templates may follow, not whether the employee was accepted: a refusal with code 33
// gives true, a lost connection with -1 gives false.
bool EnvioColaboradores::enviaColaboradorHexa(TfHexa& driver, int indice, bool cpf)
{
    const LinhaColaborador& linha = linhas_[indice];
    QString pedido;
    try {
        QSqlQuery q(dados_.banco());
        q.prepare(
            QStringLiteral("select * from tbreferencia where idcolaborador = (select idcolaborador from "
                           "tbcolaborador where pis = :ppis)"));
        q.bindValue(QStringLiteral(":ppis"), linha.pis);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Códigos de referência"), q.lastError());
        QStringList codigos;
        while (q.next())
            codigos << Prisma::ValorExato(QStringLiteral("Código de referência"),
                                          q.value(QStringLiteral("codigoref")).toString());
        const QString operacao = linha.operacao == Inclusao   ? QStringLiteral("I[")
                                 : linha.operacao == Exclusao ? QStringLiteral("E[")
                                                              : QStringLiteral("A[");
        // With PIS 12345678901, name ANA, finger check on, matrícula 77 and references 5 and 6, if
        // the helpers leave the values unchanged, an inclusion reads
        // "01+EU+00+1+I[12345678901[ANA[1[3[77}5}6". The count is 3 because the matrícula is
        // itself one of the codes; it must match the codes that follow, so a change to one needs
        // the other.
        pedido = QStringLiteral("01+EU+00+1+") + operacao +
                 (cpf ? Prisma::ValorExato(QStringLiteral("CPF"), CpfArmazenado(dados_, linha.idcolaborador))
                      : Prisma::ValorExato(QStringLiteral("PIS"), linha.pis)) +
                 u'[' + Prisma::TextoLivre(linha.nome) + u'[' +
                 (linha.verificaDigital == u"Sim" ? u'1' : u'0') + u'[' +
                 QString::number(codigos.size() + 1) + u'[' +
                 Prisma::ValorExato(QStringLiteral("Matrícula"), linha.matricula);
        for (const QString& codigo : std::as_const(codigos))
            pedido += u'}' + codigo;
    } catch (const ErroSistema& e) {
        // Nothing was sent, so false also holds the templates back.
        defineLinha(indice, 3, e.mensagem());
        return false;
    }
    bool sucesso = false;
    for (int tentativa = 1; tentativa <= Tentativas && !sucesso; ++tentativa) {
        if (tentativa > 1)
            pausa();
        // The driver takes its request from this global, which the template commands overwrite. It
        // is therefore set again right before each exec.
        Globais::DadosComando = pedido;
        driver.setTipoComando(QStringLiteral("E"));
        sucesso = driver.exec() == QDialog::Accepted;
        if (!sucesso && CodigoDeParada(driver.CodigoRetorno()))
            break;
    }
    if (!sucesso) {
        defineLinha(indice, 3, driver.TextoRetorno());
        return DigitaisSeguem(false, driver.CodigoRetorno());
    }
    defineLinha(indice, 2, QStringLiteral("OK"));
    historico(QStringLiteral("OK"));
    gravaLinha(indice, dados_.tbColetor->inteiro(QStringLiteral("idcoletor")), true);
    return true;
}

// Sends the templates in one batch, or finger by finger when porDedo is set and the first template
// is a B1000. Failed batches are repeated up to Tentativas, rereading the templates each time; the
// finger mode makes a single pass and returns.
void EnvioColaboradores::enviaDigitaisHexa(TfHexa& driver, int indice, bool porDedo)
{
    const QString& matricula = linhas_[indice].matricula;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        pausa();
        Dataset& digitais =
            Prisma::Abre(*dados_.qyAchaDigitalPrisma, {{"pidcolaborador", linhas_[indice].idcolaborador}});
        if (digitais.vazio())
            return;
        if (porDedo && digitais.texto(QStringLiteral("tipoequipamento")) == u"B1000") {
            for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
                const QString texto = digitais.texto(QStringLiteral("digital"));
                // For matrícula 77, finger 2 and a text of 400 characters this gives
                // "01+ED+00+T]77}B}B}1}400{" and then the text. The finger goes out counted from
                // 0, and the length must be that of the text as sent.
                Globais::DadosComando = QStringLiteral("01+ED+00+T]") + matricula + QStringLiteral("}B}B}") +
                                        QString::number(digitais.inteiro(QStringLiteral("dedo")) - 1) + u'}' +
                                        QString::number(texto.size()) + u'{' + texto;
                driver.setTipoComando(QStringLiteral("T"));
                if (driver.exec() == QDialog::Accepted) {
                    defineDigital(indice, QStringLiteral("Digital OK"));
                    continue;
                }
                defineDigital(indice, driver.TextoRetorno());
                if (CodigoDeParadaDigital(driver.CodigoRetorno()))
                    break;
            }
            return;
        }
        QByteArray carga;
        int quantidade = 0;
        QStringList deFora;
        for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
            const QString modelo = digitais.texto(QStringLiteral("tipoequipamento"));
            const std::optional<QByteArray> bytes =
                BytesDigitalHexa(modelo, digitais.campo(QStringLiteral("digital")).toByteArray());
            if (!bytes) {
                deFora << modelo;
                continue;
            }
            // The number counts accepted templates only, so a refused one leaves no gap: with the
            // second of three refused, the batch holds 0 and 1 and quantidade is 2.
            carga += QByteArray::number(quantidade++) + '{' + *bytes;
        }
        const QString omitidas =
            deFora.isEmpty() ? QString() : QStringLiteral(" (não enviadas: ") + deFora.join(u',') + u')';
        // No command goes out for an empty batch, and trying again would find the same templates,
        // so the loop ends here.
        if (quantidade == 0) {
            defineDigital(indice, QStringLiteral("Nenhuma digital pode ser enviada") + omitidas);
            return;
        }
        // The count comes before the numbered templates, as in "01+ED+00+D]77}2}0{" and so on.
        // Latin-1 maps each byte to the character of the same value, so the binary templates
        // survive in the QString; decoding them as UTF-8 would damage bytes above 127.
        Globais::DadosComando = QStringLiteral("01+ED+00+D]") + matricula + u'}' +
                                QString::number(quantidade) + u'}' + QString::fromLatin1(carga);
        driver.setTipoComando(QStringLiteral("D"));
        const bool sucesso = driver.exec() == QDialog::Accepted;
        historico(QStringLiteral("Enviando: digital"));
        if (sucesso) {
            defineDigital(indice, QStringLiteral("Digital OK") + omitidas);
            historico(QStringLiteral("OK"));
            return;
        }
        defineDigital(indice, QStringLiteral("Digital: ") + driver.TextoRetorno());
        historico(QStringLiteral("Falha: ") + driver.TextoRetorno());
    }
}

// The database side of an accepted row: only an inclusion changes the employee's status, while the
// link to the clock is brought up to date for each operation. The link is still tried when the
// status could not be saved.
void EnvioColaboradores::gravaLinha(int indice, int idColetor, bool suspendeRegras)
{
    if (linhas_[indice].operacao == Inclusao)
        marcaEnviado(indice, suspendeRegras);
    vinculaLinha(indice, idColetor, linhas_[indice].pis);
}

// The error is caught here so that it fails this row and the loop over the others goes on. Picture
// 3 then replaces the success already shown, because the clock has the employee but the database
// was not updated.
void EnvioColaboradores::marcaEnviado(int indice, bool suspendeRegras)
{
    const LinhaColaborador& linha = linhas_[indice];
    try {
        MarcaEnviado(dados_, linha.idcolaborador, linha.matricula, suspendeRegras);
    } catch (const ErroSistema& e) {
        defineLinha(indice, 3, e.mensagem());
    }
}

// The PIS is a parameter because enviaDimep may link with a text other than the row's. On success
// the row is not touched, so a failure shown by marcaEnviado stays visible.
void EnvioColaboradores::vinculaLinha(int indice, int idColetor, const QString& pis)
{
    const LinhaColaborador& linha = linhas_[indice];
    try {
        VinculaRelogio(dados_, pis, idColetor, linha.operacao == Exclusao, linha.matricula);
    } catch (const ErroSistema& e) {
        defineLinha(indice, 3, e.mensagem());
    }
}

// The exchanges use picture 1 while sending, 2 for done and 3 for failed. Both fields are set
// before the callback, so a listener that reads the row sees them together.
void EnvioColaboradores::defineLinha(int indice, int imagem, const QString& resultado)
{
    linhas_[indice].imagem = imagem;
    linhas_[indice].resultado = resultado;
    if (aoMudarLinha)
        aoMudarLinha(indice);
}

// Touches only situacao: a template failure leaves the picture and result of the employee's own
// exchange as they were.
void EnvioColaboradores::defineDigital(int indice, const QString& texto)
{
    linhas_[indice].situacao = texto;
    if (aoMudarLinha)
        aoMudarLinha(indice);
}

// Lines are dropped unless all clocks are being handled, so the exchanges can call this without
// testing the mode.
void EnvioColaboradores::historico(const QString& linha)
{
    if (todosRelogios_ && aoHistorico)
        aoHistorico(linha);
}

void EnvioColaboradores::status(const QString& texto)
{
    if (aoStatus)
        aoStatus(texto);
}

// Only envia7X passes visivel as true. The closing call in Envia, with zeros and false, resets the
// bar whichever exchange ran last.
void EnvioColaboradores::progressoEnvio(int posicao, int maximo, bool visivel)
{
    if (aoProgresso)
        aoProgresso(posicao, maximo, visivel);
}

void EnvioColaboradores::progressoLinhas(int posicao, int maximo)
{
    if (aoProgressoLinhas)
        aoProgressoLinhas(posicao, maximo);
}

// Blocks the calling thread for PausaMs and handles waiting events before and after, so that the
// windows keep repainting. Those events may run the program's own handlers in the middle of a
// send; they must not add, remove or reorder rows, because the send loops hold indexes into
// linhas_.
void EnvioColaboradores::pausa() const
{
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(PausaMs));
    QCoreApplication::processEvents();
}

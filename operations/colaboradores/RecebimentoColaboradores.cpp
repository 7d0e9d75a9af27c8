/*
 * Reads the employee list held by a time clock and merges it into the database. Recebe picks the
 * reader by clock model; the list readers fill a ListaRecebida, which grava then merges row by row
 * through mescla in one transaction. recebePrisma differs: its driver window runs inside a
 * transaction of its own, and grava afterwards gets an empty list. The readers describe their
 * model through flags (porCpf, trocaPis, cria, apagaVinculos), so the merge never asks for the
 * model itself. recusados_ gathers, across these steps, the texts that Recebe adds to its closing
 * message.
 */
#include "operations/colaboradores/RecebimentoColaboradores.h"

#include "core/Globais.h"
#include "core/data/ColaboradorDoRelogio.h"
#include "core/data/Dataset.h"
#include "core/data/SuspendeRegras.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/prisma/ColaboradoresPrisma.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfTopData.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <memory>

using Prisma::Abre;
using Prisma::Grava;

namespace {

const QString FalhaComunicacao = QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ");
const QString AtualizandoBanco = QStringLiteral("Atualizando banco de dados");

// Recebe stops as soon as `falha` is set, so the other fields of this list, apagaVinculos
// included, keep defaults that nobody acts on.
ListaRecebida Falha(const QString& texto, bool comoErro = false)
{
    ListaRecebida lista;
    lista.falha = texto;
    lista.falhaComoErro = comoErro;
    return lista;
}

} // namespace

namespace Recebimento {

// Works on the low 24 bits: the padding restores leading zeros and right(6) drops anything above.
// 662316 is "a1b2c", becomes "0a1b2c", splits into 10 and 6956, and gives "010" + "06956".
QString ProximidadeID671(qint64 rfid)
{
    const QString hexa = QString::number(rfid, 16).rightJustified(6, u'0').right(6);
    return QString::number(hexa.left(2).toInt(nullptr, 16)).rightJustified(3, u'0') +
           QString::number(hexa.mid(2).toInt(nullptr, 16)).rightJustified(5, u'0');
}

// Checks the shape of the page before reading a user, so a page refused with nullopt adds nothing
// to `usuarios`. Accepted users go after those of earlier pages. The "count" returned is compared
// by leID671 with all users read so far, not with the size of this page.
std::optional<int> LePaginaID671(const QByteArray& pagina, QList<ColaboradorRecebido>& usuarios)
{
    const QJsonDocument documento = QJsonDocument::fromJson(pagina);
    const QJsonObject objeto = documento.object();
    if (!documento.isObject() || !objeto.value(QStringLiteral("count")).isDouble() ||
        !objeto.value(QStringLiteral("users")).isArray())
        return std::nullopt;
    for (const QJsonValue& valor : objeto.value(QStringLiteral("users")).toArray()) {
        const QJsonObject u = valor.toObject();
        ColaboradorRecebido c;
        c.porCpf = true;
        // The "pis" value is used as a CPF and arrives as a number, without leading zeros:
        // 1234567890 has to become "01234567890" again before mescla looks it up.
        c.cpf = QString::number(u.value(QStringLiteral("pis")).toInteger()).rightJustified(11, u'0');
        // A CPF stands in the PIS field as "9" plus its 11 digits, the same 12-character form that
        // leHexa builds.
        c.pis = u'9' + c.cpf;
        c.nome = u.value(QStringLiteral("name")).toString();
        c.matricula = QString::number(u.value(QStringLiteral("code")).toInteger()).rightJustified(20, u'0');
        c.proximidade = ProximidadeID671(u.value(QStringLiteral("rfid")).toInteger());
        c.usadigital = true;
        // The order of the templates matters: mescla numbers the fingers by their position in this
        // list.
        if (u.value(QStringLiteral("templates_count")).toInt() > 0)
            for (const QJsonValue& t : u.value(QStringLiteral("templates")).toArray())
                c.digitais << t.toString();
        usuarios << c;
    }
    return objeto.value(QStringLiteral("count")).toInt();
}

// porCpf stays false, so mescla looks this employee up by PIS. The biometric check counts as on
// only when its tag begins with a capital "S"; any other text gives false.
ColaboradorRecebido LeLinhaTopData(const QString& linha)
{
    ColaboradorRecebido c;
    c.trocaPis = true;
    c.pis = Rotinas::ExtraiTag(linha, QStringLiteral("Pis"));
    c.matricula = Rotinas::ExtraiTag(linha, QStringLiteral("CartaoBarras"));
    c.nome = Rotinas::ExtraiTag(linha, QStringLiteral("Nome"));
    c.proximidade = Rotinas::ExtraiTag(linha, QStringLiteral("CartaoProx"));
    c.usadigital = Rotinas::ExtraiTag(linha, QStringLiteral("VerificarBiometria")).startsWith(u'S');
    return c;
}

} // namespace Recebimento

// Keeps references to `dados` and `servicos`, not copies, so both must outlive this object.
RecebimentoColaboradores::RecebimentoColaboradores(TdmDados& dados, const ServicosColaboradores& servicos,
                                                   int idEmpresa)
    : dados_(dados), servicos_(servicos), idEmpresa_(idEmpresa)
{
}

// Reads, stops on a failure, writes, then reports. grava is reached only with a list whose `falha`
// is empty, so a list reader can give up halfway without a partial list being merged. An
// ErroSistema thrown on the way, such as the one of PortaDe for a bad port, becomes an error
// message and false.
bool RecebimentoColaboradores::Recebe()
{
    // A named variable, because the suspension has to last until the function ends; a temporary
    // would be gone before mescla edits tbcolaborador.
    const SuspendeRegras suspende(*dados_.tbcolaborador);
    // Its destructor sends the empty text on every way out, early returns and exceptions included,
    // so a failed receive does not leave the panel showing.
    struct EscondePainel
    {
        RecebimentoColaboradores& r;
        ~EscondePainel() { r.progresso({}, 0, 0); }
    } esconde{*this};
    const RelogioEnvio relogio = RelogioDe(*dados_.tbColetor);
    const QString& modelo = relogio.tipoequipamento;
    int naoCriados = 0;
    // mescla and recebePrisma only append here; without the clearing, a second receive would
    // repeat the refusals of the first.
    recusados_.clear();
    try {
        ListaRecebida lista;
        // recebePrisma has already confirmed its own transaction when grava runs with the empty
        // list. The flag must be off by then: its default of true would make grava delete the
        // links just stored.
        if (modelo == Modelo::PRISMA || modelo == Modelo::REPSUP || modelo == Modelo::REPSUP671) {
            if (const std::optional<QString> falha = recebePrisma(relogio, PortaDe(relogio)))
                lista = Falha(*falha);
            else
                lista.apagaVinculos = false;
        } else if (modelo == Modelo::CI671) {
            lista = leID671(relogio);
        } else if (modelo == Modelo::TOPD) {
            lista = leTopData(relogio, PortaDe(relogio));
        } else if (modelo == Modelo::M7X) {
            lista = le7X(relogio);
        } else if (modelo == Modelo::HEXA || modelo == Modelo::SFADV || modelo == Modelo::COMPAC) {
            lista = leHexa(relogio, PortaDe(relogio));
        } else if (modelo == Modelo::MDREP) {
            lista = leDimep();
        } else {
            // A model without a reader gives an empty list; with the flag left on, grava would
            // delete the clock's links and put none back.
            lista.apagaVinculos = false;
        }
        if (lista.falha) {
            if (lista.falhaComoErro)
                Mensagens::erro(*lista.falha);
            else
                Mensagens::informacao(*lista.falha);
            return false;
        }
        naoCriados = grava(relogio, lista);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return false;
    }
    QString texto = TextoDoModelo(modelo, QStringLiteral("Recebimento concluído!"));
    // Only leDimep turns `cria` off, so the count stays 0 for the other models.
    if (naoCriados > 0)
        texto +=
            QStringLiteral("\n%1 colaborador(es) do relógio sem cadastro neste sistema não foram incluídos "
                           "(o relógio não informa a matrícula).")
                .arg(naoCriados);
    if (!recusados_.isEmpty())
        texto += u'\n' + recusados_.join(u'\n');
    Mensagens::informacao(texto);
    return true;
}

// Hands back no list, only a failure text or nullopt: the driver window does the receiving, and
// its status lines join the closing message through recusados_.
std::optional<QString> RecebimentoColaboradores::recebePrisma(const RelogioEnvio& relogio, int porta)
{
    // Opened before the links are deleted and confirmed only after the dialog was accepted, so the
    // deletion is never confirmed on its own when the communication fails.
    Transacao transacao(dados_.banco(), QStringLiteral("recebimento de colaboradores"));
    apagaVinculos(relogio.idcoletor);
    std::unique_ptr<TfmPrisma> driver;
    if (relogio.tipoequipamento == Modelo::PRISMA) {
        driver = std::make_unique<TfmPrisma>(pai);
    } else {
        // Modelo671 is set through the derived pointer, before the move into the TfmPrisma pointer
        // that the shared steps below use.
        auto superfacil = std::make_unique<TfmSuperFacilREP>(pai);
        superfacil->Modelo671 = relogio.tipoequipamento == Modelo::REPSUP671;
        driver = std::move(superfacil);
    }
    driver->IdEmpresa = idEmpresa_;
    driver->AbreComunicacao(relogio.ip, porta, QStringLiteral("RQU"));
    if (driver->exec() != QDialog::Accepted)
        return FalhaComunicacao + driver->TextoRetorno();
    transacao.confirma();
    recusados_ << driver->mmStatus(); // the users left as they were
    return std::nullopt;
}

ListaRecebida RecebimentoColaboradores::leTopData(const RelogioEnvio& relogio, int porta)
{
    TfTopData driver(pai);
    driver.show();
    if (!driver.RecebeColaboradores({relogio.ip, porta, relogio.loginhexa, relogio.senhahexa}))
        return Falha(QStringLiteral("Falha: ") + driver.TextoRetorno, true);
    ListaRecebida lista;
    for (const QString& linha : std::as_const(driver.Memo1))
        if (!linha.trimmed().isEmpty())
            lista.colaboradores << Recebimento::LeLinhaTopData(linha);
    return lista;
}

// Logs in, then asks for page after page until as many users are held as the clock counts. A
// failure on a later page discards the earlier ones too, since a partial list would make grava
// delete links it could not rebuild.
ListaRecebida RecebimentoColaboradores::leID671(const RelogioEnvio& relogio)
{
    TfID671 driver(pai);
    driver.show();
    // EntraID671 answers with an empty text when the login succeeded; otherwise the text is the
    // reason.
    if (const QString falha =
            EntraID671(driver, {relogio.tipoequipamento, relogio.ip, relogio.portaip.trimmed().toInt(), relogio.loginhexa,
                                relogio.senhahexa},
                       dados_.banco(), relogio.idcoletor, servicos_.confirma);
        !falha.isEmpty())
        return Falha(QStringLiteral("Falha ao realizar login. \n") + falha);
    const QString falhaLista = QStringLiteral("Não foi possível receber lista de colaboradores do REP.\n");
    ListaRecebida lista;
    int total = 0;
    do {
        // The number of users already held tells the driver where to go on. With a count of 250
        // and pages of 100, the calls pass 0, 100 and 200.
        driver.Resposta = driver.RecebeColaboradores(static_cast<int>(lista.colaboradores.size()));
        if (!driver.Resposta.Sucesso)
            return Falha(falhaLista + driver.Resposta.Mensagem);
        const qsizetype antes = lista.colaboradores.size();
        const std::optional<int> contagem =
            Recebimento::LePaginaID671(driver.Resposta.Mensagem.toUtf8(), lista.colaboradores);
        if (!contagem)
            return Falha(falhaLista + Controlid671::SaidaInvalida);
        total = *contagem;
        // A page that adds nobody while users are still due would make the loop repeat the same
        // request forever. A clock without employees passes: 0 < 0 is false, and the loop ends
        // with an empty list.
        if (lista.colaboradores.size() == antes && antes < total)
            return Falha(
                falhaLista +
                QStringLiteral("Página vazia antes do último colaborador (%1 de %2).").arg(antes).arg(total));
    } while (lista.colaboradores.size() < total);
    return lista;
}

// Needs both the kernel component and a device index of 0 or more for this clock; a missing
// IndiceKernel counts as index -1. The links of the clock are kept, and mescla only works on those
// of the employees listed.
ListaRecebida RecebimentoColaboradores::le7X(const RelogioEnvio& relogio)
{
    const int indice = servicos_.IndiceKernel ? servicos_.IndiceKernel(relogio.idcoletor) : -1;
    if (!servicos_.Kernel || indice < 0)
        return Falha(FalhaComunicacao + QStringLiteral("Relógio não registrado."));
    Kernel7x& kernel = *servicos_.Kernel;
    if (!kernel.RecebeColaboradores(indice))
        return Falha(FalhaComunicacao + QStringLiteral("Não foi possível receber a lista de colaboradores."));
    ListaRecebida lista;
    lista.apagaVinculos = false;
    SUsuarioEquipamento u;
    while (kernel.LeProximoColaborador(indice, u)) {
        ColaboradorRecebido c;
        c.trocaPis = true;
        // "123;456;;789" gives 123 as matricula and proximidade, with 456 and 789 as references.
        // split returns at least one element even for an empty text, so takeFirst always has
        // something to take.
        QStringList codigos = u.codigos.split(u';');
        c.matricula = codigos.takeFirst();
        c.proximidade = c.matricula;
        for (const QString& codigo : std::as_const(codigos))
            if (!codigo.trimmed().isEmpty())
                c.referencias << codigo;
        c.pis = u.pis;
        c.nome = u.nome;
        c.usadigital = u.verificaDigital;
        lista.colaboradores << c;
    }
    return lista;
}

// One reader for three models. COMPAC differs twice: its lines without a PIS are kept, and a known
// employee may have his PIS replaced.
ListaRecebida RecebimentoColaboradores::leHexa(const RelogioEnvio& relogio, int porta)
{
    const bool porCpf = IdentificaPorCpf(dados_, relogio);
    const bool compac = relogio.tipoequipamento == Modelo::COMPAC;
    const std::unique_ptr<TfHexa> driver = DriverHexaDo(relogio.tipoequipamento, pai);
    // Command, command type and connection are all set before exec; the return code and the lines
    // are read only after it.
    Globais::DadosComando = QStringLiteral("01+RQ+00+U");
    driver->setTipoComando(QStringLiteral("U"));
    driver->ConfiguraConexao(relogio.ip, porta, relogio.loginhexa, relogio.senhahexa);
    driver->exec();
    if (driver->CodigoRetorno() != 0)
        return Falha(FalhaComunicacao + driver->TextoRetorno());
    ListaRecebida lista;
    for (const QString& linha : driver->mmRetorno()) {
        TColabHenry h;
        Rotinas::LeColabHenry(linha, h);
        if (!compac && h.Pis.isEmpty())
            continue;
        ColaboradorRecebido c;
        c.trocaPis = compac;
        c.nome = h.Nome;
        c.usadigital = h.VerificaDigital;
        // value(0) gives an empty matricula when the line has no codes, where at(0) would be out
        // of range.
        c.matricula = h.Codigos.value(0);
        c.proximidade = c.matricula;
        c.referencias = h.Codigos.mid(1);
        if (porCpf) {
            c.porCpf = true;
            // Drops the leading character of the 12-character field: "912345678901" gives the CPF
            // "12345678901".
            c.cpf = h.Pis.mid(1, 11);
            c.pis = u'9' + c.cpf;
        } else {
            c.pis = h.Pis;
        }
        lista.colaboradores << c;
    }
    return lista;
}

// The lines carry only PIS and name. With no matricula to store, `cria` is off, and an unknown
// employee is counted by grava instead of being inserted.
ListaRecebida RecebimentoColaboradores::leDimep()
{
    if (!servicos_.CriaDimep)
        return Falha(FalhaComunicacao + QStringLiteral("Módulo Dimep indisponível."));
    TfREPDimep& dimep = servicos_.CriaDimep();
    QString texto;
    if (!dimep.RecebeColaboradores(texto))
        return Falha(FalhaComunicacao + dimep.MSG);
    ListaRecebida lista;
    // An empty answer leaves the clock's links alone instead of wiping them all.
    lista.apagaVinculos = !texto.isEmpty();
    for (const QString& linha : texto.split(u'\r', Qt::SkipEmptyParts)) {
        ColaboradorRecebido c;
        c.trocaPis = true;
        c.cria = false;
        c.pis = linha.section(u';', 0, 0);
        // Takes everything after the first ";", so a name that contains one stays whole.
        c.nome = linha.section(u';', 1);
        lista.colaboradores << c;
    }
    return lista;
}

// Opens no transaction itself: both callers hold one, which ties the deletion to the rows written
// after it.
void RecebimentoColaboradores::apagaVinculos(int idColetor)
{
    const MotorBanco& motor = MotorBanco::exige(Globais::TipoBanco);
    QSqlQuery q(dados_.banco());
    // The column is compared as text, which is why the id is bound as a string and not as a
    // number.
    q.prepare(QStringLiteral("delete from tbcolabrep where ") +
              motor.comoTexto20(QStringLiteral("codigocoletor")) + QStringLiteral(" = :pcodigocoletor"));
    q.bindValue(QStringLiteral(":pcodigocoletor"), QString::number(idColetor));
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Apagando os colaboradores do relógio"), q.lastError());
}

// Links are deleted before the first merge, because mescla writes the new ones; the other way
// round would erase them. An exception leaves before confirma.
int RecebimentoColaboradores::grava(const RelogioEnvio& relogio, const ListaRecebida& lista)
{
    Transacao transacao(dados_.banco(), QStringLiteral("recebimento de colaboradores"));
    if (lista.apagaVinculos)
        apagaVinculos(relogio.idcoletor);
    const int total = static_cast<int>(lista.colaboradores.size());
    int naoCriados = 0;
    for (int i = 0; i < total; ++i) {
        const ColaboradorRecebido& c = lista.colaboradores.at(i);
        // An empty text would hide the panel, so a nameless employee shows the general text.
        progresso(c.nome.isEmpty() ? AtualizandoBanco : c.nome, i, total);
        if (mescla(c, relogio.idcoletor) == Mescla::NaoCriado)
            ++naoCriados;
    }
    transacao.confirma();
    return naoCriados;
}

// Finds the employee by CPF or PIS, updates or creates him, then stores his link to the clock,
// references and templates. Recusado and NaoCriado return before anything is written for him.
RecebimentoColaboradores::Mescla RecebimentoColaboradores::mescla(const ColaboradorRecebido& r, int idColetor)
{
    // One person employed by several companies: the employee of the clock's company.
    const CandidatosMatricula candidatos =
        CandidatosDoDocumento(dados_.banco(), idColetor, r.porCpf, r.porCpf ? r.cpf : r.pis);
    const std::optional<int> unico = candidatos.unico();
    // Two employees sharing the PIS, with no single one tied to the clock's company, end here. No
    // candidate at all passes on with id 0, which means unknown.
    if (!candidatos.todos.isEmpty() && !unico) {
        recusados_ << QStringLiteral("%1: o %2 pertence a mais de um colaborador e o relógio não está ligado à "
                                     "empresa de um só deles; não recebido.")
                          .arg(r.nome.trimmed(), r.porCpf ? QStringLiteral("CPF") : QStringLiteral("PIS"));
        return Mescla::Recusado;
    }
    const int id = unico.value_or(0);
    Dataset& colaborador = *dados_.tbcolaborador;
    if (id != 0) {
        Abre(colaborador, {{"pidcolaborador", id}});
        const bool mesmoNome = colaborador.texto(QStringLiteral("nome")) == r.nome;
        const bool mesmoPis = colaborador.texto(QStringLiteral("pis")) == r.pis;
        // A PIS that differs counts only under trocaPis; otherwise it is ignored and the stored
        // one stays. When nothing changed, the record is not saved at all.
        if (!mesmoNome || (r.trocaPis && !mesmoPis)) {
            colaborador.editar();
            colaborador.setCampo(QStringLiteral("nome"), r.nome);
            if (r.trocaPis)
                colaborador.setCampo(QStringLiteral("pis"), r.pis);
            Grava(colaborador, r.matricula);
        }
    } else {
        if (!r.cria)
            return Mescla::NaoCriado;
        Abre(colaborador, {{"pidcolaborador", -1}});
        colaborador.inserir();
        colaborador.setCampo(QStringLiteral("matricula"), r.matricula);
        colaborador.setCampo(QStringLiteral("proximidade"), r.proximidade);
        colaborador.setCampo(QStringLiteral("idempresa"), idEmpresa_);
        colaborador.setCampo(QStringLiteral("nome"), r.nome);
        colaborador.setCampo(QStringLiteral("pis"), r.pis);
        if (!r.cpf.isEmpty())
            colaborador.setCampo(QStringLiteral("cpf"), r.cpf);
        colaborador.setCampo(QStringLiteral("usadigital"),
                             r.usadigital ? QStringLiteral("S") : QStringLiteral("N"));
        Grava(colaborador, r.matricula);
    }
    // Read back from the record and not from `r`: a known employee keeps his stored matricula,
    // which may differ from the clock's, and the link, references and templates must carry the
    // stored one.
    const QString matricula = colaborador.texto(QStringLiteral("matricula"));
    const QVariant idColaborador = colaborador.campo(QStringLiteral("idcolaborador"));
    Prisma::VinculaColaboradorRelogio(dados_, idColetor, colaborador.texto(QStringLiteral("pis")),
                                      QDateTime::currentDateTime(), matricula);
    QStringList referencias;
    for (const QString& codigo : r.referencias)
        if (!codigo.isEmpty())
            referencias << codigo;
    Prisma::GravaReferenciasRecebidas(dados_, idColaborador.toInt(), matricula, referencias);
    // Two templates go to fingers 1 and 2, replacing a stored one or adding a row. A row already
    // stored for finger 3 is not touched.
    for (int k = 0; k < r.digitais.size(); ++k) {
        Dataset& digital =
            Abre(*dados_.tbDigital,
                 {{"pidcolaborador", idColaborador}, {"pdedo", k + 1}, {"ptipoequipamento", Modelo::CLASS}});
        if (digital.vazio()) {
            digital.inserir();
            digital.setCampo(QStringLiteral("idcolaborador"), idColaborador);
            digital.setCampo(QStringLiteral("dedo"), k + 1);
            digital.setCampo(QStringLiteral("tipoequipamento"), Modelo::CLASS);
        } else {
            digital.editar();
        }
        digital.setCampo(QStringLiteral("digital"), r.digitais.at(k).toLatin1());
        Grava(digital, matricula);
    }
    return Mescla::Feita;
}

// The callback is optional; without it the receive runs with no panel.
void RecebimentoColaboradores::progresso(const QString& texto, int posicao, int maximo)
{
    if (aoProgresso)
        aoProgresso(texto, posicao, maximo);
}

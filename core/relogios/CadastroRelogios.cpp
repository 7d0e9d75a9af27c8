/*
 * Creates, edits, activates, deactivates, deletes and looks up time clocks. Changes to a clock's
 * own row go through the shared dataset tbColetor, which is reopened on one id before each use,
 * while related tables and lookups mostly use SQL on the shared qySQL. The clock's row is the
 * essential part: failures in some dependent rows are tolerated, so that they do not undo a stored
 * clock. The model button chosen on entry decides the equipment code and whether login data is
 * kept.
 */
#include "core/relogios/CadastroRelogios.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/RegrasRegistro.h"
#include "core/data/TdmDados.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"

#include <QRegularExpression>

#include <functional>

namespace CadastroRelogios {

namespace {

const QString IdColetor = QStringLiteral("idcoletor");
const QString ParametroColetor = QStringLiteral("pidcoletor");

// Ties a model button to the equipment code stored for it. A new button needs a row in the table
// below, or its clocks are stored as M7X.
struct ModeloDoBotao
{
    BotaoModelo botao;
    // Points at the constant in Modelo instead of copying it, so the constant must outlive the
    // table.
    const QString* codigo;
    bool usaLogin; // the clock's driver logs in with loginhexa and senhahexa
};

const QList<ModeloDoBotao>& ModelosDosBotoes()
{
    // Built on the first call and kept, so the pointers to its rows that modeloEscolhido returns
    // stay valid.
    static const QList<ModeloDoBotao> modelos = {
        {BotaoModelo::TopData, &Modelo::TOPD, true},
        {BotaoModelo::IDClass, &Modelo::CLASS, true},
        {BotaoModelo::ID671, &Modelo::CI671, true},
        {BotaoModelo::Hexa, &Modelo::HEXA, true},
        {BotaoModelo::Morvenza, &Modelo::COMPAC, true},
        {BotaoModelo::Prisma, &Modelo::PRISMA, false},
        {BotaoModelo::Primme671, &Modelo::REPSUP671, false},
        {BotaoModelo::Superfacil, &Modelo::REPSUP, false},
        {BotaoModelo::SfAdv, &Modelo::SFADV, true},
        {BotaoModelo::RepIP, &Modelo::REPIP, false},
        {BotaoModelo::MDREP, &Modelo::MDREP, false},
    };
    return modelos;
}

// The row of the first pressed button; nullptr for none (a 7X clock).
const ModeloDoBotao* modeloEscolhido(const DadosNovoRelogio& dados)
{
    if (dados.modelos.empty())
        return nullptr;
    for (const ModeloDoBotao& m : ModelosDosBotoes()) {
        // Only the first element of the container counts; further ones are ignored.
        if (m.botao == *dados.modelos.begin())
            return &m;
    }
    return nullptr;
}

QString tipoComunicacao(Ligacao ligacao)
{
    switch (ligacao) {
    case Ligacao::TCPIP:
        return QStringLiteral("T");
    case Ligacao::Serial232:
        return QStringLiteral("2");
    case Ligacao::Serial485:
        return QStringLiteral("4");
    case Ligacao::USB:
        return QStringLiteral("U");
    case Ligacao::Modem:
        return QStringLiteral("M");
    }
    // Reached only by a value outside the enumeration, which gives a null string.
    return {};
}

QString simNao(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

QString data(const QDate& dia)
{
    // Dates go into the fields as text with day and month padded: 5 March 2024 becomes
    // "05/03/2024".
    return dia.toString(QStringLiteral("dd/MM/yyyy"));
}

void insereAgendasExportacao(TdmDados& dados, int idcoletor)
{
    // Adds one row for each schedule in tbagendaexporta, linking it to the clock; with no
    // schedules nothing is inserted. Existing links are not checked, so a caller that may find
    // some removes them first.
    ConsultaSQL(*dados.qySQL,
                QStringLiteral("insert into tbagendaexportarep (idcoletor, idagendaexporta) "
                               "(select :pidcoletor, idagendaexporta from tbagendaexporta)"),
                {{"pidcoletor", idcoletor}});
}

void removeAgendasExportacao(TdmDados& dados, int idcoletor)
{
    ConsultaSQL(*dados.qySQL, QStringLiteral("delete from tbagendaexportarep where idcoletor = :pidcoletor"),
                {{"pidcoletor", idcoletor}});
}

} // namespace

QString TipoEquipamento(const DadosNovoRelogio& dados)
{
    const ModeloDoBotao* m = modeloEscolhido(dados);
    return m ? *m->codigo : Modelo::M7X;
}

QString NumeroPorta(const DadosNovoRelogio& dados)
{
    // Keeps only the digits of a port name: "COM3" gives "3" and " com12 " gives "12", while "COM"
    // or an empty text gives an empty string.
    static const QRegularExpression porta(QStringLiteral("^COM(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Every connection except the modem reads portaSerial, TCP/IP included.
    const QRegularExpressionMatch m =
        porta.match((dados.ligacao == Ligacao::Modem ? dados.portaModem : dados.portaSerial).trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

void PosicionaColetor(TdmDados& dados, int idcoletor)
{
    // The parameter takes effect through the close and reopen, which also discard the dataset's
    // former position. Fields needed from the old row must be read before this call.
    Dataset& t = *dados.tbColetor;
    t.fechar();
    t.setParametro(ParametroColetor, idcoletor);
    t.abrir();
}

// Runs the caller's changes between editar and gravar. The callback should only set fields, since
// storing and cancelling are done here.
void EditaColetor(TdmDados& dados, int idcoletor, const std::function<void(Dataset&)>& edicao)
{
    PosicionaColetor(dados, idcoletor);
    Dataset& t = *dados.tbColetor;
    t.editar();
    try {
        edicao(t);
        t.gravar();
    } catch (...) {
        // Takes the shared dataset out of edit mode before the error goes on to the caller,
        // whether the callback or the storing failed.
        t.cancelar();
        throw;
    }
}

int NovoRelogio(TdmDados& dados, const DadosNovoRelogio& novo)
{
    const ModeloDoBotao* modelo = modeloEscolhido(novo);
    Dataset& t = *dados.tbColetor;
    PosicionaColetor(dados, 0);
    t.inserir();
    try {
        const auto campo = [&t](const char* nome, const QVariant& valor) {
            t.setCampo(QString::fromLatin1(nome), valor);
        };
        campo("ativo", QStringLiteral("S"));
        campo("descricao", novo.descricao);
        campo("codigocoletor", novo.numeroREP);
        campo("recebeuconfig", QStringLiteral("N"));
        // A RepIP clock is stored with "2", whatever connection was chosen.
        campo("tipocomunicacao", modelo && modelo->botao == BotaoModelo::RepIP
                                     ? QStringLiteral("2")
                                     : tipoComunicacao(novo.ligacao));
        // The enumeration's number itself is stored, so renumbering its values would change the
        // meaning of existing rows.
        campo("modocom", QString::number(static_cast<int>(novo.modo)));
        campo("ipdinamico", simNao(novo.ipDinamico));
        campo("url", novo.url);
        campo("ip", novo.ip);
        campo("portaip", novo.portaIP);
        campo("com", NumeroPorta(novo));
        campo("telefone", novo.telefone);
        campo("numrel", novo.numrel);
        campo("catraca", simNao(novo.catraca));
        campo("tipoequipamento", TipoEquipamento(novo));
        // For other models, and when no button was pressed, the login typed is not stored.
        if (modelo && modelo->usaLogin) {
            campo("loginhexa", novo.login);
            campo("senhahexa", novo.senha);
        }
        campo("velocidade", novo.velocidade);
        // An empty fingerprint leaves the field untouched instead of writing an empty text.
        if (!novo.impressaoCertificado.isEmpty())
            campo("impressaocertificado", novo.impressaoCertificado);
        t.gravar();
    } catch (...) {
        t.cancelar();
        throw;
    }
    // Read before the reopening below, which needs this id to place tbColetor on the new clock.
    const int id = t.inteiro(IdColetor);
    PosicionaColetor(dados, id);

    Dataset& link = *dados.tbEmpresaREP;
    try {
        // The dataset is shared and may already be open from earlier use.
        if (!link.ativo())
            link.abrir();
        link.inserir();
        link.setCampo(QStringLiteral("idempresa"), Globais::IdEmpresaAtual);
        link.setCampo(IdColetor, id);
        link.gravar();
    } catch (const std::exception&) {
        // The clock is stored; its company can be linked later.
        link.cancelar();
    }
    // Only database errors are absorbed here; any other exception reaches the caller although the
    // clock is already stored.
    try {
        insereAgendasExportacao(dados, id);
    } catch (const ErroBanco&) {
        // The export schedules can take the clock later.
    }
    return id;
}

void ExcluiRelogio(TdmDados& dados, int idcoletor)
{
    PosicionaColetor(dados, idcoletor);
    // An unknown id ends here, before any settings are deleted.
    if (dados.tbColetor->vazio())
        return;
    try {
        ConsultaSQL(*dados.qySQL, QStringLiteral("delete from tbconfigrepsup where idcoletor = :pidcoletor"),
                    {{"pidcoletor", idcoletor}});
    } catch (const ErroBanco&) {
        // A settings row left behind does no harm.
    }
    dados.tbColetor->excluir();
}

void AtivaRelogio(TdmDados& dados, int idcoletor, const QDate& hoje)
{
    // Stored before the transaction below begins, so a rollback of the schedules does not undo the
    // activation.
    EditaColetor(dados, idcoletor, [&hoje](Dataset& t) {
        t.setCampo(QStringLiteral("ativo"), QStringLiteral("S"));
        t.setCampo(QStringLiteral("dataativacao"), data(hoje));
    });
    Transacao transacao(dados.banco());
    // Removing first keeps a clock that is activated twice from getting its schedules twice. The
    // transaction joins both steps, so a failed insert also brings the removed rows back.
    removeAgendasExportacao(dados, idcoletor);
    try {
        insereAgendasExportacao(dados, idcoletor);
    } catch (const ErroBanco&) {
        return; // rolled back: the rows stay as they were
    }
    transacao.confirma();
}

void DesativaRelogio(TdmDados& dados, int idcoletor, const QDate& hoje)
{
    EditaColetor(dados, idcoletor, [&hoje](Dataset& t) {
        t.setCampo(QStringLiteral("ativo"), QStringLiteral("N"));
        t.setCampo(QStringLiteral("datadesativacao"), data(hoje));
    });
    // A single statement, so no transaction of its own is opened; an error reaches the caller with
    // the clock already marked inactive.
    removeAgendasExportacao(dados, idcoletor);
}

std::optional<int> ColetorPorEndereco(TdmDados& dados, const QString& ip, int porta)
{
    // Address and port must both match. The query sets no order, so if several clocks share them,
    // which one is returned is up to the database.
    const Dataset& achado =
        ConsultaSQL(*dados.qySQL,
                    QStringLiteral("select idcoletor from tbcoletor "
                                   "where ip = :pip and portaip = :pporta"),
                    {{"pip", ip}, {"pporta", porta}});
    if (achado.vazio())
        return std::nullopt;
    return achado.inteiro(IdColetor);
}

std::optional<int> ColetorPorCodigo(TdmDados& dados, const QString& codigoColetor)
{
    const Dataset& achado = ConsultaSQL(
        *dados.qySQL, QStringLiteral("select idcoletor from tbcoletor where codigocoletor = :pcodigocoletor"),
        {{"pcodigocoletor", codigoColetor}});
    // No match is reported as nullopt, not as an id of 0.
    if (achado.vazio())
        return std::nullopt;
    return achado.inteiro(IdColetor);
}

bool TemEmpresa(TdmDados& dados, int idcoletor)
{
    // One linked row is enough; which company it names is not looked at.
    return !ConsultaSQL(*dados.qySQL,
                        QStringLiteral("select * from tbempresarep where idcoletor = :pidcoletor"),
                        {{"pidcoletor", idcoletor}})
                .vazio();
}

} // namespace CadastroRelogios

/*
 * Builds the program's shared datasets from one table of definitions, ties them to the main
 * connection by name, and offers database, text and punch-storing services on top. Construction
 * creates the datasets first, because the record rules are then installed on the finished module.
 * InsereRegistro sends a punch through two of these shared datasets, one to look up the employee
 * and one to insert the row. GravaMemoriaREP uses a short-lived connection instead, so its
 * transaction stays apart from the work on the main one. Most other services forward to a free
 * function of the same name, adding the module's connection, engine or settings.
 */
#include "core/data/TdmDados.h"

#include "core/Globais.h"
#include "core/data/ColaboradorDoRelogio.h"
#include "core/data/Dataset.h"
#include "core/data/RegrasRegistro.h"
#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/ui/Mensagens.h"
#include "core/ui/TfConfigSistema.h"
#include "core/util/Rotinas.h"
#include "core/util/Validacoes.h"

#include <QSqlQuery>

#include <atomic>

namespace {

// A shared dataset: its SQL (with the SQL Server lock hint) and, when editable, the
// table and key columns that updates and deletes use.
struct DefinicaoDataset
{
    // Pointer to the module member that receives the dataset, so one loop can fill all of them
    // without naming any.
    Dataset* TdmDados::*membro;
    QString nome;
    QString sql;
    // Left out for a query that is only read or executed; criaDatasets calls setTabela only when a
    // table is given. The default lets such entries stop after their SQL.
    QString tabela = {};
    // The keys need not be the columns the SQL filters by: tbDigital is found by employee, finger
    // and equipment type but saved by iddigital, and tbpermisso is found by login but saved by
    // idpermisso.
    QStringList chaves = {};
};

// A dataset declared in the header needs an entry here, or its member stays nullptr. Several
// entries can share a table: tbpermisso selects one login and tbUsuarios the whole list, both from
// tbpermisso.
QList<DefinicaoDataset> definicoes()
{
    using D = TdmDados;
    // Keeps the entries short. The pieces of a longer SQL text are joined by the language with
    // nothing between them, so each break must carry its own space.
    const auto s = [](const char* texto) { return QString::fromUtf8(texto); };
    return {
        {&D::qySQL, s("qySQL"), {}},
        {&D::tbEmpresa,
         s("tbEmpresa"),
         s("select * from tbempresa with (nolock) where idempresa = :pidempresa"),
         s("tbempresa"),
         {s("idempresa")}},
        {&D::tbEmpresaREP,
         s("tbEmpresaREP"),
         s("select * from tbempresarep with (nolock) where idempresa = :idempresa and idcoletor = "
           ":pidcoletor"),
         s("tbempresarep"),
         {s("idempresa"), s("idcoletor")}},
        {&D::tbcolaborador,
         s("tbcolaborador"),
         s("select * from tbcolaborador with (nolock) where idcolaborador = :pidcolaborador"),
         s("tbcolaborador"),
         {s("idcolaborador")}},
        // Only appended to: no stored file is read back.
        {&D::TbBackupAFD,
         s("TbBackupAFD"),
         s("select IdBackupAFD, datahora, IdPermisso, Arquivo from tbbackupafd with (nolock) where 1 = 0"),
         s("tbbackupafd"),
         {s("idbackupafd")}},
        {&D::tbDepto,
         s("tbDepto"),
         s("select * from tbdepto with (nolock) where iddepto = :piddepto"),
         s("tbdepto"),
         {s("iddepto")}},
        {&D::tbpermisso,
         s("tbpermisso"),
         s("select * from tbpermisso where login = :plogin"),
         s("tbpermisso"),
         {s("idpermisso")}},
        {&D::tbUsuarios,
         s("tbUsuarios"),
         s("select * from tbpermisso with (nolock)"),
         s("tbpermisso"),
         {s("idpermisso")}},
        {&D::qyAchaPermisso, s("qyAchaPermisso"),
         s("select * from tbpermisso with (nolock) where idpermisso = :pidpermisso")},
        {&D::qyAchaLoginPermisso, s("qyAchaLoginPermisso"),
         s("select idpermisso from tbpermisso with (nolock) where login = :plogin")},
        {&D::tbEmpresaPermisso,
         s("tbEmpresaPermisso"),
         s("select * from tbempresapermisso with (nolock) where idempresa = :pidempresa and idpermisso = "
           ":pidpermisso"),
         s("tbempresapermisso"),
         {s("idempresa"), s("idpermisso")}},
        {&D::tbGrupoUsuario,
         s("tbGrupoUsuario"),
         s("select * from tbgrupousuario with (nolock) where idgrupousuario = :pidgrupousuario"),
         s("tbgrupousuario"),
         {s("idgrupousuario")}},
        {&D::tbColetor,
         s("tbColetor"),
         s("select * from tbcoletor with (nolock) where idcoletor = :pidcoletor"),
         s("tbcoletor"),
         {s("idcoletor")}},
        {&D::qyLocalizaColetor, s("qyLocalizaColetor"),
         s("select idcoletor from tbcoletor with (nolock) where codigocoletor = :pcodigocoletor")},
        {&D::qyAchaColaborador, s("qyAchaColaborador"),
         s("select idcolaborador, idempresa, iddepto, substituirdigital, usadigital, nome, pis, cpf from "
           "tbcolaborador "
           "with (nolock) where matricula = :pmat")},
        {&D::qyAchaColabCPF, s("qyAchaColabCPF"),
         s("select idcolaborador from tbcolaborador with (nolock) where cpf = :pcpf")},
        {&D::qyAchaColabPis, s("qyAchaColabPis"),
         s("select idcolaborador from tbcolaborador with (nolock) where pis = :ppis")},
        {&D::qyLocalizaColaboradorPis, s("qyLocalizaColaboradorPis"),
         s("select idcolaborador from tbcolaborador with (nolock) where pis = :ppis")},
        {&D::qyAchaEmpresa, s("qyAchaEmpresa"),
         s("select idempresa from tbempresa with (nolock) where cpfcnpj = :pcpfcnpj")},
        {&D::qyListaEmpresas, s("qyListaEmpresas"),
         s("select idempresa, cpfcnpj from tbempresa with (nolock)")},
        {&D::tbDigital,
         s("tbDigital"),
         s("select * from tbdigitais with (nolock) where idcolaborador = :pidcolaborador and dedo = :pdedo "
           "and "
           "tipoequipamento = :ptipoequipamento"),
         s("tbdigitais"),
         {s("iddigital")}},
        {&D::qyAchaDigital, s("qyAchaDigital"),
         s("select d.*, c.matricula from tbdigitais d with (nolock) inner join tbcolaborador c with (nolock) "
           "on "
           "c.idcolaborador = d.idcolaborador where c.matricula = :pmat and d.dedo = :pdedo")},
        {&D::qyAchaDigitalPrisma, s("qyAchaDigitalPrisma"),
         s("select d.*, c.matricula from tbdigitais d with (nolock) inner join tbcolaborador c with (nolock) "
           "on "
           "c.idcolaborador = d.idcolaborador where d.idcolaborador = :pidcolaborador")},
        {&D::tbReferencia,
         s("tbReferencia"),
         s("select * from tbreferencia with (nolock) where idcolaborador = :pidcolaborador and codigoref = "
           ":pcodigoref"),
         s("tbreferencia"),
         {s("idreferencia")}},
        {&D::qyCodReferencia, s("qyCodReferencia"),
         s("select r.codigoref from tbreferencia r with (nolock) inner join tbcolaborador c with (nolock) on "
           "c.idcolaborador = r.idcolaborador where c.matricula = :pmatricula and r.idcolaborador = "
           ":pidcolaborador")},
        {&D::tbColabREP,
         s("tbColabREP"),
         s("select * from tbcolabrep with (nolock) where pis = :ppis and codigocoletor = :pcodigocoletor"),
         s("tbcolabrep"),
         {s("pis"), s("codigocoletor")}},
        {&D::tbColabColetor,
         s("tbColabColetor"),
         s("select * from tbcolabcoletor with (nolock) where idcolaborador = :pidcolaborador and idcoletor = "
           ":pidcoletor"),
         s("tbcolabcoletor"),
         {s("idcolaborador"), s("idcoletor")}},
        {&D::tbColabColetorBloq,
         s("tbColabColetorBloq"),
         s("select * from tbcolabcoletorbloq with (nolock) where idcolaborador = :pidcolaborador and "
           "idcoletor = "
           ":pidcoletor"),
         s("tbcolabcoletorbloq"),
         {s("idcolaborador"), s("idcoletor")}},
        {&D::tbMSGespecificas,
         s("tbMSGespecificas"),
         s("select * from tbmsgespecificas with (nolock) where idmsgespecifica = :pidmsgespecifica"),
         s("tbmsgespecificas"),
         {s("idmsgespecifica")}},
        {&D::tbMSGFuncs,
         s("tbMSGFuncs"),
         s("select * from tbmsgfuncs with (nolock) where idcolaborador = :pidcolaborador and mensagem = "
           ":pmensagem"),
         s("tbmsgfuncs"),
         {s("idmsgfuncs")}},
        {&D::tbLogColeta,
         s("tbLogColeta"),
         s("select * from tblogcoleta with (nolock) where idlogcoleta = :pidlogcoleta"),
         s("tblogcoleta"),
         {s("idlogcoleta")}},
        {&D::tbMemoriaREP, s("tbMemoriaREP"),
         s("select * from tbmemoriarep with (nolock) where idrep = :pidrep order by mrp")},
        {&D::tbAgendamento,
         s("tbAgendamento"),
         s("select * from tbagendamento with (nolock) where idagendamento = :pidagendamento"),
         s("tbagendamento"),
         {s("idagendamento")}},
        {&D::tbAgendaExporta,
         s("tbAgendaExporta"),
         s("select * from tbagendaexporta with (nolock) where idagendaexporta = :pidagendaexporta"),
         s("tbagendaexporta"),
         {s("idagendaexporta")}},
        {&D::tbCCusto,
         s("tbCCusto"),
         s("select * from tbccusto with (nolock) where idccusto = :pidccusto"),
         s("tbccusto"),
         {s("idccusto")}},
        {&D::tbUnidade,
         s("tbUnidade"),
         s("select * from tbunidade with (nolock) where idunidade = :pidunidade"),
         s("tbunidade"),
         {s("idunidade")}},
        {&D::tbFeriado,
         s("tbFeriado"),
         s("select * from tbferiados with (nolock) where dia = :pdia"),
         s("tbferiados"),
         {s("dia")}},
        {&D::tbEscala,
         s("tbEscala"),
         s("select * from tbescala with (nolock) where idescala = :pidescala"),
         s("tbescala"),
         {s("idescala")}},
        {&D::tbGrupoRelogio,
         s("tbGrupoRelogio"),
         s("select * from tbgruporelogio with (nolock) where idgruporelogio = :pidgruporelogio"),
         s("tbgruporelogio"),
         {s("idgruporelogio")}},
        {&D::tbGrupoRelogioColetor,
         s("tbGrupoRelogioColetor"),
         s("select * from tbgruporelogiocoletor with (nolock) where idgruporelogio = :pidgruporelogio and "
           "idcoletor "
           "= :pidcoletor"),
         s("tbgruporelogiocoletor"),
         {s("idgruporelogio"), s("idcoletor")}},
        {&D::tbDeptoColetor,
         s("tbDeptoColetor"),
         s("select * from tbdeptocoletor with (nolock) where iddepto = :piddepto and idcoletor = "
           ":pidcoletor"),
         s("tbdeptocoletor"),
         {s("iddepto"), s("idcoletor")}},
        {&D::tbSelecao,
         s("tbSelecao"),
         s("select * from tbselecaocolaborador with (nolock) where login = :plogin and idcolaborador = "
           ":pidcolaborador"),
         s("tbselecaocolaborador"),
         {s("login"), s("idcolaborador")}},
        {&D::tbVersao,
         s("tbVersao"),
         s("select * from tbversao with (nolock)"),
         s("tbversao"),
         {s("numeroversao")}},
        {&D::qyInsereRegistro, s("qyInsereRegistro"),
         s("insert into tbregistro (idcoletor, matricula, datahora, funcao, flag, numerorelogio, saida, "
           "idempresa, "
           "iddepto, idcolaborador, masterliberou, fonteentrada, funcaoliberou, acessonegado, tiponegado, "
           "idcontrolador, idsensor, datahoracoleta) values (:pidcoletor, :pmatricula, :pdatahora, :pfuncao, "
           ":pflag, :pnumerorelogio, :psaida, :pidempresa, :piddepto, :pidcolaborador, :pmasterliberou, "
           ":pfonteentrada, :pfuncaoliberou, :pacessonegado, :ptiponegado, :pidcontrolador, :pidsensor, "
           ":pdatahoracoleta)")},
        // Never run: the schema has no audit table.
        {&D::qyInsereLogSistema, s("qyInsereLogSistema"),
         s("insert into tblogsistema (login, formulario, mensagem) values (:plogin, :pformulario, "
           ":pmensagem)")},
    };
}

// Delete, then insert, in one transaction.
void substituiMemoriaREP(QSqlDatabase db, const QString& idrep, const QString& mrp, const QString& conteudo)
{
    // Runs one of the two statements with a query of its own, which is gone before the next one
    // starts. `passo` only serves to name the failing statement in the error, for example
    // "GravaMemoriaREP (delete)".
    const auto executa = [&](const QString& sql, const char* passo) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":pidrep"), idrep);
        q.bindValue(QStringLiteral(":pmrp"), mrp);
        // The delete has neither of these placeholders. Testing for :pconteudo covers :pagora too,
        // because the insert uses both; a statement with only one of them would need its own test.
        if (sql.contains(QLatin1String(":pconteudo"))) {
            q.bindValue(QStringLiteral(":pconteudo"), conteudo);
            // The collection time comes from this computer's clock, not from the database server.
            q.bindValue(QStringLiteral(":pagora"), QDateTime::currentDateTime());
        }
        // The throw leaves the function before confirma, so a failed insert never gets as far as
        // confirming the delete that came before it.
        if (!q.exec())
            throw ErroBanco(QStringLiteral("GravaMemoriaREP (%1)").arg(QString::fromUtf8(passo)),
                            q.lastError());
    };
    // Has to start before the delete: a reader of committed data must not find the block missing
    // between the two statements.
    Transacao transacao(db, QStringLiteral("GravaMemoriaREP"));
    // Deleting a block that is not stored yet affects no row and is no error, so a first write and
    // a rewrite take the same path.
    executa(QStringLiteral("delete from tbmemoriarep where idrep = :pidrep and mrp = :pmrp"), "delete");
    executa(
        QStringLiteral("insert into tbmemoriarep (idrep, mrp, conteudo, dthcoleta) values (:pidrep, :pmrp, "
                       ":pconteudo, :pagora)"),
        "insert");
    // Reached only when both statements succeeded.
    transacao.confirma();
}

} // namespace

// The two HR connections derive their names from the main one, such as
// "ConexaoBD_ConexaoTarvelon", so a second module with another name does not collide with the
// first in Qt's connection registry. PastaSistema is read here once and joined to the file name
// without a separator, so it must be set before the module is created and end with its slash.
TdmDados::TdmDados(const QString& nomeConexao, QObject* pai)
    : QObject(pai), ConexaoBD(nomeConexao), ConexaoTarvelon(nomeConexao + QStringLiteral("_ConexaoTarvelon")),
      ConexaoEmpTarv(nomeConexao + QStringLiteral("_ConexaoEmpTarv")),
      ArquivoIni(Globais::PastaSistema + QStringLiteral("sistema.ini"))
{
    setObjectName(QStringLiteral("dmDados"));
    // The rules receive the module and work on its datasets, so the member pointers must be filled
    // before any of the three calls below.
    criaDatasets();
    regrasColaborador_ = std::make_unique<RegrasColaborador>(*this);
    InstalaRegrasEmpresa(*this);
    InstalaRegrasCadastros(*this);
}

// Defined here and not in the header, where RegrasColaborador is only declared: unique_ptr needs
// the complete type to delete it. Being the last member declared, regrasColaborador_ is destroyed
// first, while the connections and the datasets still exist.
TdmDados::~TdmDados() = default;

// Creates each dataset as a child of the module, which therefore deletes it, and stores it in its
// member. Nothing is opened here.
void TdmDados::criaDatasets()
{
    for (const DefinicaoDataset& d : definicoes()) {
        auto* ds = new Dataset(d.nome, this);
        // Only the name is passed. At this point the connection has neither been configured nor
        // registered with Qt, so there is no handle to give yet.
        ds->setConexao(ConexaoBD.nome());
        ds->setSql(d.sql);
        if (!d.tabela.isEmpty())
            ds->setTabela(d.tabela, d.chaves);
        // Writes through the member pointer of the entry, for example tbEmpresa for &D::tbEmpresa.
        // The connect below relies on both of its datasets having been set by this loop.
        this->*d.membro = ds;
    }
    // tbEmpresaREP takes its idempresa from the current row of tbEmpresa.
    connect(tbEmpresa, &Dataset::registroMudou, tbEmpresaREP, [this]() {
        // The placeholder is :idempresa, without the leading p of the other statements, and the
        // name here must match it. The second one, :pidcoletor, is not set here and remains the
        // task of whoever opens tbEmpresaREP.
        tbEmpresaREP->setParametro(QStringLiteral("idempresa"),
                                   tbEmpresa->campo(QStringLiteral("idempresa")));
    });
}

// findChildren searches the whole object tree below `dono`, so datasets owned by nested children
// are changed too, while those of other owners need a call of their own.
void TdmDados::RemoveNoLock(QObject* dono) const
{
    for (Dataset* ds : dono->findChildren<Dataset*>()) {
        // The leading :: selects the free function; the plain name would find this member, which
        // takes an object and not a text. Datasets whose SQL comes back the same are not touched.
        const QString sql = ::RemoveNoLock(ds->sql());
        if (sql != ds->sql())
            ds->setSql(sql);
    }
}

QString TdmDados::SubstituiTexto(const QString& busca, const QString& substituto, const QString& texto)
{
    return Rotinas::SubstituiTexto(busca, substituto, texto);
}

int TdmDados::MaiorCodigo(const QString& coluna, const QString& tabela) const
{
    return ::MaiorCodigo(banco(), coluna, tabela);
}

// The statement runs on the connection `query` was built with; the module's own is not involved.
// Note that the free function takes its two arguments in the opposite order.
bool TdmDados::ExecutaSQL(const QString& sql, QSqlQuery& query) const
{
    return ::ExecutaSQL(query, sql);
}

int TdmDados::AtualizaVersaoBanco(QStringList* avisos) const
{
    // The engine comes from the global TipoBanco and not from the parameters of ConexaoBD, so both
    // must describe the same database when this is called.
    return ::AtualizaVersaoBanco(banco(), Globais::TipoBanco, UltimaVersaoBanco, avisos);
}

bool TdmDados::ConfiguraSistema(QWidget* pai)
{
    // Hands over the module's own connection and settings objects, not copies, so what the dialog
    // does to them holds for the rest of the program.
    return ::ConfiguraSistema(ConexaoBD, ArquivoIni, pai);
}

bool TdmDados::ValidaPIS(const QString& texto) const
{
    // The settings file takes part in the check, which is why this is not static like the text
    // helpers below.
    return Rotinas::ValidaPIS(texto, ArquivoIni);
}

QString TdmDados::ApenasDigitos(const QString& texto)
{
    return Rotinas::ApenasDigitos(texto);
}

QString TdmDados::RemoveAcentos(const QString& texto)
{
    return Rotinas::RemoveAcentos(texto);
}

// Works in three steps: find the employee row, settle which one is meant when several share the
// matricula, then insert. An unresolved employee does not stop the punch: it is stored with its
// matricula and zeros for company, department and employee. The lookup uses the shared
// qyAchaColaborador and leaves it open on the row it reached, so a caller must not count on its
// earlier contents or position.
bool TdmDados::InsereRegistro(const RegistroKernel& r)
{
    // Closed first because the dataset may still hold the rows of the previous punch.
    qyAchaColaborador->fechar();
    qyAchaColaborador->setParametro(QStringLiteral("pmat"), r.matricula);
    qyAchaColaborador->abrir();
    bool achou = !qyAchaColaborador->vazio();
    if (qyAchaColaborador->registros() > 1) {
        // Companies share the matricula: the punch is of the employee the clock names by it.
        const std::optional<int> id = CandidatosDaMatricula(banco(), r.idcoletor, r.matricula).unico();
        // Several rows alone identify nobody, so the search starts again from not found. It stays
        // so when the clock gives no single employee, or one who is not among these rows.
        achou = false;
        // Moves the dataset itself, and stopping at the match matters because doColaborador reads
        // the current row. With employees 10, 20 and 30 and the id 20, it passes row 0, matches at
        // row 1 and stops there; without an id the loop never runs.
        for (int i = 0; id && !achou && i < qyAchaColaborador->registros(); ++i) {
            qyAchaColaborador->irPara(i);
            achou = qyAchaColaborador->inteiro(QStringLiteral("idcolaborador")) == *id;
        }
    }
    // Must be called only after the search above: it depends on the final value of achou and on
    // the row the dataset is standing on.
    const auto doColaborador = [&](const char* campo) {
        return achou ? qyAchaColaborador->inteiro(QString::fromUtf8(campo)) : 0;
    };

    Dataset& q = *qyInsereRegistro;
    // The insert dataset is shared between calls, so values of the previous punch are dropped
    // first. All eighteen placeholders are then set; a new column has to be added to the column
    // list, to the values and here.
    q.limparParametros();
    q.setParametro(QStringLiteral("pidcoletor"), r.idcoletor);
    q.setParametro(QStringLiteral("pmatricula"), r.matricula);
    q.setParametro(QStringLiteral("pdatahora"), r.datahora);
    q.setParametro(QStringLiteral("pfuncao"), r.funcao);
    q.setParametro(QStringLiteral("pflag"), r.flag);
    q.setParametro(QStringLiteral("pnumerorelogio"), r.numerorelogio);
    q.setParametro(QStringLiteral("psaida"), r.saida);
    q.setParametro(QStringLiteral("pidempresa"), doColaborador("idempresa"));
    q.setParametro(QStringLiteral("piddepto"), doColaborador("iddepto"));
    q.setParametro(QStringLiteral("pidcolaborador"), doColaborador("idcolaborador"));
    q.setParametro(QStringLiteral("pmasterliberou"), r.masterliberou);
    q.setParametro(QStringLiteral("pfonteentrada"), r.fonteentrada);
    q.setParametro(QStringLiteral("pfuncaoliberou"), r.funcaoliberou);
    q.setParametro(QStringLiteral("pacessonegado"), r.acessonegado);
    q.setParametro(QStringLiteral("ptiponegado"), r.tiponegado);
    q.setParametro(QStringLiteral("pidcontrolador"), r.idcontrolador);
    q.setParametro(QStringLiteral("pidsensor"), r.idsensor);
    q.setParametro(QStringLiteral("pdatahoracoleta"), r.datahoracoleta);
    // Only the insert is covered. An ErroBanco from the lookup above has already left the method,
    // so false means that the employee search worked and the row was refused.
    try {
        q.executar();
    } catch (const ErroBanco& e) {
        Mensagens::informacao(e.mensagem());
        return false;
    }
    return true;
}

// Copies the settings of ConexaoBD, which must therefore have been configured before; an engine
// unknown to configura throws ErroSistema. The temporary connection is closed and unregistered by
// its destructor, also when an error is thrown.
void TdmDados::GravaMemoriaREP(const QString& idrep, const QString& mrp, const QString& conteudo)
{
    // Gives each call a connection name of its own, "..._memoriarep_0", then "..._memoriarep_1"
    // and so on. Qt would replace a registered connection of the same name, and the atomic counter
    // keeps calls from different threads apart.
    static std::atomic<int> sequencia{0};
    ::ConexaoBD propria(ConexaoBD.nome() + QStringLiteral("_memoriarep_%1").arg(sequencia.fetch_add(1)));
    propria.configura(ConexaoBD.parametros());
    if (!propria.abre())
        throw ErroBanco(QStringLiteral("GravaMemoriaREP (conexão)"), propria.banco().lastError());
    substituiMemoriaREP(propria.banco(), idrep, mrp, conteudo);
}

void TdmDados::GravaLogSistema(const QString& formulario, const QString& mensagem)
{
    // The operator is read at the time of the call. The three values replace those bound by the
    // previous call.
    qyInsereLogSistema->setParametro(QStringLiteral("plogin"), Globais::LoginUsuario);
    qyInsereLogSistema->setParametro(QStringLiteral("pformulario"), formulario);
    qyInsereLogSistema->setParametro(QStringLiteral("pmensagem"), mensagem);
}

#pragma once

#include "core/db/ConexaoBD.h"
#include "core/settings/IniFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dataset;
class QSqlQuery;
class QWidget;
class RegrasColaborador;

// One punch read from a 7X clock, as TdmDados::InsereRegistro stores it.
struct RegistroKernel
{
    int idcoletor = 0;
    QString matricula;
    QDateTime datahora;
    int funcao = 0;
    QString flag;
    QString numerorelogio;
    QString saida;
    QString masterliberou;
    QString fonteentrada;
    QString funcaoliberou;
    QString acessonegado;
    QString tiponegado;
    int idcontrolador = 0;
    int idsensor = 0;
    QDateTime datahoracoleta;
};

// How the login of the start-up ended.
enum class ResultadoLogin
{
    Conectado,          // connection open, operator values set
    Cancelado,          // first-run dialog or login cancelled: the run ends
    TentativasExcedidas // third wrong password: the process ends at once
};

// The shared data module: the connection, the settings file and the shared datasets
// with their record rules, alive for the whole run. Datasets are children of the
// module, named as their members, on the connection ConexaoBD and closed at first.
class TdmDados : public QObject
{
    Q_OBJECT

public:
    // `nomeConexao` names the Qt connection of ConexaoBD; the settings file is
    // PastaSistema + "sistema.ini" (assign ArquivoIni to use another).
    explicit TdmDados(const QString& nomeConexao = QStringLiteral("ConexaoBD"), QObject* pai = nullptr);
    ~TdmDados() override;

    ::ConexaoBD ConexaoBD;
    // The HR product's central database and one of its company databases, set up
    // from ConexaoBD when they connect.
    ::ConexaoBD ConexaoTarvelon;
    ::ConexaoBD ConexaoEmpTarv;
    IniFile ArquivoIni;

    QSqlDatabase banco() const { return ConexaoBD.banco(); }

    // Services over the routines of the database layer.
    // Strips the lock hint from the SQL of every dataset `dono` owns, unless the
    // engine is SQL Server.
    void RemoveNoLock(QObject* dono) const;
    static QString SubstituiTexto(const QString& busca, const QString& substituto, const QString& texto);
    int MaiorCodigo(const QString& coluna, const QString& tabela) const;
    bool ExecutaSQL(const QString& sql, QSqlQuery& query) const;
    // The upgrade of the database; what it could not carry over goes to `avisos`.
    int AtualizaVersaoBanco(QStringList* avisos = nullptr) const;
    // The first-run dialog on ConexaoBD and ArquivoIni; true when the connection is open.
    bool ConfiguraSistema(QWidget* pai = nullptr);
    // The first-run dialog when HostBanco or NomeBanco is empty, then the login
    // dialog until the operator is accepted, cancels, or types a wrong login or
    // password for the third time; failed connections are shown and not counted.
    // Sets the operator values; ConexaoBD stays open only on Conectado. A clear
    // password of an older version is replaced by its hash after the schema upgrade
    // has been run as far as the widened `senha`. Errors of the first run, of the
    // query on tbpermisso and of that upgrade reach the caller.
    ResultadoLogin ConectaBanco(QWidget* pai = nullptr);
    // The exchange with the HR product at the end of the start-up: looks for its
    // central database ([CONFIG] NOMEBANCOTARVELON; on Oracle its tables are always
    // tried, there being no database to look for) and, when it is there, runs
    // ImportaTarvelon; true when it was there. A failed look-up is logged and never
    // ends the program.
    bool IntegraTarvelon();
    // The import of the HR product's companies and employees, set by the program.
    std::function<void(TdmDados&)> ImportaTarvelon;
    // Whether the HR product's central database ([CONFIG] NOMEBANCOTARVELON) exists;
    // false on Oracle, where none is looked for, and when the look-up fails (logged).
    bool ExisteBancoTarvelon() const;
    // Connects ConexaoTarvelon to the central database, ConexaoEmpTarv to the company
    // database `banco`; false when it cannot open (ultimoErro() tells why). A name that
    // is not a plain identifier throws ErroSistema.
    bool ConectaTarvelon();
    bool ConectaEmpTarv(const QString& banco);
    bool ValidaPIS(const QString& texto) const;
    static QString ApenasDigitos(const QString& texto);
    static QString RemoveAcentos(const QString& texto);

    // Stores a 7X punch in tbregistro with the company, department and employee of
    // its registration number (0 each when unknown); where companies share it, of the
    // employee the clock names by it (CandidatosDaMatricula), 0 each when no single one.
    // An insert error is shown and the call returns false; an error of the lookup
    // reaches the caller.
    bool InsereRegistro(const RegistroKernel& registro);
    // Replaces the block `mrp` of the serial REP `idrep` in tbmemoriarep, on a
    // connection of its own with ConexaoBD's settings. Throws ErroSistema/ErroBanco.
    void GravaMemoriaREP(const QString& idrep, const QString& mrp, const QString& conteudo);
    // The audit hook of the register windows: binds the operator, the form and the
    // message to qyInsereLogSistema and stores nothing (there is no audit table).
    void GravaLogSistema(const QString& formulario, const QString& mensagem);

    // The employee rules' values of the edit in progress.
    const RegrasColaborador& regrasColaborador() const { return *regrasColaborador_; }

    Dataset* qySQL = nullptr;
    Dataset* tbEmpresa = nullptr;
    Dataset* tbEmpresaREP = nullptr;
    Dataset* tbcolaborador = nullptr;
    Dataset* TbBackupAFD = nullptr;
    Dataset* tbDepto = nullptr;
    Dataset* tbpermisso = nullptr;
    Dataset* tbUsuarios = nullptr;
    Dataset* qyAchaPermisso = nullptr;
    Dataset* qyAchaLoginPermisso = nullptr;
    Dataset* tbEmpresaPermisso = nullptr;
    Dataset* tbGrupoUsuario = nullptr;
    Dataset* tbColetor = nullptr;
    Dataset* qyLocalizaColetor = nullptr;
    Dataset* qyAchaColaborador = nullptr;
    Dataset* qyAchaColabCPF = nullptr;
    Dataset* qyAchaColabPis = nullptr;
    Dataset* qyLocalizaColaboradorPis = nullptr;
    Dataset* qyAchaEmpresa = nullptr;
    Dataset* qyListaEmpresas = nullptr;
    Dataset* tbDigital = nullptr;
    Dataset* qyAchaDigital = nullptr;
    Dataset* qyAchaDigitalPrisma = nullptr;
    Dataset* tbReferencia = nullptr;
    Dataset* qyCodReferencia = nullptr;
    Dataset* tbColabREP = nullptr;
    Dataset* tbColabColetor = nullptr;
    Dataset* tbColabColetorBloq = nullptr;
    Dataset* tbMSGespecificas = nullptr;
    Dataset* tbMSGFuncs = nullptr;
    Dataset* tbLogColeta = nullptr;
    Dataset* tbMemoriaREP = nullptr;
    Dataset* tbAgendamento = nullptr;
    Dataset* tbAgendaExporta = nullptr;
    Dataset* tbCCusto = nullptr;
    Dataset* tbUnidade = nullptr;
    Dataset* tbFeriado = nullptr;
    Dataset* tbEscala = nullptr;
    Dataset* tbGrupoRelogio = nullptr;
    Dataset* tbGrupoRelogioColetor = nullptr;
    Dataset* tbDeptoColetor = nullptr;
    Dataset* tbSelecao = nullptr;
    Dataset* tbVersao = nullptr;
    Dataset* qyInsereRegistro = nullptr;
    Dataset* qyInsereLogSistema = nullptr;

private:
    void criaDatasets();

    std::unique_ptr<RegrasColaborador> regrasColaborador_;
};

// The program's one data module, set by its start-up; nullptr until then.
inline TdmDados* dmDados = nullptr;

#include "service/BancoServico.h"

#include "core/data/ColaboradorDoRelogio.h"
#include "core/schema/Gatilhos.h"

#include "core/db/ConexaoPerdida.h"
#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

// A prepared statement on the worker's connection, prepared once per connection; a
// failure closes a lost connection and throws ErroBanco with the step.
class BancoServico::Consulta
{
public:
    Consulta(BancoServico& dono, const QString& sql) : dono_(dono)
    {
        std::unique_ptr<QSqlQuery>& preparada = dono.preparadas_[sql];
        if (!preparada) {
            auto nova = std::make_unique<QSqlQuery>(dono.banco());
            if (!nova->prepare(sql)) {
                dono.preparadas_.erase(sql);
                falhaAoPreparar(*nova);
            }
            preparada = std::move(nova);
        }
        consulta_ = preparada.get();
    }
    Consulta& valor(const QString& nome, const QVariant& v)
    {
        consulta_->bindValue(nome, v);
        return *this;
    }
    // The statement with its rows, owned by the connection: they are read before it
    // runs again.
    QSqlQuery& executa(const QString& passo)
    {
        if (!consulta_->exec())
            falha(passo, consulta_->lastError());
        return *consulta_;
    }

private:
    [[noreturn]] void falhaAoPreparar(const QSqlQuery& consulta)
    {
        falha(QStringLiteral("preparar"), consulta.lastError());
    }
    [[noreturn]] void falha(const QString& passo, const QSqlError& erro) { dono_.falha(passo, erro); }

    BancoServico& dono_;
    QSqlQuery* consulta_ = nullptr;
};

// A statement with no values but ids of this database's own rows (never what a clock,
// a file or an operator gave) runs as text with each id written in as a quoted number:
// one round trip, where Qt resets a prepared statement on the server before each run.
class BancoServico::ConsultaComIds
{
public:
    ConsultaComIds(BancoServico& dono, QString sql) : dono_(dono), sql_(std::move(sql)) {}
    ConsultaComIds& id(QStringView nome, int valor)
    {
        const QString literal = u'\'' + QString::number(valor) + u'\'';
        for (qsizetype i = sql_.indexOf(nome); i >= 0; i = sql_.indexOf(nome, i)) {
            const qsizetype fim = i + nome.size();
            const bool inteiro = fim == sql_.size() || !(sql_[fim].isLetterOrNumber() || sql_[fim] == u'_');
            if (!inteiro) {
                i = fim;
                continue;
            }
            sql_.replace(i, nome.size(), literal);
            i += literal.size();
        }
        return *this;
    }
    // The statement with its rows: they are read before a statement runs again.
    QSqlQuery& executa(const QString& passo)
    {
        std::unique_ptr<QSqlQuery>& consulta = dono_.texto_;
        if (!consulta)
            consulta = std::make_unique<QSqlQuery>(dono_.banco());
        if (!consulta->exec(sql_))
            dono_.falha(passo, consulta->lastError());
        return *consulta;
    }

private:
    BancoServico& dono_;
    QString sql_;
};

BancoServico::BancoServico(QString nome, ParametrosConexao parametros, QString agoraServidor,
                           qint64 idadeGatilhosMs)
    : idadeGatilhosMs_(idadeGatilhosMs), nome_(std::move(nome)), parametros_(std::move(parametros)),
      agoraServidor_(std::move(agoraServidor))
{
}

BancoServico::~BancoServico()
{
    descarrega();
    preparadas_.clear();
    texto_.reset();
    if (QSqlDatabase::contains(nome_)) {
        QSqlDatabase::database(nome_, false).close();
        QSqlDatabase::removeDatabase(nome_);
    }
}

QSqlDatabase BancoServico::banco()
{
    QSqlDatabase db;
    if (QSqlDatabase::contains(nome_)) {
        db = QSqlDatabase::database(nome_, false);
    } else {
        const MotorBanco* motor = MotorBanco::para(parametros_.tipoBanco);
        if (!motor)
            throw ErroSistema(QStringLiteral("Banco de dados desconhecido: %1").arg(parametros_.tipoBanco));
        db = QSqlDatabase::addDatabase(motor->driverQt(), nome_);
        motor->aplica(db, parametros_);
    }
    if (!db.isOpen() && !db.open())
        throw ErroBanco(QStringLiteral("conectar"), db.lastError());
    return db;
}

void BancoServico::fecha()
{
    preparadas_.clear();
    texto_.reset();
    if (QSqlDatabase::contains(nome_))
        QSqlDatabase::database(nome_, false).close();
}

void BancoServico::falha(const QString& passo, const QSqlError& erro)
{
    if (ConexaoPerdida(erro))
        fecha();
    throw ErroBanco(passo, erro);
}

template <typename F> auto BancoServico::naConexao(F&& trabalho)
{
    try {
        return trabalho(banco());
    } catch (const ErroBanco& e) {
        if (ConexaoPerdida(e.erroBanco()))
            fecha();
        throw;
    }
}

const MotorBanco& BancoServico::motor() const
{
    return MotorBanco::exige(parametros_.tipoBanco);
}

bool BancoServico::aberto() const
{
    return QSqlDatabase::contains(nome_) && QSqlDatabase::database(nome_, false).isOpen();
}

QList<BancoServico::Relogio> BancoServico::relogiosCadastrados()
{
    QHash<int, int> empresas;
    QSqlQuery& vinculos = Consulta(*this, QStringLiteral("select tbempresarep.idcoletor, tbempresa.idempresa "
                                                         "from tbempresarep inner join tbempresa on "
                                                         "tbempresa.idempresa = tbempresarep.idempresa"))
                              .executa(QStringLiteral("ler as empresas dos relógios"));
    while (vinculos.next())
        if (!empresas.contains(vinculos.value(0).toInt())) // the first company of the clock
            empresas.insert(vinculos.value(0).toInt(), vinculos.value(1).toInt());
    QSqlQuery& q =
        Consulta(*this, QStringLiteral("select tbconfigrepsup.idcoletor, tbconfigrepsup.nr_rep, "
                                       "tbconfigrepsup.mac, tbcoletor.filtramesmaempresa, tbcoletor.ip, "
                                       "tbcoletor.ipdinamico, tbcoletor.url "
                                       "from tbconfigrepsup inner join tbcoletor on "
                                       "tbcoletor.idcoletor = tbconfigrepsup.idcoletor"))
            .executa(QStringLiteral("ler os relógios"));
    QList<Relogio> relogios;
    while (q.next()) {
        Relogio r;
        r.idColetor = q.value(0).toInt();
        r.idEmpresa = empresas.value(r.idColetor);
        r.numeroREP = q.value(1).toString().left(17);
        r.mac = q.value(2).toString();
        r.filtraMesmaEmpresa = q.value(3).toString() == QLatin1String("S");
        r.ip = q.value(4).toString().trimmed();
        r.ipDinamico = q.value(5).toString() == QLatin1String("S");
        r.url = q.value(6).toString().trimmed();
        relogios.append(r);
    }
    return relogios;
}

void BancoServico::garanteConectividade(int idColetor)
{
    QSqlQuery& q =
        Consulta(*this, QStringLiteral("select count(*) from tbconectividade where idcoletor = :pidcoletor"))
            .valor(QStringLiteral(":pidcoletor"), idColetor)
            .executa(QStringLiteral("ler conectividade"));
    if (q.next() && q.value(0).toInt() > 0)
        return;
    if (agoraServidor_.isEmpty())
        return;
    Consulta(*this, QStringLiteral("insert into tbconectividade (idcoletor, status, datahoraultimostatus) "
                                   "values (:pidcoletor, 'OK', %1)")
                        .arg(agoraServidor_))
        .valor(QStringLiteral(":pidcoletor"), idColetor)
        .executa(QStringLiteral("criar conectividade"));
}

std::optional<int> BancoServico::intervaloEmpresa(int idEmpresa)
{
    QSqlQuery& q =
        Consulta(*this, QStringLiteral("select dtimekyvrelogio as tempocoleta from tbagendamonitora "
                                       "where idempresa = :pidempresa"))
            .valor(QStringLiteral(":pidempresa"), idEmpresa)
            .executa(QStringLiteral("ler tempo de sincronismo"));
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

void BancoServico::registraFalha(int idColetor, int codigo, const QString& mensagem)
{
    descarrega();
    if (agoraServidor_.isEmpty())
        return;
    Consulta(*this,
             QStringLiteral("insert into tblogsincronizador (datahora, status, idcoletor, iderrorep, "
                            "logdescricao) values (%1, 'FALHA', :pidcoletor, :piderrorep, :plogdescricao)")
                 .arg(agoraServidor_))
        .valor(QStringLiteral(":pidcoletor"), idColetor)
        .valor(QStringLiteral(":piderrorep"), codigo)
        .valor(QStringLiteral(":plogdescricao"), mensagem.left(50))
        .executa(QStringLiteral("gravar falha"));
    Consulta(*this, QStringLiteral("update tbconectividade set status = 'FALHA', datahoraultimostatus = %1 "
                                   "where idcoletor = :pidcoletor")
                        .arg(agoraServidor_))
        .valor(QStringLiteral(":pidcoletor"), idColetor)
        .executa(QStringLiteral("gravar status de falha"));
}

void BancoServico::gravaLogUsuario(int idColetor, int idColaborador, const QString& acao, bool ok,
                                   const QString& motivo)
{
    if (agoraServidor_.isEmpty())
        return;
    Consulta(*this,
             QStringLiteral("insert into tblogenviafunc (datahora, idcoletor, idcolaborador, acao, status, "
                            "motivo) values (%1, :pidcoletor, :pidcolaborador, :pacao, :pstatus, :pmotivo)")
                 .arg(agoraServidor_))
        .valor(QStringLiteral(":pidcoletor"), idColetor)
        .valor(QStringLiteral(":pidcolaborador"), idColaborador)
        .valor(QStringLiteral(":pacao"), acao)
        .valor(QStringLiteral(":pstatus"), ok ? QStringLiteral("OK") : QStringLiteral("FALHA"))
        .valor(QStringLiteral(":pmotivo"), motivo.isNull() ? QStringLiteral("") : motivo)
        .executa(QStringLiteral("gravar log do colaborador"));
}

int BancoServico::primeiroNsrFaltante(int idColetor)
{
    // The usual case in one statement: nothing refused and the NSRs 1 to the highest
    // all stored. Any other case goes through the whole rule.
    QSqlQuery& q =
        Consulta(*this, QStringLiteral("select count(*), min(nsr), max(nsr), (select count(*) from "
                                       "tbafdrecusado where idcoletor = :pidcoletor) from tbafd "
                                       "where idcoletor = :pidcoletor"))
            .valor(QStringLiteral(":pidcoletor"), idColetor)
            .executa(QStringLiteral("Lendo o primeiro NSR não armazenado"));
    if (q.next() && q.value(3).toLongLong() == 0 && q.value(0).toLongLong() > 0 &&
        q.value(1).toLongLong() == 1 && q.value(0).toLongLong() == q.value(2).toLongLong())
        return q.value(2).toInt() + 1;
    return naConexao([&](const QSqlDatabase& db) { return PrimeiroNsrFaltante(db, idColetor); });
}

void BancoServico::gravaRegistros(int idColetor, const QList<RegistroAFD>& registros)
{
    if (agoraServidor_.isEmpty())
        throw ErroSistema(QStringLiteral("Banco de dados sem hora do servidor configurada."));
    QSqlQuery& hora = Consulta(*this, QStringLiteral("select %1").arg(agoraServidor_))
                          .executa(QStringLiteral("ler a hora do servidor"));
    if (!hora.next())
        throw ErroBanco(QStringLiteral("ler a hora do servidor"));
    const QDateTime coletadoEm = hora.value(0).toDateTime();
    naConexao([&](const QSqlDatabase& db) {
        GravaRegistrosAFD(db, idColetor, motor()).grava(registros, coletadoEm);
    });
}

void BancoServico::usaConexao(const std::function<void(const QSqlDatabase&)>& trabalho)
{
    naConexao(trabalho);
}

void BancoServico::gravaQuantidadeRelogio(int idColetor, int quantidade)
{
    descarrega();
    Consulta(*this, QStringLiteral("update tbconectividade set status = 'OK', nsrultimopontorep = :pqtde "
                                   "where idcoletor = :pidcoletor"))
        .valor(QStringLiteral(":pqtde"), quantidade)
        .valor(QStringLiteral(":pidcoletor"), idColetor)
        .executa(QStringLiteral("gravar a quantidade de registros do relógio"));
}

void BancoServico::gravaLote(int idColetor, int nsrInicial, int nsrFinal, int ultimoNsr)
{
    descarrega();
    if (agoraServidor_.isEmpty())
        return;
    Consulta(*this, QStringLiteral("insert into tblogsincronizador (datahora, status, nsrinicial, nsrfinal, "
                                   "idcoletor, iderrorep) values (%1, 'OK', :pnsrinicial, :pnsrfinal, "
                                   ":pidcoletor, 0)")
                        .arg(agoraServidor_))
        .valor(QStringLiteral(":pnsrinicial"), nsrInicial)
        .valor(QStringLiteral(":pnsrfinal"), nsrFinal)
        .valor(QStringLiteral(":pidcoletor"), idColetor)
        .executa(QStringLiteral("gravar o lote coletado"));
    QString sql = QStringLiteral("update tbconectividade set status = 'OK', datahoraultimostatus = %1")
                      .arg(agoraServidor_);
    if (ultimoNsr > 0)
        sql += QStringLiteral(", nsrultimopontokyv = :pnsr");
    Consulta atualiza(*this, sql + QStringLiteral(" where idcoletor = :pidcoletor"));
    if (ultimoNsr > 0)
        atualiza.valor(QStringLiteral(":pnsr"), ultimoNsr);
    atualiza.valor(QStringLiteral(":pidcoletor"), idColetor)
        .executa(QStringLiteral("gravar o status do lote"));
}

void BancoServico::gravaSemBatidas(int idColetor, std::optional<int> quantidade, AoFalhar aoFalhar)
{
    if (agoraServidor_.isEmpty()) {
        if (quantidade)
            gravaQuantidadeRelogio(idColetor, *quantidade);
        return;
    }
    if (agendaDescarga_) {
        adiados_.push_back({idColetor, quantidade, std::move(aoFalhar)});
        if (adiados_.size() == 1)
            agendaDescarga_();
        return;
    }
    gravaLoteSemBatidas({{idColetor, quantidade, {}}},
                        [](const SemBatidasAdiado&, const ErroSistema& erro) { throw erro; });
}

void BancoServico::adiaGravacoes(std::function<void()> agenda)
{
    agendaDescarga_ = std::move(agenda);
}

void BancoServico::descarrega()
{
    const std::vector<SemBatidasAdiado> adiados = std::exchange(adiados_, {});
    const auto avisa = [](const SemBatidasAdiado& adiado, const ErroSistema& erro) {
        if (adiado.aoFalhar)
            adiado.aoFalhar(erro);
    };
    for (std::size_t inicio = 0; inicio < adiados.size(); inicio += LoteAdiado) {
        const std::size_t fim = std::min(adiados.size(), inicio + LoteAdiado);
        gravaLoteSemBatidas({adiados.begin() + static_cast<std::ptrdiff_t>(inicio),
                             adiados.begin() + static_cast<std::ptrdiff_t>(fim)},
                            avisa);
    }
}

void BancoServico::gravaLoteSemBatidas(const std::vector<SemBatidasAdiado>& lote, const Falhou& falhou)
{
    QStringList linhas;
    for (std::size_t i = 0; i < lote.size(); ++i)
        linhas << QStringLiteral("(%1, 'OK', :c%2, 0, 'SEM BATIDAS')").arg(agoraServidor_).arg(i);
    try {
        Consulta insere(*this, QStringLiteral("insert into tblogsincronizador (datahora, status, idcoletor, "
                                              "iderrorep, logdescricao) values ") +
                                   linhas.join(QStringLiteral(", ")));
        for (std::size_t i = 0; i < lote.size(); ++i)
            insere.valor(QStringLiteral(":c%1").arg(i), lote[i].idColetor);
        insere.executa(QStringLiteral("gravar ciclo sem batidas"));
    } catch (const ErroSistema& e) {
        for (const SemBatidasAdiado& adiado : lote)
            falhou(adiado, e);
        return;
    }
    // Each clock's status once, with the last count it gave in the batch.
    std::vector<std::pair<int, std::optional<int>>> relogios;
    for (const SemBatidasAdiado& adiado : lote) {
        const auto igual = [&](const auto& r) { return r.first == adiado.idColetor; };
        const auto achado = std::find_if(relogios.begin(), relogios.end(), igual);
        if (achado == relogios.end())
            relogios.emplace_back(adiado.idColetor, adiado.quantidade);
        else if (adiado.quantidade)
            achado->second = adiado.quantidade;
    }
    for (const bool comQuantidade : {true, false}) {
        QStringList ids;
        QString casos;
        std::vector<std::pair<int, std::optional<int>>> grupo;
        for (const auto& relogio : relogios) {
            if (relogio.second.has_value() != comQuantidade)
                continue;
            const QString n = QString::number(grupo.size());
            ids << QStringLiteral(":c") + n;
            casos += QStringLiteral(" when :c%1 then :q%1").arg(n);
            grupo.push_back(relogio);
        }
        if (grupo.empty())
            continue;
        try {
            Consulta status(*this,
                            QStringLiteral("update tbconectividade set status = 'OK', "
                                           "datahoraultimostatus = %1%2 where idcoletor in (%3)")
                                .arg(agoraServidor_,
                                     comQuantidade ? QStringLiteral(", nsrultimopontorep = case idcoletor") +
                                                         casos + QStringLiteral(" end")
                                                   : QString(),
                                     ids.join(QStringLiteral(", "))));
            for (std::size_t i = 0; i < grupo.size(); ++i) {
                status.valor(QStringLiteral(":c%1").arg(i), grupo[i].first);
                if (comQuantidade)
                    status.valor(QStringLiteral(":q%1").arg(i), *grupo[i].second);
            }
            status.executa(QStringLiteral("gravar status sem batidas"));
        } catch (const ErroSistema& e) {
            for (const SemBatidasAdiado& adiado : lote)
                if (std::any_of(grupo.begin(), grupo.end(),
                                [&](const auto& r) { return r.first == adiado.idColetor; }))
                    falhou(adiado, e);
        }
    }
}

QList<TListaColaboradores> BancoServico::listaColaboradores(int idColetor)
{
    static const PalavrasOperacao palavras{QStringLiteral("INCLUIR"), QStringLiteral("ALTERAR"),
                                           QStringLiteral("EXCLUIR"), QStringLiteral("NADA")};
    return naConexao([&](const QSqlDatabase&) {
        ListaColaboradoresREP lista(nome_, motor(), palavras, OpcoesLista::Servico());
        // Its one value is the clock's id.
        lista.executa = [this](const QString& sql,
                               const ListaColaboradoresREP::Parametros& parametros) -> QSqlQuery& {
            ConsultaComIds consulta(*this, sql);
            for (const auto& [nome, valor] : parametros) {
                bool inteiro = false;
                const int id = valor.toInt(&inteiro);
                if (!inteiro || nome != QLatin1String("pidcoletor"))
                    throw ErroSistema(QStringLiteral("Parâmetro inesperado na lista de colaboradores: ") +
                                      nome);
                consulta.id(u':' + nome, id);
            }
            return consulta.executa(QStringLiteral("montar a lista de colaboradores"));
        };
        lista.IdColetor = idColetor;
        lista.GeraLista();
        return lista.ListaColaboradores();
    });
}

std::optional<qint64> BancoServico::versaoListas()
{
    if (!versaoLida_.isValid() || versaoLida_.hasExpired(IdadeFilasMs)) {
        versaoListas_.reset();
        versaoLida_.start(); // a failed reading too holds that long
        try {
            if (gatilhosCompletos()) {
                QSqlQuery& q = ConsultaComIds(*this, Gatilhos::SqlVersaoListas())
                                   .executa(QStringLiteral("ler a versão das listas de colaboradores"));
                if (q.next() && q.value(0).toInt() >= Gatilhos::PassoVersaoListas)
                    versaoListas_ = q.value(1).toLongLong();
            }
        } catch (const ErroSistema&) {
        }
    }
    return versaoListas_;
}

bool BancoServico::gatilhosCompletos()
{
    if (gatilhosVistos_.isValid() && !gatilhosVistos_.hasExpired(idadeGatilhosMs_))
        return gatilhosCompletos_;
    // A reading that fails holds nothing: the next one asks again.
    gatilhosVistos_.invalidate();
    gatilhosCompletos_ = false;
    const QString sql = Gatilhos::SqlGatilhosFaltantes(motor().tipo());
    if (sql.isEmpty())
        return false;
    QSqlQuery& q = ConsultaComIds(*this, sql).executa(QStringLiteral("verificar os gatilhos das listas"));
    gatilhosCompletos_ = q.next() && q.value(0).toInt() == 0;
    gatilhosVistos_.start();
    return gatilhosCompletos_;
}

QStringList BancoServico::codigosReferencia(int idColaborador)
{
    QSqlQuery& q =
        Consulta(*this, QStringLiteral("select codigoref from tbreferencia "
                                       "where idcolaborador = :pidcolaborador order by idreferencia"))
            .valor(QStringLiteral(":pidcolaborador"), idColaborador)
            .executa(QStringLiteral("ler os códigos de referência"));
    QStringList codigos;
    while (q.next())
        codigos << q.value(0).toString();
    return codigos;
}

void BancoServico::confirmaColaborador(const QString& pis, int idColetor)
{
    const QString codigo = QString::number(idColetor);
    naConexao([&](const QSqlDatabase& db) {
        Transacao transacao(db, QStringLiteral("atualizar colabrep"));
        QSqlQuery& existe =
            Consulta(*this, QStringLiteral("select count(*) from tbcolabrep where pis = :ppis "
                                           "and codigocoletor = :pcodigocoletor"))
                .valor(QStringLiteral(":ppis"), pis)
                .valor(QStringLiteral(":pcodigocoletor"), codigo)
                .executa(QStringLiteral("ler colabrep"));
        const bool temLinha = existe.next() && existe.value(0).toInt() > 0;
        Consulta(*this, temLinha
                            ? QStringLiteral("update tbcolabrep set reenviar = 'N' where pis = :ppis and "
                                             "codigocoletor = :pcodigocoletor")
                            : QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar) values "
                                             "(:ppis, :pcodigocoletor, 'N')"))
            .valor(QStringLiteral(":ppis"), pis)
            .valor(QStringLiteral(":pcodigocoletor"), codigo)
            .executa(QStringLiteral("atualizar colabrep"));
        transacao.confirma();
    });
}

void BancoServico::removeColaborador(const QString& pis, int idColetor)
{
    Consulta(*this,
             QStringLiteral("delete from tbcolabrep where pis = :ppis and codigocoletor = :pcodigocoletor"))
        .valor(QStringLiteral(":ppis"), pis)
        .valor(QStringLiteral(":pcodigocoletor"), QString::number(idColetor))
        .executa(QStringLiteral("excluir colabrep"));
}

BancoServico::FilasBiometria BancoServico::filasBiometria(int idColetor)
{
    if (!filasLidas_.isValid() || filasLidas_.hasExpired(IdadeFilasMs)) {
        QSqlQuery& q =
            ConsultaComIds(*this,
                           QStringLiteral("select codigocoletor, acaobiometria, count(*) from tbcolabrep "
                                          "where acaobiometria in ('RECOLHER', 'ENVIAR') "
                                          "group by codigocoletor, acaobiometria"))
                .executa(QStringLiteral("contar as filas de digitais"));
        std::unordered_map<int, FilasBiometria> filas;
        while (q.next()) {
            bool numero = false;
            const int coletor = q.value(0).toString().toInt(&numero);
            if (!numero)
                continue;
            FilasBiometria& f = filas[coletor];
            (q.value(1).toString() == QLatin1String("RECOLHER") ? f.recolher : f.enviar) =
                q.value(2).toLongLong();
        }
        filas_ = std::move(filas);
        filasLidas_.start();
    }
    const auto achada = filas_.find(idColetor);
    return achada == filas_.end() ? FilasBiometria{} : achada->second;
}

namespace {

// The employee of a queue row and whom the clock names by his PIS, for the rows of a
// clock's queue `acao`: the row's employee, or every one of its PIS when it names nobody.
QString SqlFila(const QString& colunas, const QString& juncoes, const QString& acao, const QString& ordem)
{
    return QStringLiteral("select * from (select c.idcolaborador, c.matricula, c.nome, c.pis, %1 as dono%2 "
                          "from tbcolabrep r inner join tbcolaborador c on c.pis = r.pis%3 "
                          "where r.codigocoletor = :pcodigocoletor and r.acaobiometria = '%4') fila "
                          "where dono <> 'N' order by %5")
        .arg(SqlDonoDoPis(QStringLiteral("c"), QStringLiteral(":pcodigocoletor")), colunas, juncoes, acao,
             ordem);
}

BancoServico::ColaboradorRecolher ColaboradorDaFila(const QSqlQuery& q)
{
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString() != u"S"};
}

} // namespace

QList<BancoServico::ColaboradorRecolher> BancoServico::digitaisRecolher(int idColetor)
{
    QSqlQuery& q =
        Consulta(*this, SqlFila({}, {}, QStringLiteral("RECOLHER"), QStringLiteral("nome, idcolaborador")))
            .valor(QStringLiteral(":pcodigocoletor"), QString::number(idColetor))
            .executa(QStringLiteral("ler as digitais a recolher"));
    QList<ColaboradorRecolher> lista;
    while (q.next())
        lista.append(ColaboradorDaFila(q));
    return lista;
}

void BancoServico::marcaBiometria(const QString& pis, int idColetor, const QString& acao)
{
    Consulta(*this, QStringLiteral("update tbcolabrep set acaobiometria = :pacao "
                                   "where pis = :ppis and codigocoletor = :pcodigocoletor"))
        .valor(QStringLiteral(":pacao"), acao)
        .valor(QStringLiteral(":ppis"), pis)
        .valor(QStringLiteral(":pcodigocoletor"), QString::number(idColetor))
        .executa(QStringLiteral("gravar a ação de biometria"));
}

void BancoServico::gravaDigitaisRecebidas(int idColetor, int idColaborador,
                                          const Prisma::DigitaisColaborador& recebidas)
{
    naConexao([&](const QSqlDatabase& db) {
        Prisma::GravaDigitaisRecebidas(db, idColetor, idColaborador, recebidas,
                                       Prisma::SubstituicaoDigitais::Familia, Prisma::MarcasDigitais::Fila);
    });
}

QList<BancoServico::DigitalEnviar> BancoServico::digitaisEnviar(int idColetor)
{
    QSqlQuery& q = Consulta(*this, SqlFila(QStringLiteral(", d.tipoequipamento, d.digital, d.dedo, d.iddigital"),
                                           QStringLiteral(" and c.usadigital = 'S' inner join tbdigitais d on "
                                                          "d.idcolaborador = c.idcolaborador"),
                                           QStringLiteral("ENVIAR"),
                                           QStringLiteral("pis, idcolaborador, dedo, iddigital")))
                       .valor(QStringLiteral(":pcodigocoletor"), QString::number(idColetor))
                       .executa(QStringLiteral("ler as digitais a enviar"));
    QList<DigitalEnviar> lista;
    while (q.next())
        lista.append({ColaboradorDaFila(q), q.value(5).toString(), q.value(6).toByteArray()});
    return lista;
}

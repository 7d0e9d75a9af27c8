#pragma once

#include "core/db/MotorBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "operations/colaboradores/ListaColaboradores.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// One worker's database connection, shared by the clock connections it serves. It
// opens on first use and again after the server was lost. The service's statements
// run here; a failing one throws ErroBanco naming its step.
class BancoServico
{
public:
    // `nome`: the Qt connection name, one per worker thread. `idadeGatilhosMs`: how long
    // the check of the list count's triggers holds (versaoListas).
    BancoServico(QString nome, ParametrosConexao parametros, QString agoraServidor,
                 qint64 idadeGatilhosMs = IdadeGatilhosMs);
    ~BancoServico();
    BancoServico(const BancoServico&) = delete;
    BancoServico& operator=(const BancoServico&) = delete;

    // The open connection; throws ErroBanco when it cannot open.
    QSqlDatabase banco();
    bool aberto() const;
    // The Qt connection name, for classes that open their own queries on it.
    const QString& nome() const { return nome_; }
    const MotorBanco& motor() const;

    struct Relogio
    {
        int idColetor = 0;
        int idEmpresa = 0; // 0: no company link
        QString numeroREP;
        bool filtraMesmaEmpresa = false;
        QString ip; // tbcoletor.ip: where the clock is
        bool ipDinamico = false; // tbcoletor.ipdinamico "S": where its url points
        QString url;
        QString mac;
    };
    // Every clock of tbconfigrepsup with its tbcoletor row and its first company (0 when
    // it has none), for the identification of clocks.
    QList<Relogio> relogiosCadastrados();
    // The writes below stamp the server's time: with an engine that has none set, they
    // write nothing.
    // Creates the clock's tbconectividade row (status "OK") when it has none.
    void garanteConectividade(int idColetor);
    // dtimekyvrelogio of the company's tbagendamonitora row.
    std::optional<int> intervaloEmpresa(int idEmpresa);
    // A failure of a clock answer: a tblogsincronizador row 'FALHA' and the clock's
    // tbconectividade status 'FALHA'.
    void registraFalha(int idColetor, int codigo, const QString& mensagem);
    // A tblogenviafunc row: status "OK" or "FALHA".
    void gravaLogUsuario(int idColetor, int idColaborador, const QString& acao, bool ok,
                         const QString& motivo);

    // AFD collection.
    // The first NSR from 1 on that the clock has not stored.
    int primeiroNsrFaltante(int idColetor);
    // A batch of records into tbafd with the server's time of collection, through the
    // one record store (a duplicate NSR is skipped; any other failure stores nothing
    // of the batch and throws).
    void gravaRegistros(int idColetor, const QList<RegistroAFD>& registros);
    // Runs `trabalho` on the open connection (the collection rule's own statements); a
    // lost connection is closed so that the next use opens it again. Throws what
    // `trabalho` throws, ErroBanco when the connection cannot open.
    void usaConexao(const std::function<void(const QSqlDatabase&)>& trabalho);
    // The record count the clock reported: tbconectividade status 'OK' and
    // nsrultimopontorep.
    void gravaQuantidadeRelogio(int idColetor, int quantidade);
    // A stored batch: a tblogsincronizador row 'OK' with its first and last NSR, and
    // tbconectividade 'OK' with nsrultimopontokyv (`ultimoNsr` 0: left as it is).
    void gravaLote(int idColetor, int nsrInicial, int nsrFinal, int ultimoNsr);
    // A cycle with nothing to collect: a tblogsincronizador row 'SEM BATIDAS' and
    // tbconectividade 'OK', with nsrultimopontorep when the clock's count is given. Once
    // adiaGravacoes() was called the two writes wait for descarrega(), and a failure of
    // theirs reaches `aoFalhar` then; before, they run now and a failure throws.
    using AoFalhar = std::function<void(const ErroSistema&)>;
    void gravaSemBatidas(int idColetor, std::optional<int> quantidade = std::nullopt, AoFalhar aoFalhar = {});
    // From now on the writes of cycles with nothing to collect wait; `agenda` is called
    // when the first one waits, so that the owner calls descarrega() soon.
    void adiaGravacoes(std::function<void()> agenda);
    // Writes what waits: one insert and one update for up to LoteAdiado cycles. Throws
    // nothing. Every other write of the two tables and the end of the connection run it
    // first, so the rows keep their order.
    void descarrega();
    static constexpr int LoteAdiado = 50;

    // Employees.
    // The employee list rule of the clock with the service's words and differences, in
    // one statement.
    QList<TListaColaboradores> listaColaboradores(int idColetor);
    // The count of the changes to the tables the list rule reads, read again once
    // IdadeFilasMs old; none when it cannot be read or cannot be trusted (a database
    // without its table or any of its triggers, as a restore of a backup without them
    // leaves it), and then the lists are built every cycle. The triggers are looked for
    // again once the last look is `idadeGatilhosMs` old: a count read meanwhile trusts it.
    std::optional<qint64> versaoListas();
    static constexpr qint64 IdadeGatilhosMs = 60000;
    // The tbreferencia codes of the employee.
    QStringList codigosReferencia(int idColaborador);
    // The clock holds the PIS: its tbcolabrep row gets reenviar 'N', or is inserted so
    // when missing; its other columns stay. One transaction.
    void confirmaColaborador(const QString& pis, int idColetor);
    // The clock no longer holds the PIS: its tbcolabrep row goes.
    void removeColaborador(const QString& pis, int idColetor);

    // Fingerprint queues.
    struct ColaboradorRecolher
    {
        int idColaborador = 0;
        QString matricula;
        QString nome;
        QString pis;
        // The queue's row names his PIS, which the clock names no single employee by
        // (SqlDonoDoPis): every employee of the PIS comes so, and none may be served.
        bool pisAmbiguo = false;
    };
    // The rows of the clock's two queues, before the joins of the queries below: a
    // queue counted 0 is empty. Both queues of every clock are counted in one statement,
    // run again once the counts are IdadeFilasMs old: however many clocks fall due, a
    // worker reads them at most once a second, and a row queued now is seen that much
    // later.
    struct FilasBiometria
    {
        qint64 recolher = 0;
        qint64 enviar = 0;
    };
    FilasBiometria filasBiometria(int idColetor);
    static constexpr qint64 IdadeFilasMs = 1000;
    // The employees whose templates the clock is to hand over ('RECOLHER'), by name: of
    // each row, the employee the clock names by its PIS, or every employee of the PIS
    // when it names no single one.
    QList<ColaboradorRecolher> digitaisRecolher(int idColetor);
    // tbcolabrep.acaobiometria of the PIS on the clock.
    void marcaBiometria(const QString& pis, int idColetor, const QString& acao);
    // Received templates stored as the employee's "PRISMA" ones, with the queue marks
    // (the clock 'RECEBIDA', his other clocks 'ENVIAR'), in one transaction.
    void gravaDigitaisRecebidas(int idColetor, int idColaborador,
                                const Prisma::DigitaisColaborador& recebidas);
    struct DigitalEnviar
    {
        ColaboradorRecolher colaborador;
        QString tipoEquipamento;
        QByteArray digital;
    };
    // The stored templates of the employees whose templates the clock is to receive
    // ('ENVIAR') and who use fingerprints, one row per template, by PIS, employee and
    // finger; of each queue row, as digitaisRecolher.
    QList<DigitalEnviar> digitaisEnviar(int idColetor);

private:
    class Consulta;
    class ConsultaComIds;
    // Runs `trabalho` on the connection; a lost connection is closed so that the next
    // use opens it again.
    template <typename F> auto naConexao(F&& trabalho);
    // Every trigger of the list count is there, as last seen (versaoListas).
    bool gatilhosCompletos();
    // Closes the connection and drops its prepared statements.
    void fecha();
    // A statement failed at `passo`: a lost connection is closed; throws ErroBanco.
    [[noreturn]] void falha(const QString& passo, const QSqlError& erro);
    struct SemBatidasAdiado
    {
        int idColetor = 0;
        std::optional<int> quantidade;
        AoFalhar aoFalhar;
    };
    // The rows of up to LoteAdiado cycles; `falhou` gets each cycle whose writes failed.
    using Falhou = std::function<void(const SemBatidasAdiado&, const ErroSistema&)>;
    void gravaLoteSemBatidas(const std::vector<SemBatidasAdiado>& lote, const Falhou& falhou);

    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> preparadas_; // on the open connection
    std::unique_ptr<QSqlQuery> texto_;                                   // its statements run as text
    std::unordered_map<int, FilasBiometria> filas_;                      // by clock, the non-empty ones
    QElapsedTimer filasLidas_;
    std::optional<qint64> versaoListas_;
    QElapsedTimer versaoLida_;
    qint64 idadeGatilhosMs_;
    bool gatilhosCompletos_ = false;
    QElapsedTimer gatilhosVistos_;
    std::function<void()> agendaDescarga_;
    std::vector<SemBatidasAdiado> adiados_;
    QString nome_;
    ParametrosConexao parametros_;
    QString agoraServidor_;
};

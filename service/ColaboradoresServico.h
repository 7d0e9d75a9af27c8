#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <optional>

class TSockThread;
struct TListaColaboradores;

// One pending employee operation of the connected clock.
struct TOperacao
{
    int idcolaborador = 0;
    QString nome;
    QString pis;
    QString matricula;
    QString operacao; // "INCLUIR", "ALTERAR" or "EXCLUIR"
    bool usadigital = false;
};

// Task A of a clock connection: the employee list rule of the clock (with the
// service's words and differences) gives the operations to send, one EU request each.
// Inclusions and deletions are always sent, a change only when tbcolabrep marks it
// for resending. After code 0 the clock's tbcolabrep row is kept with reenviar 'N'
// (a deletion removes it, as does code 22 to a deletion); any other code leaves it, so
// the operation comes back at the next cycle. A deletion refused five times is not sent
// again for the rest of the connection. Names lose accents, separators and control
// characters; a PIS, matricula or code holding one is not sent ('FALHA' log row).
// Every send leaves a tblogenviafunc row. An employee whose PIS names another
// employee on the clock, or no single one (TListaColaboradores::recusa), is not sent:
// the refusal goes to the program's log (bounded) and, once per connection, a 'FALHA'
// row. A list that came out with nothing to send is built again only once the tables
// it reads changed (BancoServico::versaoListas).
class ColaboradoresServico
{
public:
    explicit ColaboradoresServico(TSockThread& conexao);

    // Builds the lists; sends the first operation. True when a request went.
    bool iniciaCiclo();
    void MontaListaColaboradores();
    const QList<TOperacao>& ListaOperacoes() const { return listaOperacoes_; }

    // "Inclusão", "Alteração", "Exclusão"; empty for any other word.
    static QString DescricaoOperacao(const QString& operacao);

private:
    // Sends the first operation that can go; false when none is left.
    bool EnviaColaboradores();
    void RemovePrimeiraOperacao();
    void respostaEnvio(const QByteArray& payload);
    void terminaCiclo();
    // Logs the pending operation of an employee the clock does not name by his PIS.
    void recusa(const TListaColaboradores& colaborador);

    TSockThread& conexao_;
    QList<TOperacao> listaOperacoes_;
    QHash<int, int> tentativasExclusao_;       // sends of a refused deletion, by employee
    QSet<int> recusados_;                      // employees refused, with their 'FALHA' row
    std::optional<qint64> versaoSemOperacoes_; // of the tables, when the last list had nothing to send
};

#include "bench/BancoBench.h"
#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "core/schema/Esquema.h"
#include "core/util/Erros.h"
#include "operations/colaboradores/ListaColaboradores.h"
#include "registers/bloqueios/InatividadeColaboradores.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

// The database side of the clock service and of the inactivity check at scale: 10,000
// employees, 10,000 clocks, 1,000,000 stored AFD lines and 100,000 7X punches. The
// employee list rule of one clock as the service builds it every cycle, and the
// inactivity check ("Filtrar", 45 days), each without the schema's lookup indexes
// (argument 0) and with them (1): the benchmark drops or creates them first. Runs
// against the database server of scripts/db.sh (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_USER,
// KYV_DB_PASSWORD) in a database of its own.

namespace {

constexpr int Colaboradores = 10'000;
constexpr int Relogios = 10'000;
constexpr int LinhasAFDPorRelogio = 100;  // 1,000,000 in all
constexpr int RelogiosPorColaborador = 5; // 50,000 employees sent to clocks
constexpr int Empresas = 100;
constexpr int Departamentos = 500;
constexpr int RegistrosPorRelogio7X = 100; // one clock in ten is a 7X
constexpr int RelogiosPorIteracao = 200;
constexpr int LinhasPorInsercao = 2000;

const QDate Hoje(2026, 3, 20);
QString NomeBanco;

// Inserts the rows that `linha` gives for 0 .. quantas - 1, many per statement.
template <class Linha> bool Insere(const QString& inicio, int quantas, Linha linha)
{
    QStringList valores;
    for (int i = 0; i < quantas; ++i) {
        valores << linha(i);
        if (valores.size() == LinhasPorInsercao || i == quantas - 1) {
            if (!Executa(inicio + valores.join(u',')))
                return false;
            valores.clear();
        }
    }
    return true;
}

// Clock n (1-based): a CLASS clock (found by its REP number) when n ends in 0, a 7X
// when it ends in 5, a PRISMA otherwise.
QString Modelo(int n)
{
    return n % 10 == 0   ? QStringLiteral("CLASS")
           : n % 10 == 5 ? QStringLiteral("7X")
                         : QStringLiteral("PRISMA");
}
QString CodigoColetor(int n)
{
    return n % 10 == 0 ? QStringLiteral("9%1").arg(n, 16, 10, QLatin1Char('0')) : QString::number(n);
}
QString Pis(int colaborador)
{
    return QString::number(100000000000LL + colaborador);
}
QString Cpf(int colaborador)
{
    return QString::number(50000000000LL + colaborador);
}
// The k-th clock of an employee (1-based ids).
int RelogioDe(int colaborador, int k)
{
    return (colaborador * 7 + k * 1997) % Relogios + 1;
}
// The employee whose clock number (linha mod 5) is clock n: each line of a clock names
// one of the employees sent to it.
static_assert(Colaboradores == Relogios, "employee ids are taken modulo the clocks");
int ColaboradorDaLinha(int relogio, int linha)
{
    const qint64 k = linha % RelogiosPorColaborador;
    // colaborador * 7 = relogio - 1 - k * 1997 (mod 10,000), and 7 * 7143 = 1 (mod 10,000).
    const qint64 resto = ((relogio - 1 - k * 1997) % Relogios + Relogios) % Relogios;
    const int colaborador = int(resto * 7143 % Relogios);
    return colaborador == 0 ? Relogios : colaborador;
}

// A type-3 line of clock n: 1510 on a PRISMA, 671 on a CLASS; dated within 100 days,
// or for one employee in three between 46 and 100 days ago (he is listed as inactive).
QString LinhaAFD(int relogio, int nsr)
{
    const int colaborador = ColaboradorDaLinha(relogio, nsr);
    const int dias = (relogio + nsr * 13) % 100;
    const QDateTime quando(Hoje.addDays(-(colaborador % 3 == 0 ? 46 + dias % 54 : dias)), QTime(8, nsr % 60));
    const QString nsr9 = QString::number(nsr).rightJustified(9, u'0');
    if (relogio % 10 == 0)
        return nsr9 + u'3' + quando.toString(QStringLiteral("yyyy-MM-ddTHH:mm:00")) +
               QStringLiteral("-0300") + Cpf(colaborador).rightJustified(12, u'0') + QStringLiteral("11AB");
    return nsr9 + u'3' + quando.toString(QStringLiteral("ddMMyyyyHHmm")) +
           Pis(colaborador).rightJustified(12, u'0');
}

bool Povoa()
{
    const QString enviado = Hoje.addDays(-60).toString(Qt::ISODate);
    return Insere(QStringLiteral("insert into tbempresa (idempresa, razaosocial) values "), Empresas,
                  [](int i) { return QStringLiteral("(%1, 'EMPRESA %1')").arg(1001 + i); }) &&
           Insere(
               QStringLiteral("insert into tbcoletor (idcoletor, descricao, tipoequipamento, codigocoletor, "
                              "ativo, filtramesmaempresa) values "),
               Relogios,
               [](int i) {
                   return QStringLiteral("(%1, 'RELOGIO %1', '%2', '%3', 'S', 'S')")
                       .arg(i + 1)
                       .arg(Modelo(i + 1), CodigoColetor(i + 1));
               }) &&
           Insere(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values "), Relogios,
                  [](int i) { return QStringLiteral("(%1, %2)").arg(1001 + i % Empresas).arg(i + 1); }) &&
           Insere(QStringLiteral("insert into tbdeptocoletor (iddepto, idcoletor) values "), Relogios,
                  [](int i) { return QStringLiteral("(%1, %2)").arg(1 + i % Departamentos).arg(i + 1); }) &&
           Insere(QStringLiteral(
                      "insert into tbcolaborador (idcolaborador, matricula, nome, pis, cpf, idempresa, "
                      "iddepto, usadigital, demitido, verificainatividade) values "),
                  Colaboradores,
                  [](int i) {
                      return QStringLiteral("(%1, '%1', 'COLABORADOR %1', '%2', '%3', %4, %5, 'S', 'N', 'S')")
                          .arg(i + 1)
                          .arg(Pis(i + 1), Cpf(i + 1))
                          .arg(1001 + (i * 3) % Empresas)
                          .arg(1 + (i * 11) % Departamentos);
                  }) &&
           Insere(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values "),
                  Colaboradores * RelogiosPorColaborador,
                  [](int i) {
                      const int c = i / RelogiosPorColaborador + 1;
                      return QStringLiteral("(%1, %2)").arg(c).arg(RelogioDe(c, i % RelogiosPorColaborador));
                  }) &&
           Insere(
               QStringLiteral("insert into tbcolabrep (pis, codigocoletor, datahora, acaobiometria) values "),
               Colaboradores * RelogiosPorColaborador,
               [&enviado](int i) {
                   const int c = i / RelogiosPorColaborador + 1;
                   return QStringLiteral("('%1', '%2', '%3 08:00:00', %4)")
                       .arg(Pis(c), CodigoColetor(RelogioDe(c, i % RelogiosPorColaborador)), enviado,
                            i % 50 == 0 ? QStringLiteral("'RECOLHER'") : QStringLiteral("null"));
               }) &&
           Insere(QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor) values "),
                  Colaboradores / 100,
                  [](int i) {
                      const int c = i * 100 + 1;
                      return QStringLiteral("(%1, %2)").arg(c).arg(RelogioDe(c, 0));
                  }) &&
           Insere(QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values "),
                  Relogios * LinhasAFDPorRelogio,
                  [](int i) {
                      const int relogio = i / LinhasAFDPorRelogio + 1;
                      return QStringLiteral("(%1, %2, '%3')")
                          .arg(relogio)
                          .arg(i % LinhasAFDPorRelogio + 1)
                          .arg(LinhaAFD(relogio, i % LinhasAFDPorRelogio + 1));
                  }) &&
           Insere(QStringLiteral("insert into tbregistro (idcoletor, idcolaborador, datahora) values "),
                  Relogios / 10 * RegistrosPorRelogio7X, [](int i) {
                      const int relogio = (i / RegistrosPorRelogio7X) * 10 + 5;
                      return QStringLiteral("(%1, %2, '%3 09:00:00')")
                          .arg(relogio)
                          .arg(ColaboradorDaLinha(relogio, i))
                          .arg(Hoje.addDays(-(i % 100)).toString(Qt::ISODate));
                  });
}

bool CriaBanco()
{
    return AbreServidor(QStringLiteral("bench_consultas")) && CriaBancoComEsquema(NomeBanco) && Povoa() &&
           Executa(QStringLiteral("analyze table tbcolaborador, tbcolabrep, tbcolabcoletor, "
                                  "tbcolabcoletorbloq, tbcoletor, tbempresarep, tbdeptocoletor, "
                                  "tbafd, tbregistro"));
}

// The schema's lookup indexes, dropped or created.
bool ComIndices(bool com)
{
    for (const Esquema::Indice& i : Esquema::Indices()) {
        if (!Executa(QStringLiteral("drop index if exists %1 on %2").arg(i.nome, i.tabela)) ||
            (com && !Executa(i.sqlCriacao())))
            return false;
    }
    return true;
}

void BM_RegraDaLista(benchmark::State& state)
{
    if (!ComIndices(state.range(0) != 0)) {
        state.SkipWithError("indexes");
        return;
    }
    const PalavrasOperacao palavras{QStringLiteral("INCLUIR"), QStringLiteral("ALTERAR"),
                                    QStringLiteral("EXCLUIR"), QStringLiteral("NADA")};
    int relogio = 0;
    qint64 colaboradores = 0;
    for (auto _ : state) {
        for (int i = 0; i < RelogiosPorIteracao; ++i) {
            relogio = relogio % Relogios + 97; // spread over the clocks
            ListaColaboradoresREP lista(Conexao(), MotorBanco::exige(TiposBanco::MySQL), palavras,
                                        OpcoesLista::Servico());
            lista.IdColetor = relogio % Relogios + 1;
            lista.FiltraMesmaEmpresa = QStringLiteral("S");
            try {
                lista.GeraLista();
            } catch (const ErroSistema& e) {
                state.SkipWithError(e.mensagem().toStdString().c_str());
                return;
            }
            colaboradores += lista.ListaColaboradores().size();
        }
    }
    state.SetItemsProcessed(state.iterations() * RelogiosPorIteracao);
    state.counters["employees_per_clock"] =
        double(colaboradores) / double(state.iterations() * RelogiosPorIteracao);
}
BENCHMARK(BM_RegraDaLista)->ArgName("indices")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Inatividade(benchmark::State& state)
{
    if (!ComIndices(state.range(0) != 0)) {
        state.SkipWithError("indexes");
        return;
    }
    qint64 linhas = 0;
    for (auto _ : state) {
        try {
            linhas = InatividadeColaboradores(Banco()).Lista(45, Hoje).size();
        } catch (const ErroSistema& e) {
            state.SkipWithError(e.mensagem().toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(linhas);
}
BENCHMARK(BM_Inatividade)
    ->ArgName("indices")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    NomeBanco = QStringLiteral("kyvb_consultas_%1").arg(QCoreApplication::applicationPid());
    int resultado = 1;
    if (CriaBanco()) {
        benchmark::RunSpecifiedBenchmarks();
        resultado = 0;
    }
    DescartaBanco(NomeBanco);
    benchmark::Shutdown();
    return resultado;
}

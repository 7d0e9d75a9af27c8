/*
 * Works out, for one clock, which employees it should hold and what operation each needs, or else
 * lists one company's employees. The first part of the code builds SQL text, and the class runs it
 * and turns the rows into entries (lista_), then into display rows (linhas_) and a status line.
 * For a clock, the authorised rows are read first, then the blocked and the inserted ones, because
 * the later readers look up entries the earlier ones left. Operations are set only after all
 * three, and marks and display rows depend on those operations.
 */
#include "operations/colaboradores/ListaColaboradores.h"

#include "core/data/ColaboradorDoRelogio.h"
#include "core/data/Dataset.h"
#include "core/db/MotorBanco.h"

#include <algorithm>
#include <utility>

namespace {

// Has no leading "where" or "and", which the caller adds to suit its statement. It names
// tbcolaborador, so it must stand inside a block that selects from that table, not around a
// derived one.
const QString FiltroDigitais =
    QStringLiteral("tbcolaborador.idcolaborador in (select distinct idcolaborador from tbdigitais)");

// Whom the clock names by the employee's PIS (SqlDonoDoPis), as the column donopis.
QString ColunaDonoDoPis()
{
    return SqlDonoDoPis(QStringLiteral("tbcolaborador"), QStringLiteral(":pidcoletor")) +
           QStringLiteral(" as donopis");
}

// The columns every block of the authorised list selects, with tbcolabrep.reenviar for
// the clock service.
QString ColunasAutorizados(const OpcoesLista& opcoes)
{
    // The two "case" columns turn a left join that found nothing into 'N', so every block using
    // these columns must join tbcolabrep and tbcolabcoletorbloq under those names.
    return QStringLiteral("select tbcolaborador.idcolaborador, tbcolaborador.pis, tbcolaborador.cpf, "
                          "tbcolaborador.matricula, "
                          "tbcolaborador.nome, tbcolaborador.iddepto, "
                          "case when tbcolabrep.pis is null then 'N' else 'S' end as estanorelogio, "
                          "case when tbcolabcoletorbloq.idcolaborador is null then 'N' else 'S' end as "
                          "suspensopararelogio, "
                          "tbcolaborador.demitido, tbcolaborador.proximidade, tbcolaborador.usadigital, ") +
           ColunaDonoDoPis() + (opcoes.leReenviar ? QStringLiteral(", tbcolabrep.reenviar ") : QStringLiteral(" "));
}

// The name filter of a statement, with the words that lead it.
QString FiltroNome(const MotorBanco& motor, const OpcoesLista& opcoes, const QString& antes)
{
    // When the filter is off, the text has no :ppesquisa at all, and abre then does not bind it;
    // both must test the same option.
    return opcoes.filtraNome ? antes + QStringLiteral("(nome like :ppesquisa") + motor.clausulaEscape() + u')'
                             : QString();
}

// The two left joins of blocks B and C.
QString JuncoesDoRelogio()
{
    return QStringLiteral(
        "left join tbcolabrep on (tbcolabrep.pis = tbcolaborador.pis and tbcolabrep.codigocoletor = "
        ":pidcoletor) "
        "left join tbcolabcoletorbloq on (tbcolabcoletorbloq.idcolaborador = tbcolaborador.idcolaborador and "
        "tbcolabcoletorbloq.idcoletor = :pidcoletor) ");
}

// With bloco 0 the column "bloco" is not read, since the separate statements do not select it.
bool NoBloco(const Dataset& d, int bloco)
{
    return bloco == 0 || d.inteiro(QStringLiteral("bloco")) == bloco;
}

// Only an exact "S" counts as yes; an empty value or any other text is no.
bool Sim(const Dataset& d, const char* campo)
{
    return d.texto(QLatin1String(campo)) == u"S";
}

// Whom the clock names by the row's PIS: 'S' the row's employee, 'N' another, 'A' nobody.
QString DonoDoPis(const Dataset& d)
{
    return d.texto(QStringLiteral("donopis"));
}

// Reads just the columns that the clock statements and the company statement share; cpf and
// donopis exist only in the former and are read in EntradaDoRelogio.
TListaColaboradores Entrada(const Dataset& d)
{
    TListaColaboradores e;
    e.idcolaborador = d.inteiro(QStringLiteral("idcolaborador"));
    e.nome = d.texto(QStringLiteral("nome"));
    e.matricula = d.texto(QStringLiteral("matricula"));
    e.pis = d.texto(QStringLiteral("pis"));
    e.proximidade = d.texto(QStringLiteral("proximidade"));
    e.usadigital = Sim(d, "usadigital");
    e.demitido = Sim(d, "demitido");
    return e;
}

// The employee of a row of the clock's list, with why nothing may be sent for him.
TListaColaboradores EntradaDoRelogio(const Dataset& d)
{
    TListaColaboradores e = Entrada(d);
    e.cpf = d.texto(QStringLiteral("cpf"));
    const QString dono = DonoDoPis(d);
    if (dono == u"N")
        e.recusa = QStringLiteral("o PIS é de outro colaborador neste relógio");
    else if (dono != u"S")
        e.recusa = QStringLiteral("o PIS é de mais de um colaborador, e não de um só de empresa do relógio");
    return e;
}

// The clock's row of the PIS is the employee's, or no single employee's: not another's.
bool NoRelogio(const Dataset& d)
{
    // With a clock row present but donopis 'N' this is false, so an authorised employee gets the
    // inclusion word, while his recusa still keeps him out of the rows shown.
    return Sim(d, "estanorelogio") && DonoDoPis(d) != u"N";
}

// The list row of an employee: its name, numbers and template use, nothing sent yet.
LinhaColaborador LinhaDaEntrada(const TListaColaboradores& e, const QString& proximidade)
{
    LinhaColaborador linha;
    linha.idcolaborador = e.idcolaborador;
    linha.nome = e.nome;
    linha.matricula = e.matricula;
    linha.proximidade = proximidade;
    linha.pis = e.pis;
    linha.verificaDigital = e.usadigital ? QStringLiteral("Sim") : QStringLiteral("Não");
    return linha;
}

} // namespace

std::optional<QString> ProximidadeExibida(const QString& armazenada)
{
    // Only a length of exactly six is converted, so an empty value comes back unchanged.
    if (armazenada.size() != 6)
        return armazenada;
    // Decimal digits are hexadecimal too: "123456" passes and is shown as 18 followed by 13398,
    // "1813398".
    const bool hexadecimal = std::all_of(armazenada.cbegin(), armazenada.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
    if (!hexadecimal)
        return std::nullopt;
    // Neither part is padded with zeros: "FF0001" gives 255 and 1, so "2551". The digits were
    // checked above, so the conversions need no success flag.
    return QString::number(armazenada.left(2).toUInt(nullptr, 16)) +
           QString::number(armazenada.mid(2).toUInt(nullptr, 16));
}

namespace SqlListaColaboradores {

namespace {

// The clock's companies: always, with the clock's own filtramesmaempresa, or only when
// the caller says so.
enum class MesmaEmpresa
{
    Nao,
    Sim,
    PeloColetor
};

// The authorised list without its order.
QString CorpoAutorizados(const MotorBanco& motor, MesmaEmpresa mesmaEmpresa, bool soDigitais,
                         const OpcoesLista& opcoes)
{
    // The first two blocks have no "where" of their own, so the template filter brings it; the
    // department block already has one and takes the filter with "and".
    const QString ondeDigitais = soDigitais ? QStringLiteral("where ") + FiltroDigitais + u' ' : QString();
    QStringList blocos;
    // Employees of the companies tied to the clock, if the clock is active. With PeloColetor the
    // %5 part adds the test of filtramesmaempresa to the join, so for a clock without 'S' this
    // block yields no rows and the caller need not know the setting beforehand. Column is compared
    // with column here, hence the conversion of both sides to text.
    if (mesmaEmpresa != MesmaEmpresa::Nao)
        blocos << QStringLiteral("/*Mesma Empresa*/ ") + ColunasAutorizados(opcoes) +
                      QStringLiteral(
                          "from tbcolaborador "
                          "inner join tbempresarep on (tbempresarep.idempresa = tbcolaborador.idempresa and "
                          "tbempresarep.idcoletor = :pidcoletor) "
                          "inner join tbcoletor on (tbcoletor.idcoletor = tbempresarep.idcoletor and "
                          "tbcoletor.ativo = 'S'%5) "
                          "left join tbcolabrep on (tbcolabrep.pis = tbcolaborador.pis and %1 = %2) "
                          "left join tbcolabcoletorbloq on (tbcolabcoletorbloq.idcolaborador = "
                          "tbcolaborador.idcolaborador and %3 = %4) ")
                          .arg(motor.comoTexto20(QStringLiteral("tbcolabrep.codigocoletor")),
                               motor.comoTexto20(QStringLiteral("tbcoletor.idcoletor")),
                               motor.comoTexto20(QStringLiteral("tbcolabcoletorbloq.idcoletor")),
                               motor.comoTexto20(QStringLiteral("tbcoletor.idcoletor")),
                               mesmaEmpresa == MesmaEmpresa::PeloColetor
                                   ? QStringLiteral(" and tbcoletor.filtramesmaempresa = 'S'")
                                   : QString()) +
                      ondeDigitais;
    // The inner join on tbcolabcoletor is what authorises: an employee named there for this clock
    // is taken whatever his company.
    blocos << QStringLiteral("/*Outra Empresa, mas autorizados no relogio*/ ") + ColunasAutorizados(opcoes) +
                  QStringLiteral(
                      "from tbcolaborador "
                      "left join tbcolabrep on (tbcolabrep.pis = tbcolaborador.pis and "
                      "tbcolabrep.codigocoletor = :pidcoletor) "
                      "inner join tbcolabcoletor on (tbcolabcoletor.idcolaborador = "
                      "tbcolaborador.idcolaborador and tbcolabcoletor.idcoletor = :pidcoletor) "
                      "left join tbcolabcoletorbloq on (tbcolabcoletorbloq.idcolaborador = "
                      "tbcolaborador.idcolaborador and tbcolabcoletorbloq.idcoletor = :pidcoletor) ") +
                  ondeDigitais;
    // Employees whose department is tied to the clock.
    QString ondeDepto = QStringLiteral(
        "where tbcolaborador.iddepto in (select iddepto from tbdeptocoletor where idcoletor = :pidcoletor) ");
    if (soDigitais)
        ondeDepto += QStringLiteral("and ") + FiltroDigitais + u' ';
    // Leaves out those who have their own tbcolabcoletor row for this clock when the clock also
    // serves a company other than theirs. They are not lost, as the block before selects everyone
    // with such a row.
    ondeDepto += QStringLiteral(
        "and tbcolaborador.idcolaborador not in (select tbcolaborador.idcolaborador from tbcolaborador "
        "inner join tbcolabcoletor on (tbcolabcoletor.idcolaborador = tbcolaborador.idcolaborador and "
        "tbcolabcoletor.idcoletor = :pidcoletor) "
        "inner join tbempresarep on (tbempresarep.idcoletor = :pidcoletor and tbempresarep.idempresa <> "
        "tbcolaborador.idempresa)) ");
    blocos << QStringLiteral("/*Mesmo depto do coletor do coletor*/ ") + ColunasAutorizados(opcoes) +
                  QStringLiteral("from tbcolaborador ") + JuncoesDoRelogio() + ondeDepto;
    // An employee can qualify through more than one block; "union all" keeps those repeats and the
    // outer distinct folds the identical rows into one. The name filter stands outside, so it is
    // written once for all the blocks.
    return QStringLiteral("select distinct * from (") + blocos.join(QStringLiteral("union all ")) +
           QStringLiteral(") autorizados ") + FiltroNome(motor, opcoes, QStringLiteral("where "));
}

} // namespace

QString Autorizados(const MotorBanco& motor, bool mesmaEmpresa, bool soDigitais, const OpcoesLista& opcoes)
{
    // The order is added here and not in the body, because Relogio nests the body in a derived
    // table and orders the whole result itself.
    return CorpoAutorizados(motor, mesmaEmpresa ? MesmaEmpresa::Sim : MesmaEmpresa::Nao, soDigitais, opcoes) +
           QStringLiteral(" order by nome");
}

// The clock's key in the select lists below comes from the joined row, equal to the bound
// one: a bound value selected as a column is cut, on a server-side prepared statement, to
// the width the server gave it at prepare, and the fetch of every row fails.
QString Bloqueados(const MotorBanco& motor, const OpcoesLista& opcoes)
{
    return QStringLiteral(
               "select 'Bloqueados no coletor' as tipo, tbcolaborador.idcolaborador, tbcolaborador.pis, "
               "tbcolaborador.cpf, tbcolaborador.matricula, tbcolaborador.nome, tbcolaborador.iddepto, "
               "tbcolabcoletorbloq.idcoletor as idcoletor, '' as descricao, "
               "case when tbcolabrep.pis is null then 'N' else 'S' end as estanorelogio, "
               "'S' as suspensopararelogio, tbcolaborador.demitido, tbcolaborador.proximidade, "
               "tbcolaborador.usadigital, ") +
           ColunaDonoDoPis() +
           QStringLiteral(
               " from tbcolaborador "
               "inner join tbcolabcoletorbloq on (tbcolabcoletorbloq.idcolaborador = "
               "tbcolaborador.idcolaborador "
               "and "
               "tbcolabcoletorbloq.idcoletor = :pidcoletor) "
               "left join tbcolabrep on (tbcolabrep.pis = tbcolaborador.pis and tbcolabrep.codigocoletor = "
               ":pidcoletor) ") +
           FiltroNome(motor, opcoes, QStringLiteral("where "));
}

// Starts from the clock's own rows (inner join on tbcolabrep), so estanorelogio can be a constant
// 'S'. Authorised and blocked employees can come out as well; leInseridos drops those already in
// the list.
QString InseridosNaoAutorizados(const MotorBanco& motor, const OpcoesLista& opcoes)
{
    return QStringLiteral(
               "/*inseridos, mas não autorizados*/ "
               "select 'Inserido, mas não autorizado' as tipo, tbcolaborador.idcolaborador, "
               "tbcolaborador.pis, "
               "tbcolaborador.cpf, tbcolaborador.matricula, tbcolaborador.nome, tbcolaborador.iddepto, "
               "tbcolabrep.codigocoletor as idcoletor, '' as descricao, 'S' as estanorelogio, "
               "'S' as suspensopararelogio, "
               "tbcolaborador.demitido, tbcolaborador.proximidade, tbcolaborador.usadigital, ") +
           ColunaDonoDoPis() +
           QStringLiteral(
               " from tbcolaborador "
               "inner join tbcolabrep on (tbcolabrep.pis = tbcolaborador.pis and tbcolabrep.codigocoletor = "
               ":pidcoletor) ") +
           FiltroNome(motor, opcoes, QStringLiteral("where "));
}

QString Relogio(const MotorBanco& motor, bool soDigitais, const OpcoesLista& opcoes)
{
    // The three inner statements select different columns, and a union needs the same ones in the
    // same order, so each branch picks this common list by name.
    const QString colunas =
        QStringLiteral("idcolaborador, pis, cpf, matricula, nome, estanorelogio, demitido, "
                       "proximidade, usadigital, donopis");
    const QString reenviar = opcoes.leReenviar ? QStringLiteral(", reenviar") : QString();
    // Only the authorised branch has tbcolabrep.reenviar; the other two supply a constant to keep
    // the number of columns equal.
    const QString semReenviar = opcoes.leReenviar ? QStringLiteral(", 'N' as reenviar") : QString();
    // An employee may come out in more than one block, and "union all" keeps those rows, since the
    // readers need to see that an authorised employee is also blocked. All the texts go in through
    // a single arg call, so a percent sign inside an inserted statement is not taken for a place
    // marker.
    return QStringLiteral("select 1 as bloco, %1%2 from (%3) autorizados "
                          "union all select 2 as bloco, %1%4 from (%5) bloqueados "
                          "union all select 3 as bloco, %1%4 from (%6) inseridos "
                          "order by bloco, nome")
        .arg(colunas, reenviar, CorpoAutorizados(motor, MesmaEmpresa::PeloColetor, soDigitais, opcoes),
             semReenviar, Bloqueados(motor, opcoes), InseridosNaoAutorizados(motor, opcoes));
}

// Here the name matches anywhere in the text, but matricula and pis only from their start, hence
// two parameters. The search is part of this statement whatever filtraNome says.
QString Empresa(const MotorBanco& motor, bool soDigitais)
{
    QString sql = QStringLiteral(
        "select tbcolaborador.idcolaborador, tbcolaborador.pis, tbcolaborador.matricula, tbcolaborador.nome, "
        "tbcolaborador.iddepto, tbcolaborador.demitido, tbcolaborador.proximidade, tbcolaborador.usadigital "
        "from tbcolaborador where tbcolaborador.idempresa = :pidempresa ");
    if (soDigitais)
        sql += QStringLiteral("and ") + FiltroDigitais + u' ';
    return sql + QStringLiteral(
                     "and (nome like :ppesquisa%1 or matricula like :ppesquisa1%1 or pis like :ppesquisa1%1)")
                     .arg(motor.clausulaEscape());
}

} // namespace SqlListaColaboradores

// The engine is kept by reference and must outlive this object; the connection is kept by name and
// looked up at each build.
ListaColaboradoresREP::ListaColaboradoresREP(const QString& nomeConexao, const MotorBanco& motor,
                                             PalavrasOperacao palavras, OpcoesLista opcoes)
    : nomeConexao_(nomeConexao), motor_(motor), palavras_(std::move(palavras)), opcoes_(opcoes)
{
}

void ListaColaboradoresREP::DefineRelogio(const Dataset& tbColetor)
{
    // Without a current clock the key becomes 0, which makes AtualizaLista build the company list.
    IdColetor = tbColetor.vazio() ? 0 : tbColetor.inteiro(QStringLiteral("idcoletor"));
    FiltraMesmaEmpresa =
        tbColetor.vazio() ? QString() : tbColetor.texto(QStringLiteral("filtramesmaempresa"));
}

bool ListaColaboradoresREP::AtualizaLista()
{
    if (emAtualizacao_)
        return false;
    emAtualizacao_ = true;
    // Clears the mark on every way out, including an exception from a failed statement; otherwise
    // one failure would make all later requests return false.
    struct Libera
    {
        bool& marca;
        ~Libera() { marca = false; }
    } libera{emAtualizacao_};
    if (IdColetor != 0)
        MontaListaColaboradores();
    else
        MontaListaEmpresa();
    return true;
}

void ListaColaboradoresREP::progresso(const QString& texto) const
{
    if (aoProgresso)
        aoProgresso(texto);
}

// Binds exactly the names the statement contains: the company list takes pidempresa and both
// search texts, a clock statement takes pidcoletor and, if filtered, ppesquisa. A search for "ana"
// becomes "%ana%" in ppesquisa and "ana%" in ppesquisa1, after the operator's own wildcards are
// escaped.
void ListaColaboradoresREP::abre(Dataset& consulta, const QString& sql, bool comEmpresa) const
{
    Parametros parametros;
    if (comEmpresa) {
        parametros.append({QStringLiteral("pidempresa"), IdEmpresa});
        parametros.append({QStringLiteral("ppesquisa1"), motor_.escapaLike(filtro.pesquisa) + u'%'});
    } else {
        // The key is bound as text because it is compared with tbcolabrep.codigocoletor.
        parametros.append({QStringLiteral("pidcoletor"), QString::number(IdColetor)});
    }
    if (comEmpresa || opcoes_.filtraNome)
        parametros.append({QStringLiteral("ppesquisa"), u'%' + motor_.escapaLike(filtro.pesquisa) + u'%'});
    // The caller's function returns a query already executed, so its rows are only loaded and
    // nothing is opened here.
    if (executa) {
        consulta.carregar(executa(sql, parametros));
        return;
    }
    consulta.setSql(sql);
    consulta.limparParametros();
    for (const auto& [nome, valor] : parametros)
        consulta.setParametro(nome, valor);
    consulta.abrir();
}

void ListaColaboradoresREP::MontaListaColaboradores()
{
    GeraLista();
    // Defaults are set only while there are no saved marks, so the operator's choices survive a
    // rebuild. An employee who first appears in a later build has no saved mark and is shown
    // unmarked.
    if (ListaCheck.isEmpty())
        marcaPadrao();
    preencheLinhas();
}

void ListaColaboradoresREP::GeraLista()
{
    // Emptied before the first statement, so a build that throws does not leave the previous
    // clock's rows on view.
    lista_.clear();
    linhas_.clear();
    status_.clear();
    Dataset qyLista(QStringLiteral("qyLista"));
    qyLista.setConexao(nomeConexao_);

    if (opcoes_.consultaUnica) {
        progresso(QStringLiteral("Gerando lista"));
        abre(qyLista, SqlListaColaboradores::Relogio(motor_, filtro.soDigitais, opcoes_), false);
        // One result is read three times, each reader rewinding it and taking its own block; the
        // order must stay 1, 2, 3 as in the separate statements below.
        leAutorizados(qyLista, 1);
        leBloqueados(qyLista, 2);
        leInseridos(qyLista, 3);
        progresso(QStringLiteral("Montando lista de colaboradores"));
        defineOperacoes();
        return;
    }
    progresso(QStringLiteral("Gerando lista de autorizados"));
    // The two rules differ for any value other than "S" and "N": with an empty setting the first
    // leaves the company's employees out and the second takes them.
    const bool mesmaEmpresa =
        opcoes_.mesmaEmpresaSoComS ? FiltraMesmaEmpresa == u"S" : FiltraMesmaEmpresa != u"N";
    abre(qyLista, SqlListaColaboradores::Autorizados(motor_, mesmaEmpresa, filtro.soDigitais, opcoes_),
         false);
    progresso(QStringLiteral("Lista gerada, arquivando..."));
    leAutorizados(qyLista);

    progresso(QStringLiteral("Gerando lista de bloqueados (1)"));
    abre(qyLista, SqlListaColaboradores::Bloqueados(motor_, opcoes_), false);
    progresso(QStringLiteral("Lista bloqueados (1) gerada, arquivando..."));
    leBloqueados(qyLista);

    progresso(QStringLiteral("Gerando lista de bloqueados (2)"));
    abre(qyLista, SqlListaColaboradores::InseridosNaoAutorizados(motor_, opcoes_), false);
    progresso(QStringLiteral("Lista bloqueados (2) gerada, arquivando..."));
    leInseridos(qyLista);

    progresso(QStringLiteral("Montando lista de colaboradores"));
    defineOperacoes();
}

// PIS is required in every case, as it is the key that ties an employee to the clock's rows; CPF
// only when the options ask for it.
bool ListaColaboradoresREP::comDocumentos(const Dataset& d) const
{
    return !d.texto(QStringLiteral("pis")).isEmpty() &&
           (!opcoes_.exigeCpf || !d.texto(QStringLiteral("cpf")).isEmpty());
}

void ListaColaboradoresREP::leAutorizados(Dataset& consulta, int bloco)
{
    for (consulta.primeiro(); !consulta.eof(); consulta.proximo()) {
        if (!NoBloco(consulta, bloco) || !comDocumentos(consulta))
            continue;
        TListaColaboradores e = EntradaDoRelogio(consulta);
        e.estanorelogio = NoRelogio(consulta);
        e.reenviar = opcoes_.leReenviar && Sim(consulta, "reenviar");
        e.autorizado = true;
        e.situacao = QStringLiteral("Autorizado");
        lista_.append(e);
    }
}

// A block overrides an authorisation: an employee already listed keeps his entry, with its clock
// state and recusa, and only loses the authorisation. One not yet listed is added, with autorizado
// left false.
void ListaColaboradoresREP::leBloqueados(Dataset& consulta, int bloco)
{
    const QString bloqueado = QStringLiteral("Bloqueado no coletor");
    for (consulta.primeiro(); !consulta.eof(); consulta.proximo()) {
        if (!NoBloco(consulta, bloco) || !comDocumentos(consulta))
            continue;
        const int i = indicePorId(consulta.inteiro(QStringLiteral("idcolaborador")));
        if (i >= 0) {
            lista_[i].autorizado = false;
            lista_[i].situacao = bloqueado;
            continue;
        }
        TListaColaboradores e = EntradaDoRelogio(consulta);
        e.estanorelogio = NoRelogio(consulta);
        e.situacao = bloqueado;
        lista_.append(e);
    }
}

void ListaColaboradoresREP::leInseridos(Dataset& consulta, int bloco)
{
    for (consulta.primeiro(); !consulta.eof(); consulta.proximo()) {
        const QString pis = consulta.texto(QStringLiteral("pis"));
        // A row of the clock whose PIS names another employee is his.
        if (!NoBloco(consulta, bloco) || pis == u"000000000000" || !comDocumentos(consulta) ||
            DonoDoPis(consulta) == u"N" || indicePorId(consulta.inteiro(QStringLiteral("idcolaborador"))) >= 0)
            continue;
        TListaColaboradores e = EntradaDoRelogio(consulta);
        // The statement joins tbcolabrep, and rows whose PIS names another employee were skipped
        // above, so the clock's row can be taken as present.
        e.estanorelogio = true;
        e.situacao = QStringLiteral("Inserido, mas não autorizado");
        lista_.append(e);
    }
}

// Dismissed or unauthorised employees are deleted if the clock holds them and otherwise need
// nothing; the rest are edited if held and included if not. So a blocked employee on the clock
// gets the exclusion word, and one absent from it gets "nada". Dismissal also replaces the
// situation set by the readers.
void ListaColaboradoresREP::defineOperacoes()
{
    for (TListaColaboradores& e : lista_) {
        if (e.demitido)
            e.situacao = QStringLiteral("Demitido");
        if (e.demitido || !e.autorizado)
            e.operacao = e.estanorelogio ? palavras_.exclusao : palavras_.nada;
        else
            e.operacao = e.estanorelogio ? palavras_.edicao : palavras_.inclusao;
    }
}

// Inclusions and deletions start marked, edits start unmarked but are still saved. Entries with
// nothing to do or with a recusa get no saved mark, which LeMarcacao reads as false.
void ListaColaboradoresREP::marcaPadrao()
{
    for (const TListaColaboradores& e : std::as_const(lista_))
        if (e.operacao != palavras_.nada && e.recusa.isEmpty())
            ListaCheck.append({e.idcolaborador, e.operacao != palavras_.edicao});
}

void ListaColaboradoresREP::preencheLinhas()
{
    int inclusoes = 0;
    int edicoes = 0;
    int exclusoes = 0;
    QStringList deFora;
    QStringList recusados;
    for (const TListaColaboradores& e : std::as_const(lista_)) {
        // An entry whose operation is "nada" matches none of the three and so is never shown.
        const bool filtrada = (e.operacao == palavras_.inclusao && filtro.inclusao) ||
                              (e.operacao == palavras_.edicao && filtro.edicao) ||
                              (e.operacao == palavras_.exclusao && filtro.exclusao);
        // CPF is tested here even when the options let entries without one into the list. The
        // filters come before the two checks below, so the status line does not name an employee
        // the operator has filtered out.
        if (e.pis.isEmpty() || e.cpf.isEmpty() || !filtrada)
            continue;
        if (!e.recusa.isEmpty()) {
            recusados << e.nome.trimmed();
            continue;
        }
        // An unreadable proximidade keeps the employee out of the rows but not out of lista_, so
        // the two lists cannot be matched by position, only by idcolaborador.
        const std::optional<QString> proximidade = ProximidadeExibida(e.proximidade);
        if (!proximidade) {
            deFora << e.nome.trimmed();
            continue;
        }
        LinhaColaborador linha = LinhaDaEntrada(e, *proximidade);
        linha.cpf = e.cpf;
        linha.operacao = e.operacao;
        linha.situacao = e.situacao;
        linha.marcado = LeMarcacao(e.idcolaborador);
        linhas_.append(linha);
        (e.operacao == palavras_.inclusao ? inclusoes
         : e.operacao == palavras_.edicao ? edicoes
                                          : exclusoes)++;
    }
    // Counts cover only rows actually added: with two inclusions shown and a third refused, it
    // says 2 and the third is named after the counts.
    status_ = QStringLiteral("Inclusões:  %1     Edições: %2     Exclusões: %3")
                  .arg(inclusoes)
                  .arg(edicoes)
                  .arg(exclusoes);
    if (!deFora.isEmpty())
        status_ += QStringLiteral("     Proximidade inválida: ") + deFora.join(QStringLiteral(", "));
    if (!recusados.isEmpty())
        status_ += QStringLiteral("     PIS de outro ou de mais de um colaborador: ") +
                   recusados.join(QStringLiteral(", "));
}

// No operation, situation or mark is set, since there is no single clock to compare with. An
// employee with an invalid proximidade stays in lista_ but gets no row.
void ListaColaboradoresREP::MontaListaEmpresa()
{
    lista_.clear();
    linhas_.clear();
    status_.clear();
    Dataset qyLista(QStringLiteral("qyLista"));
    qyLista.setConexao(nomeConexao_);
    progresso(QStringLiteral("Gerando lista"));
    abre(qyLista, SqlListaColaboradores::Empresa(motor_, filtro.soDigitais), true);
    QStringList deFora;
    for (qyLista.primeiro(); !qyLista.eof(); qyLista.proximo()) {
        const TListaColaboradores e = Entrada(qyLista);
        lista_.append(e);
        const std::optional<QString> proximidade = ProximidadeExibida(e.proximidade);
        if (!proximidade) {
            deFora << e.nome.trimmed();
            continue;
        }
        linhas_.append(LinhaDaEntrada(e, *proximidade));
    }
    if (!deFora.isEmpty())
        status_ = QStringLiteral("Proximidade inválida: ") + deFora.join(QStringLiteral(", "));
}

// Returns the first saved mark with this id; an employee without one counts as unmarked.
bool ListaColaboradoresREP::LeMarcacao(int idcolaborador) const
{
    for (const TListaCheck& c : ListaCheck)
        if (c.idcolaborador == idcolaborador)
            return c.marcado;
    return false;
}

// Gives -1 when the employee is not listed, which leBloqueados and leInseridos take as leave to
// add him. It scans the whole list for each row they read.
int ListaColaboradoresREP::indicePorId(int idcolaborador) const
{
    for (int i = 0; i < lista_.size(); ++i)
        if (lista_[i].idcolaborador == idcolaborador)
            return i;
    return -1;
}

#include "registers/importa/ImportacaoColaboradores.h"

#include "core/data/Dataset.h"
#include "core/data/SuspendeRegras.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/prisma/DadosPrisma.h"

#include <QSet>
#include <QSqlQuery>

#include <optional>
#include <utility>

namespace {

// A char column gives its text back without the trailing blanks.
QString ComoGravado(QString nome)
{
    while (nome.endsWith(u' '))
        nome.chop(1);
    return nome;
}

// A PIS or CPF as digits without the zeros on the left: stored and cut values compare
// whatever their padding. Empty for none, or zeros only.
QString Documento(const QString& texto)
{
    QString digitos = Rotinas::ApenasDigitos(texto);
    qsizetype zeros = 0;
    while (zeros < digitos.size() && digitos.at(zeros) == u'0')
        ++zeros;
    return digitos.mid(zeros);
}

// The rows of `achados` among `entre` whose `coluna` holds the document `valor`; none
// for an empty value.
QList<int> ComDocumento(Dataset& achados, const QList<int>& entre, const QString& coluna,
                        const QString& valor)
{
    QList<int> linhas;
    const QString procurado = Documento(valor);
    if (procurado.isEmpty())
        return linhas;
    for (const int i : entre) {
        achados.irPara(i);
        if (Documento(achados.texto(coluna)) == procurado)
            linhas << i;
    }
    return linhas;
}

// The row of `achados` (the employees of the line's matricula) the line names: the only
// one; among several, the one of its PIS, else the one of its CPF among those of its PIS
// (or among all when its PIS is no one's). None when no single one is named.
std::optional<int> ColaboradorDaLinha(Dataset& achados, const ColaboradorLinha& c)
{
    if (achados.registros() == 1)
        return 0;
    QList<int> todos;
    for (int i = 0; i < achados.registros(); ++i)
        todos << i;
    const QList<int> peloPis = ComDocumento(achados, todos, QStringLiteral("pis"), c.pis);
    if (peloPis.size() == 1)
        return peloPis.first();
    const QList<int> peloCpf =
        ComDocumento(achados, peloPis.isEmpty() ? todos : peloPis, QStringLiteral("cpf"), c.cpf);
    if (peloCpf.size() == 1)
        return peloCpf.first();
    return std::nullopt;
}

} // namespace

ImportacaoColaboradores::ImportacaoColaboradores(TdmDados& dados) : dados_(dados) {}

QList<ImportacaoColaboradores::Efeito> ImportacaoColaboradores::Importa(const QStringList& linhas,
                                                                        const LayoutLinha& layout)
{
    const SuspendeRegras suspensas(*dados_.tbcolaborador);
    recusadas_.clear();
    QList<Efeito> efeitos;
    efeitos.reserve(linhas.size());
    for (int i = 0; i < linhas.size(); ++i)
        efeitos << importa(LinhaImportada::Corta(linhas.at(i), layout), i + 1);
    return efeitos;
}

ImportacaoColaboradores::Titulares ImportacaoColaboradores::titulares(const ColaboradorLinha& c) const
{
    const QString pis = Documento(c.pis);
    const QString cpf = Documento(c.cpf);
    Titulares t;
    if (pis.isEmpty() && cpf.isEmpty())
        return t;
    QSqlQuery q = ExecutaSQL(
        dados_.banco(), QStringLiteral("Localizando os colaboradores do PIS e do CPF"),
        QStringLiteral("select idcolaborador, pis, cpf from tbcolaborador where pis in (:ppis, :ppis12, :ppisdigitos) "
                       "or cpf in (:pcpf, :pcpf11, :pcpfdigitos)"),
        {{"ppis", c.pis},
         {"ppis12", pis.rightJustified(12, u'0')},
         {"ppisdigitos", pis},
         {"pcpf", c.cpf},
         {"pcpf11", cpf.rightJustified(11, u'0')},
         {"pcpfdigitos", cpf}});
    while (q.next()) {
        if (!pis.isEmpty() && Documento(q.value(1).toString()) == pis)
            t.doPis << q.value(0).toInt();
        if (!cpf.isEmpty() && Documento(q.value(2).toString()) == cpf)
            t.doCpf << q.value(0).toInt();
    }
    return t;
}

ImportacaoColaboradores::Efeito ImportacaoColaboradores::importa(const ColaboradorLinha& c, int numeroLinha)
{
    const Titulares documentos = titulares(c);
    if (!documentos.doPis.isEmpty() && !documentos.doCpf.isEmpty() &&
        !documentos.doPis.intersects(documentos.doCpf)) {
        recusadas_ << QStringLiteral("Linha %1: o PIS da linha é de um colaborador e o CPF de outro; linha não "
                                     "importada.")
                          .arg(numeroLinha);
        return Efeito::Recusado;
    }
    Dataset& achado = Prisma::Abre(*dados_.qyAchaColaborador, {{"pmat", c.matricula}});
    Dataset& colaborador = *dados_.tbcolaborador;
    const bool semNome = c.nome.trimmed().isEmpty();
    Efeito efeito = Efeito::Incluido;
    if (!achado.vazio()) {
        const std::optional<int> linha = ColaboradorDaLinha(achado, c);
        if (!linha) {
            recusadas_ << QStringLiteral(
                              "Linha %1: a matrícula %2 pertence a mais de um colaborador e o PIS e o "
                              "CPF da linha não indicam um só deles; linha não importada.")
                              .arg(numeroLinha)
                              .arg(c.matricula);
            return Efeito::Recusado;
        }
        achado.irPara(*linha);
        // A PIS or CPF of others, given to him, would name two employees.
        const int id = achado.inteiro(QStringLiteral("idcolaborador"));
        for (const auto& [donos, documento] : {std::pair{&documentos.doPis, QStringLiteral("PIS")},
                                               std::pair{&documentos.doCpf, QStringLiteral("CPF")}}) {
            if (donos->isEmpty() || donos->contains(id))
                continue;
            recusadas_ << QStringLiteral("Linha %1: a matrícula %2 é de um colaborador e o %3 da linha de outro; "
                                         "linha não importada.")
                              .arg(numeroLinha)
                              .arg(c.matricula, documento);
            return Efeito::Recusado;
        }
        if ((semNome || achado.texto(QStringLiteral("nome")) == ComoGravado(c.nome)) &&
            (c.pis.isEmpty() || achado.texto(QStringLiteral("pis")) == c.pis))
            return Efeito::Nenhum;
        Prisma::Abre(colaborador, {{"pidcolaborador", achado.campo(QStringLiteral("idcolaborador"))}});
        colaborador.editar();
        efeito = Efeito::Alterado;
    } else {
        Prisma::Abre(colaborador, {{"pidcolaborador", -1}});
        colaborador.inserir();
        colaborador.setCampo(QStringLiteral("matricula"), c.matricula);
        colaborador.setCampo(QStringLiteral("usadigital"), QStringLiteral("N"));
    }
    // A value the line does not give leaves the stored one.
    if (!semNome || efeito == Efeito::Incluido)
        colaborador.setCampo(QStringLiteral("nome"), c.nome);
    if (!c.pis.isEmpty() || efeito == Efeito::Incluido)
        colaborador.setCampo(QStringLiteral("pis"), c.pis);
    if (!c.cpf.isEmpty() || efeito == Efeito::Incluido)
        colaborador.setCampo(QStringLiteral("cpf"), c.cpf);
    Prisma::Grava(colaborador, c.matricula);
    return efeito;
}

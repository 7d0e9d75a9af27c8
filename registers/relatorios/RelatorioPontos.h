#pragma once

#include "registers/relatorios/RelatorioBandas.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The punches of a period by employee ("Registros de pontos por coletor/colaborador").
namespace RelatorioPontos {

enum class Coletores
{
    Todos,
    Ativos,
    Inativos
};

struct Filtro
{
    QDate inicio;
    QDate fim;
    Coletores coletores = Coletores::Ativos;
    int idColaborador = 0; // 0: every employee
    int idColetor = 0;     // 0: every clock
};

struct Linha
{
    int idcolaborador = 0;
    QString nome;
    QString matricula;
    QString dia;  // dd/MM/yyyy
    QString hora; // HH:mm
    QString descricao;
    QString nomeunidade; // empty for a clock without a unit
};

// The punches from the first day at 00:00 up to (not including) 00:00 of the day after
// the last, ordered by name, matricula, time and clock. Throws ErroBanco.
QList<Linha> Consulta(const QSqlDatabase& banco, const Filtro& filtro);

// The report: one group per employee, one line per punch.
Relatorio Monta(const QList<Linha>& linhas, const Filtro& filtro, const QDateTime& emissao,
                const QString& empresa);

// `razaosocial` of the company, empty when there is none. Throws ErroBanco.
QString RazaoSocial(const QSqlDatabase& banco, int idempresa);

} // namespace RelatorioPontos

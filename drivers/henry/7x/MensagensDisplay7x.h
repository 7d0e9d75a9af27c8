#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The texts a 7X clock shows on its display (two lines of 16 characters): the styles,
// what each style puts in the lines, and the rows of tbmsgpadrao and tbmsgespecificas
// as the component's records. Rows are column name to value.
namespace MensagensDisplay7x {

struct Estilo
{
    int codigo;
    const char* texto;
};

// The five styles in list order: "Desativada", "Matrícula", "Hora/Data",
// "Personalizado", "Saudação".
const QList<Estilo>& Estilos();
// The default message's three: "Desativada", "Hora/Data", "Personalizado".
const QList<Estilo>& EstilosPadrao();
// The position of a code in a list; nullopt when none matches.
std::optional<int> Posicao(const QList<Estilo>& estilos, int codigo);

// What picking a style does to the lines: line 1 gets `linha1` and is locked unless
// `linha1Livre`; line 2 is emptied and locked unless `linha2Livre`.
struct RegraEstilo
{
    QString linha1;
    bool linha1Livre = true;
    bool linha2Livre = true;
};
// The standard messages' rule (a code outside the list changes nothing: nullopt).
std::optional<RegraEstilo> RegraPadrao(int codigo, const QDateTime& agora);
// The add dialog's rule for the style at `posicao` of Estilos().
std::optional<RegraEstilo> RegraEspecifica(int posicao, const QDateTime& agora);
// "hh:nn" and the weekday "dom".."sab" and "dd/mm", blank-separated.
QString Amostra(const QDateTime& agora);
// "Bom dia" from 00:00, "Boa tarde" from 12:00, "Boa noite" from 18:00.
QString Saudacao(const QTime& hora);

// A duration in seconds: a whole number from 0 to 255; throws ErroSistema naming
// `mensagem` otherwise.
quint8 Duracao(const QString& texto, const QString& mensagem);

// The tbmsgpadrao row as the record, and back (the columns a receive writes). Throws
// ErroSistema for a bad entry or exit duration.
SMsgPadrao MsgPadrao(const QVariantMap& linha);
QVariantMap LinhaMsgPadrao(const SMsgPadrao& mensagens);

// The matriculas, each left-filled with "0" to 20 characters (a longer one unchanged),
// one after the other.
QString TextoColaboradores(const QStringList& matriculas);
// A tbmsgespecificas row and its assigned employees' matriculas as the record. Throws
// ErroSistema for a style position, duration or date that does not convert.
SMsgEspecifica MsgEspecifica(const QVariantMap& linha, const QStringList& matriculas);
// The list's "Mensagem", "Data" and "Tempo" of a row.
QString TextoMensagem(const QVariantMap& linha);
QString TextoData(const QVariantMap& linha);

} // namespace MensagensDisplay7x

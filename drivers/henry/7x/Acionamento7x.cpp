/*
 * Turns a bell entry into the column texts of a tbsirene row and back. The eight day flags travel
 * as one array, and the names, member pointers and column names are matched to it by index alone,
 * from 0 for Sunday to 7 for the holiday flag. Reordering one list without the others would move
 * bells to other days with no error raised.
 */
#include "drivers/henry/7x/Acionamento7x.h"

#include "core/util/Erros.h"
#include "drivers/henry/7x/Valores7x.h"

#include <QTime>

namespace Acionamento7x {

namespace {

constexpr std::array<const char*, 8> Nomes = {"Dom ", "Seg ", "Ter ", "Qua ", "Qui ", "Sex ", "Sab ", "Fer "};

std::array<bool SAcionamento::*, 8> Membros()
{
    return {&SAcionamento::domingo, &SAcionamento::segunda, &SAcionamento::terca, &SAcionamento::quarta,
            &SAcionamento::quinta,  &SAcionamento::sexta,   &SAcionamento::sabado, &SAcionamento::feriado};
}

} // namespace

const QStringList& ColunasDias()
{
    static const QStringList colunas = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                                        QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                                        QStringLiteral("sab"), QStringLiteral("fer")};
    return colunas;
}

// Monday and Wednesday set give "Seg Qua ", with the trailing space kept.
QString Descricao(const Dias& dias)
{
    QString descricao = QStringLiteral(""); // stored as an empty text, not null
    for (size_t i = 0; i < dias.size(); ++i) {
        if (dias[i])
            descricao += QLatin1String(Nomes[i]);
    }
    return descricao;
}

Dias DiasDe(const SAcionamento& acionamento)
{
    Dias dias{};
    const auto membros = Membros();
    for (size_t i = 0; i < membros.size(); ++i)
        dias[i] = acionamento.*membros[i];
    return dias;
}

QHash<QString, QString> Linha(const QString& hora, const QString& duracao, const Dias& dias)
{
    // Both texts are checked before the row is built, so a text that does not fit leaves by
    // exception and no partial row is returned.
    Valores7x::CabeNaColuna(QStringLiteral("tbsirene"), QStringLiteral("duracao"), duracao);
    Valores7x::CabeNaColuna(QStringLiteral("tbsirene"), QStringLiteral("hora"), hora);
    QHash<QString, QString> linha = {{QStringLiteral("hora"), hora},
                                     {QStringLiteral("duracao"), duracao},
                                     {QStringLiteral("descricao"), Descricao(dias)}};
    for (size_t i = 0; i < dias.size(); ++i)
        linha.insert(ColunasDias().at(int(i)), Valores7x::Flag(dias[i]));
    return linha;
}

QHash<QString, QString> Linha(const SAcionamento& acionamento)
{
    return Linha(acionamento.hora.toString(QStringLiteral("hh:mm")), QString::number(acionamento.duracao),
                 DiasDe(acionamento));
}

SAcionamento Registro(const std::function<QString(const QString&)>& coluna)
{
    SAcionamento registro;
    const QString hora = coluna(QStringLiteral("hora")).trimmed();
    // The hour may have one or two digits, so "7:05" and "07:05" give the same time. An empty text
    // gives an invalid time and throws below.
    registro.hora = QTime::fromString(hora, QStringLiteral("H:mm"));
    if (!registro.hora.isValid())
        throw ErroSistema(QStringLiteral("'%1' is not a valid time").arg(hora));
    registro.duracao = Valores7x::Byte(coluna(QStringLiteral("duracao")), QStringLiteral("Duração"));
    const auto membros = Membros();
    // Only "S", after trimming, sets a day; an empty text, "N" or a lowercase "s" leaves it off.
    for (size_t i = 0; i < membros.size(); ++i)
        registro.*membros[i] = coluna(ColunasDias().at(int(i))).trimmed() == QLatin1String("S");
    return registro;
}

} // namespace Acionamento7x

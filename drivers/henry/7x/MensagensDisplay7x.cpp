/*
 * Converts the display messages of a 7X clock between database rows, the component's records and
 * the texts that dialogs and lists show. The default, entry and exit messages keep a style as its
 * code, while a specific message keeps it as a position in Estilos(), so the order of that list is
 * part of the stored data. A bad duration, position or date ends in ErroSistema before a record is
 * returned. Apart from the constant lists, the functions share no state and can be called in any
 * order.
 */
#include "drivers/henry/7x/MensagensDisplay7x.h"

#include "core/util/Erros.h"

namespace MensagensDisplay7x {

namespace {

constexpr int Desativada = 190, Matricula = 189, HoraData = 169, Personalizado = 0, Saudacao_ = 179;

// Monday comes first to match QDate::dayOfWeek(), which runs from 1 for Monday to 7 for Sunday;
// Amostra subtracts 1 to get the index.
const char* const DiasDaSemana[] = {"seg", "ter", "qua", "qui", "sex", "sab", "dom"};

QString texto(const QVariantMap& linha, const char* coluna)
{
    return linha.value(QString::fromLatin1(coluna)).toString();
}

SMensagem Mensagem(const QVariantMap& linha, const char* prefixo, bool comDuracao, const char* nome)
{
    const QString p = QString::fromLatin1(prefixo);
    SMensagem m;
    m.estilo = linha.value(p + QStringLiteral("estilo")).toInt();
    m.linha1 = linha.value(p + QStringLiteral("linha1")).toString();
    m.linha2 = linha.value(p + QStringLiteral("linha2")).toString();
    if (comDuracao)
        m.duracao =
            Duracao(linha.value(p + QStringLiteral("duracao")).toString().trimmed(), QString::fromUtf8(nome));
    return m;
}

// Mirror of Mensagem: the column names must stay the same in both, or a row written here would not
// read back.
void Grava(QVariantMap& linha, const SMensagem& m, const char* prefixo, bool comDuracao)
{
    const QString p = QString::fromLatin1(prefixo);
    linha.insert(p + QStringLiteral("estilo"), m.estilo);
    linha.insert(p + QStringLiteral("linha1"), m.linha1);
    linha.insert(p + QStringLiteral("linha2"), m.linha2);
    if (comDuracao)
        linha.insert(p + QStringLiteral("duracao"), QString::number(m.duracao));
}

} // namespace

const QList<Estilo>& Estilos()
{
    // Rows of specific messages store an index into this list, so inserting or moving an entry
    // would change the style of rows already saved.
    static const QList<Estilo> estilos = {{Desativada, "Desativada"},
                                          {Matricula, "Matrícula"},
                                          {HoraData, "Hora/Data"},
                                          {Personalizado, "Personalizado"},
                                          {Saudacao_, "Saudação"}};
    return estilos;
}

const QList<Estilo>& EstilosPadrao()
{
    static const QList<Estilo> estilos = {
        {Desativada, "Desativada"}, {HoraData, "Hora/Data"}, {Personalizado, "Personalizado"}};
    return estilos;
}

std::optional<int> Posicao(const QList<Estilo>& estilos, int codigo)
{
    for (qsizetype i = 0; i < estilos.size(); ++i) {
        if (estilos.at(i).codigo == codigo)
            return int(i);
    }
    return std::nullopt;
}

// Gives 15 characters, as in "08:05 seg 03/02", which fits a 16-character line. `agora` must hold
// a valid date: dayOfWeek() is 0 for an invalid one, and no weekday has index -1.
QString Amostra(const QDateTime& agora)
{
    return agora.toString(QStringLiteral("HH:mm ")) +
           QString::fromLatin1(DiasDaSemana[agora.date().dayOfWeek() - 1]) +
           agora.toString(QStringLiteral(" dd/MM"));
}

QString Saudacao(const QTime& hora)
{
    // Zero-padded "HH:mm" texts sort like the times they show, so comparing text is enough:
    // "17:59" is below "18:00" but not below "12:00" and gives "Boa tarde". The later limit has to
    // be tested first.
    const QString hhnn = hora.toString(QStringLiteral("HH:mm"));
    if (hhnn >= QLatin1String("18:00"))
        return QStringLiteral("Boa noite");
    if (hhnn >= QLatin1String("12:00"))
        return QStringLiteral("Boa tarde");
    return QStringLiteral("Bom dia");
}

std::optional<RegraEstilo> RegraPadrao(int codigo, const QDateTime& agora)
{
    switch (codigo) {
    case Desativada:
        return RegraEstilo{{}, false, false};
    case Matricula:
        return RegraEstilo{QStringLiteral("0000000000000001"), false, true};
    case HoraData:
        // The leading blank brings the 15 characters of Amostra to the full 16 of the line.
        return RegraEstilo{QLatin1Char(' ') + Amostra(agora), false, true};
    case Personalizado:
        return RegraEstilo{{}, true, true};
    case Saudacao_:
        return RegraEstilo{QStringLiteral("Boa tarde"), false, true};
    default:
        return std::nullopt;
    }
}

std::optional<RegraEstilo> RegraEspecifica(int posicao, const QDateTime& agora)
{
    if (posicao < 0 || posicao >= Estilos().size())
        return std::nullopt;
    switch (Estilos().at(posicao).codigo) {
    case Matricula:
        return RegraEstilo{QStringLiteral("000000000001"), false, true};
    case HoraData:
        return RegraEstilo{Amostra(agora), false, true};
    case Saudacao_:
        return RegraEstilo{Saudacao(agora.time()), false, true};
    default:
        return RegraPadrao(Estilos().at(posicao).codigo, agora);
    }
}

quint8 Duracao(const QString& texto, const QString& mensagem)
{
    bool ok = false;
    const int segundos = texto.toInt(&ok);
    // Empty text fails in toInt and so throws too. The upper limit is the largest value the
    // returned quint8 can hold.
    if (!ok || segundos < 0 || segundos > 255)
        throw ErroSistema(QStringLiteral("Duração inválida na mensagem %1: \"%2\" (use de 0 a 255 segundos)")
                              .arg(mensagem, texto));
    return quint8(segundos);
}

SMsgPadrao MsgPadrao(const QVariantMap& linha)
{
    return {Mensagem(linha, "padrao", false, "padrão"), Mensagem(linha, "entrada", true, "de entrada"),
            Mensagem(linha, "saida", true, "de saída")};
}

QVariantMap LinhaMsgPadrao(const SMsgPadrao& mensagens)
{
    QVariantMap linha;
    Grava(linha, mensagens.padrao, "padrao", false);
    Grava(linha, mensagens.entrada, "entrada", true);
    Grava(linha, mensagens.saida, "saida", true);
    return linha;
}

QString TextoColaboradores(const QStringList& matriculas)
{
    QString texto;
    // "123" becomes 17 zeros followed by "123"; the fixed width is what separates one matricula
    // from the next, as no separator is added.
    for (const QString& matricula : matriculas)
        texto += matricula.trimmed().rightJustified(20, QLatin1Char('0'));
    return texto;
}

SMsgEspecifica MsgEspecifica(const QVariantMap& linha, const QStringList& matriculas)
{
    const QString id = texto(linha, "idmsgespecifica");
    SMsgEspecifica m;
    bool ok = false;
    // The column holds a position, which is turned into the code for the record: "2" becomes 169.
    const int posicao = texto(linha, "estilo").trimmed().toInt(&ok);
    if (!ok || posicao < 0 || posicao >= Estilos().size())
        throw ErroSistema(
            QStringLiteral("Estilo inválido na mensagem %1: \"%2\"").arg(id, texto(linha, "estilo")));
    m.mensagem.estilo = Estilos().at(posicao).codigo;
    m.mensagem.linha1 = texto(linha, "linha1");
    m.mensagem.linha2 = texto(linha, "linha2");
    m.mensagem.duracao = Duracao(texto(linha, "duracao").trimmed(), id);
    m.todoDia = texto(linha, "tododia") == QLatin1String("S");
    m.data = linha.value(QStringLiteral("data")).toDate();
    if (!m.todoDia && !m.data.isValid())
        throw ErroSistema(QStringLiteral("Data inválida na mensagem %1").arg(id));
    m.colaboradores = TextoColaboradores(matriculas);
    return m;
}

QString TextoMensagem(const QVariantMap& linha)
{
    return texto(linha, "linha1").leftJustified(16) + QLatin1Char(' ') +
           texto(linha, "linha2").leftJustified(16);
}

QString TextoData(const QVariantMap& linha)
{
    if (texto(linha, "tododia") == QLatin1String("S"))
        return QStringLiteral("Todo dia");
    return linha.value(QStringLiteral("data")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace MensagensDisplay7x

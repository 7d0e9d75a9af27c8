/*
 * Holds the fixed lists that pair a stored code with its display text, and translates a code back
 * to its text. Lists that do not vary are built once and handed out by reference, while those that
 * depend on the board, reader or relay are built anew on each call. Because the same code can have
 * different texts in different lists, a lookup must use the list built for the same board, reader
 * or relay as the value.
 */
#include "drivers/henry/7x/Escolhas7x.h"

namespace Escolhas7x {

namespace {

// The literals are read as UTF-8, which accented texts such as "Aleatória" need to come out right.
Lista Monta(std::initializer_list<std::pair<const char*, const char*>> itens)
{
    Lista lista;
    for (const auto& [valor, texto] : itens)
        lista << Escolha{QString::fromUtf8(valor), QString::fromUtf8(texto)};
    return lista;
}

} // namespace

const Lista& Placas()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The codes skip "5", so "6" sits at index 5: find an entry by `valor`, not by its
    // position.
    static const Lista l = Monta({{"0", "Card I"},
                                  {"1", "Card II"},
                                  {"2", "Card III"},
                                  {"3", "Orion 6"},
                                  {"4", "Card V"},
                                  {"6", "Tikko"},
                                  {"7", "Concentrador"}});
    return l;
}

const Lista& Comunicacoes()
{
    static const Lista l =
        Monta({{"T", "TCP/IP"}, {"2", "Serial 232"}, {"4", "Serial 485"}, {"U", "USB"}, {"M", "Modem"}});
    return l;
}

const Lista& Tipos()
{
    static const Lista l = Monta({{"0", "Off line"}, {"1", "On line"}, {"2", "On/Off line"}, {"3", "On/Off Ctrl "}});
    return l;
}

const Lista& Estados()
{
    static const Lista l = Monta({{"0", "Normalmente Aberto"}, {"1", "Normalmente Fechado"}});
    return l;
}

const Lista& Revistas()
{
    static const Lista l = Monta({{"0", "Desativada"}, {"1", "Porcentagem"}, {"2", "Aleatória"}});
    return l;
}

const Lista& LiberacaoUsuarios()
{
    static const Lista l = Monta(
        {{"0", "Livre para todos"}, {"1", "Livre para os não cadastrados"}, {"2", "Bloquear não cadastrados"}});
    return l;
}

const Lista& GravacaoRegistros()
{
    static const Lista l = Monta(
        {{"0", "Gravar todos"}, {"1", "Gravar bloqueados"}, {"2", "Gravar liberados"}, {"3", "Não gravar"}});
    return l;
}

const Lista& AutoOn()
{
    static const Lista l = Monta({{"0", "Desativado"}, {"1", "OffBoard"}, {"2", "OnBoard"}});
    return l;
}

const Lista& Luminosidade()
{
    static const Lista l = Monta({{"S", "Ambiente externo"}, {"N", "Ambiente interno"}});
    return l;
}

Lista Teclado(bool orion)
{
    // The codes keep their numbers on both boards; the short list just leaves out "1" and "5", so
    // "2" is "Leitor1" in either.
    if (orion)
        return Monta({{"0", "Desativado"}, {"2", "Leitor1"}, {"3", "Leitor2"}, {"4", "Leitor3"}});
    return Monta({{"0", "Desativado"},
                  {"1", "PerguntaES"},
                  {"2", "Leitor1"},
                  {"3", "Leitor2"},
                  {"4", "Leitor3 (Somente biometria)"},
                  {"5", "Atalho Funções"}});
}

Lista Leitor(int leitor, bool orion)
{
    // Code "1" reads "Ativado" here but "Entrada / Saida" in the full list. Reader 2 gets the full
    // list on either board.
    if (orion && leitor != 2)
        return Monta({{"0", "Desativado"}, {"1", "Ativado"}});
    Lista l = Monta({{"0", "Desativado"},
                     {"1", "Entrada / Saida"},
                     {"2", "Entrada"},
                     {"3", "Saida"},
                     {"4", "Saida / Entrada"},
                     {"5", "Automatico"},
                     {"6", "Pergunta  E/S"}});
    // Readers 2 and 3 can be "Sensitivo"; reader 1 stops at "6".
    if (leitor != 1)
        l << Escolha{QStringLiteral("7"), QStringLiteral("Sensitivo")};
    return l;
}

Lista Rele(int rele)
{
    // These five entries are common to all relays, and relay 5 has no others. Relays 1 and 3 add
    // "5", relay 2 adds "5" and "6", and relay 4 adds the same two codes with texts of its own.
    Lista l = Monta({{"0", "Desativado"}, {"1", "Sirene"}, {"2", "Somente Entrada"}, {"3", "Somente Saida"}, {"4", "Ambos"}});
    if (rele <= 3)
        l << Escolha{QStringLiteral("5"), QStringLiteral("Lista de Acesso")};
    if (rele == 2)
        l << Escolha{QStringLiteral("6"), QStringLiteral("Pictograma")};
    if (rele == 4)
        l << Monta({{"5", "ListaAcesso"}, {"6", "PictogramaCofre"}});
    return l;
}

std::optional<QString> Nome(const Lista& lista, const QString& valor, bool vazioEhZero)
{
    // With `vazioEhZero`, a blank value looked up in Tipos() becomes "0" and gives "Off line";
    // without it, a blank matches no entry and the result is empty.
    const QString codigo = vazioEhZero && valor.trimmed().isEmpty() ? QStringLiteral("0") : valor.trimmed();
    for (const Escolha& e : lista) {
        if (e.valor == codigo)
            return e.texto;
    }
    return std::nullopt;
}

} // namespace Escolhas7x

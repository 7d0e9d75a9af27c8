/*
 * Turns the numbers, keys and socket errors of a clock exchange into Portuguese text for the
 * operator. The functions keep no state beyond constant tables built on first use, so they can be
 * called in any order. An empty result means that there is no text here:
 * TrocaPrisma::MensagemRetorno tests for it to fall back on a text of its own, so returning a
 * placeholder instead would change what the operator reads.
 */
#include "drivers/henry/prisma/TextosPrisma.h"

#include <QHash>

namespace Prisma {

// Several codes share one text (41, 43 and 118, or 10 and 100), so a text cannot be turned back
// into its code; keep the number wherever the cause matters.
QString TextoCodigo(int codigo)
{
    // Built once, on the first call, and only read afterwards. A code added above 122 also needs
    // the upper bound below raised, or its entry is never reached.
    static const QHash<int, QString> textos = {
        {1, QStringLiteral("Não há dados")},
        {10, QStringLiteral("Comando desconhecido")},
        {11, QStringLiteral("Tamanho do pacote é inválido")},
        {12, QStringLiteral("Parâmetros informados são inválidos")},
        {13, QStringLiteral("Erro de checksum")},
        {14, QStringLiteral("Tamanho dos parâmetros são inválidos")},
        {15, QStringLiteral("Número da mensagem é inválido")},
        {16, QStringLiteral("Start Byte é inválido")},
        {17, QStringLiteral("Erro para receber pacote")},
        {20, QStringLiteral("Não há empregador cadastrado")},
        {21, QStringLiteral("Não há usuários cadastrados")},
        {22, QStringLiteral("Usuário não cadastrado")},
        {23, QStringLiteral("Usuário já cadastrado")},
        {24, QStringLiteral("Limite de cadastro de usuários atingido")},
        {25, QStringLiteral("Equipamento não possui biometria")},
        {26, QStringLiteral("Index biométrico não encontrado")},
        {27, QStringLiteral("Limite de cadastro de digitais atingido")},
        {28, QStringLiteral("Equipamento não possui eventos")},
        {29, QStringLiteral("Erro na manipulação de biometrias")},
        {30, QStringLiteral("Documento do empregador é inválido")},
        {31, QStringLiteral("Tipo do documento do empregador é inválido")},
        {32, QStringLiteral("Ip é inválido")},
        {33, QStringLiteral("Tipo de operação do usuário é inválida")},
        {34, QStringLiteral("Pis do empregado é inválido")},
        {35, QStringLiteral("Cei do empregador é inválido")},
        {36, QStringLiteral("Referência do empregado é inválido")},
        {40, QStringLiteral("MRP está cheia")},
        {41, QStringLiteral("Erro ao gravar dados na MRP")},
        {42, QStringLiteral("Erro ao ler dados da MRP")},
        {43, QStringLiteral("Erro ao gravar dados na MRP")},
        {44, QStringLiteral("Erro ao ler dados da MRP")},
        {50, QStringLiteral("Erro desconhecido")},
        {61, QStringLiteral("Matrícula já existe")},
        {62, QStringLiteral("Pis já existe")},
        {63, QStringLiteral("Opção inválida")},
        {100, QStringLiteral("Comando desconhecido")},
        {101, QStringLiteral("Erro de checksum")},
        {102, QStringLiteral("Start Byte é inválido")},
        {103, QStringLiteral("Parâmetros informados são inválidos")},
        {104, QStringLiteral("Tamanho dos parâmetros são inválidos")},
        {105, QStringLiteral("Comando informado é inválido")},
        {106, QStringLiteral("Data hora do comando é inválida")},
        {107, QStringLiteral("Evento é inválido")},
        {108, QStringLiteral("Tamanho do evento é inválido")},
        {109, QStringLiteral("Código de inserção é inválido")},
        {110, QStringLiteral("Parâmetros excedem o limite")},
        {111, QStringLiteral("NSR inválido")},
        {112, QStringLiteral("Erro ao inicializar o SD Card")},
        {113, QStringLiteral("Erro ao detectar o SD Card")},
        {114, QStringLiteral("Erro ao montar SD Card")},
        {115, QStringLiteral("Não há espaço na MRP")},
        {116, QStringLiteral("Erro ao obter informações sobre o SD Card")},
        {117, QStringLiteral("Erro ao abrir arquivo MRP")},
        {118, QStringLiteral("Erro ao gravar dados na MRP")},
        {119, QStringLiteral("Erro ao ler dados da MRP")},
        {120, QStringLiteral("Erro ao setar posição")},
        {121, QStringLiteral("Erro ao sincronizar")},
        {122, QStringLiteral("Colaborador sem digital")},
    };
    // The range is tested before the lookup so that unknown codes and gaps stay apart: 0, -1 and
    // 123 give an empty string, while 45, inside the range but not in the table, goes on to the
    // lookup.
    if (codigo < 1 || codigo > 122)
        return {};
    // The default text covers the gaps: 45 gives "Reservado (45)", and 122 its own entry.
    return textos.value(codigo, QStringLiteral("Reservado (%1)").arg(codigo));
}

// The key must match exactly, including upper case.
QString LinhaStatus(const QString& chave)
{
    // Each text ends in a colon and a blank, so a value can be appended directly.
    static const QHash<QString, QString> linhas = {
        {QStringLiteral("PP"), QStringLiteral("Sensor de pouco papel: ")},
        {QStringLiteral("SP"), QStringLiteral("Equipamento com pouco papel: ")},
        {QStringLiteral("TP"), QStringLiteral("Equipamento bloqueado: ")},
        {QStringLiteral("MRPE"), QStringLiteral("Erro comunicando com a MRP: ")},
        {QStringLiteral("SEMP"), QStringLiteral("Empregador não cadastrado: ")},
        {QStringLiteral("QP"), QStringLiteral("Qtos tickets podem ser impressos: ")},
    };
    // A key that is not in the table yields a default-built, empty QString.
    return linhas.value(chave);
}

// Only UnknownSocketError has its own text. Any other error is told apart by phase alone: a
// refused connection with conectando true gives "Ocorreu um erro ao conectar", and a connection
// lost later gives "Ocorreu um erro ao receber dados".
QString TextoErroSocket(QAbstractSocket::SocketError erro, bool conectando)
{
    // Tested first, so this text is used whether or not the connection was being made; its braces
    // are literal characters, not a placeholder.
    if (erro == QAbstractSocket::UnknownSocketError)
        return QStringLiteral("FALHA GERAL DE COMUNICAÇÃO {erro desconhecido}");
    return QStringLiteral("Ocorreu um erro ao ") +
           (conectando ? QStringLiteral("conectar") : QStringLiteral("receber dados"));
}

} // namespace Prisma

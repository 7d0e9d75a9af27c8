/*
 * Turns the numeric result codes of the clocks into Portuguese texts for the user. TextoCodigo
 * searches one constant table of code ranges and may find nothing; TextoRetorno builds on it and
 * always has a text to give. The table is fixed at compile time and no state is kept between
 * calls.
 */
#include "drivers/henry/hexa/TextosHexa.h"

namespace Hexa {

namespace {

// One row of the table: a run of codes that share a text, with both ends included. A single code
// has the same number twice, as in {47, 47}, while {51, 60} covers ten codes in one row.
struct Faixa
{
    int primeiro;
    int ultimo;
    // UTF-8 text, decoded with fromUtf8 at look-up; a literal in another encoding would show its
    // accented letters wrongly.
    const char* texto;
};

// Codes in order; 2 has no text.
constexpr Faixa Textos[] = {
    {0, 0, "Operação ocorreu normalmente"},
    {1, 1, "Não há dados"},
    {3, 3, "Buffer IV não válido, provavelmente está repetido."},
    {4, 4, "Não está autorizado para este comando"},
    {5, 5, "Timeout de autenticação"},
    {6, 6, "Não precisa autenticação"},
    {7, 7, "Autenticou"},
    {8, 8, "Deslogou"},
    {9, 9, "Não está autenticado"},
    {10, 10, "Comando desconhecido"},
    {11, 11, "Tamanho do pacote é inválido"},
    {12, 12, "Parâmetros informados são inválidos"},
    {13, 13, "Erro de checksum"},
    {14, 14, "Tamanho dos parâmetros são inválidos"},
    {15, 15, "Número da mensagem é inválido"},
    {16, 16, "Start Byte é inválido"},
    {17, 17, "Erro para receber pacote"},
    {18, 18, "End byte é inválido"},
    {19, 19, "Reservado"},
    {20, 20, "Não há empregador cadastrado"},
    {21, 21, "Não há usuários cadastrados"},
    {22, 22, "Usuário não cadastrado"},
    {23, 23, "Usuário já cadastrado"},
    {24, 24, "Limite de cadastro de usuários atingido"},
    {25, 25, "Equipamento não possui biometria"},
    {26, 26, "Index biométrico não encontrado"},
    {27, 27, "Limite de cadastro de digitais atingido"},
    {28, 28, "Equipamento não possui eventos"},
    {29, 29, "Erro na manipulação de biometrias"},
    {30, 30, "Documento do empregador é inválido"},
    {31, 31, "Tipo do documento do empregador é inválido"},
    {32, 32, "Ip é inválido"},
    {33, 33, "Tipo de operação do usuário é inválida"},
    {34, 34, "Pis do empregado é inválido"},
    {35, 35, "Cei do empregador é inválido"},
    {36, 36, "Referencia do empregado é inválido"},
    {37, 37, "Nome do empregado é inválido"},
    {38, 38, "Colaborador não encontrado"},
    {39, 39, "Reservado"},
    {40, 40, "MRP está cheia"},
    {41, 41, "Erro ao gravar dados na MRP"},
    {42, 42, "Erro ao ler dados da MRP"},
    {43, 43, "Erro ao gravar dados na MT"},
    {44, 44, "Erro ao ler dados da MT"},
    {45, 45, "Erro ao ler dados da biometria"},
    {46, 46, "Digital já cadastrada"},
    {47, 47, "Equipamento bloqueado"},
    {48, 48, "Documento inválido"},
    {49, 49, "Reservado"},
    {50, 50, "Erro desconhecido"},
    {51, 60, "Reservado"},
    {61, 61, "Matrícula já existe"},
    {62, 99, "Reservado"},
    {100, 100, "Comando desconhecido"},
    {101, 101, "Erro de checksum"},
    {102, 102, "Start Byte é inválido"},
    {103, 103, "Parâmetros informados são inválidos"},
    {104, 104, "Tamanho dos parâmetros são inválidos"},
    {105, 105, "Comando informado é inválido"},
    {106, 106, "Data hora do comando é inválida"},
    {107, 107, "Evento é inválido"},
    {108, 108, "Tamanho do evento é inválido"},
    {109, 109, "Código de inserção é inválido"},
    {110, 110, "Parâmetros excedem o limite"},
    {111, 111, "NSR inválido"},
    {112, 112, "Tipo de pesquisa inválido"},
    {113, 113, "Não encontrou registro com NSR informado"},
    {114, 114, "Não há registros posteriores à data informada"},
    {115, 115, "Reservado"},
    {116, 116, "Erro ao iniciar comunicação com MRP"},
    {117, 117, "Erro ao receber endbyte da MRP"},
    {118, 118, "Erro ao receber checksum da MRP"},
    {119, 119, "Timeout de comunicação com MRP"},
    {120, 120, "Reservado"},
    {121, 121, "Erro ao abrir arquivo MRP"},
    {122, 122, "Erro ao gravar dados na MRP"},
    {123, 123, "Erro ao ler dados da MRP"},
    {124, 124, "Erro ao setar posição"},
};

} // namespace

// Takes the first row that contains the code. The rows do not overlap, so their order does not
// affect the result, but a new row laid over an existing range would be hidden by the earlier one.
// Code 55 falls in 51 to 60 and gives "Reservado". Several codes share a text, such as 13 and 101,
// so callers must compare codes and not texts.
std::optional<QString> TextoCodigo(int codigo)
{
    for (const Faixa& faixa : Textos) {
        if (codigo >= faixa.primeiro && codigo <= faixa.ultimo)
            return QString::fromUtf8(faixa.texto);
    }
    // Reached by 2, by negative codes and by those above 124.
    return std::nullopt;
}

// The fallback keeps the number visible to the user: 2 gives "O equipamento respondeu com o código
// 2.", while 22 gives its text from the table without the number.
QString TextoRetorno(int codigo)
{
    return TextoCodigo(codigo).value_or(
        QStringLiteral("O equipamento respondeu com o código %1.").arg(codigo));
}

} // namespace Hexa

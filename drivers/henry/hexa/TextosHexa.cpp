#include "drivers/henry/hexa/TextosHexa.h"

#include <array>

namespace Hexa {

namespace {

// Index = code; an empty entry is a code without a text.
const std::array<const char*, 125> Textos{
    "Operação ocorreu normalmente",
    "Não há dados",
    "",
    "Buffer IV não válido, provavelmente está repetido.",
    "Não está autorizado para este comando",
    "Timeout de autenticação",
    "Não precisa autenticação",
    "Autenticou",
    "Deslogou",
    "Não está autenticado",
    "Comando desconhecido", // 10
    "Tamanho do pacote é inválido",
    "Parâmetros informados são inválidos",
    "Erro de checksum",
    "Tamanho dos parâmetros são inválidos",
    "Número da mensagem é inválido",
    "Start Byte é inválido",
    "Erro para receber pacote",
    "End byte é inválido",
    "Reservado",
    "Não há empregador cadastrado", // 20
    "Não há usuários cadastrados",
    "Usuário não cadastrado",
    "Usuário já cadastrado",
    "Limite de cadastro de usuários atingido",
    "Equipamento não possui biometria",
    "Index biométrico não encontrado",
    "Limite de cadastro de digitais atingido",
    "Equipamento não possui eventos",
    "Erro na manipulação de biometrias",
    "Documento do empregador é inválido", // 30
    "Tipo do documento do empregador é inválido",
    "Ip é inválido",
    "Tipo de operação do usuário é inválida",
    "Pis do empregado é inválido",
    "Cei do empregador é inválido",
    "Referencia do empregado é inválido",
    "Nome do empregado é inválido",
    "Colaborador não encontrado",
    "Reservado",
    "MRP está cheia", // 40
    "Erro ao gravar dados na MRP",
    "Erro ao ler dados da MRP",
    "Erro ao gravar dados na MT",
    "Erro ao ler dados da MT",
    "Erro ao ler dados da biometria",
    "Digital já cadastrada",
    "Equipamento bloqueado",
    "Documento inválido",
    "Reservado",
    "Erro desconhecido", // 50
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado", // 51 to 60
    "Matrícula já existe",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado", // 62-69
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado", // 70-79
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado", // 80-89
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",
    "Reservado",            // 90-99
    "Comando desconhecido", // 100
    "Erro de checksum",
    "Start Byte é inválido",
    "Parâmetros informados são inválidos",
    "Tamanho dos parâmetros são inválidos",
    "Comando informado é inválido",
    "Data hora do comando é inválida",
    "Evento é inválido",
    "Tamanho do evento é inválido",
    "Código de inserção é inválido",
    "Parâmetros excedem o limite", // 110
    "NSR inválido",
    "Tipo de pesquisa inválido",
    "Não encontrou registro com NSR informado",
    "Não há registros posteriores à data informada",
    "Reservado",
    "Erro ao iniciar comunicação com MRP",
    "Erro ao receber endbyte da MRP",
    "Erro ao receber checksum da MRP",
    "Timeout de comunicação com MRP",
    "Reservado", // 120
    "Erro ao abrir arquivo MRP",
    "Erro ao gravar dados na MRP",
    "Erro ao ler dados da MRP",
    "Erro ao setar posição",
};

} // namespace

std::optional<QString> TextoCodigo(int codigo)
{
    if (codigo < 0 || codigo >= static_cast<int>(Textos.size()) ||
        *Textos[static_cast<size_t>(codigo)] == '\0')
        return std::nullopt;
    return QString::fromUtf8(Textos[static_cast<size_t>(codigo)]);
}

QString TextoRetorno(int codigo)
{
    return TextoCodigo(codigo).value_or(
        QStringLiteral("O equipamento respondeu com o código %1.").arg(codigo));
}

} // namespace Hexa

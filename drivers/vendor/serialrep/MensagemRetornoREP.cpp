#include "drivers/vendor/serialrep/MensagemRetornoREP.h"

#include <array>

namespace {

const int CodigoArquivo = 8; // "Não foi possível gravar o arquivo. Mensagem: " + error

} // namespace

QString MensagemRetornoREP(const QString& retornoREP)
{
    static const std::array<const char*, 23> Textos = {
        "Não foi possível abrir a porta de comunicação",
        "Formato de data/hora inválido",
        "Tamanho inválido para o campo CODIGO",
        "Tamanho inválido para o campo MATRICULA",
        "Tamanho inválido para o campo PIS",
        "Operação inválida",
        "Nome de arquivo inválido",
        "Não foi possível gravar o arquivo",
        "Tamanho inválido para o campo Nome do Empregador",
        "Tamanho inválido para o CPF/CNPJ",
        "Tamanho inválido para o campo CEI",
        "Valor inválido para o campo Tipo de Empregador",
        "Tamanho inválido para o campo Local de Trabalho",
        "Senha inválida. Aceita-se apenas números",
        "A senha deve conter 4 dígitos numéricos",
        "MRP Cheia - data/hora não acertadas",
        "Erro na mrp - data/hora não acertadas - consulte seu fornecedor",
        "MT cheia - funcionário não enviado - troque o rep",
        "MRP cheia - funcionário não enviado - troque o rep",
        "Erro na mrp - funcionário não enviado - consulte seu fornecedor",
        "MRP cheia - empresa não enviada - troque o rep",
        "Erro na mrp - empresa não enviada - consulte seu fornecedor",
        "Envie o empregador antes de coletar",
    };
    if (retornoREP.isEmpty())
        return QStringLiteral("Não houve resposta do terminal");
    const qsizetype separador = retornoREP.indexOf(u';');
    const QString codigoTexto = separador < 0 ? retornoREP : retornoREP.left(separador);
    bool numero = false;
    const int codigo = codigoTexto.trimmed().toInt(&numero);
    if (separador < 0 || !numero)
        return QStringLiteral("Erro de conversão: '%1' não é um valor inteiro válido").arg(codigoTexto);
    const QString textoDriver = retornoREP.mid(separador + 1);
    if (codigo >= 1 && codigo <= int(Textos.size())) {
        const QString texto = QString::fromUtf8(Textos[std::size_t(codigo - 1)]);
        // The driver's own text where the table's would hide what happened: a value
        // refused for its characters, not its size, or the error of a file write.
        if (textoDriver.startsWith(QStringLiteral("Valor inválido")) ||
            (codigo == CodigoArquivo && textoDriver.startsWith(texto)))
            return textoDriver;
        return texto;
    }
    if (codigo > int(Textos.size()) && !textoDriver.isEmpty())
        return textoDriver; // codes the table does not know, such as 24 and 25
    return retornoREP;      // never an empty box
}

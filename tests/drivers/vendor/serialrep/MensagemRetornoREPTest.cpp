/*
 * Checks the message shown for a RetornoREP result. The input has the form code;text, and one
 * table covers the ways a message is formed: from the code alone, from the text after it, or by
 * giving the input back unchanged.
 */
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"

#include <gtest/gtest.h>

TEST(MensagemRetornoREP, TextoDoCodigoOuORetornoComoEsta)
{
    // Code 1 loses the detail after "Mensagem:", while 8 and 24 keep it, and 8 with no text falls
    // back to a fixed one. Codes 3 and 5 tell a wrong size from a wrong value by the text. A "7"
    // without its ";" is refused as a code, and results with 0 or 26 come back whole.
    const struct
    {
        const char* retorno;
        const char* mensagem;
    } casos[] = {
        {"", "Não houve resposta do terminal"},
        {"x;qualquer", "Erro de conversão: 'x' não é um valor inteiro válido"},
        {"7", "Erro de conversão: '7' não é um valor inteiro válido"},
        {"1;Não foi possível abrir a porta de comunicação. Mensagem: x",
         "Não foi possível abrir a porta de comunicação"},
        {"14;", "Senha inválida. Aceita-se apenas números"},
        {"15;", "A senha deve conter 4 dígitos numéricos"},
        {"23;Envie o empregador", "Envie o empregador antes de coletar"},
        {"3;Tamanho inválido para o campo CODIGO", "Tamanho inválido para o campo CODIGO"},
        {"3;Valor inválido para o campo CODIGO", "Valor inválido para o campo CODIGO"},
        {"5;Tamanho inválido para o campo PIS", "Tamanho inválido para o campo PIS"},
        {"5;Valor inválido para o campo PIS", "Valor inválido para o campo PIS"},
        {"10;Valor inválido para o CPF/CNPJ", "Valor inválido para o CPF/CNPJ"},
        {"8;Não foi possível gravar o arquivo. Mensagem: disco cheio",
         "Não foi possível gravar o arquivo. Mensagem: disco cheio"},
        {"8;", "Não foi possível gravar o arquivo"},
        {"24;Falha no banco de dados ao coletar a memória do REP. Mensagem: x",
         "Falha no banco de dados ao coletar a memória do REP. Mensagem: x"},
        {"25;Soma inválida no bloco 00000200 da memória do REP", "Soma inválida no bloco 00000200 da memória do REP"},
        {"26;", "26;"},
        {"0;AFD gerado com sucesso", "0;AFD gerado com sucesso"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(MensagemRetornoREP(QString::fromUtf8(caso.retorno)), QString::fromUtf8(caso.mensagem))
            << caso.retorno;
}

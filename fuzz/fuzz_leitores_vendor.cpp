// The readers of what Control iD, Top Data, iDClass, Dimep and serial-line clocks send:
// any text gives an answer or a refusal with a reason, never a crash; a time read is one
// that exists, and a Control iD page that is no page gives no users.
#include "core/util/Erros.h"
#include "drivers/vendor/controlid671/RespostaControlid671.h"
#include "operations/coleta/ColetaDimep.h"
#include "operations/colaboradores/RecebimentoColaboradores.h"
#include "operations/colaboradores/RegrasEnviaRecebe.h"
#include "operations/datahora/DataHoraRelogio.h"
#include "operations/empresa/EmpregadorRelogio.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

// Treats the input as one clock answer and hands it to each vendor's reader, first as an HTTP body
// with a status, then as text. Some readers are only run to see that they return; where a result
// has a checkable property, it is asserted. A refusal must arrive as an ErroSistema with a
// message, since any other exception escapes and ends the run.
void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

void Recusa(const ErroSistema& erro)
{
    Verifica(!erro.mensagem().isEmpty());
}

void ControlId(const QByteArray& corpo, int status)
{
    RespostaPost resposta;
    resposta.estado = RespostaPost::Estado::Resposta;
    resposta.statusHttp = status;
    resposta.corpo = corpo;
    const TRespostaControlid671 leitura = Controlid671::RegraLeitura(resposta);
    if (!leitura.Sucesso)
        return;
    Verifica(leitura.Codigo == 0);
    if (const std::optional<QDateTime> momento = LeDataHoraID671(leitura.Mensagem))
        Verifica(momento->isValid());
    EmpregadorRelogio::RecebidoID671(leitura.Mensagem);
    QList<ColaboradorRecebido> usuarios;
    // The page is read from the raw body, and a refused page must leave no half-read users in the
    // list.
    if (!Recebimento::LePaginaID671(corpo, usuarios))
        Verifica(usuarios.isEmpty());
}

void Texto(const QString& texto)
{
    EmpregadorRelogio::RecebidoTopData(texto);
    Recebimento::LeLinhaTopData(texto);
    RegrasEnviaRecebe::LeLinhaIDClass(texto);
    EmpregadorRelogio::RecebidoIDClass(texto.split(QStringLiteral("\r\n")));
    EmpregadorRelogio::RecebidoREPSerial(texto);
    // Splitting at "\n" alone leaves a "\r" on the pieces: "a\r\nb" gives "a\r" and "b", unlike
    // the split above.
    if (const std::optional<DataHoraLida> lida = LeDataHoraHenry(texto.split(u'\n')))
        Verifica(lida->dataHora.isValid());
    try {
        const RegrasEnviaRecebe::ColaboradorREP c = RegrasEnviaRecebe::LeLinhaREP(texto, 1);
        Verifica(c.pis.size() <= 12);
    } catch (const ErroSistema& erro) {
        Recusa(erro);
    }
    // A separate try, so a refusal of the REP line does not skip the Dimep reader.
    try {
        for (const QByteArray& linha : LinhasDimep(texto))
            Verifica(!linha.contains('|'));
    } catch (const ErroSistema& erro) {
        Recusa(erro);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    const int status = dados.ConsumeIntegralInRange(0, 599);
    const std::string resto = dados.ConsumeRemainingBytesAsString();
    const QByteArray bytes(resto.data(), static_cast<qsizetype>(resto.size()));
    ControlId(bytes, status);
    // Latin-1 keeps each byte as one character; UTF-8 reaches characters above 255 but replaces
    // malformed sequences.
    Texto(QString::fromLatin1(bytes));
    Texto(QString::fromUtf8(bytes));
    return 0;
}

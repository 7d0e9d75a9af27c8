// The answers of a Control iD 671 clock: any status and body give a success with code 0
// or a failure, never a crash; a login succeeds only with a session. Then what the
// callers do with a success: a read gives the employer and the clock's time, or none; an
// AFD answer gives its lines, each a record of its own NSR with the fields of its type or
// refused with a message, and the AFD file of those records has its header and trailer, or
// is refused with a message.
#include "core/util/Erros.h"
#include "drivers/afd/GravaArquivoAFD.h"
#include "drivers/afd/RegistroRecebido.h"
#include "drivers/vendor/controlid671/RespostaControlid671.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/datahora/DataHoraRelogio.h"
#include "operations/empresa/EmpregadorRelogio.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

void Coerente(const TRespostaControlid671& resposta)
{
    Verifica(!resposta.Sucesso || resposta.Codigo == 0);
}

// The AFD file of the records, as the collection writes it after storing them.
void GravaArquivo(const QList<RegistroAFD>& registros)
{
    static const QString arquivo =
        QDir::temp().filePath(QStringLiteral("fuzz_id671_%1.txt").arg(static_cast<qint64>(::getpid())));
    QList<QByteArray> linhas;
    for (const RegistroAFD& r : registros)
        linhas.append(r.linha);
    const EmpregadorAFD empregador{QStringLiteral("J"), QStringLiteral("11222333000181"), QString(),
                                   QStringLiteral("EMPRESA"), QStringLiteral("00004004330000001")};
    try {
        GravaArquivoAFD(arquivo, LayoutAFD::Portaria671, empregador, linhas, FiltroAFD::Nenhum(),
                        QDateTime(QDate(2024, 8, 1), QTime(12, 0)));
        QFile lido(arquivo);
        Verifica(lido.open(QIODevice::ReadOnly));
        const QByteArray texto = lido.readAll();
        Verifica(texto.startsWith("0000000001"));
        const QByteArray corpo = texto.trimmed();
        Verifica(corpo.mid(corpo.lastIndexOf('\n') + 1).startsWith("999999999"));
    } catch (const ErroSistema& erro) {
        Verifica(!erro.mensagem().isEmpty());
    }
    QFile::remove(arquivo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    RespostaPost resposta;
    resposta.estado = RespostaPost::Estado::Resposta;
    resposta.statusHttp = dados.ConsumeIntegralInRange(0, 999);
    const int limite = dados.ConsumeIntegralInRange(0, 999999998);
    const std::string corpo = dados.ConsumeRemainingBytesAsString();
    resposta.corpo = QByteArray(corpo.data(), static_cast<qsizetype>(corpo.size()));

    const TRespostaControlid671 login = Controlid671::RegraLogin(resposta);
    Coerente(login);
    Verifica(!login.Sucesso || !login.Mensagem.isEmpty());
    const TRespostaControlid671 escrita = Controlid671::RegraEscrita(resposta);
    Coerente(escrita);
    Verifica(!escrita.Sucesso || resposta.corpo == "{}");

    const TRespostaControlid671 leitura = Controlid671::RegraLeitura(resposta);
    Coerente(leitura);
    if (leitura.Sucesso) {
        EmpregadorRelogio::RecebidoID671(leitura.Mensagem);
        const std::optional<QDateTime> hora = LeDataHoraID671(leitura.Mensagem);
        Verifica(!hora || hora->isValid());
    }

    const TRespostaControlid671 afd = Controlid671::RegraAFD(resposta);
    Coerente(afd);
    if (afd.Sucesso) {
        // Each line of the answer is a record of its own NSR with the fields of its type, or
        // refused with a message; the file of the records has its header and trailer.
        QList<RegistroAFD> registros;
        for (const QByteArray& linha : LinhasID671(afd.Mensagem)) {
            Verifica(!linha.contains('\n'));
            try {
                const RegistroAFD r = RegistroRecebido(linha, limite + 1);
                Verifica(r.nsr > 0 && r.linha.left(9).toInt() == r.nsr);
                registros.append(r);
            } catch (const ErroSistema& erro) {
                Verifica(!erro.mensagem().isEmpty());
            }
        }
        GravaArquivo(registros);
    }
    return 0;
}

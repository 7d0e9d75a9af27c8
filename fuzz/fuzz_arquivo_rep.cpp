// The settings file of a Superfacil clock (".rep"): any file is read or refused with a
// message, and what was read, written again, reads back the same. The page a Superfacil
// clock serves gives its REP number or nothing.
#include "core/util/Erros.h"
#include "drivers/henry/superfacil/ArquivoREP.h"
#include "drivers/henry/superfacil/WebSuperfacil.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

bool Iguais(const ArquivoREP::Conteudo& a, const ArquivoREP::Conteudo& b)
{
    return a.nrRep == b.nrRep && a.mac == b.mac && a.empresa == b.empresa && a.tipo == b.tipo &&
           a.cnpj == b.cnpj && a.local == b.local;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir pasta;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Superfacil::ExtraiNumeroREP(QString::fromLatin1(bytes));

    const QString lido = pasta.filePath(QStringLiteral("lido.rep"));
    QFile arquivo(lido);
    Verifica(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(bytes);
    arquivo.close();
    ArquivoREP::Conteudo conteudo;
    try {
        conteudo = ArquivoREP::Le(lido);
    } catch (const ErroSistema& erro) {
        Verifica(!erro.mensagem().isEmpty());
        return 0;
    }
    const QString regravado = pasta.filePath(QStringLiteral("regravado.rep"));
    ArquivoREP::Grava(regravado, conteudo);
    Verifica(Iguais(ArquivoREP::Le(regravado), conteudo));
    return 0;
}

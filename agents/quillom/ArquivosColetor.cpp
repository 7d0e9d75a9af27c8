/*
 * Moves the stored lines of one clock through the marks of tbafd.entrega and writes them to AFD
 * files on the way. gravaArquivo takes lines from "A" to "E", or straight to null without a
 * hand-over, and entrega takes those at "E" to null. A mark changes only after the file or the
 * hand-over succeeded, so an exception before that leaves the lines to be selected again. The
 * count kept by gravaArquivo tells entrega whether the run's own file can be handed over.
 */
#include "agents/quillom/ArquivosColetor.h"

#include "core/db/ErroBanco.h"
#include "core/util/Erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

namespace {

constexpr int TentativasDeNome = 1000;

} // namespace

ArquivosColetor::ArquivosColetor(QSqlDatabase db, int idColetor) : db_(std::move(db)), idColetor_(idColetor)
{
}

QList<QByteArray> ArquivosColetor::linhas(const QString& marca) const
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select conteudo from tbafd where idcoletor = :pidcoletor and entrega = :pentrega "
                             "order by nsr"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    q.bindValue(QStringLiteral(":pentrega"), marca);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo os registros a entregar"), q.lastError());
    QList<QByteArray> lidas;
    while (q.next())
        lidas.append(q.value(0).toString().toLatin1());
    return lidas;
}

void ArquivosColetor::remarca(const QString& de, const QString& para)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("update tbafd set entrega = :ppara where idcoletor = :pidcoletor and entrega = :pde"));
    // An empty mark is stored as null, which no "entrega = ..." comparison matches, so finished
    // lines drop out of both selections.
    q.bindValue(QStringLiteral(":ppara"), para.isEmpty() ? QVariant() : QVariant(para));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    q.bindValue(QStringLiteral(":pde"), de);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Marcando os registros entregues"), q.lastError());
}

bool ArquivosColetor::gravaArquivo(const ColetaAFD& coleta, bool comEntrega, const QDateTime& agora)
{
    const QList<QByteArray> novas = linhas(NoArquivo);
    gravadas_ = static_cast<int>(novas.size());
    if (novas.isEmpty())
        return false;
    GravaArquivoAFD(coleta, LayoutAFD::Portaria1510, novas, agora);
    remarca(NoArquivo, comEntrega ? NaEntrega : QString());
    return true;
}

void ArquivosColetor::entrega(const ColetaAFD& coleta, const QString& arquivo, const Entrega& entrega,
                              const QDateTime& agora)
{
    const QList<QByteArray> aEntregar = linhas(NaEntrega);
    if (aEntregar.isEmpty())
        return;
    // The lines this run wrote are among those at "E", so equal counts mean the same lines. With
    // 30 written now and 5 left from before, 35 differs from 30 and a joint file is made.
    if (aEntregar.size() == gravadas_) {
        entrega(arquivo);
    } else {
        // Lines of earlier runs whose hand-over failed: one file of them all, outside the
        // collector's folder, so that no line is in two of its files.
        QTemporaryDir pasta;
        if (!pasta.isValid())
            throw ErroArquivo(QStringLiteral("Não foi possível criar a pasta temporária da entrega."));
        ColetaAFD pendentes = coleta;
        pendentes.arquivo = pasta.filePath(QFileInfo(arquivo).fileName());
        GravaArquivoAFD(pendentes, LayoutAFD::Portaria1510, aEntregar, agora);
        // The folder is deleted at the end of this block, so the callback must be done with the
        // file when it returns.
        entrega(pendentes.arquivo);
    }
    remarca(NaEntrega, QString());
}

QString ReservaArquivoLivre(const QString& caminho)
{
    const QFileInfo info(caminho);
    for (int n = 1; n <= TentativasDeNome; ++n) {
        const QString nome = n == 1 ? caminho
                                    : info.path() + u'/' + info.completeBaseName() + QStringLiteral("_%1.").arg(n) +
                                          info.suffix();
        QFile arquivo(nome);
        // NewOnly makes the check and the creation one step: opening fails if the name exists,
        // even if another run took it a moment ago.
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return nome;
        // Opening failed though nothing has this name, so the name is not the obstacle and another
        // number would not help.
        if (!arquivo.exists())
            break;
    }
    throw ErroArquivo(QStringLiteral("Não foi possível criar o arquivo %1.").arg(caminho));
}

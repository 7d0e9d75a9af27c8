/*
 * Builds the employee export in memory and then writes it out. Gera calls Conteudo, which runs the
 * query on the caller's Dataset and joins one Linha per row; the company filter comes from the
 * session values in Globais.
 */
#include "app/ExportaColaboradores.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"

#include <QSaveFile>

namespace ExportaColaboradores {

// With values that fit, a line is 20+1+50+1+20 characters and CR LF, 94 in all.
QString Linha(const QString& matricula, const QString& nome, const QString& pis)
{
    return Rotinas::CompletaTexto(matricula, 20, false, QStringLiteral("0")) + u';' +
           Rotinas::CompletaTexto(nome, 50, true) + u';' + Rotinas::CompletaTexto(pis, 20, true) +
           QStringLiteral("\r\n");
}

QByteArray Conteudo(Dataset& q)
{
    QString sql = QStringLiteral("select * from tbcolaborador");
    const bool filtra = !Globais::AcessoTodasEmpresas;
    if (filtra)
        sql += QStringLiteral(" where ((idempresa = :pidempresa) or (idempresa in (select idempresa from "
                              "tbempresapermisso where idpermisso = :pidpermisso)))");
    sql += QStringLiteral(" order by nome");
    q.fechar();
    q.setSql(sql);
    // The caller's Dataset may still hold parameters of an earlier query; without the filter this
    // one has none.
    q.limparParametros();
    if (filtra) {
        q.setParametro(QStringLiteral("pidempresa"), Globais::IdEmpresaAtual);
        q.setParametro(QStringLiteral("pidpermisso"), Globais::IdPermissoAtual);
    }
    q.abrir();
    QString texto;
    for (; !q.eof(); q.proximo())
        texto += Linha(q.texto(QStringLiteral("matricula")), q.texto(QStringLiteral("nome")),
                       q.texto(QStringLiteral("pis")));
    q.fechar();
    return texto.toLatin1();
}

void Gera(Dataset& consulta, const QString& arquivo)
{
    // Read before the file is opened, so a database error leaves arquivo untouched.
    const QByteArray conteudo = Conteudo(consulta);
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    ArquivoPrivado::Restringe(f, ArquivoPrivado::DonoEGrupo);
    // Leaving without a commit discards the temporary file, so a short write keeps the old one.
    if (f.write(conteudo) != conteudo.size() || !f.commit())
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

} // namespace ExportaColaboradores

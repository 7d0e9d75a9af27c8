#include "core/data/Tarvelon.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/db/Transacao.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <mutex>

QList<EmpresaTarvelon> LeEmpresasTarvelon(QSqlDatabase conexao, const MotorBanco& motor)
{
    const TabelaEmpresasTarvelon tabela = motor.empresasTarvelon();
    QSqlQuery q(conexao);
    if (!q.exec(tabela.sql))
        throw ErroBanco(QStringLiteral("Ler as empresas do Tarvelon"), q.lastError());
    QList<EmpresaTarvelon> empresas;
    while (q.next()) {
        empresas.append({q.value(tabela.codigo).toString().trimmed(), q.value(tabela.documento).toString(),
                         q.value(tabela.cei).toString()});
    }
    return empresas;
}

std::optional<QString> NomeBancoEmpresaTarvelon(const QString& codigo)
{
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    if (!numero.match(codigo).hasMatch())
        return std::nullopt;
    return QStringLiteral("emp") + QStringLiteral("%1").arg(codigo.toInt(), 3, 10, QLatin1Char('0'));
}

SessaoTarvelon SessaoTarvelon::agora()
{
    // Kept to the second, and never the stamp of an earlier hand-over of this process:
    // the procedure takes every row of its stamp.
    static std::mutex trava;
    static QDateTime ultimo;
    QDateTime momento = QDateTime::currentDateTime();
    momento.setTime(QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
    const std::lock_guard<std::mutex> guarda(trava);
    if (ultimo.isValid() && momento <= ultimo)
        momento = ultimo.addSecs(1);
    ultimo = momento;
    return {momento};
}

void EntregaPontosTarvelon(QSqlDatabase conexao, const MotorBanco& motor, const QStringList& linhas,
                           const QString& rep, const SessaoTarvelon& sessao, bool layout671)
{
    const QVariant valorSessao = motor.sessaoTarvelon(sessao.momento);
    Transacao transacao(conexao, QStringLiteral("Importar AFD no Tarvelon"));
    {
        QSqlQuery insere(conexao);
        if (!insere.prepare(
                QStringLiteral("insert into importaafd (sessao, linha) values (:psessao, :plinha)")))
            throw ErroBanco(QStringLiteral("Inserir em importaafd"), insere.lastError());
        for (const QString& linha : linhas) {
            insere.bindValue(QStringLiteral(":psessao"), valorSessao);
            insere.bindValue(QStringLiteral(":plinha"), linha);
            if (!insere.exec())
                throw ErroBanco(QStringLiteral("Inserir em importaafd"), insere.lastError());
        }
    }
    {
        QSqlQuery chama(conexao);
        chama.prepare(motor.sqlInsereListaTarvelon(layout671));
        chama.bindValue(QStringLiteral(":prep"), rep);
        chama.bindValue(QStringLiteral(":psessao"), valorSessao);
        if (!chama.exec())
            throw ErroBanco(layout671 ? QStringLiteral("Executar spInsereLista671")
                                      : QStringLiteral("Executar spInsereLista"),
                            chama.lastError());
    } // a result set of the procedure is left unread
    transacao.confirma();
}

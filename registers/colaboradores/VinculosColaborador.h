#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The rows that hang on an employee: his fingerprint templates (tbdigitais), extra
// badge codes (tbreferencia), the clocks he was sent to (tbcolabrep) and his
// suspensions (tbcolabcoletorbloq). Each call throws ErroBanco when a statement fails.
class VinculosColaborador
{
public:
    struct Digital
    {
        int iddigital = 0;
        int dedo = 0;
    };
    struct Suspensao
    {
        int idcoletor = 0;
        QString descricao;
        QDateTime databloqueio;
        QString motivo;
    };

    explicit VinculosColaborador(QSqlDatabase db);

    // The finger's name ("Polegar Direito" ... "Mínimo Esquerdo"); empty outside 1-10.
    static QString NomeDedo(int dedo);
    // Templates of every family, by finger.
    QList<Digital> Digitais(int idcolaborador) const;
    // Fingers that have a template of any family.
    QList<int> DedosCadastrados(int idcolaborador) const;
    // The finger's "PRISMA" template is replaced (or added) by the first 768 characters
    // of `texto`, and every clock holding the PIS is asked to receive the templates
    // again; one transaction.
    void GravaDigital(int idcolaborador, const QString& pis, int dedo, const QString& texto) const;
    void ExcluiDigital(int iddigital) const;

    QStringList Referencias(int idcolaborador) const;
    // `codigo` padded with "0" to 20 characters is added when absent; the clocks holding
    // the PIS resend the employee either way.
    void AdicionaReferencia(int idcolaborador, const QString& pis, const QString& codigo) const;
    void RemoveReferencia(int idcolaborador, const QString& pis, const QString& codigo) const;

    // Descriptions of the active clocks holding the PIS; a CLASS or REPIP clock is found
    // by its REP number, any other by its id.
    QStringList ColetoresEnviados(const QString& pis) const;

    // The clocks of the group replace the employee's rows for them (active or not), in
    // one transaction.
    void AdicionaGrupo(int idcolaborador, int idgruporelogio) const;

    // Suspensions on active clocks, by description.
    QList<Suspensao> Suspensoes(int idcolaborador) const;
    // Writes (or rewrites) the suspension with the current time and the reason.
    void Suspende(int idcolaborador, int idcoletor, const QString& motivo) const;
    void RemoveSuspensao(int idcolaborador, int idcoletor) const;
    // Suspends the employee on every clock holding the PIS on which he is not yet
    // suspended, stamped with the server's time; the number of rows added.
    int SuspendeEnviados(int idcolaborador, const QString& pis, const QString& motivo) const;

    // The condition joining tbcolabrep `r` to tbcoletor `c`: CLASS and REPIP clocks by
    // their REP number, the others by id.
    static QString JuncaoColabRep(const QString& r = QStringLiteral("r"), const QString& c = QStringLiteral("c"));
    // The two exclusive halves of that condition, each of which an index serves.
    static QStringList JuncoesColabRep(const QString& r = QStringLiteral("r"), const QString& c = QStringLiteral("c"));

private:
    void marcaReenvio(const QString& pis) const;

    QSqlDatabase db_;
};

#pragma once

#include "drivers/afd/ColetaAFD.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The lines the collector stored and has still to write to its AFD files and hand over
// to the HR product, kept in tbafd.entrega by the store itself, so that a run that
// fails or is killed leaves them for the next: "A" not in a file yet, "E" in a file and
// the hand-over to come. Used while the run holds its clock.
class ArquivosColetor
{
public:
    static inline const QString NoArquivo = QStringLiteral("A");
    static inline const QString NaEntrega = QStringLiteral("E");

    // Hands the punches of an AFD file over; throws ErroSistema on failure.
    using Entrega = std::function<void(const QString& caminhoAFD)>;

    ArquivosColetor(QSqlDatabase db, int idColetor);

    // Writes every line not in a file yet, in NSR order, to `coleta.arquivo` (1510
    // layout), then marks them for the hand-over (`comEntrega`) or done. False, with no
    // file, when there is none. Throws ErroSistema when the file or the mark fails: the
    // lines stay for the next run.
    bool gravaArquivo(const ColetaAFD& coleta, bool comEntrega, const QDateTime& agora);

    // Hands every line awaiting it over: the file `arquivo` when it holds them all, else a
    // temporary file of them written like it; marks them done once `entrega` returns.
    // Nothing when none awaits. Throws ErroSistema as `entrega`: they stay for the next run.
    void entrega(const ColetaAFD& coleta, const QString& arquivo, const Entrega& entrega, const QDateTime& agora);

private:
    QList<QByteArray> linhas(const QString& marca) const;
    void remarca(const QString& de, const QString& para);

    QSqlDatabase db_;
    int idColetor_;
    int gravadas_ = 0; // lines of the file written by this run
};

// The first of `caminho`, then "<name>_2.<ext>", "_3" ... that no file takes, made as an
// empty file so that no other run takes it meanwhile. Throws ErroArquivo when none can be.
QString ReservaArquivoLivre(const QString& caminho);

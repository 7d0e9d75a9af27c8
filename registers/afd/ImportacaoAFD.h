#pragma once

#include "core/ui/Mensagens.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "registers/afd/ArquivoAFDImportado.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The database side of an AFD file import: the clock of a REP number, a new clock for
// an unknown REP, and the file's punch lines into tbafd.
class ImportacaoAFD
{
public:
    explicit ImportacaoAFD(QSqlDatabase db);

    // The clock of the REP number: the first of tbconfighexa.nr_rep,
    // tbconfigrepsup.nr_rep, tbconfigprisma.nr_rep and tbcoletor.codigocoletor that
    // holds it. Throws ErroBanco.
    std::optional<int> ColetorDoREP(const QString& numeroREP) const;

    // Adds a clock of `modelo` (a tipoequipamento code) named by the REP number and
    // links it to `idEmpresa` (a failed link is let go). Its key comes from the
    // database. Throws ErroBanco when the clock cannot be added.
    int IncluiColetor(const QString& numeroREP, const QString& modelo, int idEmpresa) const;

    // The description of the clock, as the end of the import names it. Throws ErroBanco.
    QString DescricaoDoColetor(int idColetor) const;

    // What the import makes of one line of a file.
    enum class Destino
    {
        Passada,    // a header, the trailer, an empty line
        Recusada,   // no well-formed record
        Nova,       // a record the clock does not hold yet
        JaGravada,  // a record the clock holds with the same bytes, or a repeated line
        Divergente, // a record whose NSR the clock (or the file before it) holds with other bytes
    };
    // A file's lines as the import reads them, and the leaps of its numbering against the
    // clock's stored records (ArquivoAFDImportado::Saltos).
    struct Leitura
    {
        QList<QByteArray> linhas;                     // the file's, as they are
        QList<ArquivoAFDImportado::LinhaLida> lidas; // one per line
        QList<Destino> destinos;                      // one per line
        QStringList divergencias;                     // the text that names each Divergente line
        QList<ArquivoAFDImportado::Salto> saltos;
        qsizetype linhaDoSalto = 0;      // the line of the first leap (the line count without one)
        qsizetype novasAntesDoSalto = 0; // what "Não" stores
        qsizetype novas = 0;             // what "Sim" stores
    };
    // Reads `linhas` for the clock. Throws ErroBanco when its stored records cannot be read.
    Leitura Le(int idColetor, const QList<QByteArray>& linhas) const;

    // How an import ended.
    struct Resultado
    {
        qsizetype gravados = 0;
        qsizetype jaGravados = 0;
        qsizetype deixadosDeFora = 0; // new records from the first leap on, after "Não"
        QStringList recusadas;        // "Linha n: reason: bytes", one per line not stored
    };
    // Stores the new records of a file read by Le in batches; a refused batch goes again
    // line by line. With `alemDoPrimeiroSalto` false only the records before the first
    // leap are stored. `progresso` is told each line passed.
    Resultado GravaLinhas(int idColetor, const Leitura& leitura, bool alemDoPrimeiroSalto,
                          const std::function<void(int linha)>& progresso,
                          const QDateTime& agora = QDateTime::currentDateTime()) const;

    // The box that ends an import into the clock `relogio`: the counts and the lines not stored
    // (a warning when there is one).
    static Mensagens::Caixa Conclusao(const Resultado& resultado, const QString& relogio);

private:
    struct Lote
    {
        QList<RegistroAFD> registros;
        QList<int> numeros; // each record's line number
    };
    void gravaLote(GravaRegistrosAFD& gravacao, const Lote& lote, const QDateTime& agora,
                   Resultado& resultado) const;
    // The stored lines of the clock among `nsrs`, by NSR.
    QHash<int, QByteArray> gravadas(int idColetor, const QList<int>& nsrs) const;

    QSqlDatabase db_;
};

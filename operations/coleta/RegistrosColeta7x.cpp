/*
 * Writes the log and backup rows of a 7X collection through datasets supplied by the caller,
 * opening and closing each one around its write. The log takes two steps: the key returned when
 * the row is opened is what later closes it as a success.
 */
#include "operations/coleta/RegistrosColeta7x.h"

#include "core/data/Dataset.h"

int AbreLogColeta(Dataset& tbLogColeta, int idColetor, const std::optional<QDateTime>& filtro,
                  const QDateTime& agora)
{
    // Zero is not a valid key here, as the check below shows; the dataset is opened just to append
    // a row.
    tbLogColeta.setParametro(QStringLiteral("pidlogcoleta"), 0);
    tbLogColeta.abrir();
    tbLogColeta.inserir();
    tbLogColeta.setCampo(QStringLiteral("datahorainicio"), agora);
    tbLogColeta.setCampo(QStringLiteral("idcoletor"), idColetor);
    if (filtro)
        tbLogColeta.setCampo(QStringLiteral("filtro"), *filtro);
    tbLogColeta.setCampo(QStringLiteral("sucesso"), QStringLiteral("N"));
    tbLogColeta.gravar();
    // Read after gravar(), when the database has assigned the key, and before the dataset is
    // closed.
    const int id = tbLogColeta.inteiro(QStringLiteral("idlogcoleta"));
    tbLogColeta.fechar();
    if (id <= 0)
        throw ErroSistema(QStringLiteral("O registro da coleta não recebeu um código do banco de dados."));
    return id;
}

void FechaLogColeta(Dataset& tbLogColeta, int idLogColeta, const QDateTime& agora)
{
    tbLogColeta.setParametro(QStringLiteral("pidlogcoleta"), idLogColeta);
    tbLogColeta.abrir();
    // The row may have been deleted since the collection began; there is then nothing to mark as
    // successful.
    if (tbLogColeta.vazio())
        throw ErroSistema(QStringLiteral("O registro %1 da coleta não existe mais.").arg(idLogColeta));
    tbLogColeta.editar();
    tbLogColeta.setCampo(QStringLiteral("datahorafim"), agora);
    tbLogColeta.setCampo(QStringLiteral("sucesso"), QStringLiteral("S"));
    tbLogColeta.gravar();
    tbLogColeta.fechar();
}

void GravaBackupAFD(Dataset& TbBackupAFD, const QByteArray& arquivo, int idPermisso, const QDateTime& agora)
{
    TbBackupAFD.abrir();
    TbBackupAFD.inserir();
    TbBackupAFD.setCampo(QStringLiteral("datahora"), agora);
    TbBackupAFD.setCampo(QStringLiteral("IdPermisso"), idPermisso);
    TbBackupAFD.setCampo(QStringLiteral("Arquivo"), arquivo);
    TbBackupAFD.gravar();
    TbBackupAFD.fechar();
}

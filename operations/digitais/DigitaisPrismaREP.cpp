/*
 * Transfers templates by letting a Prisma or Superfacil driver window do the work and recording
 * its outcome in the rows. The window is given a list parallel to the rows plus an index into it,
 * so both must keep the same order and length. For each exchange the index is set, AbreComunicacao
 * prepares the command, exec runs it, and the return text and code are read from the same driver.
 * Sending works per employee, reading and deleting per ticked row.
 */
#include "operations/digitais/DigitaisPrismaREP.h"

#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"
#include "operations/colaboradores/EnvioColaboradores.h"

namespace {

// The device rows as the driver's operations read them.
QList<Prisma::DigitalEquipamentoPrisma> ListaDoDriver(const QList<LinhaDigital>& equipamento)
{
    // Every row is copied, ticked or not, so that position i means the same entry here and in the
    // caller's list. The final flag reflects the row's image at the moment of the call.
    QList<Prisma::DigitalEquipamentoPrisma> lista;
    for (const LinhaDigital& l : equipamento)
        lista.append({l.nome, l.chave, l.dedo.toInt(), l.imagem == ImagemDigital::NaoAutorizado});
    return lista;
}

} // namespace

// PRISMA gets its own window and the other models share the Superfacil one, where Modelo671 tells
// REPSUP671 from REPSUP.
std::unique_ptr<TfmPrisma> DigitaisPrismaREP::driver()
{
    if (relogio_.tipoequipamento == Modelo::PRISMA)
        return std::make_unique<TfmPrisma>(pai);
    auto superfacil = std::make_unique<TfmSuperFacilREP>(pai);
    superfacil->Modelo671 = relogio_.tipoequipamento == Modelo::REPSUP671;
    return superfacil;
}

QList<LinhaDigital> DigitaisPrismaREP::ListaEquipamento()
{
    const std::unique_ptr<TfmPrisma> d = driver();
    QList<Prisma::DigitalEquipamentoPrisma> lista;
    // The driver fills this local list through the pointer while exec runs, so it must stay alive
    // until then.
    d->lvDigitaisEquipamento = &lista;
    d->AbreComunicacao(relogio_.ip, porta(), QStringLiteral("RQD"));
    if (d->exec() != QDialog::Accepted) {
        Mensagens::informacao(QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") +
                              d->TextoRetorno());
        return {};
    }
    QList<LinhaDigital> linhas;
    for (const Prisma::DigitalEquipamentoPrisma& p : std::as_const(lista)) {
        LinhaDigital l;
        l.nome = p.nome;
        l.chave = p.matricula;
        l.dedo = QString::number(p.ordinal);
        // A user the clock lists without a template is kept as a row and set apart by its image.
        l.imagem = p.semDigital ? ImagemDigital::NaoAutorizado : ImagemDigital::Ocioso;
        linhas << l;
    }
    return linhas;
}

// Sends one employee per exchange, with up to Tentativas tries. Every row sharing the key, ticked
// or not, shows the result.
void DigitaisPrismaREP::envia(QList<LinhaDigital>& banco)
{
    QList<LinhaListaPrisma> origem;
    // Built from all rows, not just the ticked ones, because IndiceLista is the row's position in
    // banco.
    for (const LinhaDigital& l : std::as_const(banco))
        origem.append({l.chave, QStringLiteral("Sim"), {}, l.idColaborador});
    const std::unique_ptr<TfmPrisma> d = driver();
    // Sending and deleting both use the "ED" command; this flag is what separates them.
    d->ModoExclusao = false;
    QStringList tratados;
    for (int i = 0; i < banco.size(); ++i) {
        if (!banco[i].marcado || tratados.contains(banco[i].chave))
            continue;
        // Marked before the tries because the outcome, good or bad, covers the whole group; its
        // other ticked rows must not start again.
        tratados << banco[i].chave;
        for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
            pausa();
            for (const int j : Grupo(banco, i))
                defineImagem(banco, j, ImagemDigital::EmAndamento);
            d->IndiceLista = i;
            d->AbreComunicacao(relogio_.ip, porta(), QStringLiteral("ED"), origem);
            if (d->exec() == QDialog::Accepted) {
                defineGrupo(banco, i, ImagemDigital::Feito, Ok);
                break;
            }
            defineGrupo(banco, i, ImagemDigital::Falhou, d->TextoRetorno());
            // With a stop code the remaining tries are given up; any other failure is tried again
            // after the pause.
            if (CodigoDeParadaDigital(d->CodigoRetorno()))
                break;
        }
        avanca();
    }
}

// Makes a single exchange per ticked row, without retries. Template content does not pass through
// this method; only the outcome comes back to the row.
void DigitaisPrismaREP::recebe(QList<LinhaDigital>& equipamento)
{
    QList<Prisma::DigitalEquipamentoPrisma> lista = ListaDoDriver(equipamento);
    const std::unique_ptr<TfmPrisma> d = driver();
    d->ModoExclusao = false;
    d->lvDigitaisEquipamento = &lista;
    for (int i = 0; i < equipamento.size(); ++i) {
        if (!equipamento[i].marcado)
            continue;
        defineImagem(equipamento, i, ImagemDigital::EmAndamento);
        d->IndiceLista = i;
        d->AbreComunicacao(relogio_.ip, porta(), QStringLiteral("RD"));
        if (d->exec() == QDialog::Accepted)
            define(equipamento, i, ImagemDigital::Feito, Ok);
        else
            define(equipamento, i, ImagemDigital::Falhou, d->TextoRetorno());
    }
}

// Unlike envia, it gives no weight to the return code: each failure is retried up to Tentativas,
// and the text of the last one stays.
void DigitaisPrismaREP::exclui(QList<LinhaDigital>& equipamento)
{
    QList<Prisma::DigitalEquipamentoPrisma> lista = ListaDoDriver(equipamento);
    const std::unique_ptr<TfmPrisma> d = driver();
    d->lvDigitaisEquipamento = &lista;
    for (int i = 0; i < equipamento.size(); ++i) {
        if (!equipamento[i].marcado)
            continue;
        for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
            pausa();
            defineImagem(equipamento, i, ImagemDigital::EmAndamento);
            d->IndiceLista = i;
            // Turns "ED" into a deletion, and must be set before the command is prepared on the
            // next line.
            d->ModoExclusao = true;
            d->AbreComunicacao(relogio_.ip, porta(), QStringLiteral("ED"));
            if (d->exec() == QDialog::Accepted) {
                define(equipamento, i, ImagemDigital::Feito, Ok);
                break;
            }
            define(equipamento, i, ImagemDigital::Falhou, d->TextoRetorno());
        }
        avanca();
    }
}

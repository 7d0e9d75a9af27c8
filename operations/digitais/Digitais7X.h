#pragma once

#include "operations/digitais/DigitaisREP.h"
#include "platform/kernel7x/Kernel7xTipos.h"

#include <QIcon>

class Hamster;
class Kernel7x;

// A clock of the main window's list as the 7X template window shows it.
struct RelogioDigital7X
{
    QString caption;
    QString conexao; // 7X: LigacaoDigital7X; other models: the link as the main list shows it
    QIcon icone;
    int idcoletor = 0;
    int indiceKernel = -1; // -1: the clock has no Kernel device
};

// The "Tipo de comunicação" of a 7X clock: "RS232: " or "RS485: " + serial port,
// "TCP/IP: " + ip + ":" + port, "MODEM: " + port + " - " + phone; empty for USB.
QString LigacaoDigital7X(const SComConfig& conexao);

// Icon of a device row whose templates are being deleted.
namespace ImagemDigital {
inline constexpr int Excluindo = 4;
} // namespace ImagemDigital

// Templates of the 7X clocks through the Kernel component and the Hamster conversion:
// the clock's list, the send of ticked database rows, the read and the delete of ticked
// device rows (a device row's name is the user id in the clock). `aoMudarLinha` and
// `aoProgresso` report as in TransferenciaDigitais; `aoPasso` runs between templates.
class Digitais7X
{
public:
    Digitais7X(TdmDados& dados, Kernel7x& kernel, Hamster& hamster);

    std::function<void(int linha)> aoMudarLinha;
    std::function<void(int posicao, int maximo)> aoProgresso;
    std::function<void()> aoPasso;

    // The clock's templates, one row per template; the user ids (once each, in order) are
    // written to LISTADIGITAIS.TXT in PastaSistema. Nothing when the clock does not answer.
    QList<LinhaDigital> ListaEquipamento(int indiceKernel);
    // Sends the ticked rows, clearing the clock's copy of each employee once before his first.
    void Envia(int indiceKernel, QList<LinhaDigital>& banco);
    // Reads the ticked rows' templates (5 tries each) into "PRISMA" templates of the
    // employee the clock `idColetor` names by the row's user id (ColaboradorDaMatricula);
    // a user id that names nobody, or no single employee, fails its row and stores
    // nothing. False when the clock's list could not be read.
    bool Recebe(int indiceKernel, int idColetor, QList<LinhaDigital>& equipamento);
    void Exclui(int indiceKernel, QList<LinhaDigital>& equipamento);

private:
    void define(QList<LinhaDigital>& lista, int i, int imagem, const QString& status = {});
    void progresso(int posicao, int maximo) const;
    void passo() const;

    TdmDados& dados_;
    Kernel7x& kernel_;
    Hamster& hamster_;
};

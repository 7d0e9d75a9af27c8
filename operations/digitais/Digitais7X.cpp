/*
 * Moves fingerprint templates between the database and a clock driven by the Kernel component,
 * which picks the device by index. ListaEquipamento builds the rows that Recebe and Exclui take
 * back with their ticks, while Envia takes rows of tbdigitais whose content goes through Digital7X
 * before the kernel gets it. A row's outcome travels in its image and status, which define changes
 * before it tells the listener. Listing and reading share one protocol: RecebeUsuariosBio must
 * succeed before LeProximoUsuarioBio walks the records.
 */
#include "operations/digitais/Digitais7X.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QFile>
#include <QTextStream>

namespace {

// Bounds the reads of one template in Recebe; a failed read alone uses up another try.
constexpr int TentativasLeitura = 5;

// The cast is needed because count_if returns a wider signed type than the int the progress
// callback takes.
int Marcadas(const QList<LinhaDigital>& linhas)
{
    return static_cast<int>(std::count_if(linhas.cbegin(), linhas.cend(), [](const LinhaDigital& l) { return l.marcado; }));
}

} // namespace

QString LigacaoDigital7X(const SComConfig& conexao)
{
    switch (conexao.tipoConexao) {
    case SComConfig::Serial232:
        return QStringLiteral("RS232: ") + conexao.serial.porta;
    case SComConfig::TcpIp:
        return QStringLiteral("TCP/IP: ") + conexao.tcpip.ip + u':' + QString::number(conexao.tcpip.porta);
    case SComConfig::Modem:
        return QStringLiteral("MODEM: ") + conexao.modem.porta + QStringLiteral(" - ") + conexao.modem.telefone;
    case SComConfig::Serial485:
        return QStringLiteral("RS485: ") + conexao.serial.porta;
    default: // USB
        return {};
    }
}

// Keeps references to all three objects, so they must outlive this one.
Digitais7X::Digitais7X(TdmDados& dados, Kernel7x& kernel, Hamster& hamster)
    : dados_(dados), kernel_(kernel), hamster_(hamster)
{
}

// A negative index or an unanswered request gives an empty list and leaves LISTADIGITAIS.TXT as it
// was.
QList<LinhaDigital> Digitais7X::ListaEquipamento(int indiceKernel)
{
    QList<LinhaDigital> linhas;
    if (indiceKernel < 0 || !kernel_.RecebeUsuariosBio(indiceKernel))
        return linhas;
    QStringList usuarios;
    SUsuarioBioEx usuario;
    while (kernel_.LeProximoUsuarioBio(indiceKernel, usuario)) {
        LinhaDigital l;
        l.nome = usuario.idUsuario;
        // The kernel counts fingers from 0 and the rows from 1: kernel finger 0 is shown as "1".
        // Envia and Recebe rely on this same shift.
        l.dedo = QString::number(usuario.dedo + 1);
        linhas << l;
        // Comparing with the last id alone is enough while a user's records come together: 7, 7, 9
        // writes 7 and 9.
        if (usuarios.isEmpty() || usuarios.constLast() != usuario.idUsuario)
            usuarios << usuario.idUsuario;
    }
    QFile arquivo(Globais::PastaSistema + QStringLiteral("LISTADIGITAIS.TXT"));
    // Truncating replaces the previous clock's list. If the file cannot be opened, the rows are
    // returned all the same.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream saida(&arquivo);
        for (const QString& u : std::as_const(usuarios))
            saida << u << '\n';
    }
    return linhas;
}

// Works through the ticked rows in list order and expects an employee's rows to be adjacent, as
// the ordering by matricula in DigitaisBanco leaves them. Failures stay on their row and the loop
// goes on to the next one.
void Digitais7X::Envia(int indiceKernel, QList<LinhaDigital>& banco)
{
    progresso(0, Marcadas(banco));
    for (int i = 0; i < banco.size(); ++i)
        define(banco, i, ImagemDigital::Ocioso, banco[i].status);
    // Holds the employee whose old templates were already dealt with. Clearing before every row
    // would wipe the fingers sent a moment earlier; with ticked keys 7, 7, 9 the deletion is
    // considered at the first 7 and at the 9.
    QString ultima;
    int posicao = 0;
    for (int i = 0; i < banco.size(); ++i) {
        if (!banco[i].marcado)
            continue;
        const QString matricula = banco[i].chave;
        if (matricula != ultima) {
            QString id;
            // The row's finger goes back to the kernel's count from 0. If no id can be built or
            // the clock does not have it, the deletion is skipped and the send still takes place.
            if (kernel_.MontaIdDigital(3, matricula, banco[i].dedo.toInt() - 1, id) &&
                kernel_.ExisteDigital(indiceKernel, id))
                kernel_.ExcluiDigital(indiceKernel, id, -1);
            ultima = matricula;
        }
        // The list rows carry no template bytes, so the content is read by iddigital just before
        // sending. If the record is gone meanwhile, nothing is sent for the row, but progress
        // still moves on.
        QSqlQuery q = ExecutaSQL(dados_.banco(), QStringLiteral("Lendo a digital"),
                                 QStringLiteral("select tipoequipamento, digital from tbdigitais where iddigital = :pid"),
                                 {{"pid", banco[i].id}});
        if (q.next()) {
            define(banco, i, ImagemDigital::EmAndamento);
            const std::optional<QByteArray> texto =
                Digital7X(q.value(0).toString(), q.value(1).toByteArray(), matricula, &hamster_);
            // No converted text means this family cannot go to the clock, so the row fails without
            // any exchange.
            if (!texto)
                define(banco, i, ImagemDigital::Falhou,
                       QStringLiteral("Digital %1 não pode ser enviada a este equipamento").arg(q.value(0).toString()));
            else if (kernel_.EnviaDigital(indiceKernel, *texto))
                define(banco, i, ImagemDigital::Feito, Ok);
            else {
                // The refused send is cancelled before the loop reaches the next template.
                kernel_.CancelaEnvio(indiceKernel);
                define(banco, i, ImagemDigital::Falhou, QStringLiteral("Falha ao enviar"));
            }
        }
        progresso(++posicao, Marcadas(banco));
        passo();
    }
}

// True means that the user list was read, not that every template was stored; the result of each
// row is in its image and status.
bool Digitais7X::Recebe(int indiceKernel, int idColetor, QList<LinhaDigital>& equipamento)
{
    progresso(0, Marcadas(equipamento));
    if (indiceKernel < 0 || !kernel_.RecebeUsuariosBio(indiceKernel))
        return false;
    // The whole user list is drained before the first template is requested, so listing and
    // template reads do not interleave, and the records can be searched again for each ticked row.
    QList<SUsuarioBioEx> registros;
    for (SUsuarioBioEx u; kernel_.LeProximoUsuarioBio(indiceKernel, u);)
        registros << u;
    int posicao = 0;
    for (int i = 0; i < equipamento.size(); ++i) {
        if (!equipamento[i].marcado)
            continue;
        define(equipamento, i, ImagemDigital::EmAndamento);
        for (const SUsuarioBioEx& r : std::as_const(registros)) {
            // Ids are compared as numbers because zero padding may differ: "0012" matches "12".
            // The finger must match too, after the same shift from 0 to 1.
            if (r.idUsuario.toLongLong() != equipamento[i].nome.toLongLong() ||
                QString::number(r.dedo + 1) != equipamento[i].dedo)
                continue;
            for (int tentativa = 1; tentativa <= TentativasLeitura; ++tentativa) {
                QByteArray digital;
                if (!kernel_.RecebeDigital(indiceKernel, r.numeroDigital, digital)) {
                    define(equipamento, i, ImagemDigital::Falhou, QStringLiteral("Falha ao receber"));
                    // Only this path leads to another try; the "Falha ao receber" set above stays
                    // if the last try fails as well.
                    continue;
                }
                // A template of unexpected length is not stored, and reading it again is not
                // attempted.
                if (digital.size() != 4 + Prisma::TamanhoDigital) {
                    define(equipamento, i, ImagemDigital::Falhou,
                           QStringLiteral("Digital recebida com %1 bytes: não gravada").arg(digital.size()));
                    break;
                }
                // An employee that cannot be determined raises ErroSistema before GravaDigital
                // runs, so nothing is stored. Catching it here confines the failure to this row.
                try {
                    const int idColaborador = ColaboradorDasDigitais(dados_, idColetor, equipamento[i].nome);
                    // The 4 leading bytes are dropped and the rest is stored as upper-case hex,
                    // two characters per byte, under the PRISMA family.
                    GravaDigital(dados_, idColaborador, equipamento[i].dedo.toInt(), Modelo::PRISMA,
                                 digital.mid(4).toHex().toUpper());
                    define(equipamento, i, ImagemDigital::Feito, Ok);
                } catch (const ErroSistema& e) {
                    define(equipamento, i, ImagemDigital::Falhou, e.mensagem());
                }
                break;
            }
        }
        progresso(++posicao, Marcadas(equipamento));
        passo();
    }
    return true;
}

void Digitais7X::Exclui(int indiceKernel, QList<LinhaDigital>& equipamento)
{
    progresso(0, Marcadas(equipamento));
    for (int i = 0; i < equipamento.size(); ++i)
        define(equipamento, i, ImagemDigital::Ocioso, equipamento[i].status);
    int posicao = 0;
    for (int i = 0; i < equipamento.size(); ++i) {
        if (!equipamento[i].marcado)
            continue;
        define(equipamento, i, ImagemDigital::Excluindo);
        QString id;
        // The user id is padded to 20 digits, so "123" becomes 17 zeros followed by 123. From the
        // id built with it, the 8 characters at positions 12 to 19, counted from 0, are handed to
        // the delete. The row's own finger takes no part.
        const bool excluida = kernel_.MontaIdDigital(3, equipamento[i].nome.rightJustified(20, u'0'), 0, id) &&
                              kernel_.ExcluiDigital(indiceKernel, id.mid(12, 8), 0);
        define(equipamento, i, excluida ? ImagemDigital::Feito : ImagemDigital::Falhou);
        progresso(++posicao, Marcadas(equipamento));
        passo();
    }
}

// Both fields are set before the callback so that a listener sees the finished row. Calling it
// without a status clears the old text; callers that want to keep it pass the row's own status.
void Digitais7X::define(QList<LinhaDigital>& lista, int i, int imagem, const QString& status)
{
    lista[i].imagem = imagem;
    lista[i].status = status;
    if (aoMudarLinha)
        aoMudarLinha(i);
}

void Digitais7X::progresso(int posicao, int maximo) const
{
    // Calling an empty std::function throws, so a listener that was not set has to be skipped.
    if (aoProgresso)
        aoProgresso(posicao, maximo);
}

void Digitais7X::passo() const
{
    if (aoPasso)
        aoPasso();
}

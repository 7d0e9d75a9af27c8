/*
 * Moves templates between tbdigitais and two families of clocks, through the driver windows
 * TfTopData and TfIDClass. The base class's Envia, Recebe and Exclui hand over to the overrides
 * here, which work on the ticked rows and take the PIS from chave. DigitaisTopData packs the
 * ticked rows into tagged lines in Memo1 and makes one driver call for the lot. DigitaisIDClass
 * opens a connection and goes row by row, updating icon and status on the way. Received templates
 * are written with GravaDigital inside one transaction per employee.
 */
#include "operations/digitais/DigitaisVendor.h"

#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfTopData.h"

#include <QCoreApplication>

namespace {

// With tag pis and value 123 the result is 123 between an opening and a closing pis tag. The value
// goes in unescaped, so it must not contain such a tag itself.
QString Marcada(const QString& tag, const QString& valor)
{
    return u'<' + tag + u'>' + valor + QStringLiteral("</") + tag + u'>';
}

// A new Top Data driver window, shown, with its line memo empty.
std::unique_ptr<TfTopData> DriverTopData(QWidget* pai)
{
    auto d = std::make_unique<TfTopData>(pai);
    d->show();
    // Lets the new window paint before the driver call that follows keeps this thread busy.
    QCoreApplication::processEvents();
    d->Memo1.clear();
    return d;
}

// One line per ticked row, holding just the PIS; recebe and exclui share this form, while envia
// builds longer lines with the templates.
QStringList PedidosPorPis(const QList<LinhaDigital>& linhas)
{
    QStringList pedidos;
    for (const LinhaDigital& l : linhas)
        if (l.marcado)
            pedidos << Marcada(QStringLiteral("pis"), l.chave);
    return pedidos;
}

} // namespace

ConexaoTopData DigitaisTopData::conexao() const
{
    return {relogio_.ip, porta(), relogio_.loginhexa, relogio_.senhahexa};
}

QList<LinhaDigital> DigitaisTopData::ListaEquipamento()
{
    const std::unique_ptr<TfTopData> d = DriverTopData(pai);
    if (!d->ListaDigitais(conexao())) {
        // The empty list returned after a failure looks the same as a clock without templates; the
        // error box is what tells them apart.
        Mensagens::erro(QStringLiteral("Falha: ") + d->TextoRetorno);
        return {};
    }
    QList<LinhaDigital> linhas;
    for (const QString& linha : std::as_const(d->Memo1)) {
        const QString pis = Rotinas::ExtraiTag(linha, QStringLiteral("pis"));
        // A PIS that the database does not hold still gets a row, so it can be ticked and deleted
        // from the clock.
        linhas << LinhaEquipamento(ColaboradorPorPis(dados_, pis), pis);
    }
    return linhas;
}

void DigitaisTopData::envia(QList<LinhaDigital>& banco)
{
    const std::unique_ptr<TfTopData> d = DriverTopData(pai);
    for (const LinhaDigital& l : std::as_const(banco)) {
        if (!l.marcado)
            continue;
        // For this model l.id is the idcolaborador, not an iddigital, so one ticked row brings
        // both fingers of the employee. Fingers 1 and 2 become the tags dig1 and dig2, the names
        // recebe looks for on the way back.
        QSqlQuery q = ExecutaSQL(dados_.banco(), QStringLiteral("Lendo as digitais do colaborador"),
                                 QStringLiteral("select dedo, digital from tbdigitais where idcolaborador = :pid "
                                                "and tipoequipamento = 'TOPD' and dedo in (1, 2) order by dedo"),
                                 {{"pid", l.id}});
        QString linha;
        while (q.next()) {
            const QString tag = QStringLiteral("dig") + q.value(0).toString();
            linha += Marcada(tag, QString::fromLatin1(q.value(1).toByteArray()));
        }
        // An employee whose templates were removed after the list was filled gets no line, rather
        // than one with a PIS and nothing to store.
        if (!linha.isEmpty())
            d->Memo1 << QStringLiteral("<digital>") + Marcada(QStringLiteral("pis"), l.chave) + linha +
                            QStringLiteral("</digital>");
    }
    if (!d->EnviaDigitais(conexao()))
        Mensagens::erro(QStringLiteral("Falha: ") + d->TextoRetorno);
}

void DigitaisTopData::recebe(QList<LinhaDigital>& equipamento)
{
    const std::unique_ptr<TfTopData> d = DriverTopData(pai);
    d->Memo1 = PedidosPorPis(equipamento);
    if (!d->RecebeDigitais(conexao())) {
        Mensagens::erro(QStringLiteral("Falha: ") + d->TextoRetorno);
        return;
    }
    const QString fim = QStringLiteral("</digital>");
    // The lines are joined because a block may run over several of them. The extra line break at
    // the end means the last block, too, is followed by two characters, which the cut below counts
    // on.
    QString texto = d->mmDigitais.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    for (qsizetype posicao = texto.indexOf(fim); posicao >= 0; posicao = texto.indexOf(fim)) {
        const QString bloco = Rotinas::ExtraiTag(texto, QStringLiteral("digital"));
        // Drops the block just read, its closing tag and the line break: with the tag at 40, the
        // rest starts at 40 + 10 + 2 = 52. Each turn removes one closing tag, so the loop ends.
        // The block must be extracted before this cut.
        texto = texto.mid(posicao + fim.size() + 2);
        const QString pis = Rotinas::ExtraiTag(bloco, QStringLiteral("pis"));
        const std::optional<ColaboradorDigital> colaborador = ColaboradorPorPis(dados_, pis);
        if (!colaborador) {
            // The driver answers by PIS, not by row, so the ticked rows are searched for it. The
            // remaining blocks are still handled.
            for (int i = 0; i < equipamento.size(); ++i)
                if (equipamento[i].marcado && equipamento[i].chave == pis)
                    define(equipamento, i, ImagemDigital::Falhou, NaoCadastradoNoBanco(pis));
            continue;
        }
        // Both fingers of an employee are confirmed together; a database error in a later block
        // comes after the earlier employees were confirmed.
        Transacao transacao(dados_.banco(), QStringLiteral("Gravando as digitais"));
        for (int dedo = 1; dedo <= 2; ++dedo) {
            const QString digital = Rotinas::ExtraiTag(bloco, QStringLiteral("dig") + QString::number(dedo));
            // A missing finger is skipped, so a template already stored for it stays instead of
            // being overwritten with an empty one.
            if (!digital.isEmpty())
                GravaDigital(dados_, colaborador->idcolaborador, dedo, Modelo::TOPD, digital.toLatin1());
        }
        transacao.confirma();
    }
}

void DigitaisTopData::exclui(QList<LinhaDigital>& equipamento)
{
    const std::unique_ptr<TfTopData> d = DriverTopData(pai);
    d->Memo1 = PedidosPorPis(equipamento);
    if (!d->ExcluiDigitais(conexao()))
        Mensagens::erro(QStringLiteral("Falha: ") + d->TextoRetorno);
}

// The clock is not asked: the rows come from the database, so an employee appears whether or not
// the clock holds his templates. IdEmpresa must be set before the call.
QList<LinhaDigital> DigitaisIDClass::ListaEquipamento()
{
    return ColaboradoresDaEmpresa(dados_, IdEmpresa);
}

// The caller owns the driver and must test for null. With avisa false a failure is silent, which
// envia uses when it reconnects in the middle of a list.
std::unique_ptr<TfIDClass> DigitaisIDClass::conecta(bool avisa)
{
    auto d = std::make_unique<TfIDClass>(pai);
    d->show();
    if (d->AbreConexao(relogio_.host, porta(), relogio_.loginhexa, relogio_.senhahexa))
        return d;
    d->close();
    if (avisa)
        Mensagens::aviso(QStringLiteral("Falha ao conectar com o REP"));
    return nullptr;
}

void DigitaisIDClass::envia(QList<LinhaDigital>& banco)
{
    std::unique_ptr<TfIDClass> d = conecta();
    // A failed reconnection leaves d null and ends the loop; the rows after that point are not
    // tried.
    for (int i = 0; d && i < banco.size(); ++i) {
        if (!banco[i].marcado)
            continue;
        defineImagem(banco, i, ImagemDigital::EmAndamento);
        if (enviaLinha(*d, banco, i))
            continue;
        // After a failed send the connection is renewed for the next row. The failed row itself is
        // not tried again.
        d->FechaConexao();
        d = conecta(false);
    }
    if (d)
        d->FechaConexao();
}

bool DigitaisIDClass::enviaLinha(TfIDClass& driver, QList<LinhaDigital>& banco, int i)
{
    QSqlQuery q = ExecutaSQL(dados_.banco(), QStringLiteral("Lendo a digital"),
                             QStringLiteral("select digital from tbdigitais where iddigital = :pid"),
                             {{"pid", banco[i].id}});
    if (!q.next()) {
        // Returns true although nothing was sent: the clock was not involved, so the connection
        // can serve the next row.
        define(banco, i, ImagemDigital::Falhou, QStringLiteral("Falha ao enviar (2)"));
        return true;
    }
    const QString guardada = QString::fromLatin1(q.value(0).toByteArray());
    try {
        // Reads the employee's templates first to avoid sending one the clock already has. Empty
        // slots are ignored in the comparison, and a refused read is no failure: the send is still
        // tried.
        if (driver.RecebeDigitais(banco[i].chave) &&
            std::any_of(driver.Digitais.cbegin(), driver.Digitais.cend(),
                        [&guardada](const QString& d) { return !d.isEmpty() && d == guardada; })) {
            define(banco, i, ImagemDigital::Feito, QStringLiteral("Já presente no REP"));
            return true;
        }
        if (driver.EnviaDigitais(banco[i].chave, guardada)) {
            define(banco, i, ImagemDigital::Feito, Ok);
            return true;
        }
    } catch (const ErroSistema&) {
    }
    // Reached by a refused send and by an ErroSistema from the driver alike; false makes envia
    // reconnect.
    define(banco, i, ImagemDigital::Falhou, QStringLiteral("Falha ao enviar"));
    return false;
}

void DigitaisIDClass::porLinhaMarcada(QList<LinhaDigital>& linhas, bool (TfIDClass::*pedido)(const QString&),
                                      const QString& falha,
                                      const std::function<void(TfIDClass&, int)>& conclui)
{
    const std::unique_ptr<TfIDClass> d = conecta();
    if (!d)
        return;
    for (int i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].marcado)
            continue;
        defineImagem(linhas, i, ImagemDigital::EmAndamento);
        bool aceito = false;
        try {
            aceito = ((*d).*pedido)(linhas[i].chave);
        } catch (const ErroSistema&) {
        }
        // conclui runs outside the try, so a database error while storing ends the whole action
        // instead of passing for a refusal by the clock.
        if (aceito)
            conclui(*d, i);
        else
            define(linhas, i, ImagemDigital::Falhou, falha);
    }
    d->FechaConexao();
}

void DigitaisIDClass::recebe(QList<LinhaDigital>& equipamento)
{
    porLinhaMarcada(equipamento, &TfIDClass::RecebeDigitais, QStringLiteral("Falha ao receber"),
                    [this, &equipamento](TfIDClass& d, int i) {
                        const std::optional<ColaboradorDigital> colaborador =
                            ColaboradorPorPis(dados_, equipamento[i].chave);
                        if (!colaborador) {
                            define(equipamento, i, ImagemDigital::Falhou,
                                   NaoCadastradoNoBanco(equipamento[i].chave));
                            return;
                        }
                        // d.Digitais belongs to the row just asked for and must be stored before
                        // the next request.
                        Transacao transacao(dados_.banco(), QStringLiteral("Gravando as digitais"));
                        // The position in the list gives the finger: slot 0 is stored as finger 1.
                        // Empty slots are skipped but still count, so the numbers do not shift.
                        for (int k = 0; k < d.Digitais.size(); ++k)
                            if (!d.Digitais[k].isEmpty())
                                GravaDigital(dados_, colaborador->idcolaborador, k + 1, Modelo::CLASS,
                                             d.Digitais[k].toLatin1());
                        transacao.confirma();
                        define(equipamento, i, ImagemDigital::Feito, Ok);
                    });
}

void DigitaisIDClass::exclui(QList<LinhaDigital>& equipamento)
{
    porLinhaMarcada(
        equipamento, &TfIDClass::ExcluiDigitais, QStringLiteral("Falha ao apagar"),
        [this, &equipamento](TfIDClass&, int i) { define(equipamento, i, ImagemDigital::Feito, Ok); });
}

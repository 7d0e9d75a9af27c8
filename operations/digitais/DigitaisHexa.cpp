/*
 * Exchanges templates with Hexa-family clocks by running a driver window for each request and
 * reading its answer afterwards. Each operation creates one driver and passes it to the helpers,
 * which build the request text and leave the result in the rows. Sending chooses between one
 * message per employee and one per finger from the stored family and the clock's model, whereas
 * reading chooses from the configured reader. The send helpers depend on
 * dados_.qyAchaDigitalPrisma, which envia opens for the employee before it calls them.
 */
#include "operations/digitais/DigitaisHexa.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"

#include <QDialog>

namespace {

// This family of templates is sent and read finger by finger; enviaFormaT passes its stored text
// on as it is.
const QString B1000 = QStringLiteral("B1000");

} // namespace

// The caller owns the window and reuses it for all exchanges of one operation; connection data is
// set once, here.
std::unique_ptr<TfHexa> DigitaisHexa::driver()
{
    std::unique_ptr<TfHexa> d = DriverHexaDo(relogio_.tipoequipamento, pai);
    d->ConfiguraConexao(relogio_.ip, porta(), relogio_.loginhexa, relogio_.senhahexa);
    return d;
}

// The request reaches the driver through the global DadosComando, so it must be set before exec,
// and two exchanges cannot overlap. exec blocks until the window closes; the answer is then read
// from the same driver.
bool DigitaisHexa::troca(TfHexa& driver, const QString& pedido, const QString& tipo)
{
    Globais::DadosComando = pedido;
    driver.setTipoComando(tipo);
    return driver.exec() == QDialog::Accepted;
}

QList<LinhaDigital> DigitaisHexa::ListaEquipamento()
{
    const std::unique_ptr<TfHexa> d = driver();
    if (!troca(*d, QStringLiteral("01+RQ+00+D"), QStringLiteral("D"))) {
        Mensagens::informacao(QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") +
                              d->TextoRetorno());
        return {};
    }
    QList<LinhaDigital> linhas;
    // Each returned line serves both as the matricula to look up and as the row's key. Someone
    // unknown to the database still gets a row, marked by LinhaEquipamento.
    for (const QString& linha : d->mmRetorno())
        linhas << LinhaEquipamento(ColaboradorDoRelogio(dados_, relogio_.idcoletor, linha), linha);
    return linhas;
}

// Goes through the ticked rows, giving each employee (D form) or each finger (T form) up to
// Tentativas tries. A helper that returns true ends the tries.
void DigitaisHexa::envia(QList<LinhaDigital>& banco)
{
    const std::unique_ptr<TfHexa> d = driver();
    // Keys already handled as a group. Their later ticked rows are skipped, since the first one
    // covered all of the employee's templates.
    QStringList tratados;
    for (int i = 0; i < banco.size(); ++i) {
        if (!banco[i].marcado || tratados.contains(banco[i].chave))
            continue;
        for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
            pausa();
            // The query is opened again on each try, so the helpers work on the employee's current
            // templates.
            const Dataset& digitais =
                Prisma::Abre(*dados_.qyAchaDigitalPrisma, {{"pidcolaborador", banco[i].idColaborador}});
            // An employee without stored templates has nothing to retry: the whole group fails at
            // once and the key counts as handled.
            if (digitais.vazio()) {
                for (const int j : Grupo(banco, i))
                    defineImagem(banco, j, ImagemDigital::Falhou);
                tratados << banco[i].chave;
                break;
            }
            // The T form handles each ticked finger row by itself (the rows sent before keep
            // their icon), the D form the whole group.
            const bool porDedo = digitais.texto(QStringLiteral("tipoequipamento")) == B1000 &&
                                 relogio_.tipoequipamento != Modelo::COMPAC;
            for (const int j : porDedo ? QList<int>{i} : Grupo(banco, i))
                defineImagem(banco, j, ImagemDigital::EmAndamento);
            // Only the D form closes the key; in the T form the employee's other ticked rows must
            // still get their own turn. The retries below are unaffected, as the list is tested in
            // the outer loop alone.
            if (!porDedo)
                tratados << banco[i].chave;
            if (porDedo ? enviaFormaT(*d, banco, i) : enviaFormaD(*d, banco, i))
                break;
        }
        avanca();
    }
}

// Packs all the employee's convertible templates into one message and marks every row of the
// group, ticked or not, with the result.
bool DigitaisHexa::enviaFormaD(TfHexa& driver, QList<LinhaDigital>& banco, int i)
{
    Dataset& digitais = *dados_.qyAchaDigitalPrisma;
    QByteArray blocos;
    int quantidade = 0;
    QStringList deFora;
    for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
        const QString familia = digitais.texto(QStringLiteral("tipoequipamento"));
        const std::optional<QByteArray> bytes =
            BytesDigitalHexa(familia, digitais.campo(QStringLiteral("digital")).toByteArray());
        // Numbers are given only to templates that could be converted, so they run without gaps:
        // usable X, unusable, usable Y gives "0{X1{Y" with a count of 2.
        if (bytes)
            blocos += QByteArray::number(quantidade++) + '{' + *bytes;
        else if (!deFora.contains(familia))
            deFora << familia;
    }
    const QString chave = banco[i].chave;
    // Rows of a family that was left out fail even if the exchange succeeds, because their
    // template was not in the message.
    const auto marcaGrupo = [&](int imagem, const QString& status) {
        for (const int j : Grupo(banco, i)) {
            if (deFora.contains(banco[j].familia))
                define(banco, j, ImagemDigital::Falhou,
                       QStringLiteral("Digital %1 não pode ser enviada a este equipamento").arg(banco[j].familia));
            else
                define(banco, j, imagem, status);
        }
    };
    // With nothing convertible, another try would end the same way, so true stops the retries.
    if (quantidade == 0) {
        marcaGrupo(ImagemDigital::Falhou, {});
        return true;
    }
    // For key 123 and the two blocks X and Y the request reads "01+ED+00+D]123}2}0{X1{Y".
    // fromLatin1 maps each byte to one character, so binary template bytes keep their values.
    if (troca(driver, QStringLiteral("01+ED+00+D]") + chave + u'}' + QString::number(quantidade) + u'}' +
                          QString::fromLatin1(blocos),
              QStringLiteral("D"))) {
        marcaGrupo(ImagemDigital::Feito, Ok);
        return true;
    }
    marcaGrupo(ImagemDigital::Falhou, driver.TextoRetorno());
    // The return code decides whether the caller tries again: a stop code gives true and ends the
    // employee's work.
    return CodigoDeParadaDigital(driver.CodigoRetorno());
}

// Walks the employee's records and sends those whose finger equals the row's; records of other
// fingers are left for their own rows.
bool DigitaisHexa::enviaFormaT(TfHexa& driver, QList<LinhaDigital>& banco, int i)
{
    Dataset& digitais = *dados_.qyAchaDigitalPrisma;
    for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
        if (digitais.texto(QStringLiteral("dedo")) != banco[i].dedo)
            continue;
        const QString texto = QString::fromLatin1(digitais.campo(QStringLiteral("digital")).toByteArray());
        // The finger goes out counted from 0 and the length precedes the text: key 123, finger 3
        // and 400 characters give "01+ED+00+T]123}B}B}2}400{" plus the template.
        if (troca(driver,
                  QStringLiteral("01+ED+00+T]") + banco[i].chave + QStringLiteral("}B}B}") +
                      QString::number(banco[i].dedo.toInt() - 1) + u'}' + QString::number(texto.size()) + u'{' +
                      texto,
                  QStringLiteral("T"))) {
            define(banco, i, ImagemDigital::Feito, Ok);
            continue;
        }
        define(banco, i, ImagemDigital::Falhou, driver.TextoRetorno());
        if (CodigoDeParadaDigital(driver.CodigoRetorno()))
            break;
    }
    return banco[i].status == Ok;
}

// Returns the configured reader code, or an empty string when the clock has no row in
// tbconfighexa; recebe then uses the all-at-once form.
QString DigitaisHexa::leitor()
{
    QSqlQuery q = ExecutaSQL(dados_.banco(), QStringLiteral("Lendo o leitor biométrico"),
                             QStringLiteral("select leitor_biometria from tbconfighexa where idcoletor = :pidcoletor"),
                             {{"pidcoletor", relogio_.idcoletor}});
    return q.next() ? q.value(0).toString() : QString();
}

void DigitaisHexa::recebe(QList<LinhaDigital>& equipamento)
{
    const QString& m = relogio_.tipoequipamento;
    // COMPAC is read all at once whatever its configuration says, so its reader is not even
    // queried.
    if (m != Modelo::COMPAC) {
        const QString codigo = leitor();
        ModoPorDedo = codigo == u"B" || codigo == u"H";
    } else {
        ModoPorDedo = false;
    }
    const std::unique_ptr<TfHexa> d = driver();
    for (int i = 0; i < equipamento.size(); ++i) {
        if (!equipamento[i].marcado)
            continue;
        defineImagem(equipamento, i, ImagemDigital::EmAndamento);
        if (ModoPorDedo)
            recebePorDedo(*d, equipamento, i);
        else
            recebeTodas(*d, equipamento, i);
    }
}

// Asks first how many fingers the clock holds for the key, then fetches them one at a time.
void DigitaisHexa::recebePorDedo(TfHexa& driver, QList<LinhaDigital>& equipamento, int i)
{
    const QString chave = equipamento[i].chave;
    if (!troca(driver, QStringLiteral("01+RD+00+Q]") + chave, QStringLiteral("Q"))) {
        define(equipamento, i, ImagemDigital::Falhou, driver.TextoRetorno());
        return;
    }
    // An answer without lines, or one that is not a number, counts as 0 and the loop below does
    // not run.
    const int dedos = driver.mmRetorno().value(0).toInt();
    const std::optional<ColaboradorDigital> colaborador =
        ColaboradorDoRelogio(dados_, relogio_.idcoletor, chave);
    for (int k = 0; k < dedos; ++k) {
        if (!troca(driver, QStringLiteral("01+RD+00+T]") + chave + QStringLiteral("}B}B}") + QString::number(k),
                   QStringLiteral("T"))) {
            define(equipamento, i, ImagemDigital::Falhou, driver.TextoRetorno());
            // A finger that fails does not end the loop; the remaining ones are still requested.
            continue;
        }
        if (!colaborador) {
            define(equipamento, i, ImagemDigital::Falhou, NaoCadastradoNoBanco(chave));
            continue;
        }
        // The clock counts from 0 and the database from 1: an answer of 2 requests fingers 0 and 1
        // and stores them as 1 and 2.
        GravaDigital(dados_, colaborador->idcolaborador, k + 1, B1000, driver.mmRetorno().value(0).toLatin1());
        define(equipamento, i, ImagemDigital::Feito, Ok);
    }
}

// Reads all fingers in one exchange. The first line of the answer names the employee and each
// later line holds the template of the finger with that line's index.
void DigitaisHexa::recebeTodas(TfHexa& driver, QList<LinhaDigital>& equipamento, int i)
{
    if (!troca(driver, QStringLiteral("01+RD+00+D]") + equipamento[i].chave, QStringLiteral("D"))) {
        define(equipamento, i, ImagemDigital::Falhou, driver.TextoRetorno());
        return;
    }
    const QStringList linhas = driver.mmRetorno();
    const std::optional<ColaboradorDigital> colaborador =
        ColaboradorDoRelogio(dados_, relogio_.idcoletor, linhas.value(0));
    if (!colaborador) {
        define(equipamento, i, ImagemDigital::Falhou, NaoCadastradoNoBanco(linhas.value(0)));
        return;
    }
    // All fingers are stored within one transaction, confirmed only after the last one, so a
    // failure midway never reaches confirma.
    Transacao transacao(dados_.banco(), QStringLiteral("Gravando as digitais"));
    for (int j = 1; j < linhas.size(); ++j)
        if (!linhas[j].isEmpty())
            GravaDigital(dados_, colaborador->idcolaborador, j, Modelo::PRISMA, linhas[j].toLatin1());
    transacao.confirma();
    define(equipamento, i, ImagemDigital::Feito, Ok);
}

// Every failure is retried until Tentativas runs out, whatever the return code; the last failure's
// text then remains on the row.
void DigitaisHexa::exclui(QList<LinhaDigital>& equipamento)
{
    const std::unique_ptr<TfHexa> d = driver();
    for (int i = 0; i < equipamento.size(); ++i) {
        if (!equipamento[i].marcado)
            continue;
        for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
            pausa();
            defineImagem(equipamento, i, ImagemDigital::EmAndamento);
            if (troca(*d, QStringLiteral("01+ED+00+E]") + equipamento[i].chave, QStringLiteral("E"))) {
                define(equipamento, i, ImagemDigital::Feito, Ok);
                break;
            }
            define(equipamento, i, ImagemDigital::Falhou, d->TextoRetorno());
        }
        avanca();
    }
}

/*
 * Builds a list of employee operations over many clocks and sends it row by row through modal
 * Prisma driver windows. Linhas is the shared state: MontaListaGeral or MontaSemPonto clears and
 * refills it, then Envia walks it and writes each outcome back into the same row. The first
 * builder takes the inclusions and exclusions due at the active PRISMA clocks; the second proposes
 * an exclusion for employees linked to a clock without a recent punch there. Envia sends the
 * employee record first and, for an inclusion, the templates after it. The database records an
 * employee exchange only once the clock has accepted it.
 */
#include "operations/colaboradores/EnvioPrismaGeral.h"
#include "core/Globais.h"
#include "core/db/MotorBanco.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/colaboradores/OperacoesLista.h"
#include "operations/colaboradores/Tabelao.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>

namespace {

constexpr int DiasSemPonto = 45;

// The 12 characters an AFD line gives a PIS or a CPF: the digits, zero-padded.
QString Chave12(const QString& documento)
{
    // Punctuation is dropped, so "123.45678.90-1" becomes "12345678901" and then "012345678901".
    // Padding never shortens: more than 12 digits stay as they are and match no AFD key. A text
    // without digits gives twelve zeros.
    QString digitos;
    for (const QChar c : documento)
        if (c.isDigit())
            digitos += c;
    return digitos.rightJustified(12, u'0');
}

// Who punched at the clock on or after `desde`, by the keys of its AFD lines.
struct PontosAFD
{
    QSet<QString> pis;
    QSet<QString> cpf;
};

PontosAFD LePontosAFD(const QSqlDatabase& banco, int idColetor, const QDate& desde)
{
    // The punch date lies inside the line text, so the query fetches every line of the clock and
    // the date limit is applied after parsing.
    QSqlQuery q = ExecutaSQL(banco, QStringLiteral("Marcações do AFD"),
                             QStringLiteral("select conteudo from tbafd where idcoletor = :pidcoletor"),
                             {{"pidcoletor", idColetor}});
    PontosAFD pontos;
    while (q.next()) {
        const std::optional<MarcacaoAFD> m = MarcacaoDaLinha(q.value(0).toString());
        if (m && m->dia >= desde)
            (m->porCpf ? pontos.cpf : pontos.pis).insert(m->chave);
    }
    return pontos;
}

} // namespace

std::optional<MarcacaoAFD> MarcacaoDaLinha(const QString& linha)
{
    // The record type is the tenth character, so a shorter line must be turned away before
    // linha[9] is read.
    if (linha.size() < 10)
        return std::nullopt;
    const QChar tipo = linha[9];
    MarcacaoAFD m;
    // Type 3 has two layouts told apart only by length. In the 34-character one the date fills
    // positions 10 to 17 and the key positions 22 to 33, the end of the line.
    if (tipo == u'3' && linha.size() == 34) {
        m = {QDate::fromString(linha.mid(10, 8), QStringLiteral("ddMMyyyy")), linha.mid(22, 12), false};
    } else if ((tipo == u'3' && linha.size() == 50) || (tipo == u'7' && linha.size() == 137)) {
        // These layouts carry a 10-character ISO date, which moves the 12-character key to
        // position 34; the key is then a CPF, as porCpf tells the caller.
        m = {QDate::fromString(linha.mid(10, 10), QStringLiteral("yyyy-MM-dd")), linha.mid(34, 12), true};
    } else {
        return std::nullopt;
    }
    // Digits that form no real date, such as "31022024", give an invalid QDate; the line is then
    // treated as no punch.
    if (!m.dia.isValid())
        return std::nullopt;
    return m;
}

EnvioPrismaGeral::EnvioPrismaGeral(TdmDados& dados) : dados_(dados) {}

void EnvioPrismaGeral::MontaListaGeral()
{
    Linhas.clear();
    QSqlQuery q =
        ExecutaSQL(dados_.banco(), QStringLiteral("Relógios Prisma"),
                   QStringLiteral("select idcoletor from tbcoletor where tipoequipamento = :pmodelo and "
                                  "ativo = 'S' order by idcoletor"),
                   {{"pmodelo", Modelo::PRISMA}});
    // The ids are gathered before any list is built because aoMontar needs the total number of
    // clocks from its first call.
    QList<int> relogios;
    while (q.next())
        relogios << q.value(0).toInt();
    for (int r = 0; r < relogios.size(); ++r) {
        for (const LinhaTabelao& l : MontaTabelao(dados_.banco(), relogios[r])) {
            QString operacao = l.operacao;
            // For a dismissed employee an inclusion is blanked, which the next test drops, and
            // whatever else the row held becomes an exclusion.
            if (l.demitido == u"S")
                operacao = operacao == Inclusao ? QString() : Exclusao;
            if (operacao == Inclusao || operacao == Exclusao)
                Linhas.append({l.descricao,
                               l.idcoletor,
                               l.nome,
                               l.matricula,
                               l.pis,
                               operacao,
                               {},
                               {},
                               0,
                               l.idcolaborador});
        }
        if (aoMontar)
            aoMontar(r + 1, static_cast<int>(relogios.size()));
        QCoreApplication::processEvents();
    }
}

QString EnvioPrismaGeral::SqlColaboradoresNosRelogios(const MotorBanco& motor)
{
    // The clock id goes through the engine's comoTexto20 before it is compared with codigocoletor,
    // so the join depends on the database type. Employees are matched by PIS, so two with the same
    // PIS both appear.
    return QStringLiteral(
               "select tbcoletor.idcoletor, tbcoletor.descricao, tbcoletor.tipoequipamento, "
               "tbcolaborador.idcolaborador, tbcolaborador.nome, tbcolaborador.matricula, tbcolaborador.pis, "
               "tbcolaborador.cpf from tbcolabrep inner join tbcolaborador on (tbcolaborador.pis = "
               "tbcolabrep.pis) "
               "inner join tbcoletor on (%1 = tbcolabrep.codigocoletor) "
               "order by tbcoletor.descricao, tbcolaborador.nome")
        .arg(motor.comoTexto20(QStringLiteral("tbcoletor.idcoletor")));
}

void EnvioPrismaGeral::MontaSemPonto(const QDate& hoje)
{
    Linhas.clear();
    // The limit day itself counts: a punch exactly DiasSemPonto days before hoje still keeps the
    // employee off the list.
    const QDate desde = hoje.addDays(-DiasSemPonto);
    QSqlQuery q = ExecutaSQL(dados_.banco(), QStringLiteral("Colaboradores nos relógios"),
                             SqlColaboradoresNosRelogios(*MotorBanco::para(Globais::TipoBanco)), {});
    QHash<int, PontosAFD> pontosAFD; // read once per clock
    while (q.next()) {
        const int idColetor = q.value(0).toInt();
        const QString pis = q.value(6).toString();
        bool temPonto = false;
        // Punches of a 7X clock are looked up in tbregistro by employee id; those of other models
        // come from the AFD lines, by document.
        if (q.value(2).toString() == Modelo::M7X) {
            QSqlQuery r = ExecutaSQL(
                dados_.banco(), QStringLiteral("Marcações do relógio"),
                QStringLiteral("select 1 from tbregistro where idcolaborador = :pidcolaborador "
                               "and idcoletor = :pidcoletor and datahora >= :pdesde"),
                {{"pidcolaborador", q.value(3)}, {"pidcoletor", idColetor}, {"pdesde", desde.startOfDay()}});
            temPonto = r.next();
        } else {
            if (!pontosAFD.contains(idColetor))
                pontosAFD.insert(idColetor, LePontosAFD(dados_.banco(), idColetor, desde));
            const PontosAFD& pontos = pontosAFD[idColetor];
            // One match by either document is enough. The CPF is tested for empty first because
            // Chave12 would turn it into twelve zeros, a key that could match by accident.
            temPonto =
                pontos.pis.contains(Chave12(pis)) ||
                (!q.value(7).toString().isEmpty() && pontos.cpf.contains(Chave12(q.value(7).toString())));
        }
        if (!temPonto)
            Linhas.append({q.value(1).toString(),
                           idColetor,
                           q.value(4).toString(),
                           q.value(5).toString(),
                           pis,
                           Exclusao,
                           {},
                           {},
                           0,
                           q.value(3).toInt()});
        // The total is passed as 0 since the row count is not known while the query runs; the
        // position is the number of rows listed so far.
        if (aoMontar)
            aoMontar(static_cast<int>(Linhas.size()), 0);
        QCoreApplication::processEvents();
    }
}

void EnvioPrismaGeral::Envia()
{
    for (int i = 0; i < Linhas.size(); ++i) {
        Dataset& tbColetor = *dados_.tbColetor;
        // The dataset is closed and reopened so that it is read again with this row's clock id;
        // RelogioDe then takes the clock from it.
        tbColetor.fechar();
        tbColetor.setParametro(QStringLiteral("pidcoletor"), Linhas[i].idcoletor);
        tbColetor.abrir();
        if (tbColetor.vazio()) {
            muda(i, 3, QStringLiteral("Equipamento não encontrado"));
            continue;
        }
        const RelogioEnvio relogio = RelogioDe(tbColetor);
        int porta = 0;
        // An unusable port fails this row alone, and the loop goes on to the next one.
        try {
            porta = PortaDe(relogio);
        } catch (const ErroSistema& e) {
            muda(i, 3, e.mensagem());
            continue;
        }
        enviaColaborador(i, relogio.tipoequipamento, relogio.ip, porta);
        if (Linhas[i].operacao == Inclusao)
            enviaDigitais(i, relogio.tipoequipamento, relogio.ip, porta);
    }
}

void EnvioPrismaGeral::enviaColaborador(int linha, const QString& modelo, const QString& ip, int porta)
{
    const std::unique_ptr<TfmPrisma> driver = DriverPrismaDo(modelo, pai);
    driver->ModoExclusao = false;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        pausa();
        muda(linha, 1, Linhas[linha].statusOperacao);
        driver->IndiceLista = linha;
        // This reference points into Linhas while exec() runs an event loop, so nothing may
        // rebuild the list during a send.
        const LinhaGeral& l = Linhas[linha];
        driver->AbreComunicacaoColaborador(ip, porta, l.idcolaborador, l.matricula, l.operacao);
        if (driver->exec() == QDialog::Accepted) {
            muda(linha, 2, QStringLiteral("OK"));
            // The clock has already accepted, so a database error only changes the row to image 3
            // with its message; the exchange is not repeated. If MarcaEnviado throws,
            // VinculaRelogio is not reached.
            try {
                if (l.operacao == Inclusao)
                    MarcaEnviado(dados_, l.idcolaborador, l.matricula, true);
                VinculaRelogio(dados_, l.pis, l.idcoletor, l.operacao == Exclusao, l.matricula, true);
            } catch (const ErroSistema& e) {
                muda(linha, 3, e.mensagem());
            }
            return;
        }
        muda(linha, 3, driver->TextoRetorno());
        // A stop code ends the attempts at once; any other refusal is retried until Tentativas is
        // reached, leaving the last answer in the row.
        if (CodigoDeParada(driver->CodigoRetorno()))
            return;
    }
}

void EnvioPrismaGeral::enviaDigitais(int linha, const QString& modelo, const QString& ip, int porta)
{
    const std::unique_ptr<TfmPrisma> driver = DriverPrismaDo(modelo, pai);
    driver->ModoExclusao = false;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        driver->AbreComunicacaoDigitais(ip, porta, Linhas[linha].idcolaborador, Linhas[linha].matricula,
                                        Linhas[linha].operacao);
        if (driver->exec() == QDialog::Accepted) {
            Linhas[linha].statusDigital = QStringLiteral("OK");
            // The row's own image and status are passed back unchanged: the call serves only to
            // announce the new statusDigital.
            muda(linha, Linhas[linha].imagem, Linhas[linha].statusOperacao);
            return;
        }
        Linhas[linha].statusDigital = driver->TextoRetorno();
        muda(linha, Linhas[linha].imagem, Linhas[linha].statusOperacao);
        if (CodigoDeParadaDigital(driver->CodigoRetorno()))
            return;
        pausa();
    }
}

void EnvioPrismaGeral::muda(int linha, int imagem, const QString& status)
{
    Linhas[linha].imagem = imagem;
    Linhas[linha].statusOperacao = status;
    if (aoMudarLinha)
        aoMudarLinha(linha);
}

void EnvioPrismaGeral::pausa() const
{
    // The sleep blocks this thread, so waiting events are handled before it, to show the latest
    // row state, and again after it.
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(PausaMs));
    QCoreApplication::processEvents();
}

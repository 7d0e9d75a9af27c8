#include "operations/colaboradores/EnvioColaboradores.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/hexa/TfMorvenza.h"
#include "drivers/henry/hexa/TfSFAdvance.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace {

const QString Inclusao = QStringLiteral("Inclusão");
const QString Exclusao = QStringLiteral("Exclusão");
constexpr int Tentativas = 3;

// A failed employee exchange answered with one of these is not repeated.
bool CodigoDeParada(int codigo)
{
    for (const int c : {23, 24, 33, 34, 36, 40, 61, 62})
        if (codigo == c)
            return true;
    return false;
}

// A failed template exchange answered with one of these is not repeated.
bool CodigoDeParadaDigital(int codigo)
{
    return codigo >= 20 && codigo <= 27;
}

RelogioEnvio RelogioDe(const Dataset& tbColetor)
{
    const auto texto = [&tbColetor](const char* campo) { return tbColetor.texto(QLatin1String(campo)); };
    return {tbColetor.inteiro(QStringLiteral("idcoletor")),
            texto("tipoequipamento"),
            texto("descricao"),
            texto("ip"),
            texto("portaip"),
            texto("loginhexa"),
            texto("senhahexa")};
}

std::unique_ptr<TfHexa> DriverHexaDo(const QString& modelo, QWidget* pai)
{
    if (modelo == Modelo::SFADV)
        return std::make_unique<TfSFAdvance>(pai);
    if (modelo == Modelo::COMPAC)
        return std::make_unique<TfMorvenza>(pai);
    return std::make_unique<TfHexa>(pai);
}

// The bytes a template gives a Hexa-family clock: characters 5 to 388 of a "7X" text,
// the bytes of a hexadecimal text of any other origin that can be read so; nothing for
// the texts of the "B1000", "TOPD" and "CLASS" forms or any that give other than 384 bytes.
std::optional<QByteArray> BytesDigitalHexa(const QString& modelo, const QByteArray& texto)
{
    if (modelo == Modelo::M7X)
        return texto.size() >= 4 + Prisma::TamanhoDigital
                   ? std::optional(texto.mid(4, Prisma::TamanhoDigital))
                   : std::nullopt;
    if (modelo == u"B1000" || modelo == Modelo::TOPD || modelo == Modelo::CLASS)
        return std::nullopt;
    const bool hexadecimal = std::all_of(texto.cbegin(), texto.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hexadecimal || texto.size() != 2 * Prisma::TamanhoDigital)
        return std::nullopt;
    return QByteArray::fromHex(texto);
}

} // namespace

EnvioColaboradores::EnvioColaboradores(TdmDados& dados, QList<LinhaColaborador>& linhas, bool todosRelogios)
    : dados_(dados), linhas_(linhas), todosRelogios_(todosRelogios)
{
}

bool EnvioColaboradores::Envia(const QList<int>& relogiosMarcados)
{
    if (relogiosMarcados.isEmpty()) {
        Mensagens::informacao(QStringLiteral("Favor selecionar pelo menos um equipamento a enviar!"));
        return false;
    }
    if (relogiosMarcados.size() > 1 &&
        !Mensagens::pergunta(
            QStringLiteral("Enviar os colaboradores para %1 equipamentos?").arg(relogiosMarcados.size())))
        return false;
    int marcadas = 0;
    for (int i = 0; i < linhas_.size(); ++i) {
        linhas_[i].imagem = 0;
        linhas_[i].resultado.clear();
        linhas_[i].situacao.clear();
        marcadas += linhas_[i].marcado ? 1 : 0;
        if (aoMudarLinha)
            aoMudarLinha(i);
    }
    if (marcadas == 0) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos um colaborador para enviar!"));
        return false;
    }
    for (const int idColetor : relogiosMarcados) {
        Dataset& tbColetor = *dados_.tbColetor;
        tbColetor.setParametro(QStringLiteral("pidcoletor"), idColetor);
        tbColetor.abrir();
        if (tbColetor.vazio())
            continue;
        const RelogioEnvio relogio = RelogioDe(tbColetor);
        if (todosRelogios_) {
            if (relogio.tipoequipamento == Modelo::REPIP)
                continue;
            historico(QStringLiteral("Coletor ") + relogio.descricao);
            historico(QStringLiteral("Tipo: ") + relogio.tipoequipamento);
        }
        enviaRelogio(relogio);
        historico(QStringLiteral("  "));
    }
    Mensagens::informacao(QStringLiteral("Operação de envio de funcionários foi concluída!"));
    return true;
}

void EnvioColaboradores::enviaRelogio(const RelogioEnvio& relogio)
{
    const QString& modelo = relogio.tipoequipamento;
    const bool hexa = modelo == Modelo::HEXA || modelo == Modelo::SFADV || modelo == Modelo::COMPAC;
    const bool prisma = modelo == Modelo::PRISMA || modelo == Modelo::REPSUP || modelo == Modelo::REPSUP671;
    // Other models (7X, TOPD, CI671, MDREP) go through their own drivers; a model without
    // an employee send (CLASS, REPIP) gets nothing.
    if (!hexa && !prisma)
        return;
    bool portaOk = false;
    const int porta = relogio.portaip.trimmed().toInt(&portaOk);
    if (!portaOk) {
        for (const int i : linhasParaEnviar())
            defineLinha(i, 3, QStringLiteral("Porta do equipamento inválida: ") + relogio.portaip);
        return;
    }
    if (hexa)
        enviaHexa(relogio, porta);
    else
        enviaPrismaOuSuperfacil(relogio, porta);
}

QList<int> EnvioColaboradores::linhasParaEnviar()
{
    QList<int> indices;
    for (int i = 0; i < linhas_.size(); ++i) {
        if (!linhas_[i].marcado)
            continue;
        if (linhas_[i].operacao.isEmpty())
            historico(QStringLiteral("Não será enviado ") + linhas_[i].nome +
                      QStringLiteral(" - Ação não definida"));
        else
            indices << i;
    }
    return indices;
}

void EnvioColaboradores::enviaPrismaOuSuperfacil(const RelogioEnvio& relogio, int porta)
{
    const bool superfacil = relogio.tipoequipamento != Modelo::PRISMA;
    QList<LinhaListaPrisma> lista;
    for (const LinhaColaborador& l : std::as_const(linhas_))
        lista.append({l.matricula, l.verificaDigital, l.operacao});
    for (const int i : linhasParaEnviar()) {
        defineLinha(i, 1, linhas_[i].resultado);
        historico(QStringLiteral("Enviando: ") + linhas_[i].operacao + QStringLiteral(" - ") +
                  linhas_[i].nome);
        bool sucesso = false;
        QString texto;
        for (int tentativa = 1; tentativa <= Tentativas && !sucesso; ++tentativa) {
            pausa();
            std::unique_ptr<TfmPrisma> driver;
            if (superfacil) {
                auto sf = std::make_unique<TfmSuperFacilREP>(pai);
                sf->Modelo671 = relogio.tipoequipamento == Modelo::REPSUP671;
                driver = std::move(sf);
            } else {
                driver = std::make_unique<TfmPrisma>(pai);
            }
            driver->ModoExclusao = false;
            driver->IndiceLista = i;
            driver->AbreComunicacao(relogio.ip, porta, QStringLiteral("EU"), lista);
            sucesso = driver->exec() == QDialog::Accepted;
            texto = driver->TextoRetorno();
            if (!sucesso && superfacil)
                historico(QStringLiteral("Falha: ") + texto);
            if (!sucesso && CodigoDeParada(driver->CodigoRetorno()))
                break;
        }
        if (!sucesso) {
            defineLinha(i, 3, texto);
            continue;
        }
        defineLinha(i, 2, QStringLiteral("OK"));
        historico(QStringLiteral("OK"));
        gravaLinha(i, relogio.idcoletor, !superfacil, false);
        if (EnviarDigitais && linhas_[i].operacao != Exclusao) {
            if (!superfacil)
                historico(QStringLiteral("Enviando digital"));
            EnviaDigitais(relogio, porta, i);
        }
    }
}

void EnvioColaboradores::EnviaDigitais(const RelogioEnvio& relogio, int porta, int indice)
{
    TfmPrisma driver(pai);
    driver.ModoExclusao = false;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        driver.AbreComunicacaoDigitais(relogio.ip, porta, linhas_[indice].matricula, Inclusao);
        if (driver.exec() == QDialog::Accepted) {
            defineDigital(indice, QStringLiteral("Digital OK"));
            historico(QStringLiteral("OK"));
            return;
        }
        defineDigital(indice, QStringLiteral("Digital: ") + driver.TextoRetorno());
        historico(QStringLiteral("Falha: ") + driver.TextoRetorno());
        if (CodigoDeParadaDigital(driver.CodigoRetorno()))
            return;
        pausa();
    }
}

void EnvioColaboradores::enviaHexa(const RelogioEnvio& relogio, int porta)
{
    bool cpf = false;
    if (relogio.tipoequipamento != Modelo::COMPAC) {
        QSqlQuery q(dados_.banco());
        q.prepare(QStringLiteral("select versao_produto from tbconfighexa where idcoletor = :pidcoletor"));
        q.bindValue(QStringLiteral(":pidcoletor"), relogio.idcoletor);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Versão do equipamento"), q.lastError());
        cpf = q.next() && q.value(0).toString().startsWith(u'3');
    }
    const std::unique_ptr<TfHexa> driver = DriverHexaDo(relogio.tipoequipamento, pai);
    driver->ConfiguraConexao(relogio.ip, porta, relogio.loginhexa, relogio.senhahexa);
    for (const int i : linhasParaEnviar()) {
        defineLinha(i, 1, linhas_[i].resultado);
        historico(QStringLiteral("Enviando: ") + linhas_[i].operacao + QStringLiteral(" - ") +
                  linhas_[i].nome);
        if (!enviaColaboradorHexa(*driver, i, cpf))
            continue;
        if (EnviarDigitais && linhas_[i].operacao != Exclusao)
            enviaDigitaisHexa(*driver, i, relogio.tipoequipamento == Modelo::SFADV);
    }
}

bool EnvioColaboradores::enviaColaboradorHexa(TfHexa& driver, int indice, bool cpf)
{
    const LinhaColaborador& linha = linhas_[indice];
    QString pedido;
    try {
        QSqlQuery q(dados_.banco());
        q.prepare(
            QStringLiteral("select * from tbreferencia where idcolaborador = (select idcolaborador from "
                           "tbcolaborador where pis = :ppis)"));
        q.bindValue(QStringLiteral(":ppis"), linha.pis);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Códigos de referência"), q.lastError());
        QStringList codigos;
        while (q.next())
            codigos << Prisma::ValorExato(QStringLiteral("Código de referência"),
                                          q.value(QStringLiteral("codigoref")).toString());
        const QString operacao = linha.operacao == Inclusao   ? QStringLiteral("I[")
                                 : linha.operacao == Exclusao ? QStringLiteral("E[")
                                                              : QStringLiteral("A[");
        pedido = QStringLiteral("01+EU+00+1+") + operacao +
                 (cpf ? Prisma::ValorExato(QStringLiteral("CPF"), linha.cpf)
                      : Prisma::ValorExato(QStringLiteral("PIS"), linha.pis)) +
                 u'[' + Prisma::TextoLivre(linha.nome) + u'[' +
                 (linha.verificaDigital == u"Sim" ? u'1' : u'0') + u'[' +
                 QString::number(codigos.size() + 1) + u'[' +
                 Prisma::ValorExato(QStringLiteral("Matrícula"), linha.matricula);
        for (const QString& codigo : std::as_const(codigos))
            pedido += u'}' + codigo;
    } catch (const ErroSistema& e) {
        defineLinha(indice, 3, e.mensagem());
        return false;
    }
    bool sucesso = false;
    for (int tentativa = 1; tentativa <= Tentativas && !sucesso; ++tentativa) {
        if (tentativa > 1)
            pausa();
        Globais::DadosComando = pedido;
        driver.setTipoComando(QStringLiteral("E"));
        sucesso = driver.exec() == QDialog::Accepted;
        if (!sucesso && CodigoDeParada(driver.CodigoRetorno()))
            break;
    }
    if (!sucesso) {
        defineLinha(indice, 3, driver.TextoRetorno());
        return false;
    }
    defineLinha(indice, 2, QStringLiteral("OK"));
    historico(QStringLiteral("OK"));
    gravaLinha(indice, dados_.tbColetor->inteiro(QStringLiteral("idcoletor")), false, true);
    return true;
}

void EnvioColaboradores::enviaDigitaisHexa(TfHexa& driver, int indice, bool porDedo)
{
    const QString& matricula = linhas_[indice].matricula;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        pausa();
        Dataset& digitais = Prisma::Abre(*dados_.qyAchaDigitalPrisma, {{"pmat", matricula}});
        if (digitais.vazio())
            return;
        if (porDedo && digitais.texto(QStringLiteral("tipoequipamento")) == u"B1000") {
            for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
                const QString texto = digitais.texto(QStringLiteral("digital"));
                Globais::DadosComando = QStringLiteral("01+ED+00+T]") + matricula + QStringLiteral("}B}B}") +
                                        QString::number(digitais.inteiro(QStringLiteral("dedo")) - 1) + u'}' +
                                        QString::number(texto.size()) + u'{' + texto;
                driver.setTipoComando(QStringLiteral("T"));
                if (driver.exec() == QDialog::Accepted) {
                    defineDigital(indice, QStringLiteral("Digital OK"));
                    continue;
                }
                defineDigital(indice, driver.TextoRetorno());
                if (CodigoDeParadaDigital(driver.CodigoRetorno()))
                    break;
            }
            return;
        }
        QByteArray carga;
        int quantidade = 0;
        QStringList deFora;
        for (digitais.primeiro(); !digitais.eof(); digitais.proximo()) {
            const QString modelo = digitais.texto(QStringLiteral("tipoequipamento"));
            const std::optional<QByteArray> bytes =
                BytesDigitalHexa(modelo, digitais.campo(QStringLiteral("digital")).toByteArray());
            if (!bytes) {
                deFora << modelo;
                continue;
            }
            carga += QByteArray::number(quantidade++) + '{' + *bytes;
        }
        const QString omitidas =
            deFora.isEmpty() ? QString() : QStringLiteral(" (não enviadas: ") + deFora.join(u',') + u')';
        if (quantidade == 0) {
            defineDigital(indice, QStringLiteral("Nenhuma digital pode ser enviada") + omitidas);
            return;
        }
        Globais::DadosComando = QStringLiteral("01+ED+00+D]") + matricula + u'}' +
                                QString::number(quantidade) + u'}' + QString::fromLatin1(carga);
        driver.setTipoComando(QStringLiteral("D"));
        const bool sucesso = driver.exec() == QDialog::Accepted;
        historico(QStringLiteral("Enviando: digital"));
        if (sucesso) {
            defineDigital(indice, QStringLiteral("Digital OK") + omitidas);
            historico(QStringLiteral("OK"));
            return;
        }
        defineDigital(indice, QStringLiteral("Digital: ") + driver.TextoRetorno());
        historico(QStringLiteral("Falha: ") + driver.TextoRetorno());
    }
}

void EnvioColaboradores::gravaLinha(int indice, int idColetor, bool porPis, bool suspendeRegras)
{
    const LinhaColaborador& linha = linhas_[indice];
    try {
        if (linha.operacao == Inclusao) {
            Dataset& achado = porPis ? Prisma::Abre(*dados_.qyAchaColabPis, {{"ppis", linha.pis}})
                                     : Prisma::Abre(*dados_.qyAchaColaborador, {{"pmat", linha.matricula}});
            if (!achado.vazio()) {
                Dataset& colaborador =
                    Prisma::Abre(*dados_.tbcolaborador,
                                 {{"pidcolaborador", achado.inteiro(QStringLiteral("idcolaborador"))}});
                colaborador.Tag = suspendeRegras ? 1 : 0;
                struct Restaura
                {
                    Dataset& d;
                    ~Restaura() { d.Tag = 0; }
                } restaura{colaborador};
                colaborador.editar();
                colaborador.setCampo(QStringLiteral("status"), QStringLiteral("BROWSE"));
                Prisma::Grava(colaborador, linha.matricula);
            }
        }
        Dataset& colabRep = Prisma::Abre(
            *dados_.tbColabREP, {{"ppis", linha.pis}, {"pcodigocoletor", QString::number(idColetor)}});
        if (linha.operacao == Exclusao) {
            if (!colabRep.vazio())
                colabRep.excluir();
        } else if (colabRep.vazio()) {
            colabRep.inserir();
            colabRep.setCampo(QStringLiteral("pis"), linha.pis);
            colabRep.setCampo(QStringLiteral("codigocoletor"), QString::number(idColetor));
            Prisma::Grava(colabRep, linha.matricula);
        }
    } catch (const ErroSistema& e) {
        defineLinha(indice, 3, e.mensagem());
    }
}

void EnvioColaboradores::defineLinha(int indice, int imagem, const QString& resultado)
{
    linhas_[indice].imagem = imagem;
    linhas_[indice].resultado = resultado;
    if (aoMudarLinha)
        aoMudarLinha(indice);
}

void EnvioColaboradores::defineDigital(int indice, const QString& texto)
{
    linhas_[indice].situacao = texto;
    if (aoMudarLinha)
        aoMudarLinha(indice);
}

void EnvioColaboradores::historico(const QString& linha)
{
    if (todosRelogios_ && aoHistorico)
        aoHistorico(linha);
}

void EnvioColaboradores::pausa() const
{
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(PausaMs));
    QCoreApplication::processEvents();
}

/*
 * Drives a clock through the InnerRepPlus component behind a small frameless status window. The
 * clock operations start with inicia, which resets the outcome, checks the component and the CPF
 * used as login, and makes a new connection; only then do they call the component. Memo1 carries
 * lines of tags in both directions: it is the input when sending employees or templates and when
 * asking for templates, and the output of the reads. TextoRetorno holds the result or error text,
 * and estado turns the component's final code into the returned bool. RecebeAFD differs in that a
 * RodadaColeta decides which records to ask for next.
 */
#include "drivers/vendor/TfTopData.h"

#include "core/util/Rotinas.h"
#include "core/util/Validacoes.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistroRecebido.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/ServicosDriver.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tag("pis", "123") gives "<pis>123</pis>", the form that Rotinas::ExtraiTag is used on here.
QString Tag(const QString& tag, const QString& valor)
{
    return u'<' + tag + u'>' + valor + QStringLiteral("</") + tag + u'>';
}

bool Exclusao(const QString& linha)
{
    // Three letters in either case are enough, so "Exclusão" and "EXC" both match; any other text
    // makes the line an inclusion.
    return Rotinas::ExtraiTag(linha, QStringLiteral("operacao")).left(3).toUpper() == QLatin1String("EXC");
}

} // namespace

// An empty optional means the login is accepted; otherwise it holds the text to show.
std::optional<QString> RecusaCpfTopData(const QString& login)
{
    if (login.trimmed().isEmpty())
        return QStringLiteral("Favor informar o CPF!");
    // Only dots and hyphens are taken out: "123.456.789-09" becomes the eleven digits
    // "12345678909". A space around the number stays and makes it refused.
    QString digitos = login;
    digitos.remove(u'.').remove(u'-');
    // Compared with '0' to '9' rather than with QChar::isDigit, which also accepts the digits of
    // other scripts.
    const bool soDigitos =
        std::all_of(digitos.cbegin(), digitos.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digitos.size() != 11 || !soDigitos || !Validacoes::ValidaCPF(digitos))
        return QStringLiteral("Informe um CPF válido!");
    return std::nullopt;
}

// Meant for a login that RecusaCpfTopData refused: the wording depends only on whether it is
// blank, and the CPF is not checked again.
QString TextoCpfRecusadoTopData(const QString& login)
{
    return (login.trimmed().isEmpty() ? QStringLiteral("O CPF do relógio não está cadastrado")
                                      : QStringLiteral("O CPF cadastrado para o relógio não é válido")) +
           QStringLiteral(": nada foi enviado ao relógio.\n") + QString::fromUtf8(OndeInformarCpfTopData);
}

QString TextoEstadoTopData(int estado)
{
    switch (estado) {
    case EstadoInner::Erro:
        return QStringLiteral("Erro");
    case EstadoInner::Timeout:
        return QStringLiteral("Timeout");
    case EstadoInner::Repouso:
        return QStringLiteral("Repouso");
    case EstadoInner::Aguardando:
        return QStringLiteral("Aguardando");
    default:
        // Codes without a text of their own, Sucesso among them, give an empty string.
        return {};
    }
}

TfTopData::TfTopData(QWidget* pai)
    : QWidget(pai, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fTopData"));
    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setStyleSheet(QStringLiteral("#Panel1 { background: white; border: 1px solid gray; }"));
    auto* titulo = new QLabel(
        TextoDoComponente(ComponenteFabricante::InnerRepPlus, QStringLiteral("Relógio Top Data")), painel);
    titulo->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold"));
    lbStatus = new QLabel(QStringLiteral("Comunicando..."), painel);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    auto* colunas = new QVBoxLayout(painel);
    colunas->addWidget(titulo);
    colunas->addWidget(lbStatus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(painel);
    resize(340, 90);
}

TfTopData::~TfTopData() = default;

void TfTopData::status(const QString& texto)
{
    lbStatus->setText(texto);
    // Paints at once, because the component calls that follow hold up the event loop and an
    // ordinary update would wait for it.
    lbStatus->repaint();
}

// Replaces any earlier component, and with it whatever batch or selection that one held. The port
// is set before connecting. Returns the component's code, where 0 means connected.
int TfTopData::AbreConexao(const ConexaoTopData& conexao)
{
    componente_ = std::make_unique<InnerRepPlusSimulado>();
    componente_->DefinePorta(conexao.porta);
    return componente_->Conecta(conexao.login, conexao.ip, conexao.senha, 0);
}

// Every false return leaves its reason in TextoRetorno and closes the window; on success the
// window stays open and TextoRetorno is empty. The component is checked before the CPF, so
// CpfRecusado stays false when the component is unavailable.
bool TfTopData::inicia(const ConexaoTopData& conexao)
{
    status(QStringLiteral("Aguarde.."));
    TextoRetorno.clear();
    CpfRecusado = false;
    if (!ComponenteDisponivel(ComponenteFabricante::InnerRepPlus)) {
        TextoRetorno = TextoComponenteIndisponivel(ComponenteFabricante::InnerRepPlus);
        close();
        return false;
    }
    // A login that is no CPF is refused here, before anything goes to the clock.
    if (const std::optional<QString> recusa = RecusaCpfTopData(conexao.login)) {
        CpfRecusado = true;
        TextoRetorno = *recusa;
        close();
        return false;
    }
    const int resultado = AbreConexao(conexao);
    if (resultado == 0)
        return true;
    // Code 6 gets the same text as an invalid CPF, but CpfRecusado stays false, since that flag
    // marks a login refused before connecting.
    TextoRetorno = resultado == 6 ? QStringLiteral("Informe um CPF válido!")
                                  : QStringLiteral("Falha ao conectar com o REP (%1)").arg(resultado);
    close();
    return false;
}

bool TfTopData::estado(int valor)
{
    // A code from Erro to Aguardando overwrites TextoRetorno, including tags the caller has just
    // put there. Callers therefore store their result first and call this last.
    if (valor >= EstadoInner::Erro && valor <= EstadoInner::Aguardando)
        TextoRetorno = TextoEstadoTopData(valor);
    return valor == EstadoInner::Sucesso;
}

bool TfTopData::LeInfoREP(const ConexaoTopData& conexao)
{
    if (!inicia(conexao))
        return false;
    try {
        const int valor = componente_->SolicitaInformacoes();
        const InformacaoInner info = componente_->Informacoes();
        // The tags are built whatever the request returned; estado then decides whether they stay
        // or give way to a state text.
        TextoRetorno = Tag(QStringLiteral("VersaoFirmware"), info.versaoFirmware) +
                       Tag(QStringLiteral("ModeloBiometrico"), info.modeloBiometrico) +
                       Tag(QStringLiteral("StatusRep"), info.statusRep) +
                       Tag(QStringLiteral("NumSerieRep"), componente_->NumeroSerie());
        return estado(valor);
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

bool TfTopData::RecebeEmpregador(const ConexaoTopData& conexao)
{
    if (!inicia(conexao))
        return false;
    try {
        const int valor = componente_->SolicitaEmpregador();
        const EmpregadorInner e = componente_->Empregador();
        TextoRetorno = Tag(QStringLiteral("RazaoSocial"), e.razaoSocial) +
                       Tag(QStringLiteral("Local"), e.local) + Tag(QStringLiteral("CNPJ"), e.cnpj) +
                       Tag(QStringLiteral("CPF"), e.cpf) + Tag(QStringLiteral("CEI"), e.cei);
        return estado(valor);
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

bool TfTopData::EnviaEmpregador(const ConexaoTopData& conexao, const QString& razaoSocial,
                                const QString& local, const QString& tipo, const QString& documento,
                                const QString& cei)
{
    if (!inicia(conexao))
        return false;
    try {
        componente_->DefineLocal(local);
        // A type that is no number is sent as 0, and an empty CEI as "0".
        componente_->EnviaEmpregador(razaoSocial, documento, tipo.trimmed().toInt(),
                                     cei.isEmpty() ? QStringLiteral("0") : cei);
        // The outcome comes from a separate state query made after the sending call.
        return estado(componente_->EstadoEnvioEmpregador());
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

bool TfTopData::EnviaColaboradores(const ConexaoTopData& conexao)
{
    if (!inicia(conexao))
        return false;
    try {
        QStringList inclusoes;
        QStringList exclusoes;
        // Inclusions and exclusions go in separate batches, inclusions first, so an employee with
        // a line in each ends up excluded. With Memo1 empty nothing is sent and the result is
        // Sucesso.
        for (const QString& linha : std::as_const(Memo1))
            (Exclusao(linha) ? exclusoes : inclusoes) << linha;
        int valor = EstadoInner::Sucesso;
        const auto tag = [](const QString& linha, const char* nome) {
            return Rotinas::ExtraiTag(linha, QLatin1String(nome));
        };
        if (!inclusoes.isEmpty()) {
            componente_->IniciaLoteColaboradores();
            for (const QString& l : std::as_const(inclusoes)) {
                // Only a value starting with a capital "S" turns the check on, passed as -1;
                // anything else passes 0. The password is the configured default, the same for all
                // employees of the batch.
                const QString verifica = tag(l, "verificadigital");
                componente_->AdicionaInclusao(tag(l, "nome"), tag(l, "pis"), tag(l, "matricula"),
                                              tag(l, "proximidade"), tag(l, "matricula"), tag(l, "nome"),
                                              ConfiguracaoDriver(Chaves::SenhaPadraoTopData),
                                              verifica.startsWith(u'S') ? -1 : 0, 0);
            }
            valor = componente_->EnviaLoteInclusao();
        }
        if (!exclusoes.isEmpty()) {
            componente_->IniciaLoteColaboradores();
            for (const QString& l : std::as_const(exclusoes))
                componente_->AdicionaExclusao(tag(l, "pis"));
            valor = componente_->EnviaLoteExclusao();
        }
        return estado(valor);
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

// Loops over the requests of the run: reads the records asked for, hands them to rodada and stores
// in batches what it gives back. A false return does not mean nothing was stored, since records
// read before a failure are still passed to registros.
bool TfTopData::RecebeAFD(const ConexaoTopData& conexao, RodadaColeta& rodada, GravaRegistrosAFD& registros)
{
    // Emptied before connecting, so that a refused connection does not leave the warnings of an
    // earlier run.
    Avisos.clear();
    if (!inicia(conexao))
        return false;
    QList<RegistroAFD> lote;
    // Stores the batch read so far; a failure leaves its text in TextoRetorno.
    const auto grava = [&]() {
        // The batch is emptied before storing, so one that fails is not sent again by a later
        // call.
        const QList<RegistroAFD> pendentes = std::exchange(lote, {});
        try {
            registros.grava(pendentes);
            return true;
        } catch (const ErroSistema& e) {
            TextoRetorno = e.mensagem();
            return false;
        }
    };
    // The clock stopped answering: the run ends, keeping what it took.
    const auto para = [&](const QString& texto) {
        TextoRetorno = texto;
        rodada.encerra(FalhaComunicacaoTopData + texto);
    };
    try {
        Memo1.clear();
        while (const std::optional<RodadaColeta::Pedido> pedido = rodada.proximo()) {
            // A renewal goes through the whole of inicia, so the component is replaced and
            // TextoRetorno is cleared, or filled with the reason that is then given to the run.
            if (pedido->renova && !inicia(conexao)) {
                rodada.encerra(FalhaComunicacaoTopData + TextoRetorno);
                break;
            }
            // The records asked, one request each, up to one the clock does not give.
            QList<QByteArray> linhas;
            int valor = EstadoInner::Sucesso;
            QString linha;
            for (int nsr = pedido->nsr; nsr < pedido->nsr + pedido->quantidade; ++nsr) {
                // A refused request ends this round, but records already read in it are still
                // delivered below.
                if (componente_->SolicitaRegistroAFD(nsr) != 0) {
                    valor = EstadoInner::Erro;
                    break;
                }
                valor = componente_->EstadoSolicitacaoRegistro();
                // A code below Timeout is taken as no answer yet. The state is polled again at
                // most LeiturasPorRegistro times, and the window is repainted between the two
                // waits so that it stays drawn.
                for (int i = 0; valor < EstadoInner::Timeout && i < LeiturasPorRegistro; ++i) {
                    EsperaDriver(10);
                    repaint();
                    EsperaDriver(10);
                    valor = componente_->EstadoSolicitacaoRegistro();
                }
                // Either the polls ran out or the clock has no record to give; in both cases there
                // is no text to fetch.
                if (valor < EstadoInner::Timeout || valor == EstadoInner::Aguardando)
                    break;
                componente_->PreparaRegistro();
                linha = componente_->TextoRegistro();
                if (linha.isEmpty())
                    break;
                // The first nine characters of an AFD line are its NSR, shown as progress.
                status(linha.left(9) + QStringLiteral("..."));
                Memo1 << linha;
                linhas << linha.toLatin1();
                // Keeps the program responding between records. Handlers run here must not start
                // another operation on this object, because inicia would replace the component in
                // use.
                QCoreApplication::processEvents();
                if (valor == EstadoInner::Repouso) // the clock's last
                    break;
            }
            // Lines read take precedence over the reason the round stopped. If NSR 101 to 110 were
            // asked for and 105 failed, 101 to 104 are delivered now and the failure is not looked
            // at in this round.
            if (!linhas.isEmpty()) {
                const RodadaColeta::Leitura leitura = rodada.linhas(linhas, false);
                lote << leitura.registros;
                Avisos << leitura.avisos;
                if (lote.size() >= RegistrosPorLote && !grava())
                    return false;
            } else if (valor == EstadoInner::Erro || valor < EstadoInner::Timeout) {
                // A code below Timeout other than Erro means the polls ran out, so it is reported
                // as Timeout.
                para(TextoEstadoTopData(valor == EstadoInner::Erro ? EstadoInner::Erro : EstadoInner::Timeout));
            } else if (valor == EstadoInner::Aguardando) {
                const RodadaColeta::Leitura leitura = rodada.semRegistro(false);
                lote << leitura.registros;
                Avisos << leitura.avisos;
            } else {
                // The clock answered, but with an empty text; this is left for the run to judge
                // rather than treated as a lost connection.
                rodada.naoResponde(QStringLiteral("O equipamento enviou um registro vazio."));
            }
        }
        // Storing comes first, so the remaining records are kept even when the run was ended; the
        // run's state only decides the result.
        return grava() && rodada.estado() != RodadaColeta::Estado::Encerrada;
    } catch (const ErroInnerRepPlus&) {
        // Stores what was read before the component failed, then ends the run. Ending it may
        // itself throw, and that error's text then replaces "Exceção".
        grava();
        try {
            para(QStringLiteral("Exceção"));
        } catch (const ErroSistema& e) {
            TextoRetorno = e.mensagem();
        }
        return false;
    } catch (const ErroSistema& e) { // what the run decided not kept
        // Called before TextoRetorno is set, so the text of the run's error prevails over one that
        // a failed store leaves.
        grava();
        TextoRetorno = e.mensagem();
        return false;
    }
}

bool TfTopData::RecebeColaboradores(const ConexaoTopData& conexao)
{
    if (!inicia(conexao))
        return false;
    try {
        const int valor = componente_->SolicitaListaColaboradores();
        const int total = componente_->QuantidadeColaboradores();
        TextoRetorno.clear();
        Memo1.clear();
        for (int i = 0; i < total; ++i) {
            // An employee that cannot be selected is skipped, so Memo1 may end up with fewer lines
            // than total.
            if (componente_->SelecionaColaborador(i) != 0)
                continue;
            const ColaboradorInner c = componente_->ColaboradorSelecionado();
            Memo1 << QStringLiteral("<empregado>") + Tag(QStringLiteral("Nome"), c.nome) +
                         Tag(QStringLiteral("NomeExibicao"), c.nomeExibicao) +
                         Tag(QStringLiteral("Pis"), c.pis) + Tag(QStringLiteral("Senha"), c.senha) +
                         Tag(QStringLiteral("VerificarBiometria"), c.verificaBiometria) +
                         Tag(QStringLiteral("CartaoBarras"), c.cartaoBarras) +
                         Tag(QStringLiteral("CartaoProx"), c.cartaoProx) +
                         Tag(QStringLiteral("Teclado"), c.teclado) + QStringLiteral("</empregado>");
        }
        return estado(valor);
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

// Shared by receiving and deleting. Each Memo1 line names an employee in its pis tag; mmDigitais
// is refilled in both cases, and only after success, so a failure leaves its earlier content.
bool TfTopData::digitaisSolicitadas(const ConexaoTopData& conexao, bool excluir)
{
    if (!inicia(conexao))
        return false;
    try {
        componente_->IniciaLoteDigitais();
        if (componente_->SolicitaListaComDigitais() != 0) {
            TextoRetorno =
                QStringLiteral("Houve uma falha ao solicitar lista de biometrias dos colaboradores!");
            close();
            return false;
        }
        // Starts a new batch after the listing, to be filled with the PIS numbers asked for.
        componente_->IniciaLoteDigitais();
        int ultimo = EstadoInner::Sucesso;
        for (const QString& linha : std::as_const(Memo1)) {
            ultimo = componente_->AdicionaPisSolicitacao(Rotinas::ExtraiTag(linha, QStringLiteral("pis")));
            EsperaDriver(1);
        }
        // With nothing in the batch no call is made, and the code of the last addition decides; an
        // empty Memo1 leaves Sucesso.
        if (componente_->QuantidadeDigitais() > 0) {
            int chamadas = 0;
            do {
                ultimo = excluir ? componente_->ExcluiDigitaisSolicitadas()
                                 : componente_->RecebeDigitaisSolicitadas();
                EsperaDriver(1);
            } while (ultimo == EstadoInner::Aguardando && ++chamadas < ChamadasDeLote);
        }
        if (ultimo != EstadoInner::Sucesso) {
            TextoRetorno = QStringLiteral("Houve uma falha ao receber templates!");
            close();
            return false;
        }
        mmDigitais.clear();
        // Positions in the component's batch are taken to follow the lines of Memo1, from which it
        // was filled.
        for (int i = 0; i < Memo1.size(); ++i) {
            componente_->SelecionaDigital(i);
            mmDigitais << QStringLiteral("<digital>") +
                              Tag(QStringLiteral("pis"), componente_->PisDigital()) +
                              Tag(QStringLiteral("dig1"), componente_->PrimeiraDigital()) +
                              Tag(QStringLiteral("dig2"), componente_->SegundaDigital()) +
                              QStringLiteral("</digital>");
        }
        return true;
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

bool TfTopData::RecebeDigitais(const ConexaoTopData& conexao)
{
    return digitaisSolicitadas(conexao, false);
}

bool TfTopData::ExcluiDigitais(const ConexaoTopData& conexao)
{
    // The templates of the batch also go into mmDigitais, as when receiving.
    return digitaisSolicitadas(conexao, true);
}

bool TfTopData::ListaDigitais(const ConexaoTopData& conexao)
{
    if (!inicia(conexao))
        return false;
    try {
        componente_->IniciaLoteDigitais();
        const bool aceita = componente_->SolicitaListaComDigitais() == 0;
        // Emptied in either case, so a request the component does not accept gives an empty list
        // and still returns true. The lines written below have the pis tag that RecebeDigitais and
        // ExcluiDigitais read from Memo1.
        Memo1.clear();
        if (aceita) {
            const int total = componente_->QuantidadeDigitais();
            for (int i = 0; i < total; ++i) {
                componente_->SelecionaDigital(i);
                Memo1 << Tag(QStringLiteral("pis"), componente_->PisDigital());
            }
        }
        return true;
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

bool TfTopData::EnviaDigitais(const ConexaoTopData& conexao)
{
    if (!inicia(conexao))
        return false;
    try {
        componente_->IniciaLoteDigitais();
        // Joined into one text so that a block may span several lines. The final line break gives
        // the last block the same ending as the others.
        QString texto = Memo1.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        const QString fim = QStringLiteral("</digital>");
        for (qsizetype posicao = texto.indexOf(fim); posicao >= 0; posicao = texto.indexOf(fim)) {
            const QString bloco = Rotinas::ExtraiTag(texto, QStringLiteral("digital"));
            // Cuts past the end tag, ten characters, and the two of the line break: an end tag at
            // position 50 leaves the text from 62 on. A block must therefore end its line, as the
            // two characters are dropped unchecked.
            texto = texto.mid(posicao + fim.size() + 2);
            const QString pis = Rotinas::ExtraiTag(bloco, QStringLiteral("pis"));
            const QString dig1 = Rotinas::ExtraiTag(bloco, QStringLiteral("dig1"));
            const QString dig2 = Rotinas::ExtraiTag(bloco, QStringLiteral("dig2"));
            // Two templates go in one call. With only one present, whichever it is goes through
            // the single call.
            if (!dig1.isEmpty() && !dig2.isEmpty())
                componente_->AdicionaDuasDigitais(pis, dig1, dig2);
            else
                componente_->AdicionaDigital(pis, dig1.isEmpty() ? dig2 : dig1);
            EsperaDriver(1);
        }
        return estado(componente_->EnviaLoteDigitais());
    } catch (const ErroSistema&) {
        TextoRetorno = QStringLiteral("Exceção");
        return false;
    }
}

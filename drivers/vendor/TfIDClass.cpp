/*
 * Drives an iDClass clock through a RepCid component and shows the current step in a small status
 * window. AbreConexao creates the component and must come before the methods that talk to the
 * clock; FechaConexao destroys it. The reads leave their text in the shared mmDados, and
 * fingerprints in Digitais, so a caller must take a result before the next read replaces it.
 * Failure has two forms, a false result or an ErroSistema, and which one arises depends on the
 * method.
 */
#include "drivers/vendor/TfIDClass.h"

#include "core/Globais.h"
#include "core/util/ArquivoPrivado.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/ServicosDriver.h"
#include "platform/repcid/RepCidSimulado.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

const QString ArquivoLog = QStringLiteral("log-RepCID-iDClass.txt");

// The digits of a text as a number; throws when it has none or they do not fit.
qint64 Numero(const QString& texto, const char* campo)
{
    bool ok = false;
    // Everything but digits is dropped first, a minus sign included: "012.345-6" gives 123456.
    const qint64 numero = TfIDClass::ApenasDigitos(texto).toLongLong(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("O campo %1 não contém um número.").arg(QLatin1String(campo)));
    return numero;
}

// The digits of a text as a 32-bit number; 0 when they do not form one.
qint32 Numero32(const QString& texto)
{
    bool ok = false;
    const qint32 numero = TfIDClass::ApenasDigitos(texto).toInt(&ok);
    return ok ? numero : 0;
}

// Ties the wait cursor to a scope, so that each way out of the method, an exception included,
// restores the previous cursor.
class CursorEspera
{
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfIDClass::TfIDClass(QWidget* pai)
    : QWidget(pai, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fIDClass"));
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The selector names the panel because QLabel derives from QFrame: a rule without it would
    // draw the border around the labels too. It works only while the object name is "Panel1".
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: white; border: 1px solid gray; }"));
    auto* titulo = new QLabel(
        TextoDoComponente(ComponenteFabricante::RepCid, QStringLiteral("Comunicação id Class")), Panel1);
    titulo->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold"));
    lbStatus = new QLabel(Panel1);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    auto* painel = new QVBoxLayout(Panel1);
    painel->addWidget(titulo);
    painel->addWidget(lbStatus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    resize(340, 90);
}

TfIDClass::~TfIDClass() = default;

QString TfIDClass::ApenasDigitos(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            digitos += c;
    }
    return digitos;
}

void TfIDClass::status(const QString& texto)
{
    lbStatus->setText(texto);
    // Lets the label repaint before a blocking call to the component. Other pending events run
    // here too, so slots may execute in the middle of the calling method.
    QCoreApplication::processEvents();
}

// Turns a missing component into an ErroSistema, which LeInfoREP, RecebeColaboradores and LeAFD
// catch and answer with false, while the other callers let it pass. It tests only that the object
// exists, which is still so after a Conecta that did not succeed.
RepCid& TfIDClass::componente()
{
    if (!componente_)
        throw ErroSistema(QStringLiteral("Sem conexão com o REP."));
    return *componente_;
}

bool TfIDClass::AbreConexao(const QString& endereco, int porta, const QString& login, const QString& senha)
{
    CursorEspera cursor;
    status(QStringLiteral("Conectando..."));
    // The component is created on the first call and kept until FechaConexao, so a later call
    // skips this block and its waits.
    if (!componente_) {
        if (!ComponenteDisponivel(ComponenteFabricante::RepCid)) {
            status(TextoComponenteIndisponivel(ComponenteFabricante::RepCid));
            EsperaDriver(1000);
            return false;
        }
        componente_ = std::make_unique<RepCidSimulado>();
        status(QStringLiteral("Conectado"));
        EsperaDriver(300);
    }
    // The object may still be connected from an earlier call; disconnecting first lets it serve
    // another address.
    componente_->Desconecta();
    return componente_->Conecta(endereco + u':' + QString::number(porta), login, senha) == 1;
}

void TfIDClass::FechaConexao()
{
    if (componente_) {
        componente_->Desconecta();
        componente_.reset();
    }
    // Runs even when no component was created. The log is kept only while the Debug setting is on.
    if (!ConfiguracaoDriver(Chaves::Debug))
        QFile::remove(Globais::PastaSistema + ArquivoLog);
}

bool TfIDClass::LeInfoREP()
{
    mmDados.clear();
    try {
        const InformacaoRepCid info = componente().InformacaoDispositivo();
        mmDados << info.texto;
        // The value at index 5 goes ahead of the others: mmDados ends with seven lines, the text,
        // value 5 and then values 0 to 4.
        for (const int i : {5, 0, 1, 2, 3, 4})
            mmDados << QString::number(info.valores.at(size_t(i)));
        return !info.texto.isEmpty();
    } catch (const ErroSistema&) {
        return false;
    }
}

bool TfIDClass::EnviaColaboradores(const QString& pis, const QString& nome, const QString& ibutton,
                                   const QString& proximidade, const QString&, const QString& ibutton2,
                                   const QString& proximidade2)
{
    const qint64 numeroPis = Numero(pis, "PIS");
    bool ok = false;
    // An iButton code without digits, or too large for 64 bits, returns false, whereas such a PIS
    // has already thrown in Numero. Both happen before anything is sent to the component.
    const qint64 codigoIButton = ApenasDigitos(ibutton).toLongLong(&ok);
    if (!ok)
        return false;
    status(QStringLiteral("Gravando ") + pis);
    bool proximidadeOk = false;
    // Converted as a whole, unlike proximidade: "12a" fails here and is sent as 0, while Numero32
    // would take 12 from it.
    const qint32 codigoProximidade = proximidade2.trimmed().toInt(&proximidadeOk);
    return componente()
        .GravaColaborador(numeroPis, nome, codigoIButton, Numero32(proximidade),
                          ConfiguracaoDriver(Chaves::SenhaPadraoIDClass), ibutton2,
                          proximidadeOk ? codigoProximidade : 0, 0, 0)
        .ok;
}

bool TfIDClass::ExcluiColaboradores(const QString& pis)
{
    status(QStringLiteral("Excluindo colaborador"));
    return componente().ApagaColaborador(Numero(pis, "PIS")).ok;
}

bool TfIDClass::RecebeColaboradores()
{
    try {
        status(QStringLiteral("Recebendo lista "));
        EsperaDriver(200);
        mmDados.clear();
        const ListaRepCid lista = componente().IniciaListaColaboradores(0);
        int contador = 0;
        // The list must have been started above. The first record whose pis is not above 0 ends
        // it; lista.total serves only the progress text. If the component throws midway, the lines
        // received so far stay in mmDados although the result is false.
        for (ColaboradorRepCid c = componente().ProximoColaborador(); c.pis > 0;
             c = componente().ProximoColaborador()) {
            status(QStringLiteral("Recebendo lista %1/%2").arg(++contador).arg(lista.total));
            // One line per employee, with the PIS filled with zeros to 12 digits: pis 123, code 7,
            // name ANA and card 45 give "000000000123;7;ANA;45".
            mmDados << QStringList{QString::number(c.pis).rightJustified(12, u'0'), QString::number(c.codigo),
                                   c.nome, QString::number(c.cartao)}
                           .join(u';');
        }
        return true;
    } catch (const ErroSistema&) {
        return false;
    }
}

bool TfIDClass::EnviaDataHora(const QDateTime& dataHora)
{
    const QDate d = dataHora.date();
    const QTime t = dataHora.time();
    status(QStringLiteral("Enviando data/hora"));
    EsperaDriver(200);
    return componente().AcertaDataHora(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()).ok;
}

bool TfIDClass::EnviaEmpregador(const QString& documento, const QString& cei, const QString& razaoSocial,
                                const QString& local, int tipo)
{
    return componente().GravaEmpregador(documento, tipo, cei, razaoSocial, local).ok;
}

bool TfIDClass::RecebeEmpregador()
{
    mmDados.clear();
    status(QStringLiteral("Recebendo empregador"));
    EsperaDriver(200);
    const EmpregadorRepCid e = componente().LeEmpregador();
    // The order is document, type, company name, place and CEI, which is not the parameter order
    // of EnviaEmpregador; readers of mmDados go by position.
    mmDados << e.documento << QString::number(e.tipo) << e.razaoSocial << e.local << e.cei;
    // A blank document counts as no employer, but the five lines stay in mmDados even then.
    return !e.documento.trimmed().isEmpty();
}

bool TfIDClass::LeAFD(QList<QByteArray>& linhas)
{
    try {
        status(QStringLiteral("Recebendo AFD "));
        const QString texto = componente().LeAFD();
        mmDados = texto.split(QStringLiteral("\r\n"));
        // A text ending in CR LF leaves an empty last item: "a", "b" and "" for two lines. Only
        // that one is removed, so empty lines in the middle keep their place. An empty text gives
        // an empty list and still returns true.
        if (!mmDados.isEmpty() && mmDados.constLast().isEmpty())
            mmDados.removeLast();
        // Cleared only after a successful read; when the component throws, the caller's list keeps
        // its earlier content.
        linhas.clear();
        for (const QString& linha : std::as_const(mmDados))
            linhas << linha.toLatin1();
        return true;
    } catch (const ErroSistema&) {
        return false;
    }
}

bool TfIDClass::RecebeAFD(const QString& arquivo)
{
    QList<QByteArray> linhas;
    if (!LeAFD(linhas))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failure
    // leaves an existing file whole. A failed write also makes commit return false, which is why
    // the writes are not checked one by one.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        return false;
    // Applied before the first record is written and before commit gives the file its final name.
    ArquivoPrivado::Restringe(saida, ArquivoPrivado::DonoEGrupo);
    for (const QByteArray& linha : std::as_const(linhas))
        saida.write(linha + "\r\n");
    return saida.commit();
}

bool TfIDClass::RecebeDigitais(const QString& pis)
{
    Digitais.clear();
    if (!componente().IniciaLeituraDigitais(Numero(pis, "PIS")).ok)
        return false;
    // The first reading that is not ok ends the list, so a PIS without fingerprints gives true and
    // an empty Digitais.
    for (DigitalRepCid d = componente().ProximaDigital(); d.ok; d = componente().ProximaDigital())
        Digitais << d.digital;
    return true;
}

bool TfIDClass::ExcluiDigitais(const QString& pis)
{
    return componente().ApagaDigitais(Numero(pis, "PIS")).ok;
}

bool TfIDClass::EnviaDigitais(const QString& pis, const QString& digital)
{
    return componente().GravaDigital(Numero(pis, "PIS"), digital).ok;
}

// The leading :: reaches the free function of the same name; without it the name would resolve to
// this method, whose parameters do not fit the call.
void TfIDClass::GravaArquivoAFD(const ColetaAFD& coleta, const QSqlDatabase& db, int idColetor)
{
    ::GravaArquivoAFD(coleta, LayoutAFD::Portaria1510, LinhasArmazenadas(db, idColetor));
}

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QTcpSocket;

// The clock's web interface, where the driver reads the REP number of a Superfacil
// clock ("/rep.html").
namespace Superfacil {

// The request of a page: "GET /rep.html?pgCode=" page "&opType=" operation
// "&lblId=0&lblLogin=" login "&lblPass=" password "&1089 HTTP/1.1", then the headers of
// a browser, each line ended by CR LF, and an empty line. The login and the password
// are percent-encoded; the Host header carries the port when it is not 80.
QByteArray RequisicaoWeb(const QString& ip, int porta, int pagina, int operacao, const QString& login,
                         const QString& senha);

// The REP number of a page: from the first "N&uacute;mero do REP</td>" (or else the
// first "N&uacute;mero de Identifica"), the 40 characters after the next "<td>"; the
// text before a "</td>" among them (in any case of letters), trimmed, or else the 40
// characters as they stand. Empty when the page has no such label or cell.
QString ExtraiNumeroREP(const QString& pagina);

// Reads the REP number from the clock's web page: logs in (page 7, operation 1), asks
// on a new connection for the page that shows the number (page 4, operation 2), reads
// what has arrived after a pause and, when the page has a number, logs out (page 7,
// operation 2) on a new connection. The replies to the login and to the logout are not
// read. A page above TamanhoMaximoPagina is refused: no more than that is ever held.
// Nothing of the requests (login and password included) is logged.
class LeituraWebREP
{
public:
    static constexpr qint64 TamanhoMaximoPagina = 256 * 1024;

    struct Tempos
    {
        int conexaoMs = 5000; // bound of one connection and write
        int pausaMs = 1000;   // before the page is read
    };
    // Timings of the reads created from now on.
    static Tempos& TemposPadrao();

    struct Resultado
    {
        QString numero;    // empty when none was found
        bool lida = false; // a page arrived: an empty number is a finding, not a failure
        QString rotulo;    // the driver window's label at the end
        QString mensagem;  // an information box for the operator, or empty
    };

    LeituraWebREP(const QString& ip, int porta, const QString& login, const QString& senha);

    // Told "Buscando REP..." once the login request is written.
    std::function<void(const QString& rotulo)> aoMudarRotulo = [](const QString&) {};

    Resultado Le();

    // Closes the socket, connects to the clock and writes the request of the page: true
    // when the whole request was written.
    bool MontaRequisicaoWeb(QTcpSocket& socket, int pagina, int operacao);

private:
    Tempos tempos_;
    QString ip_;
    int porta_;
    QString login_;
    QString senha_;
};

} // namespace Superfacil

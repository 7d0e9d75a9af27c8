#pragma once

#include "operations/colaboradores/ServicosColaboradores.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TdmDados;
class QWidget;

// One employee as a clock lists him, with the rules of his model for the merge.
struct ColaboradorRecebido
{
    bool porCpf = false;   // looked up by cpf, else by pis
    bool trocaPis = false; // a known employee gets name and PIS (unless both match), else the name
    bool cria = true;      // an unknown employee is created
    QString nome;
    QString pis;
    QString cpf;
    QString matricula;
    QString proximidade;
    bool usadigital = false;
    QStringList referencias;
    QStringList digitais; // "CLASS" templates, finger 1 first
};

// How a clock's list was read: the employees, or why not.
struct ListaRecebida
{
    QList<ColaboradorRecebido> colaboradores;
    bool apagaVinculos = true; // the clock's tbcolabrep rows are rebuilt from the list
    std::optional<QString> falha;
    bool falhaComoErro = false; // the failure is shown as an error, else as information
};

// Readers of the clock lists that need no database: a Control iD page and a Top Data line.
namespace Recebimento {
// The 8-digit proximidade of a Control iD rfid: its 6 hexadecimal digits, the first two
// as 3 decimal digits, the last four as 5 ("0A1B2C" gives "01006956").
QString ProximidadeID671(qint64 rfid);
// The users of one Control iD page and its "count"; nothing when the page is no such
// object.
std::optional<int> LePaginaID671(const QByteArray& pagina, QList<ColaboradorRecebido>& usuarios);
ColaboradorRecebido LeLinhaTopData(const QString& linha);
} // namespace Recebimento

// The "Receber" action: reads the employee list of the clock on which dmDados.tbColetor
// stands through its model's driver and makes the database agree with it in one
// transaction: tbcolabrep of the clock (rebuilt where the model says so), new employees
// of `IdEmpresa`, names (and PIS) of known ones, reference codes, Control iD templates.
// A failed read, page or database error leaves every table as it was. The validations
// of dmDados.tbcolaborador stay suspended (tag 1) for the whole receive. Messages go
// through the message-box facade: "Recebimento concluído!" only when it succeeded.
class RecebimentoColaboradores
{
public:
    RecebimentoColaboradores(TdmDados& dados, const ServicosColaboradores& servicos, int idEmpresa);

    QWidget* pai = nullptr;
    // The progress panel: its text, position and maximum; an empty text hides it.
    std::function<void(const QString& texto, int posicao, int maximo)> aoProgresso;

    // True when the receive succeeded.
    bool Recebe();

private:
    ListaRecebida leTopData(const RelogioEnvio& relogio, int porta);
    ListaRecebida leID671(const RelogioEnvio& relogio);
    ListaRecebida le7X(const RelogioEnvio& relogio);
    ListaRecebida leHexa(const RelogioEnvio& relogio, int porta);
    ListaRecebida leDimep();
    std::optional<QString> recebePrisma(const RelogioEnvio& relogio, int porta);
    // What became of a received employee.
    enum class Mescla
    {
        Feita,
        NaoCriado, // unknown, and the model creates nobody
        Recusado,  // his PIS (or CPF) names several employees, and the clock no single one
    };
    // The list into the database; the number of employees not created.
    int grava(const RelogioEnvio& relogio, const ListaRecebida& lista);
    Mescla mescla(const ColaboradorRecebido& recebido, int idColetor);
    void apagaVinculos(int idColetor);
    void progresso(const QString& texto, int posicao, int maximo);

    TdmDados& dados_;
    const ServicosColaboradores& servicos_;
    int idEmpresa_;
    QStringList recusados_; // why each refused employee was left as he was
};

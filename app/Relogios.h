#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Dataset;
class QSqlDatabase;

// One item of the main window's clock list. Entry i belongs to item i.
struct TRelogios
{
    int IdColetor = 0;
    QString TipoEquipamento;
    int IndiceKernel = 0; // 7X: the device index of the registration (-1 without); others 0
    SComConfig Conexao;   // 7X: the link handed to the registration
};

// The columns of a tbcoletor row the clock list reads.
struct DadosColetor
{
    int idcoletor = 0;
    QString descricao;
    QString tipoequipamento;
    QString ativo;
    QString tipocomunicacao;
    QString ip;
    QString portaip;
    QString com;
    QString numrel;
    int velocidade = 0;
    QString modocom;
    QString telefone;
    QString catraca;
    int placa = 0;
    QString recebeuconfig;
    QString url;
    QString ipdinamico;
    // Read by the details panel.
    QString codigocoletor;
    int qtderegistros = 0;
    QDateTime ultimacoleta;
    QString dadosultimacoleta;

    // The current row of a dataset on tbcoletor.
    static DadosColetor de(const Dataset& linha);
};

namespace ListaRelogios {

inline constexpr int NumeroImagens = 19;
inline constexpr int SemImagem = -1;

// The clocks the operator may see, with the parameters it binds: every row, or those
// linked to the operator's companies, or to the current company when the operator
// filters clocks by company.
struct Consulta
{
    QString sql;
    QList<std::pair<QString, int>> parametros;
};
Consulta ConsultaColetores();

// The picture of the clock (0 to 18), SemImagem for a model outside the table.
int Imagem(const DadosColetor& coletor);
// The "Local" text; nullopt for a model outside the table.
std::optional<QString> Local(const DadosColetor& coletor);
// The 7X link of the row.
SComConfig Conexao(const DadosColetor& coletor);

// What the periodic rebuild refreshes of an item already listed.
bool RefrescaLocal(const QString& modelo);
bool RefrescaImagem(const QString& modelo);
// Models whose dynamic address is resolved when their item is added (7X: the TCP/IP link).
bool ResolveAoIncluir(const DadosColetor& coletor);
// Stores the address resolved for the clock's URL in tbcoletor.ip; throws ErroBanco
// when the update fails.
void GravaEndereco(const QSqlDatabase& banco, int idcoletor, const QString& ip);

// What the details panel (gbDados) shows of the selected clock. An empty value
// leaves its label or picture as it was.
struct Detalhes
{
    QString descricao;                 // Label1
    std::optional<QString> ligacao;    // Label2
    std::optional<int> imagemLigacao;  // Image1: the picture of ilTipoCom
    std::optional<QString> modo;       // Label3: working mode or REP number
    QString registros;                 // Label4
    std::optional<QString> dataColeta; // Label5; none hides GroupBox1
    QString dadosColeta;               // Label6
};
Detalhes DetalhesDoColetor(const DadosColetor& coletor);

} // namespace ListaRelogios

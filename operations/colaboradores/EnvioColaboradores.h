#pragma once

#include "operations/colaboradores/ListaColaboradores.h"
#include "operations/colaboradores/ServicosColaboradores.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Hamster;
class TdmDados;
class TfHexa;
class TfID671;
class QWidget;

// The "&Enviar" action of the employee list: every checked row, with the operation of
// its "Operação" column, goes to every checked clock through the driver of the clock's
// model (the Henry-family windows shown modally over `pai`, the 7X component, the Top
// Data, Control iD and Dimep drivers); only an exchange the clock accepted is recorded
// in the database (status and tbcolabrep). Row states go to `aoMudarLinha`, the running
// history of the all-clocks mode to `aoHistorico`. The data module is dmDados: its
// tbColetor stands on each clock in turn. A Top Data clock gets the checked rows with an
// operation at once and then has its list received (Recebido is then set, and the
// caller rebuilds its list after the send: the rows stay as they were at the start for
// the clocks that follow).
// The codes text of a 7X employee record: the matricula, then ";" and the proximity
// code when there is one, then ";" and each reference code of the row's employee.
// Throws ErroBanco.
QString CodigosDoColaborador7X(TdmDados& dados, const LinhaColaborador& linha);
// The text a 7X clock gets for a stored template: a "7X" one as stored; one of hexadecimal
// text converted by `hamster`; nothing for the "B1000", "TOPD" and "CLASS" texts or one
// that cannot be converted.
std::optional<QByteArray> Digital7X(const QString& modelo, const QByteArray& texto, const QString& matricula,
                                    Hamster* hamster);
// The bytes a template gives a Hexa-family clock: characters 5 to 388 of a "7X" text,
// the bytes of a hexadecimal text of any other origin that can be read so; nothing for
// the texts of the "B1000", "TOPD" and "CLASS" forms or any that give other than 384 bytes.
std::optional<QByteArray> BytesDigitalHexa(const QString& modelo, const QByteArray& texto);
// The employee's stored CPF, its digits only. Throws ErroSistema when he has none
// (also ErroBanco).
QString CpfArmazenado(TdmDados& dados, int idColaborador);
// The Dimep badge of a matricula: zero-padded to 20, cut at its first ";", the last 7.
QString CodigoDimep(const QString& matricula);
// The Control iD rfid of a shown proximity code: padded with "0" to 5 characters, the
// decimal of characters 1-3 as 2 hexadecimal digits and of 4-8 as 4, read as one
// hexadecimal number; 0 when it cannot be read.
qint64 CartaoID671(const QString& proximidade);

// A failed employee exchange answered with one of these codes is not repeated.
bool CodigoDeParada(int codigo);
// A failed template exchange answered with one of these codes is not repeated.
bool CodigoDeParadaDigital(int codigo);
// Status "BROWSE" for the employee `idColaborador` (nothing when he is gone; his
// matricula names him in a refusal); with `suspendeRegras` the record rules of the
// employee dataset are skipped for this post. Throws ErroSistema (also ErroBanco).
void MarcaEnviado(TdmDados& dados, int idColaborador, const QString& matricula, bool suspendeRegras);
// The clock's tbcolabrep row of the PIS after an exchange it accepted: deleted for an
// exclusion, else added when missing (stamped with the current time when asked). Throws
// ErroSistema (also ErroBanco).
void VinculaRelogio(TdmDados& dados, const QString& pis, int idColetor, bool exclusao,
                    const QString& matricula, bool comDataHora = false);

class EnvioColaboradores
{
public:
    EnvioColaboradores(TdmDados& dados, QList<LinhaColaborador>& linhas, bool todosRelogios);

    bool EnviarDigitais = true; // CheckBox1
    static constexpr int PausaPadraoMs = 1000;
    int PausaMs = PausaPadraoMs; // between attempts
    QWidget* pai = nullptr;
    std::function<void(int linha)> aoMudarLinha;
    std::function<void(const QString&)> aoHistorico;
    // Once the start checks passed (the window then disables its buttons).
    std::function<void()> aoIniciar;
    // The status line; the first progress bar (shown only while a 7X clock is sent) and
    // the second one (the rows of a Hexa-family clock).
    std::function<void(const QString&)> aoStatus;
    std::function<void(int posicao, int maximo, bool visivel)> aoProgresso;
    std::function<void(int posicao, int maximo)> aoProgressoLinhas;
    // The progress panel of a receive after a Top Data send.
    std::function<void(const QString& texto, int posicao, int maximo)> aoPainel;
    ServicosColaboradores Servicos;
    int IdEmpresa = 0; // company of the employees a receive creates
    bool Recebido = false;

    // The start checks (with their message boxes), the clocks in the order given and the
    // closing message. False when a check stopped it before any clock.
    bool Envia(const QList<int>& relogiosMarcados);

private:
    void enviaRelogio(const RelogioEnvio& relogio);
    void enviaTopData(const RelogioEnvio& relogio, int porta);
    void enviaID671(const RelogioEnvio& relogio);
    bool enviaUsuarioID671(TfID671& driver, int indice);
    void envia7X(const RelogioEnvio& relogio);
    void enviaDigitais7X(int indiceKernel, int indice);
    void enviaDimep(const RelogioEnvio& relogio);
    // tbcolabrep of the clock after an exchange it accepted: deleted for "Exclusão",
    // else added when missing.
    void vinculaLinha(int indice, int idColetor, const QString& pis);
    // status "BROWSE" of the row's employee, validations suspended when asked.
    void marcaEnviado(int indice, bool suspendeRegras);
    void enviaPrismaOuSuperfacil(const RelogioEnvio& relogio, int porta);
    void enviaHexa(const RelogioEnvio& relogio, int porta);
    // Whether the row's templates may follow: the exchange reached the clock.
    bool enviaColaboradorHexa(TfHexa& driver, int indice, bool cpf);
    void enviaDigitaisHexa(TfHexa& driver, int indice, bool porDedo);
    void EnviaDigitais(const RelogioEnvio& relogio, int porta, int indice);
    void gravaLinha(int indice, int idColetor, bool suspendeRegras);

    // Rows that go: checked and with an operation (a row without one is named in the
    // history only).
    QList<int> linhasParaEnviar();
    void defineLinha(int indice, int imagem, const QString& resultado);
    void defineDigital(int indice, const QString& texto);
    void historico(const QString& linha);
    void status(const QString& texto);
    void progressoEnvio(int posicao, int maximo, bool visivel);
    void progressoLinhas(int posicao, int maximo);
    void pausa() const;

    TdmDados& dados_;
    QList<LinhaColaborador>& linhas_;
    bool todosRelogios_;
};

#pragma once

#include "core/util/Retorno.h"
#include "platform/dsm/Dsm.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A converter the search found.
struct ConversorEncontrado
{
    QString mac;
    QString ip;
    QString dono;
    QString dispositivo;
};

// What a caller of the set-up takes: the converter's address and the port written.
struct ConversorEscolhido
{
    QString ip;
    int porta = 0;
};

// The converter set-up without its window: the converters found, the record of the
// chosen one and the password typed for it. The record and the password live as
// long as this object. `indice` arguments are positions in `lista()`, -1 none.
class ConfigConversor
{
public:
    // Opens the component and routes its search events here.
    explicit ConfigConversor(Dsm& dsm);
    // Closes the component unless a write already did.
    ~ConfigConversor();
    ConfigConversor(const ConfigConversor&) = delete;
    ConfigConversor& operator=(const ConfigConversor&) = delete;

    // Called for each converter found, after it joined the list.
    std::function<void(const ConversorEncontrado&)> aoEncontrar;
    std::function<void(int maximo, int posicao)> aoProgredir;

    // Forgets the list and starts a search.
    void procura();
    void limpa();
    const QList<ConversorEncontrado>& lista() const { return lista_; }
    // The drop-down text of a converter: IP - owner/device.
    static QString TextoItem(const ConversorEncontrado& conversor);

    enum class Escolha
    {
        SemConversor,  // no valid index
        Lida,          // configuration read
        SemSenha,      // the read was refused and no password was given
        SenhaInvalida, // the read was refused again with the password given
    };
    // Reads the chosen converter; when it refuses, asks `pedeSenha` for its password
    // (nullopt: cancelled) and reads again with it.
    Escolha escolhe(int indice, const std::function<std::optional<QString>()>& pedeSenha);
    // The port read from the chosen converter ("" when none was read), then the one
    // written.
    const QString& porta() const { return porta_; }
    const QString& senha() const { return senha_; }

    // False when no converter is chosen.
    bool piscaLED(int indice);
    // "Status: " and the status text; nullopt when no converter is chosen.
    std::optional<QString> status(int indice);
    // Gives the converter a new address, authorised by the password typed.
    void mudaIP(int indice, const QString& novoIP);

    // What the operator typed for the write.
    struct Edicao
    {
        QString dono;
        QString dispositivo;
        QString senha;
        bool configuraPorta = false;
        QString porta; // used when configuraPorta
    };
    // Writes names, password and port (3000 unless configured) into the chosen
    // converter, authorised by the address and password read. Fails with a text for
    // the operator when none is chosen, the port is not 1 to 65535, or the converter
    // refuses; on success the component is closed and `porta()` is the port written.
    Retorno grava(int indice, const Edicao& edicao);

    // The chosen converter's address and `porta()`.
    ConversorEscolhido escolhido(int indice) const;

private:
    const ConversorEncontrado* conversor(int indice) const;

    Dsm& dsm_;
    bool aberto_ = false;
    QList<ConversorEncontrado> lista_;
    TConfigTibbo registro_;
    QString senha_;
    QString porta_;
};

// "Selecione um conversor": what an action without a chosen converter tells.
QString TextoSelecioneConversor();

// The port of a converter as typed: 1 to 65535, else nullopt.
std::optional<int> PortaConversor(const QString& texto);

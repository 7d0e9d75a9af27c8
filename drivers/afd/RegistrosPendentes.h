#pragma once

#include "drivers/afd/GravaRegistrosAFD.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>

// The punch lines a collection received and has not stored yet. They go to tbafd a
// thousand or so at a time on a thread of their own, with a connection of its own,
// while the next batches come from the clock: one store runs at a time, and a failure
// is thrown by the next call. Nothing counts as stored before grava() returns.
class RegistrosPendentes
{
public:
    static constexpr int RegistrosPorGravacao = 1000;

    // `db` is the connection whose database the lines go to; `agora` stamps each store;
    // `marcaEntrega` as GravaRegistrosAFD::marcaEntrega.
    RegistrosPendentes(const QSqlDatabase& db, int idColetor, std::function<QDateTime()> agora,
                       QString marcaEntrega = {});
    // Waits for the store running; its failure is lost (the caller has its outcome).
    ~RegistrosPendentes();
    RegistrosPendentes(const RegistrosPendentes&) = delete;
    RegistrosPendentes& operator=(const RegistrosPendentes&) = delete;

    // Keeps the lines; hands a thousand or more over to the storing thread. Throws the
    // failure of an earlier store (ErroSistema).
    void recebe(const QList<RegistroAFD>& registros);
    // Stores what is left and waits: afterwards every line received is in tbafd. Throws
    // ErroSistema as GravaRegistrosAFD::grava.
    void grava();

private:
    class Gravador;
    void envia();

    QSqlDatabase db_;
    int idColetor_;
    std::function<QDateTime()> agora_;
    QString marcaEntrega_;
    QList<RegistroAFD> registros_;
    std::unique_ptr<Gravador> gravador_; // from the first store on
};

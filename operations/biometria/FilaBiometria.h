#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class MotorBanco;

// An employee of a biometric work queue's lists.
struct ColaboradorFila
{
    int idcolaborador = 0;
    QString matricula;
    QString pis;
    QString nome;
};

// The biometric work queue of one clock: the employees queued (right list) and the others
// (left list), and the moves between them. Every change is written at once; the texts of
// the searches are matched literally in the name, matricula or PIS. Throw ErroBanco.
class FilaBiometria
{
public:
    FilaBiometria(QSqlDatabase banco, const MotorBanco& motor, int idColetor);
    virtual ~FilaBiometria() = default;

    virtual QList<ColaboradorFila> Fila(const QString& pesquisa) const = 0;
    virtual QList<ColaboradorFila> Fora(const QString& pesquisa) const = 0;
    virtual void Adiciona(const ColaboradorFila& colaborador) = 0;
    virtual void Remove(const ColaboradorFila& colaborador) = 0;
    virtual void AdicionaTodos() = 0;
    virtual void RemoveTodos() = 0;
    virtual QString PerguntaAdicionarTodos() const = 0;
    virtual QString PerguntaRemoverTodos() const = 0;
    // Whether two rows are the same employee (the row a move locates in the other list).
    virtual bool Mesmo(const ColaboradorFila& a, const ColaboradorFila& b) const = 0;

protected:
    QList<ColaboradorFila> lista(const QString& sql, const QString& pesquisa, const QString& valor) const;
    void executa(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> parametros);
    // The search condition on the columns of tbcolaborador c and the row's PIS `pis`.
    QString condicaoPesquisa(const QString& pis) const;

    QSqlDatabase banco_;
    const MotorBanco& motor_;
    int idColetor_;
};

// tbcolabrep.acaobiometria of the clock's employees, in the mode "RECOLHER" or "ENVIAR":
// the right list holds the rows of that value. "Remover todos" empties only the rows that
// hold the mode.
class FilaREP : public FilaBiometria
{
public:
    FilaREP(QSqlDatabase banco, const MotorBanco& motor, int idColetor, QString modo);

    QList<ColaboradorFila> Fila(const QString& pesquisa) const override;
    QList<ColaboradorFila> Fora(const QString& pesquisa) const override;
    void Adiciona(const ColaboradorFila& colaborador) override;
    void Remove(const ColaboradorFila& colaborador) override;
    void AdicionaTodos() override;
    void RemoveTodos() override;
    QString PerguntaAdicionarTodos() const override;
    QString PerguntaRemoverTodos() const override;
    bool Mesmo(const ColaboradorFila& a, const ColaboradorFila& b) const override { return a.pis == b.pis; }

private:
    void grava(const QString& pis, const QString& valor);

    QString modo_;
};

// tbcolabcoletor.receberbiometria of the employees authorised in the clock: "S" on the
// right, "N" on the left; a null value in neither.
class FilaAcesso : public FilaBiometria
{
public:
    using FilaBiometria::FilaBiometria;

    QList<ColaboradorFila> Fila(const QString& pesquisa) const override;
    QList<ColaboradorFila> Fora(const QString& pesquisa) const override;
    void Adiciona(const ColaboradorFila& colaborador) override;
    void Remove(const ColaboradorFila& colaborador) override;
    void AdicionaTodos() override;
    void RemoveTodos() override;
    QString PerguntaAdicionarTodos() const override;
    QString PerguntaRemoverTodos() const override;
    bool Mesmo(const ColaboradorFila& a, const ColaboradorFila& b) const override
    {
        return a.idcolaborador == b.idcolaborador;
    }

    void GravaReceberBiometria(int idColaborador, bool receber);

private:
    QList<ColaboradorFila> le(const QString& valor, const QString& pesquisa) const;
};

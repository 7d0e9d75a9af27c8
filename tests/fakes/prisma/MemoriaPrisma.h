#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What a fake Prisma-family clock holds. Tests fill it before an exchange and read it
// afterwards.
struct ColaboradorFake
{
    QString pis; // the CPF on 671 clocks
    QString nome;
    bool biometria = false;
    QString matricula;
    QStringList referencias;
};

struct EmpregadorFake
{
    QString tipo;
    QString documento;
    QString cei;
    QString razaoSocial;
    QString localTrabalho;
};

struct MemoriaPrisma
{
    QMap<int, QByteArray> registros;           // AFD lines by NSR
    QList<ColaboradorFake> colaboradores;      // in the clock's order
    QMap<QString, QList<QByteArray>> digitais; // 384-byte templates by matricula as sent
    QMap<QString, QList<int>> dedos;           // their finger indexes when not 0, 1, ...
    std::optional<EmpregadorFake> empregador;
    QString dataHora = QStringLiteral("01/02/24 10:20:30"); // "DD/MM/YY HH:NN:SS"
    QString inicioVerao = QStringLiteral("00/00/00");
    QString fimVerao = QStringLiteral("00/00/00");
    QList<QPair<QString, QString>> configuracoes; // settings items in the clock's order
    QMap<QString, QString> status;                // further RQ keys ("PP", "QP", ...)

    // Adds `quantidade` punch records (type 3) after the highest NSR.
    void adicionaMarcacoes(int quantidade, const QString& pis = QStringLiteral("012345678901"));
    int quantidadeDigitais() const;
    QString configuracao(const QString& chave) const;
    void defineConfiguracao(const QString& chave, const QString& valor);
    // Position of the employee with this PIS (or CPF) or matricula, or -1.
    int posicaoPorPis(const QString& pis) const;
    int posicaoPorMatricula(const QString& matricula) const;
};

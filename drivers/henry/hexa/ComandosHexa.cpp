/*
 * Turns typed arguments into request texts, with no state kept between calls. The data part is put
 * together here or by the Prisma helpers, and the two Requisicao overloads then put the command
 * envelope around it. Checks run while the text is being built, so a refused value throws before
 * there is any request to send.
 */
#include "drivers/henry/hexa/ComandosHexa.h"

#include "core/util/Erros.h"

namespace Hexa {

namespace {

using Prisma::ValorExato;

const QString& matricula(const QString& valor)
{
    return ValorExato(QStringLiteral("matrícula"), valor);
}

} // namespace

QString Requisicao(const char* comando)
{
    // "RH" gives "01+RH+00"; the overload with data adds a further "+" and the data after it.
    return QStringLiteral("01+%1+00").arg(QLatin1String(comando));
}

QString Requisicao(const char* comando, const QString& dados)
{
    return Requisicao(comando) + u'+' + dados;
}

QString RequisicaoRegistros(int quantidade, int primeiroNsr)
{
    // A batch of 50 from NSR 101 becomes "01+RR+00+N+50]101".
    return Requisicao("RR", QStringLiteral("N+%1]%2").arg(quantidade).arg(primeiroNsr));
}

QString RequisicaoUsuarios(int inicio)
{
    return Requisicao("RU", QStringLiteral("30]%1").arg(inicio));
}

QString RequisicaoDonosDigitais(int inicio)
{
    return Requisicao("RD", QStringLiteral("L]50}%1").arg(inicio));
}

QString RequisicaoStatus(QChar tipo)
{
    // The letter is also what the reply handling branches on, so an unknown one is refused here.
    if (tipo != u'D' && tipo != u'U' && tipo != u'R')
        throw ErroSistema(QStringLiteral("Status do equipamento desconhecido: %1").arg(tipo));
    return Requisicao("RQ", QString(tipo));
}

QString RequisicaoColaborador(const ColaboradorHexa& c)
{
    if (c.operacao != u'I' && c.operacao != u'A' && c.operacao != u'E')
        throw ErroSistema(QStringLiteral("Operação do colaborador inválida: %1").arg(c.operacao));
    // The count before the enrolment number covers that number and the references: two references
    // give 3, followed by the number and each reference after a "}". Only the name goes through
    // TextoLivre, since changing a PIS or an enrolment number would point to another person.
    QString dados = QStringLiteral("1+") + c.operacao + u'[' + ValorExato(QStringLiteral("PIS"), c.pis) +
                    u'[' + Prisma::TextoLivre(c.nome) + u'[' + (c.biometria ? u'1' : u'0') + u'[' +
                    QString::number(c.referencias.size() + 1) + u'[' + matricula(c.matricula);
    // These must match the count already written above, so an entry may not be skipped here.
    for (const QString& referencia : c.referencias)
        dados += u'}' + ValorExato(QStringLiteral("referência"), referencia);
    return Requisicao("EU", dados);
}

QString RequisicaoDigitais(const QString& valor)
{
    return Requisicao("RD", QStringLiteral("D]") + matricula(valor));
}

QString RequisicaoQuantidadeDedos(const QString& valor)
{
    return Requisicao("RD", QStringLiteral("Q]") + matricula(valor));
}

QString RequisicaoDigitalPorDedo(const QString& valor, int dedo)
{
    return Requisicao("RD", QStringLiteral("T]%1}B}B}%2").arg(matricula(valor)).arg(dedo));
}

QString RequisicaoEnviaDigitais(const QString& valor, const QList<QByteArray>& digitais)
{
    return Requisicao("ED", Prisma::DadosDigitais(matricula(valor), digitais));
}

QString RequisicaoEnviaDigitalPorDedo(const QString& valor, int dedo, const QString& digital)
{
    // The length goes before the template text. The template is filled in last, so a "%" in it is
    // not taken for a place marker.
    return Requisicao("ED", QStringLiteral("T]%1}B}B}%2}%3{%4")
                                .arg(matricula(valor))
                                .arg(dedo)
                                .arg(digital.size())
                                .arg(ValorExato(QStringLiteral("digital"), digital)));
}

QString RequisicaoExcluiDigitais(const QString& valor)
{
    return Requisicao("ED", Prisma::DadosExclusaoDigitais(valor));
}

QString RequisicaoDataHora(const QDateTime& relogio, const QDate& inicioVerao, const QDate& fimVerao)
{
    return Requisicao("EH", Prisma::DadosDataHora(relogio, inicioVerao, fimVerao));
}

QString RequisicaoLeDataHora()
{
    return Requisicao("RH");
}

QString RequisicaoConfiguracoes(const QList<QPair<QString, QString>>& itens)
{
    return Requisicao("EC", Prisma::DadosConfiguracoes(itens));
}

QString RequisicaoLeConfiguracoes(const QStringList& nomes)
{
    return Requisicao("RC", Prisma::DadosChaves(nomes));
}

QString RequisicaoEmpregador(const Prisma::Empregador& empregador)
{
    return Requisicao("EE", Prisma::DadosEmpregador(empregador));
}

QString RequisicaoLeEmpregador()
{
    return Requisicao("RE");
}

} // namespace Hexa

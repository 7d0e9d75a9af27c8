/*
 * Moves punches from a 7X clock into the database one packet at a time, with the kernel object as
 * the link to the clock. Each packet is received, stored in its own transaction and only then
 * erased from the clock, so an interruption cannot lose a punch that was not yet committed. The
 * run's counters decide how the log row and the clock's row are updated at the end. Progress goes
 * out through optional callbacks, each tested before it is called.
 */
#include "operations/coleta/ColetaPacotes7x.h"

#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "operations/coleta/RegistrosColeta7x.h"
#include "platform/kernel7x/Kernel7x.h"

namespace {

QString simNao(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace

RegistroKernel RegistroDoKernel(const SRegistro& registro, int idColetor, const QDateTime& inicio)
{
    RegistroKernel r;
    r.idcoletor = idColetor;
    r.matricula = registro.matricula;
    r.datahora = registro.dataHora;
    r.funcao = registro.funcao;
    r.flag = QString::number(registro.flag);
    // Padded with zeros to two digits: 7 becomes "07", while 123 stays "123".
    r.numerorelogio = QStringLiteral("%1").arg(registro.numeroRelogio, 2, 10, QLatin1Char('0'));
    r.saida = simNao(registro.saida);
    r.masterliberou = simNao(registro.masterLiberou);
    r.fonteentrada = QString::number(registro.fonteEntrada);
    r.funcaoliberou = simNao(registro.funcaoLiberou);
    r.acessonegado = simNao(registro.acessoNegado);
    r.tiponegado = QString::number(registro.tipoNegado);
    r.idcontrolador = registro.idControlador;
    r.idsensor = registro.idSensor;
    r.datahoracoleta = inicio;
    return r;
}

ColetaPacotes7x::ColetaPacotes7x(Kernel7x& kernel, TdmDados& dados) : kernel_(kernel), dados_(dados) {}

void ColetaPacotes7x::status(const QString& texto) const
{
    if (aoStatus)
        aoStatus(texto);
}

bool ColetaPacotes7x::gravaPacote(int indiceKernel, int idColetor, const QDateTime& inicio, int& gravados)
{
    // Leaving the function without confirma() rolls the packet back, which is what the early
    // return below relies on.
    Transacao transacao(dados_.ConexaoBD.banco(), QStringLiteral("Coleta de registros"));
    int noPacote = 0;
    SRegistro registro;
    while (kernel_.LeProximoRegistro(indiceKernel, registro)) {
        if (!dados_.InsereRegistro(RegistroDoKernel(registro, idColetor, inicio)))
            return false;
        ++noPacote;
        if (aoAvancar)
            aoAvancar();
    }
    transacao.confirma();
    // Added only after the commit, so punches of a packet that was rolled back never count towards
    // completeness.
    gravados += noPacote;
    return true;
}

ResultadoColeta7x ColetaPacotes7x::executa(int indiceKernel, int idColetor, const QDateTime& inicio)
{
    ResultadoColeta7x resultado;
    // Without a first count there is nothing to measure the run against: it ends here with contou
    // false and no log row opened.
    if (!kernel_.LeQtdeRegistros(indiceKernel, resultado.quantidade)) {
        status(QStringLiteral("Não foi possível verificar a existência de registros"));
        return resultado;
    }
    resultado.contou = true;
    // The row is opened with sucesso "N" before any packet is read, so a run that stops or throws
    // midway stays marked as unsuccessful.
    const int idLog = AbreLogColeta(*dados_.tbLogColeta, idColetor, std::nullopt, inicio);
    if (aoIniciar)
        aoIniciar(resultado.quantidade);

    // The order inside the loop matters: erasing before the commit could lose punches. A refused
    // packet leaves the loop before the erase, and a failed erase stops the run with that packet
    // already stored.
    while (kernel_.RecebePacote(indiceKernel)) {
        status(QStringLiteral("Recebendo pacote %1").arg(resultado.quantidade));
        if (!gravaPacote(indiceKernel, idColetor, inicio, resultado.gravados)) {
            resultado.recusada = true;
            break;
        }
        status(QStringLiteral("Apagando pacote"));
        if (!kernel_.ApagaPacote(indiceKernel))
            break;
    }

    const auto banco = dados_.ConexaoBD.banco();
    // Zero punches counted and zero stored is also complete, so an empty clock closes its log row
    // with "S"; its last collection data are left alone by the next branch. With 120 counted and
    // 80 stored, the row stays "N".
    if (resultado.completa())
        FechaLogColeta(*dados_.tbLogColeta, idLog, QDateTime::currentDateTime());
    if (resultado.quantidade == 0) {
        status(QStringLiteral("Não existem registros a serem coletados"));
    } else if (resultado.completa()) {
        ExecutaSQL(banco, QStringLiteral("Última coleta do relógio"),
                   QStringLiteral("update tbcoletor set ultimacoleta = :inicio, dadosultimacoleta = :dados "
                                  "where idcoletor = :idcoletor"),
                   {{"inicio", inicio},
                    {"dados", QStringLiteral("%1 registros coletados").arg(resultado.quantidade)},
                    {"idcoletor", idColetor}});
        status(QStringLiteral("Coleta realizada com sucesso"));
    } else {
        status(QStringLiteral("Coleta incompleta: %1 de %2 registros gravados")
                   .arg(resultado.gravados)
                   .arg(resultado.quantidade));
    }

    // Asked again after partial runs too. When the clock does not answer, restantes stays without
    // a value and qtderegistros keeps its former number.
    int restantes = 0;
    if (kernel_.LeQtdeRegistros(indiceKernel, restantes)) {
        resultado.restantes = restantes;
        ExecutaSQL(banco, QStringLiteral("Registros no relógio"),
                   QStringLiteral("update tbcoletor set qtderegistros = :qtde where idcoletor = :idcoletor"),
                   {{"qtde", restantes}, {"idcoletor", idColetor}});
    }
    return resultado;
}

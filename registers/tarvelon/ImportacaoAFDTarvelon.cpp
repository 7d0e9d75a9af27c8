/*
 * Checks an AFD file against the companies of the Tarvelon database and shows the outcome in a
 * modal notes window. Both public entries run the same executa; the Forma they pass decides
 * whether the operator is asked first and whether connection problems become messages or
 * exceptions. The order is fixed: central database, company list, check of the file, then the
 * database of the company found in it. The window is filled along the way but appears only at the
 * end, so an early return discards it unseen.
 */
#include "registers/tarvelon/ImportacaoAFDTarvelon.h"

#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "registers/tarvelon/TfNotasImportacao.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>

namespace {

using Forma = VerificacaoAFDTarvelon::Forma;

// One text for both forms, which either throw it or show it. The two values go in through a single
// arg call, so a "%2" inside codigo is not taken for a placeholder.
QString CodigoInvalido(const EmpresaTarvelon& empresa)
{
    return QStringLiteral("O código da empresa no Tarvelon não é um número: \"%1\" (CNPJ %2). O AFD não será "
                          "importado.")
        .arg(empresa.codigo, empresa.documento);
}

} // namespace

void ImportacaoAFDTarvelon::ImportaCompleta(const QString& arquivo, QWidget* pai)
{
    executa(arquivo, pai, Forma::Completa);
}

bool ImportacaoAFDTarvelon::ImportaAFDTarvelon(const QString& arquivo, QWidget* pai)
{
    return executa(arquivo, pai, Forma::Coleta);
}

bool ImportacaoAFDTarvelon::executa(const QString& arquivo, QWidget* pai, Forma forma)
{
    const bool completa = forma == Forma::Completa;
    // Both forms leave silently here: without the file or the central database there is nothing to
    // check.
    if (!QFile::exists(arquivo) || !dados_.ExisteBancoTarvelon())
        return false;
    if (!dados_.ConectaTarvelon()) {
        if (!completa)
            throw ErroSistema(dados_.ConexaoTarvelon.ultimoErro());
        Mensagens::informacao(QStringLiteral("Não existe banco de dados do Tarvelon"));
        return false;
    }
    const MotorBanco& motor = *MotorBanco::para(dados_.ConexaoTarvelon.parametros().tipoBanco);
    QList<EmpresaTarvelon> empresas;
    try {
        empresas = LeEmpresasTarvelon(dados_.ConexaoTarvelon.banco(), motor);
    } catch (const ErroSistema&) {
        if (!completa)
            throw;
        Mensagens::informacao(
            QStringLiteral("Banco de dados existe, mas não foi encontrado o cadastro de empresas"));
        return false;
    }
    // Asked only once the database has been reached and its companies read, so the operator is
    // never offered an import that already failed at that point.
    if (completa &&
        !Mensagens::pergunta(QStringLiteral("Banco de dados do Tarvelon RH foi encontrado. Deseja "
                                            "importar AFD para o Tarvelon?")))
        return false;

    TfNotasImportacao janela(pai);
    janela.AdicionaNota(QStringLiteral("Arquivo AFD: ") + arquivo, CoresNota::Preto, true, 12);
    // The company list is moved into the check; empresas must not be used after this.
    VerificacaoAFDTarvelon verificacao(std::move(empresas), forma,
                                       [this](const QString& pis) { return dados_.ValidaPIS(pis); });
    QFile leitura(arquivo);
    if (!leitura.open(QIODevice::ReadOnly))
        throw ErroSistema(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo +
                          QStringLiteral(": ") + leitura.errorString());
    verificacao.verifica(leitura);
    leitura.close();
    for (const NotaImportacao& nota : verificacao.notas())
        janela.AdicionaNota(nota);
    janela.SpeedButton1->setEnabled(verificacao.importavel());
    janela.ProgressBar1->setMaximum(verificacao.linhasLidas());
    janela.Arquivo = arquivo;

    const std::optional<EmpresaTarvelon>& empresa = verificacao.empresa();
    // The collection form connects as soon as a company was identified, even when the file cannot
    // be imported. The complete form connects only for an importable file; otherwise it goes
    // straight to the notes.
    if (empresa && (verificacao.importavel() || !completa)) {
        const std::optional<QString> banco = NomeBancoEmpresaTarvelon(empresa->codigo);
        if (!banco) {
            if (!completa)
                throw ErroSistema(CodigoInvalido(*empresa));
            Mensagens::informacao(CodigoInvalido(*empresa));
            return false;
        }
        if (!dados_.ConectaEmpTarv(*banco)) {
            if (!completa)
                throw ErroSistema(dados_.ConexaoEmpTarv.ultimoErro());
            Mensagens::informacao(QStringLiteral("Não existe banco de dados da empresa: ") +
                                  empresa->documento);
            return false;
        }
        // The window borrows this connection from the data module. It stays unset when the block
        // above is skipped.
        janela.ConexaoEmpTarv = &dados_.ConexaoEmpTarv;
    }
    return janela.exec() == QDialog::Accepted;
}

/*
 * Turns a clock's reply lines into values for the columns of one settings table. The constructor
 * pairs the fixed keys with their columns and takes each column's limit from the schema. Colunas
 * splits the lines with LeLinha, looks the key up through destino and checks the value against
 * that limit; Aplica then writes the checked list into a dataset, leaving the saving to its
 * caller.
 */
#include "drivers/henry/configuracao/ColunasConfiguracao.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/schema/Esquema.h"
#include "core/util/Erros.h"

#include <QRegularExpression>

ColunasConfiguracao::ColunasConfiguracao(QString tabela, QList<Chave> mapa) : tabela_(std::move(tabela))
{
    // Accepts "char(n)" and "varchar(n)" and captures n as the width, so "varchar(15)" allows 15
    // characters. Apart from these only a plain "int" passes; another type throws while the map is
    // being built.
    static const QRegularExpression texto(QStringLiteral(R"(^(?:var)?char\((\d+)\)$)"));
    const Esquema::Tabela& definicao = Esquema::tabela(tabela_);
    for (const Chave& c : mapa) {
        Destino d{QString::fromLatin1(c.chave), QString::fromLatin1(c.coluna)};
        const QString tipo = definicao.coluna(d.coluna).tipoEm(TiposBanco::MySQL);
        const QRegularExpressionMatch m = texto.match(tipo);
        if (m.hasMatch())
            d.tamanho = m.captured(1).toInt();
        else if (tipo == u"int")
            d.inteiro = true;
        else
            throw ErroSistema(
                QStringLiteral("Coluna %1 de %2 sem tipo de configuração.").arg(d.coluna, tabela_));
        destinos_.append(d);
    }
}

std::optional<QPair<QString, QString>> ColunasConfiguracao::LeLinha(const QString& linha)
{
    const qsizetype abre = linha.indexOf(u'[');
    if (abre < 0)
        return std::nullopt;
    QString chave = linha.left(abre);
    if (chave.startsWith(u'+'))
        chave.remove(0, 1);
    const QString resto = linha.mid(abre + 1);
    return QPair<QString, QString>{chave, resto.left(resto.size() - 1)};
}

QStringList ColunasConfiguracao::chaves() const
{
    QStringList lista;
    for (const Destino& d : destinos_)
        lista << d.chave;
    return lista;
}

// The pointer leads into destinos_, so it is good only while this object lives. With a repeated
// key the first entry wins.
const ColunasConfiguracao::Destino* ColunasConfiguracao::destino(const QString& chave) const
{
    for (const Destino& d : destinos_) {
        if (d.chave == chave)
            return &d;
    }
    return nullptr;
}

QList<ColunasConfiguracao::Valor> ColunasConfiguracao::Colunas(const QStringList& linhas) const
{
    QList<Valor> valores;
    for (const QString& linha : linhas) {
        const auto item = LeLinha(linha);
        const Destino* d = item ? destino(item->first) : nullptr;
        if (!d)
            continue;
        const QString& valor = item->second;
        const auto recusa = [&](const QString& motivo) {
            return ErroSistema(
                QStringLiteral("O valor recebido para %1 %2; nada foi gravado.").arg(d->chave, motivo));
        };
        if (d->inteiro) {
            if (valor.isEmpty()) {
                valores.append({d->coluna, QVariant()});
                continue;
            }
            bool ok = false;
            const int numero = valor.toInt(&ok);
            if (!ok)
                throw recusa(QStringLiteral("não é um número inteiro"));
            valores.append({d->coluna, numero});
        } else {
            if (valor.size() > d->tamanho)
                throw recusa(QStringLiteral("passa de %1 caracteres").arg(d->tamanho));
            valores.append({d->coluna, valor});
        }
    }
    return valores;
}

void ColunasConfiguracao::Aplica(Dataset& dataset, const QStringList& linhas) const
{
    // A refusal throws here, before editar or setCampo has touched the row.
    const QList<Valor> valores = Colunas(linhas);
    if (dataset.estado() == Dataset::Estado::Navegando)
        dataset.editar();
    for (const Valor& v : valores)
        dataset.setCampo(v.coluna, v.valor);
}

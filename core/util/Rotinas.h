#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QHostInfo;
class QWidget;

// One employee as a Henry-family clock lists it.
struct TColabHenry
{
    QString Pis;
    QString Nome;
    bool VerificaDigital = false;
    QStringList Codigos;
};

namespace Rotinas {

QString ApenasDigitos(const QString& texto);
// First `tamanho` characters, then `preenchimento` added on the right or the left
// until the length is reached (an empty fill counts as one blank).
QString CompletaTexto(const QString& texto, int tamanho, bool aDireita,
                      const QString& preenchimento = QStringLiteral(" "));
// Every occurrence, compared without regard to case, replaced; the search starts again
// from the beginning after each replacement.
QString SubstituiTexto(const QString& busca, const QString& substituto, const QString& texto);
// Equal once leading zeros are dropped from texts of two or more characters.
bool ComparaCodigos(const QString& a, const QString& b);
// Accented letters and "&" as the clocks can show them.
QString RemoveAcentos(const QString& texto);
// The value between <tag> and </tag>, tags compared without regard to case.
QString ExtraiTag(const QString& texto, const QString& tag);
void LeColabHenry(const QString& linha, TColabHenry& colaborador);

QString VersaoExe();
QString VersaoExeCurta();
// "major.minor.release.build" and "major.minor.build" of a four-number version.
QString FormataVersao(const QString& versao);
QString FormataVersaoCurta(const QString& versao);
QString DataPorExtenso(const QDate& data = QDate::currentDate());
QString SelecionaPasta(QWidget* dono, const QString& titulo);
// First IPv4 address of the host; throws ErroSistema when it cannot be resolved.
QString ResolveIP(const QString& host);
// First IPv4 address of a lookup's answer; none when it holds none.
std::optional<QString> EnderecoIPv4(const QHostInfo& resposta);

} // namespace Rotinas

/*
 * Builds the employee files that a clock loads from a USB stick and puts them on disk.
 * LeColaboradoresUSB supplies the rows and OperacaoUSB settles the operation a command leaves on
 * each; MontaArquivosUSB checks the codes, reads the templates and returns whole file contents in
 * memory; GravaArquivosUSB then replaces the targets as a group. The line formats have no escape
 * for their separators, so these are stripped from names but refused in codes, where a silent
 * change would alter an identifier.
 */
#include "registers/exporta/ArquivosUSB.h"

#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/util/Erros.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "operations/colaboradores/ListaColaboradores.h"

#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

const QString Inclusao = QStringLiteral("Inclusão");
const QString Edicao = QStringLiteral("Edição");
const QString Exclusao = QStringLiteral("Exclusão");
// Stands between the lines of the Henry files, so they do not end with it, but closes each line of
// the Control iD file.
const QByteArray Fim = QByteArrayLiteral("\r\n");

// One set serves both families, so ";" is barred from Henry lines too. Control characters belong
// to it because a line break inside a value would cut its line in two.
bool Separador(QChar c)
{
    return c.category() == QChar::Other_Control || QStringView(u"+[]{};").contains(c);
}

bool TemSeparador(const QString& texto)
{
    return std::any_of(texto.cbegin(), texto.cend(), Separador);
}

// One byte per character, so "ã" takes a single byte. Templates are appended after this conversion
// and never passed through it, since their bytes are not text.
QByteArray Texto(const QString& texto)
{
    return texto.toLatin1();
}

// "Edição" gives A and "Exclusão" gives E; whatever else a row holds, the default "Inclusão" among
// it, gives I.
QString OperacaoHenry(const QString& operacao)
{
    if (operacao == Edicao)
        return QStringLiteral("A");
    if (operacao == Exclusao)
        return QStringLiteral("E");
    return QStringLiteral("I");
}

// The code check and both line builders take the identifier from here, so the value checked is the
// value written.
QString Identificador(const FormatoUSB& formato, const ColaboradorUSB& c)
{
    return formato.porCpf ? c.cpf : c.pis;
}

// The codes of a row, refused before any file is built.
void ConfereCodigos(const FormatoUSB& formato, const ColaboradorUSB& c, const QString& senha)
{
    // The first label follows the identifier in use, so the message names the field the operator
    // must correct. The name is not in the list because NomeUSB cleans it.
    const std::pair<QString, QString> codigos[] = {
        {formato.porCpf ? QStringLiteral("CPF") : QStringLiteral("PIS"), Identificador(formato, c)},
        {QStringLiteral("Matrícula"), c.matricula},
        {QStringLiteral("Proximidade"), c.proximidade},
        {QStringLiteral("Senha"), senha}};
    for (const auto& [campo, valor] : codigos)
        if (TemSeparador(valor))
            throw ErroSistema(QStringLiteral("O campo %1 do colaborador %2 contém um caractere não permitido "
                                             "(+ [ ] { } ; ou de controle).")
                                  .arg(campo, NomeUSB(c.nome).trimmed()));
}

// Employee 123 named Ana, PIS 12345678901, fingerprint check on, no proximity code, being
// included: "1+1+I[12345678901[Ana[1[1[123". With proximity code 55 the end becomes "[2[123}55".
QByteArray LinhaHenry(const FormatoUSB& formato, const ColaboradorUSB& c)
{
    // The trimmed text only decides whether there is a code, so one made of blanks counts as none;
    // the line carries the field as the row holds it.
    const QString proximidade = c.proximidade.trimmed();
    QString linha = QStringLiteral("1+1+") + OperacaoHenry(c.operacao) + u'[' + Identificador(formato, c) + u'[' +
                    NomeUSB(c.nome) + u'[' + (c.verificaDigital ? u'1' : u'0') + u'[' +
                    (proximidade.isEmpty() ? u'1' : u'2') + u'[' + c.matricula;
    if (!proximidade.isEmpty())
        linha += u'}' + c.proximidade;
    return Texto(linha);
}

QString DigitalDeixada(const ColaboradorUSB& c, const QVariant& dedo)
{
    return QStringLiteral("Digital inválida do colaborador %1 (dedo %2) não exportada.")
        .arg(NomeUSB(c.nome).trimmed(), dedo.toString());
}

// The template lines of an employee: his "7X" and "PRISMA" templates as 384 bytes each;
// one that cannot be read so is left out and named in `deixadas`.
QList<QByteArray> LinhasDigitais(const QSqlDatabase& banco, const ColaboradorUSB& c, QStringList& deixadas)
{
    // Sorting by finger and then by id keeps the numbers given to the templates below the same
    // from one export to the next.
    QSqlQuery consulta = ExecutaSQL(
        banco, QStringLiteral("Lendo as digitais do colaborador"),
        QStringLiteral(
            "select d.tipoequipamento, d.digital, d.dedo from tbdigitais d where d.idcolaborador = "
            ":pidcolaborador and d.tipoequipamento in (:p7x, :pprisma) order by d.dedo, d.iddigital"),
        {{"pidcolaborador", c.idcolaborador}, {"p7x", Modelo::M7X}, {"pprisma", Modelo::PRISMA}});
    QList<QByteArray> linhas;
    while (consulta.next()) {
        const std::optional<QByteArray> bytes =
            BytesDigitalHexa(consulta.value(0).toString(), consulta.value(1).toByteArray());
        // Skipped before a line is added, so the numbering has no gap: with the second of three
        // templates unreadable, the other two get 0 and 1.
        if (!bytes) {
            deixadas << DigitalDeixada(c, consulta.value(2));
            continue;
        }
        // The number is the count of lines already made for this employee, so it starts again at 0
        // for the next one. For matricula 123 the first line is "3+D]123}1}0{" followed by the raw
        // template bytes.
        linhas << Texto(QStringLiteral("3+D]") + c.matricula + QStringLiteral("}1}") +
                        QString::number(linhas.size()) + u'{') +
                      *bytes;
    }
    return linhas;
}

// The employee's first iDClass template that the file can carry; one holding the file's
// separator or a control character is left out and named in `deixadas`.
QByteArray DigitalClass(const QSqlDatabase& banco, const ColaboradorUSB& c, QStringList& deixadas)
{
    // The lowest finger is tried first, and the lower id first within a finger. Templates after
    // the one returned are neither checked nor noted.
    QSqlQuery consulta = ExecutaSQL(
        banco, QStringLiteral("Lendo a digital do colaborador"),
        QStringLiteral("select d.digital, d.dedo from tbdigitais d where d.idcolaborador = "
                       ":pidcolaborador and d.tipoequipamento = :ptipo order by d.dedo, d.iddigital"),
        {{"pidcolaborador", c.idcolaborador}, {"ptipo", Modelo::CLASS}});
    while (consulta.next()) {
        const QByteArray digital = consulta.value(0).toByteArray();
        // The test for b >= 0 matters where char is signed: a byte such as 0xE9 is then -23 and
        // would otherwise be taken for a control character.
        if (std::none_of(digital.cbegin(), digital.cend(), [](char b) { return b == ';' || (b >= 0 && b < ' '); }))
            return digital;
        deixadas << DigitalDeixada(c, consulta.value(1));
    }
    // The last field of the line then stays empty; the employee is still written.
    return {};
}

// The order must follow the header line in MontaArquivosUSB: identifier, name, administrator (0
// for everyone), matricula, card, code, password, bar code, template. The matricula fills three of
// these fields.
QByteArray UsuarioControlID(const FormatoUSB& formato, const ColaboradorUSB& c, const QString& senha,
                            const QByteArray& digital)
{
    return Texto(QStringList{Identificador(formato, c), NomeUSB(c.nome), QStringLiteral("0"), c.matricula,
                             QString::number(CartaoID671(c.proximidade)), c.matricula, senha, c.matricula}
                     .join(u';') +
                 u';') +
           digital + Fim;
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
// CaminhosUSB recognises "Primme 671" by its prefix "colaborador"; changing that prefix also
// changes the ending of the file name. The Control iD entries need no prefix, as their file name
// is fixed.
const QList<FormatoUSB>& FormatosUSB()
{
    static const QList<FormatoUSB> formatos = {
        {QStringLiteral("Super Fácil"), QStringLiteral("rep"), FamiliaUSB::Henry, false},
        {QStringLiteral("Primme"), QStringLiteral("primme"), FamiliaUSB::Henry, false},
        {QStringLiteral("Prisma"), QStringLiteral("prisma"), FamiliaUSB::Henry, false},
        {QStringLiteral("ControlID"), {}, FamiliaUSB::ControlID, false},
        {QStringLiteral("ControlID 671"), {}, FamiliaUSB::ControlID, true},
        {QStringLiteral("Henry 671"), QStringLiteral("rep"), FamiliaUSB::Henry, true},
        {QStringLiteral("Primme 671"), QStringLiteral("colaborador"), FamiliaUSB::Henry, true},
    };
    return formatos;
}

// The operation is not read from the database, so each row starts with the default of
// ColaboradorUSB. A null `demitido` counts as not dismissed.
QList<ColaboradorUSB> LeColaboradoresUSB(const QSqlDatabase& banco, const MotorBanco& motor,
                                         const FiltroUSB& filtro)
{
    QString sql = QStringLiteral("select idcolaborador, nome, matricula, proximidade, cpf, pis, usadigital "
                                 "from tbcolaborador where (nome like :pinicio%1 or matricula like :pcontem%1 "
                                 "or pis like :pcontem%1) and coalesce(demitido, 'N') <> 'S'")
                      .arg(motor.clausulaEscape());
    // The wildcards are added after the search text is escaped, so only they act as wildcards.
    // Searching "Ana" binds "Ana%" for the name and "%Ana%" for matricula and PIS.
    QVariantMap parametros{{QStringLiteral("pinicio"), motor.escapaLike(filtro.pesquisa) + u'%'},
                           {QStringLiteral("pcontem"), u'%' + motor.escapaLike(filtro.pesquisa) + u'%'}};
    // The condition and its parameter are added together, so the statement has no placeholder
    // without a value.
    if (filtro.iddepto != 0) {
        sql += QStringLiteral(" and iddepto = :piddepto");
        parametros.insert(QStringLiteral("piddepto"), filtro.iddepto);
    }
    if (filtro.idccusto != 0) {
        sql += QStringLiteral(" and idccusto = :pidccusto");
        parametros.insert(QStringLiteral("pidccusto"), filtro.idccusto);
    }
    // Has to come after the optional conditions, which extend the where clause.
    sql += QStringLiteral(" order by nome");
    QSqlQuery consulta = ExecutaSQL(banco, QStringLiteral("Lendo os colaboradores"), sql, parametros);
    QList<ColaboradorUSB> linhas;
    while (consulta.next()) {
        ColaboradorUSB c;
        c.idcolaborador = consulta.value(0).toInt();
        c.nome = consulta.value(1).toString();
        c.matricula = consulta.value(2).toString();
        const QString proximidade = consulta.value(3).toString();
        c.proximidade = ProximidadeExibida(proximidade).value_or(proximidade);
        c.cpf = consulta.value(4).toString();
        c.pis = consulta.value(5).toString();
        c.verificaDigital = consulta.value(6).toString() == u"S";
        linhas << c;
    }
    return linhas;
}

// The row keeps `atual` in one case only: "Exclusão" without Shift for a PIS the clock does not
// hold. A row at "Inclusão" then stays at "Inclusão", while "Edição" would be applied to it in the
// same situation.
QString OperacaoUSB(const QString& comando, const QString& atual, bool comShift, bool relogioTemPis)
{
    if (comShift || comando != Exclusao || relogioTemPis)
        return comando;
    return atual;
}

// Separators are dropped, not replaced by a blank: "Ana;[RH]" becomes "AnaRH". Blanks are kept, so
// callers that show the name in a message trim it.
QString NomeUSB(const QString& nome)
{
    QString limpo = nome;
    limpo.removeIf(Separador);
    return limpo;
}

// MontaArquivosUSB relies on the order, employees first and templates second. Prefix "rep" gives
// "rep_colaborador.txt" and "rep_biometria.txt"; "colaborador" gives "colaborador.txt" and
// "colaborador_biometria.txt". Nothing is put between `pasta` and the name, hence the separator
// `pasta` must end with.
QStringList CaminhosUSB(const FormatoUSB& formato, const QString& pasta)
{
    if (formato.familia == FamiliaUSB::ControlID)
        return {pasta + QStringLiteral("usuarios")};
    // "Primme 671" names its employee file without the "_colaborador" ending.
    const QString colaboradores = formato.prefixo == u"colaborador" ? QStringLiteral(".txt")
                                                                     : QStringLiteral("_colaborador.txt");
    return {pasta + formato.prefixo + colaboradores, pasta + formato.prefixo + QStringLiteral("_biometria.txt")};
}

ExportacaoUSB MontaArquivosUSB(const QSqlDatabase& banco, const FormatoUSB& formato, const QString& pasta,
                               const QList<ColaboradorUSB>& linhas, const QString& senha)
{
    // A separate pass over all rows, so a bad code in the last one stops the export before a
    // single template is read.
    for (const ColaboradorUSB& c : linhas)
        ConfereCodigos(formato, c, senha);
    const QStringList caminhos = CaminhosUSB(formato, pasta);
    ExportacaoUSB exportacao;
    if (formato.familia == FamiliaUSB::ControlID) {
        QByteArray usuarios = Texto(formato.porCpf ? QStringLiteral("cpf") : QStringLiteral("pis")) +
                              QByteArrayLiteral(";nome;administrador;matricula;rfid;codigo;senha;barras;digitais") +
                              Fim;
        // DigitalClass adds its notes to the export while the line is being built, so the notes
        // follow the order of the rows.
        for (const ColaboradorUSB& c : linhas)
            usuarios += UsuarioControlID(formato, c, senha, DigitalClass(banco, c, exportacao.deixadas));
        exportacao.arquivos = {{caminhos.at(0), usuarios}};
        return exportacao;
    }
    QList<QByteArray> colaboradores;
    QList<QByteArray> digitais;
    // Each employee gives exactly one line in the first file but none, one or several in the
    // second, so the two files do not match line by line.
    for (const ColaboradorUSB& c : linhas) {
        colaboradores << LinhaHenry(formato, c);
        digitais << LinhasDigitais(banco, c, exportacao.deixadas);
    }
    // With no templates at all the second file is still part of the export, with empty contents.
    exportacao.arquivos = {{caminhos.at(0), colaboradores.join(Fim)}, {caminhos.at(1), digitais.join(Fim)}};
    return exportacao;
}

// Works in two phases: writing, the step likeliest to fail, is finished for all files before the
// first target is touched; the second phase only renames.
void GravaArquivosUSB(const QList<ArquivoUSB>& arquivos)
{
    namespace fs = std::filesystem;
    const auto falha = [](const QString& texto) { throw ErroArquivo(texto); };
    // Every file whole beside its target first.
    std::vector<std::unique_ptr<QTemporaryFile>> novos;
    for (const ArquivoUSB& a : arquivos) {
        // The temporary file takes the target's path plus a random ending, which keeps it in the
        // same folder, so that the later rename need not cross file systems.
        auto temporario = std::make_unique<QTemporaryFile>(a.caminho + QStringLiteral(".XXXXXX"));
        if (!temporario->open())
            falha(temporario->errorString());
        // Flushing here brings out a write error, such as a full disk, while the old files are
        // still in place.
        if (temporario->write(a.conteudo) != a.conteudo.size() || !temporario->flush())
            falha(temporario->errorString());
        temporario->close();
        novos.push_back(std::move(temporario));
    }
    // Old targets moved aside, the new files moved in; any failure puts the old ones back.
    std::vector<std::pair<fs::path, fs::path>> guardados; // target, its old copy
    std::vector<fs::path> colocados;
    std::vector<std::unique_ptr<QTemporaryFile>> reservas;
    std::error_code erro;
    // New files are removed first, then the old ones return to their names. If the second of two
    // files cannot be moved in, the first new file is deleted and both old files come back. A
    // target that did not exist before is simply removed. Errors are ignored so that one failed
    // step does not stop the others.
    const auto desfaz = [&] {
        std::error_code ignorado;
        for (const fs::path& p : colocados)
            fs::remove(p, ignorado);
        for (const auto& [alvo, copia] : guardados)
            fs::rename(copia, alvo, ignorado);
    };
    for (std::size_t i = 0; i < novos.size(); ++i) {
        // The path goes over as UTF-16, so accented folder names do not depend on the local 8-bit
        // encoding.
        const fs::path alvo = arquivos.at(int(i)).caminho.toStdU16String();
        if (fs::exists(alvo, erro)) {
            // An empty file that reserves a free name beside the target; the rename below puts the
            // old file in its place.
            auto reserva = std::make_unique<QTemporaryFile>(arquivos.at(int(i)).caminho + QStringLiteral(".XXXXXX"));
            if (!reserva->open()) {
                desfaz();
                falha(reserva->errorString());
            }
            reserva->close();
            const fs::path copia = reserva->fileName().toStdU16String();
            fs::rename(alvo, copia, erro);
            if (erro) {
                // The undo must run before `falha`, which throws. The current target is not yet in
                // `guardados`, as it was not moved.
                desfaz();
                falha(QString::fromLocal8Bit(erro.message().c_str()));
            }
            // Recorded only after the move succeeded, so the undo does not look for a copy that
            // was never made.
            guardados.emplace_back(alvo, copia);
            reservas.push_back(std::move(reserva)); // removed with the object once the copy is not needed
        }
        fs::rename(fs::path(novos[i]->fileName().toStdU16String()), alvo, erro);
        if (erro) {
            desfaz();
            falha(QString::fromLocal8Bit(erro.message().c_str()));
        }
        // The file now lives under the target's name, so the temporary object has nothing left to
        // delete. Those not yet moved keep auto-removal and vanish when an error leaves the
        // function.
        novos[i]->setAutoRemove(false);
        colocados.push_back(alvo);
    }
}

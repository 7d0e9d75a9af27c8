/*
 * Checks the reading of AFD files: the notes shown to the user, the company found by the header's
 * CNPJ, and whether the file can be imported. The builders in AFDTeste make the header, record and
 * trailer lines; verifica() joins them into bytes and runs the check over a buffer in memory, with
 * a fixed list of companies and a callback that accepts a single PIS. The tests then compare notes
 * by text, or by colour and style too, in both forms of the check. The last test covers
 * LeAFDParaEntrega, which draws the REP number and the clock records from a file.
 */
#include "registers/tarvelon/VerificacaoAFDTarvelon.h"

#include "tests/registers/tarvelon/AFDTeste.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace AFDTeste;

namespace {

// The header carries digits alone while company 7 below is registered with punctuation, so finding
// it shows that the comparison ignores the format.
const QString CnpjEmpresa = QStringLiteral("12345678000190");
const QString PisValido = QStringLiteral("12345678900");

// The company looked for is not the first, so the search has to go past one that does not match.
// The second has a CEI to compare with the header's; the third has none.
const QList<EmpresaTarvelon> Empresas = {
    {QStringLiteral("3"), QStringLiteral("11.111.111/0001-11"), QStringLiteral(""), {}},
    {QStringLiteral("7"), QStringLiteral("12.345.678/0001-90"), QStringLiteral("123.456.789.012"), {}},
    {QStringLiteral("8"), QStringLiteral("98765432000110"), QString(), {}},
};

VerificacaoAFDTarvelon verifica(const QStringList& linhas,
                                VerificacaoAFDTarvelon::Forma forma = VerificacaoAFDTarvelon::Forma::Completa)
{
    // The callback stands for the lookup of an employee: any PIS but PisValido counts as invalid.
    VerificacaoAFDTarvelon verificacao(Empresas, forma, [](const QString& pis) { return pis == PisValido; });
    // QBuffer works on this array without copying it, so the array has to live until verifica()
    // has finished reading.
    QByteArray bytes = arquivo(linhas);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    verificacao.verifica(buffer);
    return verificacao;
}

QStringList textos(const QList<NotaImportacao>& notas)
{
    QStringList t;
    for (const NotaImportacao& n : notas)
        t.append(n.texto);
    return t;
}

// The style of a divergence's heading; the two helpers differ in weight and in the last number, 12
// here and 10 for the details.
NotaImportacao vermelhoNegrito(const QString& texto)
{
    return {texto, CoresNota::Vermelho, true, 12};
}
NotaImportacao vermelho(const QString& texto)
{
    return {texto, CoresNota::Vermelho, false, 10};
}

} // namespace

TEST(VerificacaoAFDTarvelon, ContagensIguaisECnpjConhecidoSaoVerdesEImportaveis)
{
    // The trailer's arguments are the counts it announces for types 2, 3, 4 and 5, in that order.
    // ponto() makes a record of type 3, and its number is the record's own, not a count.
    const VerificacaoAFDTarvelon v =
        verifica({cabecalho(CnpjEmpresa, QStringLiteral("123456789012")), ponto(2), ponto(3), trailer(0, 2, 0, 0)});
    EXPECT_TRUE(v.importavel());
    ASSERT_TRUE(v.empresa());
    EXPECT_EQ(v.empresa()->codigo, QStringLiteral("7"));
    // The header and the trailer count as lines read, beside the two records.
    EXPECT_EQ(v.linhasLidas(), 4);
    EXPECT_EQ(v.notas(), (QList<NotaImportacao>{{"Registros tipo 2: 0", CoresNota::Verde, false, 10},
                                                {"Registros tipo 3: 2", CoresNota::Verde, false, 10},
                                                {"Registros tipo 4: 0", CoresNota::Verde, false, 10},
                                                {"Registros tipo 5: 0", CoresNota::Verde, false, 10}}));
}

TEST(VerificacaoAFDTarvelon, ContagemDiferenteDaTresNotasVermelhasEBloqueia)
{
    const VerificacaoAFDTarvelon v =
        verifica({cabecalho(CnpjEmpresa, "123456789012"), ponto(2), trailer(0, 5, 0, 0)});
    EXPECT_FALSE(v.importavel());
    // Note 0 is the green count of type 2; a divergence takes the next four, starting with a blank
    // one, where a matching type takes a single note.
    EXPECT_EQ(v.notas().mid(1, 4),
              (QList<NotaImportacao>{{},
                                     vermelhoNegrito("DIVERGÊNCIA entre número de registros tipo 3"),
                                     vermelho("Quantidade informada no AFD: 5"),
                                     vermelho("Quantidade de registros calculados: 1")}));
}

// Each file's notes after the green counts, and whether it can be handed over.
TEST(VerificacaoAFDTarvelon, TabelaDeArquivosESuasNotas)
{
    // Keeps the nine leading 9s and the first 45 characters but ends in 0. Without the 9 at
    // position 46 the full form does not take the line for a trailer, so it gives no counts at
    // all.
    const QString trailerSem9 = trailer(0, 1, 0, 0).left(45) + u'0';
    // A trailer put together by hand: nine 9s, nine digits for each of the four types and the
    // closing 9, 46 characters in all. The count of type 3 ends in X, so it cannot equal any
    // number, and the note shows it as it was written.
    const QString contagemTexto = QStringLiteral("999999999000000000") + QStringLiteral("00000000X") +
                                  QStringLiteral("000000000000000000") + u'9';
    const struct
    {
        const char* nome;
        QStringList linhas;
        // An unknown company, a missing header, trailer or clock record, and a count that differs
        // all block the import. Another CEI, an unreadable line, an unknown action or an invalid
        // PIS only add notes.
        bool importavel;
        // In the last case the count of type 5 is 3: the record with action X and the one with the
        // invalid PIS are counted like the valid one. Lines of types 6 and 7 give no note.
        QStringList notas; // every note's text, in order
    } casos[] = {
        {"CNPJ desconhecido",
         {cabecalho("99999999000199", ""), ponto(2), trailer(0, 1, 0, 0)},
         false,
         {"", "EMPRESA NÃO ENCONTRADA COM CNPJ: 99999999000199",
          "Não será possível importar o AFD, pois o não existe empresa cadastrada no Tarvelon com o CNPJ "
          "cadastrado no REP.",
          "Registros tipo 2: 0", "Registros tipo 3: 1", "Registros tipo 4: 0", "Registros tipo 5: 0"}},
        {"nove 9 sem 9 na posição 46",
         {cabecalho(CnpjEmpresa, "123456789012"), ponto(2), trailerSem9},
         false,
         {"", "DIVERGÊNCIA NO ARQUIVO AFD", "Não consta trailer no arquivo. "}},
        {"outro CEI",
         {cabecalho(CnpjEmpresa, "000000000055"), ponto(2), trailer(0, 1, 0, 0)},
         true,
         {"", "DIVERGÊNCIA entre CEI", "CEI cadastrado no REP: 000000000055",
          "CEI cadastrado no Tarvelon: 123456789012", "Registros tipo 2: 0", "Registros tipo 3: 1",
          "Registros tipo 4: 0", "Registros tipo 5: 0"}},
        {"CEI de zeros e empresa sem CEI",
         {cabecalho("98765432000110", "000000000000"), ponto(2), trailer(0, 1, 0, 0)},
         true,
         {"Registros tipo 2: 0", "Registros tipo 3: 1", "Registros tipo 4: 0", "Registros tipo 5: 0"}},
        {"linha vazia",
         {cabecalho(CnpjEmpresa, "123456789012"), "", ponto(3), trailer(0, 1, 0, 0)},
         true,
         {"", "CONTEÚDO INVÁLIDO", "Linha 2 com conteúdo inválido.", "Conteúdo da linha: ",
          "Registros tipo 2: 0", "Registros tipo 3: 1", "Registros tipo 4: 0", "Registros tipo 5: 0"}},
        {"contagem que não é número",
         {cabecalho(CnpjEmpresa, "123456789012"), ponto(2), contagemTexto},
         false,
         {"Registros tipo 2: 0", "", "DIVERGÊNCIA entre número de registros tipo 3",
          "Quantidade informada no AFD: 00000000X", "Quantidade de registros calculados: 1",
          "Registros tipo 4: 0", "Registros tipo 5: 0"}},
        {"sem cabeçalho nem pontos",
         {trailer(0, 0, 0, 0)},
         false,
         {"Registros tipo 2: 0", "Registros tipo 3: 0", "Registros tipo 4: 0", "Registros tipo 5: 0", "",
          "DIVERGÊNCIA NO ARQUIVO AFD", "Não consta o cabeçalho no arquivo. ", "",
          "DIVERGÊNCIA NO ARQUIVO AFD", "Não consta registros de ponto no arquivo. "}},
        {"empresa, colaboradores e tipos 6 e 7",
         {cabecalho(CnpjEmpresa, "123456789012"), empresa(2), colaborador(3, u'I', PisValido),
          colaborador(4, u'X', PisValido), colaborador(5, u'A', "00000000000"), QStringLiteral("0000000066"),
          QStringLiteral("0000000077"), ponto(8), trailer(1, 1, 0, 3)},
         true,
         {"",
          "ATUALIZAÇÃO DOS DADOS DA EMPRESA",
          "Razão social do empregador: " + QStringLiteral("NOVA RAZAO").leftJustified(150),
          "Local de prestação de serviços: " + QStringLiteral("NOVO LOCAL").leftJustified(100),
          "",
          "ATUALIZAÇÃO DOS DADOS DO COLABORADOR",
          "Ação: INCLUSÃO",
          "PIS: " + PisValido,
          "Nome do colaborador: " + QStringLiteral("FULANO DE TAL").leftJustified(52),
          "",
          "ATUALIZAÇÃO DOS DADOS DO COLABORADOR",
          "Ação: INDEFINIDO (X)",
          "PIS: " + PisValido,
          "Nome do colaborador: " + QStringLiteral("FULANO DE TAL").leftJustified(52),
          "",
          "PIS INVÁLIDO",
          "Não será possível acessar o cadastro, pois o PIS informado é inválido. PIS: 00000000000",
          "Registros tipo 2: 1",
          "Registros tipo 3: 1",
          "Registros tipo 4: 0",
          "Registros tipo 5: 3"}},
    };
    for (const auto& c : casos) {
        const VerificacaoAFDTarvelon v = verifica(c.linhas);
        // EXPECT and not ASSERT, so one failing case does not hide those after it; the name tells
        // which it was.
        EXPECT_EQ(v.importavel(), c.importavel) << c.nome;
        EXPECT_EQ(textos(v.notas()), c.notas) << c.nome;
    }
}

TEST(VerificacaoAFDTarvelon, CoresEEstilosDasNotasDeEmpresaEColaborador)
{
    const VerificacaoAFDTarvelon v =
        verifica({cabecalho(CnpjEmpresa, "123456789012"), empresa(2), colaborador(3, u'E', PisValido), ponto(4),
                  trailer(1, 1, 0, 1)});
    // The company's block takes notes 0 to 3 (blank, heading, name, place) and the employee's 4 to
    // 8 (blank, heading, action, PIS, name), so nine are needed before indexing.
    ASSERT_GE(v.notas().size(), 9);
    EXPECT_EQ(v.notas()[1],
              (NotaImportacao{"ATUALIZAÇÃO DOS DADOS DA EMPRESA", CoresNota::Laranja, true, 10}));
    EXPECT_EQ(v.notas()[2].cor, CoresNota::Laranja);
    EXPECT_FALSE(v.notas()[2].negrito);
    EXPECT_EQ(v.notas()[5],
              (NotaImportacao{"ATUALIZAÇÃO DOS DADOS DO COLABORADOR", CoresNota::Azul, true, 10}));
    EXPECT_EQ(v.notas()[6], (NotaImportacao{"Ação: EXCLUSÃO", CoresNota::Azul, false, 10}));
}

// The collection window's form: a 671 header, no CEI comparison, only counts, unreadable
// lines skipped, and reading ends at the first line of nine "9".
TEST(VerificacaoAFDTarvelon, FormaDaColeta)
{
    const auto coleta = VerificacaoAFDTarvelon::Forma::Coleta;
    // Each line tests one rule of this form: the empty one and the refused PIS give no note, and
    // the record after the trailer must not be counted, or type 3 would give 2 against the
    // announced 1.
    const VerificacaoAFDTarvelon v671 = verifica({cabecalho671(CnpjEmpresa), "", colaborador(2, u'I', "00000000000"),
                                                  ponto(3), trailer(0, 1, 0, 1), ponto(4)},
                                                 coleta);
    EXPECT_TRUE(v671.importavel());
    ASSERT_TRUE(v671.empresa());
    EXPECT_EQ(v671.empresa()->codigo, QStringLiteral("7"));
    // Header, empty line, employee, clock record and trailer: a skipped line still counts as read,
    // the one after the trailer does not.
    EXPECT_EQ(v671.linhasLidas(), 5);
    EXPECT_EQ(textos(v671.notas()), QStringList({"Registros tipo 2: 0", "Registros tipo 3: 1",
                                                 "Registros tipo 4: 0", "Registros tipo 5: 1"}));

    // Two things that the full form reports at once: a CEI other than the registered one, and a
    // trailer without the 9 at position 46. Here neither leaves a note nor blocks the file.
    const VerificacaoAFDTarvelon outroCei =
        verifica({cabecalho(CnpjEmpresa, "000000000055"), ponto(2), trailer(0, 1, 0, 0).left(45) + u'0'}, coleta);
    EXPECT_TRUE(outroCei.importavel()) << textos(outroCei.notas()).join(u'\n').toStdString();
    EXPECT_EQ(outroCei.notas().first().texto, QStringLiteral("Registros tipo 2: 0"));
}

TEST(VerificacaoAFDTarvelon, EntregaLeOsPontosEONumeroDoREPDoLayout)
{
    // Only the two clock records may come out, unchanged and in file order; the header, the empty
    // line, the company record and the trailer are left behind.
    QByteArray bytes = arquivo(
        {cabecalho(CnpjEmpresa, "", "00004000000001234"), "", empresa(2), ponto(3), ponto(4), trailer(1, 2, 0, 0)});
    QBuffer b1510(&bytes);
    b1510.open(QIODevice::ReadOnly);
    const AFDParaEntrega afd = LeAFDParaEntrega(b1510);
    EXPECT_FALSE(afd.layout671);
    EXPECT_EQ(afd.rep, QStringLiteral("00004000000001234"));
    EXPECT_EQ(afd.linhas, QStringList({ponto(3), ponto(4)}));

    // This layout puts the REP number elsewhere in the header, and the file ends in a line of ten
    // 9s, which must not pass for a clock record.
    QByteArray bytes671 = arquivo({cabecalho671(CnpjEmpresa, "00004000000005678"), ponto(2), "9999999999"});
    QBuffer b671(&bytes671);
    b671.open(QIODevice::ReadOnly);
    const AFDParaEntrega afd671 = LeAFDParaEntrega(b671);
    EXPECT_TRUE(afd671.layout671);
    EXPECT_EQ(afd671.rep, QStringLiteral("00004000000005678"));
    EXPECT_EQ(afd671.linhas, QStringList({ponto(2)}));
}

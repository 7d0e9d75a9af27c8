/*
 * Checks creating, deleting, activating and deactivating clocks against a real MySQL database. A
 * test seeds rows with plain SQL through the fixture, calls one of the tested functions on the
 * shared data module dm, and then reads the tables back with SQL, so the result is judged by what
 * was stored. Several tests also look at the data sets of dm, which must be back in browsing state
 * even after a failed write. SetUp drops the trigger that simulates a refused write and empties
 * the tables it lists, so rows from an earlier test don't disturb exact comparisons.
 */
#include "core/relogios/CadastroRelogios.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "tests/core/data/DadosTeste.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using namespace CadastroRelogios;

namespace {

class CadastroRelogiosTeste : public DadosTeste
{
protected:
    // The base set-up comes first, since banco() is used right after it. The trigger is dropped
    // before the deletes: one left over from an aborted run could refuse "delete from tbcoletor"
    // itself.
    void SetUp() override
    {
        DadosTeste::SetUp();
        for (const char* sql :
             {"drop trigger if exists tg_recusa", "delete from tbcoletor", "delete from tbconfigrepsup",
              "delete from tbagendamento", "delete from tbagendaexportarep", "delete from tbafd"})
            banco().executar(QString::fromLatin1(sql));
    }
    // The trigger goes before the base tear-down, so nothing that runs from there on has its
    // writes refused.
    void TearDown() override
    {
        banco().executar(QStringLiteral("drop trigger if exists tg_recusa"));
        DadosTeste::TearDown();
    }

    // Makes every `evento` ("insert", "delete") on `tabela` fail until the test ends.
    void recusa(const char* evento, const char* tabela) const
    {
        // An unhandled SQLSTATE 45000 in a before trigger makes the statement fail, and the row
        // stays as it was. The trigger name is fixed, so a test can install just one refusal at a
        // time. Seed rows of the same table must be written before this call when inserts are
        // refused.
        banco().executar(QStringLiteral("create trigger tg_recusa before %1 on %2 for each row "
                                        "signal sqlstate '45000' set message_text = 'recusado'")
                             .arg(QString::fromLatin1(evento), QString::fromLatin1(tabela)));
    }

    // Returns the auto-increment id of the new row; for tables without such a column the result
    // means nothing, and callers ignore it. EXPECT is used because the ASSERT macros return
    // without a value and can't be used in a function that returns int.
    int insere(const QString& sql) const
    {
        QSqlQuery q(banco().conexao());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.lastInsertId().toInt();
    }

    // The row goes in by SQL alone, so this clock has no company link and no export schedules
    // unless the test adds them. The texts are pasted into the statement, so they must not contain
    // quotes.
    int coletor(const char* descricao, const char* ativo = "S") const
    {
        return insere(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo) values "
                                     "('%1', 'PRISMA', '%2')")
                          .arg(QString::fromLatin1(descricao), QString::fromLatin1(ativo)));
    }

    int agendaExportacao(const char* descricao) const
    {
        return insere(QStringLiteral("insert into tbagendaexporta (descricao) values ('%1')")
                          .arg(QString::fromLatin1(descricao)));
    }

    // "idcoletor-idagendaexporta" of every export-schedule row, in order.
    QStringList agendasExportacao() const
    {
        // Sorting by the two numeric columns and not by the joined text keeps id order: as text,
        // "10-1" would come before "9-1".
        return linhas(QStringLiteral("select concat(idcoletor, '-', idagendaexporta) from tbagendaexportarep "
                                     "order by idcoletor, idagendaexporta"));
    }

    // Builds the same form that the concat queries return: par(7, 3) gives "7-3".
    static QString par(int a, int b) { return QStringLiteral("%1-%2").arg(a).arg(b); }
};

// Starting point for the creation tests. The fields hold different values, so a value written to
// the wrong column shows up; the serial port is COM3 and the modem port COM5 for the same reason.
// No model button is chosen, and login and password are filled in even though just some models
// store them.
DadosNovoRelogio dadosBase()
{
    DadosNovoRelogio d;
    d.descricao = QStringLiteral("PORTARIA");
    d.numeroREP = QStringLiteral("00014003750012345");
    d.ligacao = Ligacao::TCPIP;
    d.modo = Modo::On;
    d.ipDinamico = true;
    d.url = QStringLiteral("portaria.exemplo");
    d.ip = QStringLiteral("10.1.2.3");
    d.portaIP = QStringLiteral("3000");
    d.portaSerial = QStringLiteral("COM3");
    d.portaModem = QStringLiteral("COM5");
    d.telefone = QStringLiteral("1133334444");
    d.numrel = QStringLiteral("07");
    d.login = QStringLiteral("admin");
    d.senha = QStringLiteral("segredo");
    d.velocidade = 2;
    return d;
}

// One row of the creation table: ajusta changes a fresh dadosBase(), and the other fields are the
// column values expected afterwards. The defaults of modocom and catraca match what dadosBase()
// leads to, so a case names them only when it changes the mode or the turnstile flag.
struct CasoNovo
{
    const char* nome;
    std::function<void(DadosNovoRelogio&)> ajusta;
    const char* tipoequipamento;
    const char* tipocomunicacao;
    const char* com;
    bool login; // loginhexa and senhahexa written
    const char* modocom = "1";
    const char* catraca = "N";
};

} // namespace

// Reads the whole new row and judges each column: the listed ones must match and the others must
// be null. A column that NovoRelogio starts to write therefore fails here until it is added to the
// expected map.
TEST_F(CadastroRelogiosTeste, NovoRelogioGravaAsColunasDoAssistenteEAsOutrasFicamNulas)
{
    // Builds an adjuster that replaces the chosen model buttons. The list is copied into a set
    // held by the returned lambda, because the array behind an initializer_list doesn't outlive
    // the call.
    const auto modelo = [](std::initializer_list<BotaoModelo> lista) {
        return [botoes = std::set<BotaoModelo>(lista)](DadosNovoRelogio& d) { d.modelos = botoes; };
    };
    // The expected port is the number after "COM", so COM3 gives "3" and ttyS0 gives an empty
    // text, not null. When several buttons are set, a fixed precedence decides: MDREP, Prisma and
    // Hexa together give HEXA, whatever order they are listed in.
    const CasoNovo casos[] = {
        {"7X sem botão de modelo", [](DadosNovoRelogio&) {}, "7X", "T", "3", false},
        {"7X serial 485 em catraca na COM12",
         [](DadosNovoRelogio& d) {
             d.ligacao = Ligacao::Serial485;
             d.portaSerial = QStringLiteral("COM12");
             d.catraca = true;
             d.modo = Modo::OnOffCtrl;
         },
         "7X", "4", "12", false, "3", "S"},
        {"7X por modem usa a porta do modem",
         [](DadosNovoRelogio& d) {
             // portaSerial keeps COM3 here, so a "3" in the com column would show that the wrong
             // port was read; the modem port gives "10".
             d.ligacao = Ligacao::Modem;
             d.portaModem = QStringLiteral("COM10");
             d.modo = Modo::Off;
         },
         "7X", "M", "10", false, "0"},
        {"7X serial 232", [](DadosNovoRelogio& d) { d.ligacao = Ligacao::Serial232; }, "7X", "2", "3", false},
        {"7X USB com modo on/off",
         [](DadosNovoRelogio& d) {
             d.ligacao = Ligacao::USB;
             d.modo = Modo::OnOff;
         },
         "7X", "U", "3", false, "2"},
        {"porta que não é COM fica vazia",
         [](DadosNovoRelogio& d) { d.portaSerial = QStringLiteral("ttyS0"); }, "7X", "T", "", false},
        {"Top Data", modelo({BotaoModelo::TopData}), "TOPD", "T", "3", true},
        {"iDClass", modelo({BotaoModelo::IDClass}), "CLASS", "T", "3", true},
        {"iD 671", modelo({BotaoModelo::ID671}), "CI671", "T", "3", true},
        {"Hexa", modelo({BotaoModelo::Hexa}), "HEXA", "T", "3", true},
        {"Morvenza", modelo({BotaoModelo::Morvenza}), "COMPAC", "T", "3", true},
        {"Prisma", modelo({BotaoModelo::Prisma}), "PRISMA", "T", "3", false},
        {"Primme 671", modelo({BotaoModelo::Primme671}), "REPSUP671", "T", "3", false},
        {"Superfácil", modelo({BotaoModelo::Superfacil}), "REPSUP", "T", "3", false},
        {"SF Advance", modelo({BotaoModelo::SfAdv}), "SFADV", "T", "3", true},
        {"REPip sempre serial 232", modelo({BotaoModelo::RepIP}), "REPIP", "2", "3", false},
        {"MD REP", modelo({BotaoModelo::MDREP}), "MDREP", "T", "3", false},
        {"o primeiro botão na ordem vence",
         modelo({BotaoModelo::MDREP, BotaoModelo::Prisma, BotaoModelo::Hexa}), "HEXA", "T", "3", true},
        {"Primme 671 antes de Superfácil", modelo({BotaoModelo::Superfacil, BotaoModelo::Primme671}),
         "REPSUP671", "T", "3", false},
    };
    for (const CasoNovo& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy for each case keeps the changes of one adjuster from leaking into the next.
        DadosNovoRelogio d = dadosBase();
        c.ajusta(d);
        const int id = NovoRelogio(*dm, d);

        QMap<QString, QString> esperado{
            {"idcoletor", QString::number(id)},
            {"ativo", "S"},
            {"descricao", "PORTARIA"},
            {"codigocoletor", "00014003750012345"},
            {"recebeuconfig", "N"},
            {"tipocomunicacao", QString::fromLatin1(c.tipocomunicacao)},
            {"modocom", QString::fromLatin1(c.modocom)},
            {"ipdinamico", "S"},
            {"url", "portaria.exemplo"},
            {"ip", "10.1.2.3"},
            {"portaip", "3000"},
            {"com", QString::fromLatin1(c.com)},
            {"telefone", "1133334444"},
            {"numrel", "07"},
            {"catraca", QString::fromLatin1(c.catraca)},
            {"tipoequipamento", QString::fromLatin1(c.tipoequipamento)},
            {"velocidade", "2"},
        };
        // For the other models these two columns stay out of the map, so the loop below requires
        // them to be null although dadosBase() supplies "admin" and "segredo".
        if (c.login) {
            esperado.insert(QStringLiteral("loginhexa"), QStringLiteral("admin"));
            esperado.insert(QStringLiteral("senhahexa"), QStringLiteral("segredo"));
        }
        QSqlQuery q(banco().conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("select * from tbcoletor where idcoletor = %1").arg(id)) &&
                    q.next());
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QString nome = r.fieldName(i).toLower();
            if (esperado.contains(nome))
                EXPECT_EQ(r.value(i).toString(), esperado.value(nome)) << nome.toStdString();
            else
                EXPECT_TRUE(r.isNull(i))
                    << nome.toStdString() << " = " << r.value(i).toString().toStdString();
        }
        // The data set must be left standing on the new clock with no edit pending.
        EXPECT_EQ(dm->tbColetor->inteiro(QStringLiteral("idcoletor")), id);
        EXPECT_EQ(dm->tbColetor->estado(), Dataset::Estado::Navegando);
    }
}

// The older clock takes part in one of the two schedules and has no company. The new clock must
// enter both schedules, while the older one must not gain the second.
TEST_F(CadastroRelogiosTeste, NovoRelogioLigaAEmpresaAtualEEntraEmCadaAgendaDeExportacao)
{
    const int a1 = agendaExportacao("DIARIA");
    const int a2 = agendaExportacao("SEMANAL");
    const int outro = coletor("OUTRO");
    insere(QStringLiteral("insert into tbagendaexportarep values (%1, %2)").arg(outro).arg(a1));

    const int id = NovoRelogio(*dm, dadosBase());

    EXPECT_GT(id, outro);
    EXPECT_EQ(linhas(QStringLiteral("select concat(idempresa, '-', idcoletor) from tbempresarep")),
              QStringList{par(Globais::IdEmpresaAtual, id)});
    EXPECT_EQ(agendasExportacao(), (QStringList{par(outro, a1), par(id, a1), par(id, a2)}));
    EXPECT_TRUE(TemEmpresa(*dm, id));
    EXPECT_FALSE(TemEmpresa(*dm, outro));
}

// The company link and the schedules are secondary: when their inserts fail, the clock is still
// created and its id returned.
TEST_F(CadastroRelogiosTeste, NovoRelogioIgnoraFalhasDoVinculoEDasAgendas)
{
    const int a1 = agendaExportacao("DIARIA");
    agendaExportacao("SEMANAL");
    const int anterior = coletor("ANTERIOR");
    // A delete, unlike a truncate, leaves the auto-increment counter alone. If ANTERIOR had id 5,
    // the next clock gets 6, which is how its id can be known in advance.
    banco().executar(QStringLiteral("delete from tbcoletor"));
    // The rows the new clock would get are there already: both inserts fail.
    const int proximo = anterior + 1;
    insere(
        QStringLiteral("insert into tbempresarep values (%1, %2)").arg(Globais::IdEmpresaAtual).arg(proximo));
    insere(QStringLiteral("insert into tbagendaexportarep values (%1, %2)").arg(proximo).arg(a1));

    EXPECT_EQ(NovoRelogio(*dm, dadosBase()), proximo);

    EXPECT_EQ(linhas(QStringLiteral("select descricao from tbcoletor")),
              QStringList{QStringLiteral("PORTARIA")});
    // The SEMANAL pair is missing too, although nothing stood in its way: a refusal on one
    // schedule leaves the clock with none of the new pairs.
    EXPECT_EQ(agendasExportacao(), QStringList{par(proximo, a1)});
    EXPECT_EQ(dm->tbEmpresaREP->estado(), Dataset::Estado::Navegando);
}

// Both values are too long for their columns: a description of 51 characters, and COM1000, whose
// number has four digits. Unlike a failed link, a failed clock row is thrown to the caller, and
// neither a link nor a schedule pair may remain.
TEST_F(CadastroRelogiosTeste, FalhaNaLinhaDoRelogioChegaAoChamadorSemGravarNada)
{
    agendaExportacao("DIARIA");
    const std::function<void(DadosNovoRelogio&)> casos[] = {
        [](DadosNovoRelogio& d) { d.descricao = QString(51, u'X'); },
        [](DadosNovoRelogio& d) { d.portaSerial = QStringLiteral("COM1000"); },
    };
    for (const auto& ajusta : casos) {
        DadosNovoRelogio d = dadosBase();
        ajusta(d);
        EXPECT_THROW(NovoRelogio(*dm, d), ErroBanco);
        // A pending insert left behind would also get in the way of the next case, which uses the
        // same data set.
        EXPECT_EQ(dm->tbColetor->estado(), Dataset::Estado::Navegando);
    }
    EXPECT_TRUE(linhas(QStringLiteral("select idcoletor from tbcoletor")).isEmpty());
    EXPECT_TRUE(linhas(QStringLiteral("select idcoletor from tbempresarep")).isEmpty());
    EXPECT_TRUE(agendasExportacao().isEmpty());
}

TEST_F(CadastroRelogiosTeste, ExcluirRemoveORelogioESuaConfiguracaoEDeixaAsOutrasLinhasDele)
{
    const int id = coletor("SAI");
    const int fica = coletor("FICA");
    for (const int c : {id, fica})
        insere(QStringLiteral("insert into tbconfigrepsup (idcoletor) values (%1)").arg(c));
    // QString::arg replaces every occurrence of the lowest marker, so the first arg fills all
    // three %1 and the second fills %2.
    insere(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, status) values "
                          "(%1, '2030-01-01 08:00', 'ABERTO'), (%1, '2030-01-02 08:00', 'ABERTO'), "
                          "(%1, '2020-01-01 08:00', 'EXECUTADO'), (%2, '2030-01-01 08:00', 'ABERTO')")
               .arg(id)
               .arg(fica));
    insere(QStringLiteral("insert into tbempresarep values (%1, %2)").arg(Globais::IdEmpresaAtual).arg(id));
    insere(
        QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (%1, 1, '0000000011')").arg(id));

    ExcluiRelogio(*dm, id);

    EXPECT_EQ(linhas(QStringLiteral("select descricao from tbcoletor")), QStringList{QStringLiteral("FICA")});
    EXPECT_EQ(linhas(QStringLiteral("select idcoletor from tbconfigrepsup")),
              QStringList{QString::number(fica)});
    // The schedules of the deleted clock survive, the open ones included; so do its company link
    // and its collected records, checked below.
    EXPECT_EQ(linhas(QStringLiteral("select concat(idcoletor, '-', status) from tbagendamento order by "
                                    "idagendamento")),
              (QStringList{QStringLiteral("%1-ABERTO").arg(id), QStringLiteral("%1-ABERTO").arg(id),
                           QStringLiteral("%1-EXECUTADO").arg(id), QStringLiteral("%1-ABERTO").arg(fica)}));
    EXPECT_EQ(linhas(QStringLiteral("select idcoletor from tbempresarep")), QStringList{QString::number(id)});
    EXPECT_EQ(linhas(QStringLiteral("select idcoletor from tbafd")), QStringList{QString::number(id)});

    // A clock another workstation removed already: nothing to do.
    insere(QStringLiteral("insert into tbconfigrepsup (idcoletor) values (%1)").arg(id));
    ExcluiRelogio(*dm, id);
    // The two rows are the one of FICA and the one just inserted again. With no clock row to
    // delete, the configuration that carries its id is left alone as well.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbconfigrepsup")),
              QStringList{QStringLiteral("2")});
}

// The trigger refuses the deletion of the clock row itself. The error must reach the caller, with
// the clock and its open schedule unchanged.
TEST_F(CadastroRelogiosTeste, ExclusaoQueFalhaDeixaAsAgendasAbertas)
{
    const int id = coletor("PRESO");
    insere(QStringLiteral("insert into tbagendamento (idcoletor, status) values (%1, 'ABERTO')").arg(id));
    recusa("delete", "tbcoletor");

    EXPECT_THROW(ExcluiRelogio(*dm, id), ErroBanco);

    EXPECT_EQ(linhas(QStringLiteral("select descricao from tbcoletor")),
              QStringList{QStringLiteral("PRESO")});
    EXPECT_EQ(linhas(QStringLiteral("select status from tbagendamento")),
              QStringList{QStringLiteral("ABERTO")});
}

TEST_F(CadastroRelogiosTeste, AtivarEDesativarMudamALinhaEAsAgendasDeExportacao)
{
    const int a1 = agendaExportacao("DIARIA");
    const int a2 = agendaExportacao("SEMANAL");
    const int id = coletor("INATIVO", "N");
    const int outro = coletor("OUTRO");
    // 999 is not one of the schedules created here. Its disappearance after activation shows that
    // the pairs of the clock are replaced, not just added to.
    insere(QStringLiteral("insert into tbagendaexportarep values (%1, 999), (%2, %3)")
               .arg(id)
               .arg(outro)
               .arg(a1));
    // concat_ws skips nulls, so ifnull puts a visible word in their place and the three positions
    // stay fixed.
    const auto linha = [this, id]() {
        return linhas(QStringLiteral("select concat_ws('|', ativo, ifnull(dataativacao, 'NULL'), "
                                     "ifnull(datadesativacao, 'NULL')) from tbcoletor where idcoletor = %1")
                          .arg(id));
    };

    AtivaRelogio(*dm, id, QDate(2024, 3, 5));
    // The dates are stored as day/month/year text: 2024-03-05 becomes 05/03/2024.
    EXPECT_EQ(linha(), QStringList{QStringLiteral("S|05/03/2024|NULL")});
    EXPECT_EQ(agendasExportacao(), (QStringList{par(id, a1), par(id, a2), par(outro, a1)}));
    EXPECT_EQ(dm->tbColetor->texto(QStringLiteral("ativo")), QStringLiteral("S"));

    // Deactivation keeps the activation date, fills in the other one and removes the schedule
    // pairs of this clock alone.
    DesativaRelogio(*dm, id, QDate(2024, 12, 31));
    EXPECT_EQ(linha(), QStringList{QStringLiteral("N|05/03/2024|31/12/2024")});
    EXPECT_EQ(agendasExportacao(), QStringList{par(outro, a1)});
    EXPECT_EQ(dm->tbColetor->texto(QStringLiteral("ativo")), QStringLiteral("N"));
}

// Replacing the pairs means deleting and then inserting. With the insert refused, the old pair
// must still be there, so the deletion may not stand on its own. The activation goes through all
// the same, and no error reaches the caller.
TEST_F(CadastroRelogiosTeste, AtivarComInclusaoRecusadaMantemAsAgendasDeExportacao)
{
    agendaExportacao("DIARIA");
    const int id = coletor("INATIVO", "N");
    insere(QStringLiteral("insert into tbagendaexportarep values (%1, 999)").arg(id));
    recusa("insert", "tbagendaexportarep");

    AtivaRelogio(*dm, id, QDate(2024, 3, 5));

    EXPECT_EQ(linhas(QStringLiteral("select ativo from tbcoletor where idcoletor = %1").arg(id)),
              QStringList{QStringLiteral("S")});
    EXPECT_EQ(agendasExportacao(), QStringList{par(id, 999)});
}

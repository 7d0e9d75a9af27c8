/*
 * Supplies the expected schema and the helpers that read the real one, so that tests can compare
 * the two as text. The expected schema is a single literal, and the actual one is rebuilt from
 * information_schema in the same layout; both then go through the same split into a map from table
 * name to block of lines. A change to the layout, such as the indent or the pk(...) header, must
 * therefore be made both in the literal and in the code that writes the text. A separate helper
 * turns query results into lines for checks on data. Failed queries are reported as test failures,
 * not thrown.
 */
#include "tests/core/schema/EsquemaEsperado.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The MySQL schema at the last version, as information_schema shows it: per table
// its primary key, then its columns in order with type, "not null" and
// "auto_increment". tbconfighexa.modelo is widened to 20 by an upgrade step,
// tbpermisso.senha holds the password hash and tbcoletor.com the whole port number.
const char* const Esperado = R"(
tbafd: pk(idcoletor, nsr)
  idcoletor int(11) not null
  nsr int(11) not null
  conteudo varchar(512)
  datahoracoleta datetime
  entrega char(1)
tbafdrecusado: pk(idcoletor, nsrinicial)
  idcoletor int(11) not null
  nsrinicial int(11) not null
  nsrfinal int(11) not null
  motivo varchar(255)
  conteudo varchar(1024)
  datahora datetime
tbafdduvida: pk(idcoletor)
  idcoletor int(11) not null
  nsr int(11) not null
  rodadas int(11) not null
  vistos text
  datahora datetime
tbagendaexporta: pk(idagendaexporta)
  idagendaexporta int(11) not null auto_increment
  descricao varchar(50)
  dom char(1)
  seg char(1)
  ter char(1)
  qua char(1)
  qui char(1)
  sex char(1)
  sab char(1)
  hora varchar(5)
  salvarem varchar(250)
tbagendaexportarep: pk(idcoletor, idagendaexporta)
  idcoletor int(11) not null
  idagendaexporta int(11) not null
tbagendamento: pk(idagendamento)
  idagendamento int(11) not null auto_increment
  idcoletor int(11) not null
  datahoraexec datetime
  inicio date
  status enum('EXECUTADO','ABERTO')
tbagendamonitora: pk(idempresa)
  dtimekyvrelogio int(11) not null
  dtimetarvelonkyv int(11) not null
  dtimeconectividade int(11) not null
  idempresa int(11) not null
  hveraoini datetime
  hveraofim datetime
  hverao char(1)
tbagendamonitorarep: pk()
  reptimekyvrelogio int(11) not null
  reptimetarvelonkyv int(11) not null
  reptimeconectividade int(11) not null
  idcoletor int(11) not null
tbbackupafd: pk(idbackupafd)
  idbackupafd int(11) not null auto_increment
  datahora datetime not null
  idpermisso int(11) not null
  arquivo longblob not null
tbccusto: pk(idccusto)
  idccusto int(11) not null auto_increment
  nomeccusto varchar(100)
  idempresa int(11)
tbcolabcoletor: pk(idcolaborador, idcoletor)
  idcolaborador int(11) not null
  idcoletor int(11) not null
  receberbiometria char(1)
tbcolabcoletorbloq: pk(idcolaborador, idcoletor)
  idcolaborador int(11) not null
  idcoletor int(11) not null
  databloqueio datetime
  motivo varchar(100)
tbcolaborador: pk(idcolaborador)
  idcolaborador int(11) not null auto_increment
  matricula char(20)
  nome char(50)
  tipo char(1)
  acesso int(11)
  periodobloqueio char(1)
  bloqueioini date
  bloqueiofim date
  rele1 char(1)
  rele2 char(1)
  rele3 char(1)
  horario int(11)
  usadigital char(1)
  pis varchar(12)
  idempresa int(11)
  status enum('INCLUIDO','ALTERADO','EXCLUIDO','BROWSE')
  cpf varchar(20)
  idccusto int(11)
  idfuncao int(11)
  iddepto int(11)
  idunidade int(11)
  demitido char(1)
  codigo varchar(6)
  proximidade varchar(10)
  verificainatividade char(1)
  substituirdigital varchar(1)
  proximidades varchar(20)
tbcolabrep: pk(pis, codigocoletor)
  pis varchar(12) not null
  codigocoletor varchar(20) not null
  demitido varchar(1)
  reenviadigital varchar(1)
  datahora datetime
  acaobiometria varchar(20)
  reenviar varchar(1)
  numenvio int(11)
tbcolabstatus: pk(idcolaborador, data)
  idcolaborador int(11) not null
  data datetime not null
  status varchar(15)
tbcoletor: pk(idcoletor)
  idcoletor int(11) not null auto_increment
  descricao char(50)
  tipoequipamento varchar(9)
  placa int(11)
  expansao char(1)
  tipocomunicacao char(1)
  modocom char(1)
  ip char(15)
  portaip char(5)
  com char(3)
  ipdinamico varchar(5)
  url varchar(200)
  velocidade int(11)
  telefone char(30)
  numrel char(2)
  teclado char(1)
  leitor1 char(1)
  leitor2 char(1)
  leitor3 char(1)
  rele1 char(1)
  rele2 char(1)
  rele3 char(1)
  rele4 char(1)
  rele5 char(1)
  estado1 char(1)
  estado2 char(1)
  estado3 char(1)
  estado4 char(1)
  estado5 char(1)
  temporele1 char(5)
  temporele2 char(5)
  temporele3 char(5)
  temporele4 char(5)
  temporele5 char(5)
  ctrlacesso char(1)
  gravacaoreg char(1)
  antipassback char(1)
  modoentradasaida char(1)
  tempobloqueio char(2)
  revista char(1)
  porcentagemrevista char(3)
  letras char(1)
  padraod char(1)
  digitosautomaticos char(1)
  digitos char(2)
  senhaajustes char(1)
  senha char(5)
  ativarmaster char(1)
  ocultardigitos char(1)
  sinaliza char(1)
  biometriaamboslados char(1)
  modocatracainvertida char(1)
  catracaduploacionamento char(1)
  trataperiodo char(1)
  funcoesespecificas char(1)
  habilitarvisitantes char(1)
  autoonbiometrico char(1)
  versao char(10)
  catraca char(1)
  padraolivre char(1)
  recebeuconfig char(1)
  ultimacoleta datetime
  dadosultimacoleta char(30)
  qtderegistros int(11)
  securitylevel int(11)
  fastmode int(11)
  imagequality int(11)
  sensitivity int(11)
  lightingcondition char(1)
  cpfcnpj varchar(14)
  codigocoletor varchar(20)
  verificardigitaisonline char(1)
  leitorasnaoverificamdigital char(1)
  bloquear1n char(1)
  idunidade int(11)
  atualizarhverao char(1)
  dataativacao varchar(20)
  datadesativacao varchar(20)
  ativo char(1)
  thativa char(1)
  thdatahora datetime
  thacao varchar(20)
  iddepto int(11)
  proximacoleta datetime
  proximoping datetime
  ultimoping datetime
  filtramesmaempresa char(1)
  comunicando char(1)
  comunicandodth datetime
  comunicandoorigem varchar(20)
  atualizadh char(1)
  datahoraatualizada char(1)
  qtddigitais int(11)
  qtdrecibo int(11)
  qtdreciboatual int(11)
  loginhexa varchar(20)
  senhahexa varchar(20)
  impressaocertificado varchar(64)
tbconectividade: pk(idcoletor)
  idcoletor int(11) not null
  status varchar(5)
  nsrultimopontorep int(11)
  nsrultimopontokyv int(11)
  datahoraultimostatus datetime
tbconfighexa: pk(idcoletor)
  idcoletor int(11) not null
  login varchar(16)
  senha_menu varchar(6)
  leitor_ver_dig varchar(1)
  tam_bob varchar(5)
  evento_on varchar(1)
  nr_rep varchar(17)
  leitor_cartao varchar(1)
  leitor_biometria varchar(1)
  modelo varchar(20)
  id_software varchar(20)
  chave_publica varchar(100)
  ip varchar(20)
  masc_subrede varchar(20)
  dns varchar(20)
  gateway varchar(20)
  mac varchar(20)
  porta_tcp varchar(5)
  vel_serial varchar(6)
  tipo_com varchar(1)
  con_segura varchar(1)
  ip_con_segura varchar(20)
  dhcp varchar(20)
  mode varchar(1)
  ip_server varchar(20)
  server_port varchar(5)
  hostname varchar(15)
  versao_produto varchar(20)
tbconfigprisma: pk(idcoletor)
  idcoletor int(11) not null
  corte_papel char(1)
  volume int(11)
  msg_display varchar(16)
  hab_teclado char(1)
  beep_teclado char(1)
  ger_inteligente varchar(1)
  senha_menu varchar(6)
  layout_teclado_usb varchar(1)
  nr_rep varchar(17)
  leitor_cartao char(1)
  leitor_biometria char(1)
  ip varchar(15)
  ipdinamico varchar(200)
  masc_subrede varchar(15)
  dns varchar(15)
  gateway varchar(15)
  mac varchar(20)
  porta_tcp int(11)
  vel_serial varchar(6)
  tipo_com char(1)
  con_segura char(1)
  ip_con_segura varchar(15)
  dsp_sensibilidade int(11)
  dsp_seguranca int(11)
  dsp_qlde_img int(11)
  dsp_modo_rapido int(11)
  min_bio_quality int(11)
  auto_on char(1)
  dig1_n char(1)
  luminosidade char(1)
tbconfigrepsup: pk(idcoletor)
  idcoletor int(11) not null
  corte_papel varchar(1)
  tam_bob varchar(10)
  senha_menu varchar(6)
  nr_rep varchar(17)
  leitor_cartao varchar(10)
  leitor_biometria varchar(10)
  dhcp varchar(1)
  ip varchar(20)
  masc_subrede varchar(20)
  dns varchar(20)
  gateway varchar(20)
  mac varchar(17)
  porta_tcp varchar(10)
  vel_serial varchar(6)
  tipo_com varchar(1)
  con_segura varchar(1)
  ip_con_segura varchar(20)
  ip_servidor varchar(20)
  modo varchar(1)
  login varchar(20)
  senha varchar(20)
tbdepto: pk(iddepto)
  iddepto int(11) not null auto_increment
  nomedepto varchar(50)
  codigoexporta varchar(20)
  idempresa int(11)
tbdeptocoletor: pk(iddepto, idcoletor)
  iddepto int(11) not null
  idcoletor int(11) not null
tbdigitais: pk(iddigital)
  iddigital int(11) not null auto_increment
  digital longblob
  idcolaborador int(11)
  tipoequipamento varchar(6)
  dedo int(11)
tbempresa: pk(idempresa)
  idempresa int(11) not null auto_increment
  razaosocial varchar(150)
  tipopessoafj enum('F','J')
  cpfcnpj varchar(14)
  cei varchar(12)
  localtrabalho varchar(100)
  codigoempresa varchar(20)
tbempresapermisso: pk(idempresa, idpermisso)
  idempresa int(11) not null
  idpermisso int(11) not null
tbempresarep: pk(idempresa, idcoletor)
  idempresa int(11) not null
  idcoletor int(11) not null
tbescala: pk(idescala)
  idescala int(11) not null auto_increment
  descricao varchar(50)
  dom varchar(1)
  domini varchar(5)
  domfim varchar(5)
  seg varchar(1)
  segini varchar(5)
  segfim varchar(5)
  ter varchar(1)
  terini varchar(5)
  terfim varchar(5)
  qua varchar(1)
  quaini varchar(5)
  quafim varchar(5)
  qui varchar(1)
  quiini varchar(5)
  quifim varchar(5)
  sex varchar(1)
  sexini varchar(5)
  sexfim varchar(5)
  sab varchar(1)
  sabini varchar(5)
  sabfim varchar(5)
  fer varchar(1)
  ferini varchar(5)
  ferfim varchar(5)
  inicio char(5)
  fim char(5)
tbescalaloja: pk(idunidade, dtexpediente)
  idunidade int(11) not null
  dtexpediente datetime not null
  horaini datetime not null
  horafim datetime not null
  temexpediente varchar(3) not null
  status varchar(30)
tbferiadorel: pk(dia)
  dia varchar(5) not null
  descricao varchar(20)
tbferiados: pk(dia)
  dia date not null
  descricao char(20)
tbfuncao: pk(idfuncao)
  idfuncao int(11) not null auto_increment
  descricao varchar(100)
tbgruporelogio: pk(idgruporelogio)
  idgruporelogio int(11) not null auto_increment
  descricao varchar(50)
tbgruporelogiocoletor: pk(idgruporelogio, idcoletor)
  idgruporelogio int(11) not null
  idcoletor int(11) not null
tbgrupousuario: pk(idgrupousuario)
  idgrupousuario int(11) not null auto_increment
  descricao varchar(50)
  m1 char(1)
  m11 char(1)
  m12 char(1)
  m13 char(1)
  m14 char(1)
  m17 char(1)
  m15 char(1)
  m151 char(1)
  m152 char(1)
  m18 char(1)
  m19 char(1)
  m16 char(1)
  m110 char(1)
  m111 char(1)
  m2 char(1)
  m21 char(1)
  m22 char(1)
  m23 char(1)
  m24 char(1)
  m25 char(1)
  m4 char(1)
  m41 char(1)
  m42 char(1)
  m43 char(1)
  m3 char(1)
  m31 char(1)
  m32 char(1)
  m33 char(1)
  m34 char(1)
  m35 char(1)
  m36 char(1)
  m37 char(1)
  m38 char(1)
  m39 char(1)
  m310 char(1)
  m311 char(1)
  m312 char(1)
tblogcoleta: pk(idlogcoleta)
  idlogcoleta int(11) not null auto_increment
  datahorainicio datetime
  datahorafim datetime
  idcoletor int(11)
  sucesso char(1)
  filtro datetime
tblogenviafunc: pk(idlogenviafunc)
  idlogenviafunc int(11) not null auto_increment
  datahora datetime
  idcoletor int(11)
  idcolaborador int(11)
  acao varchar(20)
  status varchar(20)
  motivo varchar(5)
tblogping: pk(idlogping)
  idlogping int(11) not null auto_increment
  idcoletor int(11)
  datahora datetime
  status varchar(5)
tblogsincronizador: pk(idlogsincronizador)
  idlogsincronizador int(11) not null auto_increment
  status varchar(5) not null
  nsrinicial int(11)
  nsrfinal int(11)
  datahora datetime not null
  idcoletor int(11)
  iderrorep int(11)
  logdescricao varchar(50)
tblogtemp: pk(id)
  id int(11) not null auto_increment
  datahora datetime
  texto varchar(200)
  idcoletor int(11)
tblogthtemp: pk(id)
  id int(11) not null
  tr int(11)
  mr int(11)
  datahora datetime
tbmemoriarep: pk(idrep, mrp)
  idrep varchar(17) not null
  mrp varchar(8) not null
  conteudo text
  dthcoleta datetime
tbmsgespecificas: pk(idmsgespecifica)
  idmsgespecifica int(11) not null auto_increment
  tododia char(1)
  data date
  estilo char(1)
  duracao char(3)
  linha1 char(16)
  linha2 char(16)
  ativo char(1)
tbmsgfuncs: pk(idmsgfuncs)
  idmsgfuncs int(11) not null auto_increment
  mensagem int(11)
  idcolaborador int(11)
  ativo char(1)
tbmsgpadrao: pk(idmsgpadrao)
  idmsgpadrao int(11) not null auto_increment
  saidaestilo int(11)
  saidaduracao char(2)
  saidalinha1 char(16)
  saidalinha2 char(16)
  padraoestilo int(11)
  padraolinha1 char(16)
  padraolinha2 char(16)
  entradaestilo int(11)
  entradaduracao char(2)
  entradalinha1 char(16)
  entradalinha2 char(16)
tbpermisso: pk(idpermisso)
  idpermisso int(11) not null auto_increment
  login varchar(20)
  senha varchar(128)
  usuario varchar(50)
  pontogeral varchar(1)
  idgrupousuario int(11)
  filtrarelogios char(1)
  tipousuario varchar(1)
tbreferencia: pk(idreferencia)
  idreferencia int(11) not null auto_increment
  idcolaborador int(11)
  codigoref varchar(20)
tbregistro: pk(idregistro)
  idregistro int(11) not null auto_increment
  idcoletor int(11)
  iddepto int(11)
  idempresa int(11)
  idcolaborador int(11)
  matricula char(20)
  datahora datetime
  funcao int(11)
  flag varchar(11)
  numerorelogio char(2)
  saida char(1)
  masterliberou char(1)
  fonteentrada varchar(11)
  funcaoliberou char(1)
  acessonegado char(1)
  tiponegado varchar(11)
  idcontrolador int(11)
  idsensor int(11)
  datahoracoleta datetime
  nsr int(11)
  pis varchar(12)
tbsecao: pk(idsecao)
  idsecao int(11) not null auto_increment
  descricao varchar(100)
tbselecao: pk(login, matricula)
  login varchar(20) not null
  matricula varchar(20) not null
tbselecaocolaborador: pk(login, idcolaborador)
  login varchar(20) not null
  idcolaborador int(11) not null
tbsetor: pk(idsetor)
  idsetor int(11) not null auto_increment
  descricao varchar(100)
tbsirene: pk()
  descricao char(50)
  hora char(5)
  duracao char(2)
  dom char(1)
  seg char(1)
  ter char(1)
  qua char(1)
  qui char(1)
  sex char(1)
  sab char(1)
  fer char(1)
tbtempescala: pk(data)
  data datetime not null
  horaini varchar(5)
  horafim varchar(5)
  trabalha char(3)
tbtemptable: pk(idunidade, idcoletor)
  idunidade int(11) not null
  idcoletor int(11) not null
  nome varchar(100)
  escala varchar(10)
  corescala char(1)
  conexao varchar(10)
  corconexao char(1)
  ultbatkyv int(11)
  ultbatrel int(11)
  ultbattarvelon int(11)
  ultsinc varchar(12)
  status varchar(5)
  corstatus char(1)
  proxsinc varchar(12)
  sincronismo varchar(20)
  corsincronismo char(1)
tbunidade: pk(idunidade)
  idunidade int(11) not null auto_increment
  descricao varchar(100)
  idempresa int(11)
  idescala int(11)
tbversao: pk(numeroversao)
  numeroversao int(11) not null
  dataatualizacao datetime
tbversaolistas: pk(fatia)
  fatia int(11) not null
  versao bigint(20) not null
tmprel01: pk(id)
  id int(11) not null auto_increment
  coluna1 varchar(200)
  coluna2 varchar(200)
  coluna3 varchar(200)
  coluna4 varchar(200)
  coluna5 varchar(200)
  coluna6 varchar(200)
  coluna7 varchar(200)
  coluna8 varchar(200)
  coluna9 varchar(200)
  coluna10 varchar(200)
)";

// Cuts a schema text into one block per table. The indent is the only thing that tells a column
// line from a table header, so a column written without its leading space would open a table of
// its own.
QMap<QString, QString> porTabela(const QString& texto)
{
    // The map sorts by table name, so the order of the tables in the text doesn't matter: the
    // literal has tbafdrecusado before tbafdduvida, while the database query returns them the
    // other way round. The order of the lines within a table is kept and does matter.
    QMap<QString, QString> tabelas;
    // Holds the table of the last header seen. A column line placed before the first header would
    // be filed under an empty name.
    QString atual;
    // The raw literal starts with a line break, right after its opening parenthesis. If empty
    // parts were kept, that empty line would not start with a space and would be taken for a
    // header, adding an entry with an empty name.
    for (const QString& linha : texto.split(u'\n', Qt::SkipEmptyParts)) {
        // The name is what stands before the colon: "tbafd: pk(idcoletor, nsr)" gives tbafd, and
        // the lines that follow go there until the next header.
        if (!linha.startsWith(u' '))
            atual = linha.section(u':', 0, 0);
        // The header goes into the block as well, so a different primary key shows up in the
        // comparison just like a different column. The line break removed by the split is put back
        // to keep one column per line in failure messages.
        tabelas[atual] += linha + u'\n';
    }
    return tabelas;
}

} // namespace

// Parses the literal again on each call and returns a map the caller owns, so one test can't alter
// what another one sees.
QMap<QString, QString> EsquemaEsperado()
{
    return porTabela(QString::fromUtf8(Esperado));
}

// Rebuilds the schema of the connection's current database in the layout of the literal. It takes
// two passes: the first collects the primary keys, the second writes the tables and their columns.
// The keys must come first because each header names them before the first column line is written.
QMap<QString, QString> EsquemaDoBanco(const QSqlDatabase& db)
{
    // Table name to primary key columns, in key order. Tables without a primary key get no entry.
    QMap<QString, QStringList> chaves;
    QSqlQuery q(db);
    // The view also lists foreign keys, such as idcolaborador of tbdigitais, and the filter on
    // PRIMARY, the name MySQL gives to every primary key, keeps them out. Here ordinal_position is
    // the place within the key, not within the table, so pk(a, b) and pk(b, a) count as different.
    // EXPECT is used because a fatal ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(
        q.exec(QStringLiteral("select table_name, column_name from information_schema.key_column_usage "
                              "where table_schema = database() and constraint_name = 'PRIMARY' order by "
                              "table_name, ordinal_position")))
        << q.lastError().text().toStdString();
    // For tbafd this adds idcoletor and then nsr, which the header later shows as pk(idcoletor,
    // nsr).
    while (q.next())
        chaves[q.value(0).toString()] << q.value(1).toString();

    QString texto;
    // Starts empty, so the first row always counts as a new table and gets its header.
    QString atual;
    // Runs on the same query object, which drops the previous result; the loop above has already
    // read it to the end. There is no filter on the table type, so a view would also be listed,
    // with pk(), and would show up as an unexpected table.
    EXPECT_TRUE(
        q.exec(QStringLiteral("select t.table_name, c.column_name, c.column_type, c.is_nullable, c.extra "
                              "from information_schema.tables t join information_schema.columns c "
                              "on c.table_schema = t.table_schema and c.table_name = t.table_name "
                              "where t.table_schema = database() order by t.table_name, c.ordinal_position")))
        << q.lastError().text().toStdString();
    // Fields are read by position, so the letter case in which the server names the result columns
    // makes no difference.
    while (q.next()) {
        const QString tabela = q.value(0).toString();
        // Works only because the rows are ordered by table name. If rows of two tables were mixed,
        // a header would be written again at each switch and end up repeated inside the block.
        if (tabela != atual) {
            atual = tabela;
            // The lookup returns an empty list for a table without a primary key and adds nothing
            // to the map, so tbsirene gets the header "tbsirene: pk()".
            texto +=
                QStringLiteral("%1: pk(%2)\n").arg(tabela, chaves.value(tabela).join(QStringLiteral(", ")));
        }
        // The two leading spaces mark a column line for the split. The column type comes with its
        // length or enum values, as in varchar(512) or enum('F','J'), so a change of width alone
        // is noticed. It also means that the integer widths must be reported as the literal has
        // them, such as int(11).
        texto += QStringLiteral("  %1 %2").arg(q.value(1).toString(), q.value(2).toString());
        // Only the restriction is written: a nullable column ends after its type, as in "
        // conteudo varchar(512)".
        if (q.value(3).toString() == QLatin1String("NO"))
            texto += QStringLiteral(" not null");
        // The extra field can hold other attributes too, so it is searched for the word instead of
        // compared whole. The order of the suffixes is fixed: "not null" first, then
        // "auto_increment", as in the literal.
        if (q.value(4).toString().contains(QLatin1String("auto_increment")))
            texto += QStringLiteral(" auto_increment");
        texto += u'\n';
    }
    // Uses the same split as the expected text, so both sides have the same keys and line endings.
    return porTabela(texto);
}

// Reports each difference without stopping, so one run shows all the tables that differ. The first
// argument is the reference: its tables are the ones compared block by block.
void ComparaEsquemas(const QMap<QString, QString>& esperado, const QMap<QString, QString>& obtido)
{
    // This is the only check that catches a table present in the database but not expected, since
    // the loop below walks the expected ones.
    EXPECT_EQ(esperado.keys(), obtido.keys());
    // A table missing from the database yields an empty block here, so it fails a second time,
    // with its whole expected definition in the message. The conversion to std::string lets the
    // test library print the text readably, and the table name is added to the message.
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        EXPECT_EQ(it.value().toStdString(), obtido.value(it.key()).toStdString()) << it.key().toStdString();
}

// Turns a result into one string per row, with the fields joined by a bar, so a test can state
// whole rows as literals. The rows keep the order of the query: a caller that expects several must
// order them in SQL or sort the list. Bars inside a value aren't escaped.
QStringList LinhasDaConsulta(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // A failed query is recorded along with its SQL and the database error. There is then no row
    // to read, so the caller gets an empty list and its own comparison usually fails as well.
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList resultado;
    while (q.next()) {
        QStringList campos;
        // The null test comes first because toString would turn a null into an empty string. With
        // it, "1||NULL" means an empty second field and a null third one. A stored text that reads
        // NULL looks the same as a real null.
        for (int i = 0; i < q.record().count(); ++i)
            campos << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        // A single field gives a line without a bar, so a count of 21 comes back as "21" and is
        // compared as text.
        resultado << campos.join(u'|');
    }
    return resultado;
}

/*
 * Holds the bodies of the stored procedures as raw SQL text and hands out the one that fits a name
 * and an engine. TextoCriacao is the way in for callers: it passes the MySQL and SQL Server forms
 * to the engine object, with an empty text where a form does not exist. The synchronisation body
 * is a template, so it first goes through TextoSincronizaKyv, which fills in the database names.
 * The two forms of a procedure must change together, parameter order included, because MySQL
 * callers pass by position.
 */
#include "core/schema/Procedimentos.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"

namespace Procedimentos {

namespace {

// The parameters keep their names; inside the body every column is qualified, since
// MySQL reads an unqualified name equal to a parameter as the parameter.
const char* const RecebeColabMySql = R"(create procedure spRecebeColab(in pis varchar(12), in idempresa int,
  in ibutton varchar(20), in matricula varchar(20), in nome varchar(50), in codigocoletor varchar(17),
  in proximidade varchar(20))
begin
  if exists (select 1 from tbcolaborador c where c.pis = pis and c.idempresa = idempresa) then
    update tbcolaborador c set c.codigo = ibutton, c.proximidade = proximidade, c.nome = nome,
      c.idempresa = idempresa
     where c.pis = pis and c.idempresa = idempresa;
  else
    insert into tbcolaborador (codigo, matricula, proximidade, nome, pis, idempresa, demitido, usadigital)
    values (ibutton, matricula, proximidade, nome, pis, idempresa, 'N', 'S');
  end if;
  if not exists (select 1 from tbcolabrep r where r.codigocoletor = codigocoletor and r.pis = pis) then
    insert into tbcolabrep (codigocoletor, pis) values (codigocoletor, pis);
  end if;
end)";

// Same steps as the MySQL form; the @ keeps parameters and columns apart, so no alias is needed. A
// person is found by pis and idempresa together, so the same pis in two companies makes two rows
// in tbcolaborador. An existing row keeps its matricula and demitido, as the update does not set
// them; a new one starts with demitido 'N' and usadigital 'S'. The link in tbcolabrep is checked
// separately and added once per codigocoletor and pis, whichever branch ran before.
const char* const RecebeColabSqlServer = R"(create procedure spRecebeColab @pis varchar(12), @idempresa int,
  @ibutton varchar(20), @matricula varchar(20), @nome varchar(50), @codigocoletor varchar(17),
  @proximidade varchar(20)
as
begin
  if exists (select 1 from tbcolaborador where pis = @pis and idempresa = @idempresa)
    update tbcolaborador set codigo = @ibutton, proximidade = @proximidade, nome = @nome, idempresa = @idempresa
     where pis = @pis and idempresa = @idempresa
  else
    insert into tbcolaborador (codigo, matricula, proximidade, nome, pis, idempresa, demitido, usadigital)
    values (@ibutton, @matricula, @proximidade, @nome, @pis, @idempresa, 'N', 'S')
  if not exists (select 1 from tbcolabrep where codigocoletor = @codigocoletor and pis = @pis)
    insert into tbcolabrep (codigocoletor, pis) values (@codigocoletor, @pis)
end)";

// Items of matrizpis end with ";"; empty items are skipped.
const char* const RecebeColabREPMySql = R"(create procedure spRecebeColabREP(in rep varchar(17),
  in matrizpis varchar(200))
begin
  declare resto varchar(200);
  declare item varchar(200);
  declare posicao int;
  set resto = ifnull(matrizpis, '');
  while resto <> '' do
    set posicao = locate(';', resto);
    if posicao = 0 then
      set item = resto;
      set resto = '';
    else
      set item = left(resto, posicao - 1);
      set resto = substring(resto, posicao + 1);
    end if;
    if item <> '' then
      if exists (select 1 from tbcolabrep r where r.codigocoletor = rep and r.pis = item) then
        update tbcolabrep r set r.demitido = 'N' where r.codigocoletor = rep and r.pis = item;
      else
        insert into tbcolabrep (pis, codigocoletor) values (item, rep);
      end if;
    end if;
  end while;
end)";

// Cuts one item off the front of @resto per turn. 'A;;B;' gives 'A' and leaves ';B;', then an
// empty item that is skipped, then 'B' and an empty rest, which ends the loop. Text after the last
// ";" still counts as an item, and a null list does nothing. The loop tests datalength because SQL
// Server ignores trailing spaces when comparing, so a rest of blanks would equal ''. A link that
// already exists is set back to demitido 'N' instead of being inserted again.
const char* const RecebeColabREPSqlServer = R"(create procedure spRecebeColabREP @rep varchar(17),
  @matrizpis varchar(200)
as
begin
  declare @resto varchar(200), @item varchar(200), @posicao int
  set @resto = isnull(@matrizpis, '')
  while datalength(@resto) > 0
  begin
    set @posicao = charindex(';', @resto)
    if @posicao = 0
    begin
      set @item = @resto
      set @resto = ''
    end
    else
    begin
      set @item = left(@resto, @posicao - 1)
      set @resto = substring(@resto, @posicao + 1, 200)
    end
    if @item <> ''
    begin
      if exists (select 1 from tbcolabrep where codigocoletor = @rep and pis = @item)
        update tbcolabrep set demitido = 'N' where codigocoletor = @rep and pis = @item
      else
        insert into tbcolabrep (pis, codigocoletor) values (@item, @rep)
    end
  end
end)";

// A full backup of the procedure's own database to c:\BKP\kyv-d-m-yyyy-h-n-s-z.BAK.
// No operating-system command is run from the database server.
const char* const BackupSqlServer = R"(create procedure spBackup
as
begin
  declare @agora datetime, @banco sysname, @arquivo varchar(260)
  set @agora = getdate()
  set @banco = db_name()
  set @arquivo = 'c:\BKP\kyv-' + cast(day(@agora) as varchar(2)) + '-' + cast(month(@agora) as varchar(2))
    + '-' + cast(year(@agora) as varchar(4)) + '-' + cast(datepart(hour, @agora) as varchar(2))
    + '-' + cast(datepart(minute, @agora) as varchar(2)) + '-' + cast(datepart(second, @agora) as varchar(2))
    + '-' + cast(datepart(millisecond, @agora) as varchar(3)) + '.BAK'
  backup database @banco to disk = @arquivo with init, nounload, noskip, noformat, stats = 10
end)";

// %1 the central database (quoted), %2 the prefix of the company databases. The
// company code reaches the dynamic statement only inside a checked database name and
// as a bound value.
const char* const SincronizaKyvMySql = R"(create procedure spSincronizaKyv(in PMULTIEMP char(1))
begin
  declare fim int default 0;
  declare vcodigo varchar(20);
  declare vdocumento varchar(100);
  declare vdigitos varchar(100);
  declare vdocumento14 varchar(14);
  declare vidempresa int;
  declare vprefixo varchar(20);
  declare vmultiemp varbinary(1);
  declare comando text;
  declare empresas cursor for
    select codigoempresa, documento from %1.controleempresa
     group by codigoempresa, documento order by codigoempresa;
  declare continue handler for not found set fim = 1;
  set vmultiemp = cast(PMULTIEMP as binary);
  open empresas;
  empresa: loop
    fetch empresas into vcodigo, vdocumento;
    if fim = 1 then
      leave empresa;
    end if;
    set vdigitos = replace(replace(replace(ifnull(vdocumento, ''), '.', ''), '/', ''), '-', '');
    set vdocumento14 = lpad(vdigitos, 14, '0');
    set vidempresa = (select min(e.idempresa) from tbempresa e where e.cpfcnpj = vdocumento14);
    if vidempresa is null then
      insert into tbempresa (razaosocial, cpfcnpj, tipopessoafj, localtrabalho)
      values (vdocumento14, vdocumento14,
              case char_length(vdigitos) when 11 then 'F' when 14 then 'J' end, 'Informar o endereço');
      set vidempresa = last_insert_id();
    end if;
    if vcodigo regexp '^[0-9]{1,9}$' and vmultiemp in ('N', 'S') then
      set vprefixo = if(vmultiemp = 'S', cast(cast(vcodigo as unsigned) as char), '');
      set comando = concat(
        'insert into tbcolaborador (matricula, nome, pis, cpf, idempresa) ',
        'select lpad(concat(?, regexp_replace(ifnull(a.des_docto, ''''), ''[^0-9]'', '''')), 20, ''0''), ',
        'left(a.nom_user, 50), a.pis12, regexp_replace(ifnull(a.cpf, ''''), ''[^0-9]'', ''''), ? ',
        'from (select x.des_docto, x.nom_user, x.cpf, lpad(x.pisdigitos, 12, ''0'') as pis12, ',
        'row_number() over (partition by x.pisdigitos order by ',
        'ifnull(cast(x.dta_cadastro as char), '''') = '''', x.dta_cadastro, x.des_docto) as ordem ',
        'from (select y.*, replace(replace(ifnull(y.pis, ''''), ''.'', ''''), ''-'', '''') as pisdigitos ',
        'from `%2', lpad(vcodigo, 3, '0'), '`.arquivo y where y.ativo = 0 ',
        'and ifnull(cast(y.demissao as char), '''') = '''') x where x.pisdigitos <> '''') a ',
        'where a.ordem = 1 and not exists (select 1 from tbcolaborador c where c.pis = a.pis12)');
      prepare copia from comando;
      execute copia using vprefixo, vidempresa;
      deallocate prepare copia;
    end if;
  end loop;
  close empresas;
end)";

} // namespace

// Fills the template in one pass, so a "%" inside a name is not taken for a marker. In the body,
// company lookup uses a scalar subquery, not "select into": no match then gives null without
// firing the not found handler, which would end the cursor loop early. Documents are compared as
// 14 digits, so an 11-digit one gains three leading zeros. Of several source rows with one pis the
// earliest dta_cadastro wins, blank dates last.
QString TextoSincronizaKyv(const QString& bancoCentral, const QString& prefixoEmpresa)
{
    const MotorBanco* mysql = MotorBanco::para(TiposBanco::MySQL);
    // The prefix cannot be quoted by itself, because the body joins the code to it inside one pair
    // of backticks: emp and code 7 become `emp007`. It is checked as a plain identifier instead.
    ExigeIdentificadorSeguro(prefixoEmpresa);
    // The body must be read as UTF-8, since it inserts accented text into tbempresa.
    return QString::fromUtf8(SincronizaKyvMySql).arg(mysql->citaIdentificador(bancoCentral), prefixoEmpresa);
}

// Names are compared exactly, case included, and an unknown one gives an empty text. An empty
// result also means that the engine has no such procedure, so a caller must test for it before
// running the text, as CriaBanco does for spSincronizaKyv.
QString TextoCriacao(const QString& nome, int tipoBanco)
{
    const MotorBanco& motor = MotorBanco::exige(tipoBanco);
    if (nome == RecebeColab)
        return motor.procedimento(QString::fromUtf8(RecebeColabMySql), QString::fromUtf8(RecebeColabSqlServer));
    if (nome == RecebeColabREP)
        return motor.procedimento(QString::fromUtf8(RecebeColabREPMySql),
                                  QString::fromUtf8(RecebeColabREPSqlServer));
    // The MySQL text is built before the engine chooses, so the identifier checks run on SQL
    // Server too, even though the result there is empty.
    if (nome == SincronizaKyv)
        return motor.procedimento(TextoSincronizaKyv(), {});
    if (nome == Backup)
        return motor.procedimento({}, QString::fromUtf8(BackupSqlServer));
    return {};
}

} // namespace Procedimentos

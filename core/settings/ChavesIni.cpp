/*
 * Reads and writes typed settings through key constants that carry section, key name and default,
 * so callers never spell them out. The overloads pick the IniFile call from the key's type, and
 * the credential functions add a Base64 layer on top of the text ones.
 */
#include "core/settings/ChavesIni.h"

#include "core/util/Base64.h"

QString ler(const IniFile& ini, const ChaveTexto& chave)
{
    return ini.lerTexto(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave),
                        QString::fromUtf8(chave.padrao));
}

// Takes the default from the caller in place of the key's own, for defaults known only at run
// time.
QString ler(const IniFile& ini, const ChaveTexto& chave, const QString& padrao)
{
    return ini.lerTexto(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), padrao);
}

int ler(const IniFile& ini, const ChaveInteiro& chave)
{
    return ini.lerInteiro(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), chave.padrao);
}

bool ler(const IniFile& ini, const ChaveBooleano& chave)
{
    return ini.lerBooleano(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), chave.padrao);
}

void gravar(IniFile& ini, const ChaveTexto& chave, const QString& valor)
{
    ini.gravarTexto(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), valor);
}

void gravar(IniFile& ini, const ChaveInteiro& chave, int valor)
{
    ini.gravarInteiro(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), valor);
}

void gravar(IniFile& ini, const ChaveBooleano& chave, bool valor)
{
    ini.gravarBooleano(QString::fromUtf8(chave.secao), QString::fromUtf8(chave.chave), valor);
}

// A default returned for an absent key is decoded as well, so defaults of credential keys must be
// in Base64 form too.
static QString decodificarTexto(const QString& base64)
{
    return TextoDeBytes(DecodificaBase64(base64.toLatin1()));
}

Credenciais lerCredenciais(const IniFile& ini)
{
    return {decodificarTexto(ler(ini, Chaves::Usuario)), decodificarTexto(ler(ini, Chaves::Senha))};
}

Credenciais lerCredenciaisTarvelon(const IniFile& ini)
{
    return {decodificarTexto(ler(ini, Chaves::UsuarioTarv)), decodificarTexto(ler(ini, Chaves::SenhaTarv))};
}

// Encodes the UTF-8 bytes, so accented characters survive: "é" is stored as "w6k=".
void gravarCredenciais(IniFile& ini, const Credenciais& credenciais)
{
    gravar(ini, Chaves::Usuario, QString::fromLatin1(CodificaBase64(credenciais.usuario.toUtf8())));
    gravar(ini, Chaves::Senha, QString::fromLatin1(CodificaBase64(credenciais.senha.toUtf8())));
}

/*
 * Holds the captions of the group register's permission flags and the rule that fills the flags of
 * a new group. The caption list serves display only: MarcaPermissoes goes by the dataset's own
 * columns and picks them by name through EhColunaDePermissao. InstalaRegrasGrupoUsuario ties that
 * to the dataset's new-record event.
 */
#include "core/usuarios/PermissoesGrupo.h"

#include "core/data/Dataset.h"

// Built on the first call and shared afterwards, so callers may keep the reference. The order is
// that of display, not of the numbers: M17 follows M34, for instance.
const QList<PermissaoGrupo>& PermissoesGrupo()
{
    static const QList<PermissaoGrupo> permissoes = {
        {QStringLiteral("M1"), QStringLiteral("Cadastro")},
        {QStringLiteral("M11"), QStringLiteral("Empresas")},
        {QStringLiteral("M12"), QStringLiteral("Departamentos")},
        {QStringLiteral("M13"), QStringLiteral("Centros de custos")},
        {QStringLiteral("M14"), QStringLiteral("Colaboradores")},
        {QStringLiteral("M15"), QStringLiteral("Senhas de Acesso")},
        {QStringLiteral("M151"), QStringLiteral("Grupos de usuários")},
        {QStringLiteral("M152"), QStringLiteral("Usuários")},
        {QStringLiteral("M16"), QStringLiteral("Agendar coletas de AFD (7x)")},
        {QStringLiteral("M2"), QStringLiteral("Equipamentos")},
        {QStringLiteral("M21"), QStringLiteral("Novo")},
        {QStringLiteral("M22"), QStringLiteral("Envio múltiplo (7x)")},
        {QStringLiteral("M3"), QStringLiteral("Utilitários")},
        {QStringLiteral("M31"), QStringLiteral("Backup")},
        {QStringLiteral("M32"), QStringLiteral("Importar colaboradores")},
        {QStringLiteral("M33"), QStringLiteral("Exportar colaboradores")},
        {QStringLiteral("M34"), QStringLiteral("Exportar registro de ponto")},
        {QStringLiteral("M17"), QStringLiteral("Unidades")},
        {QStringLiteral("M18"), QStringLiteral("Feriados")},
        {QStringLiteral("M19"), QStringLiteral("Grupos de relógios")},
        {QStringLiteral("M110"), QStringLiteral("Escala de loja")},
        {QStringLiteral("M111"), QStringLiteral("Exportar pontos (Serviço Primme)")},
        {QStringLiteral("M23"), QStringLiteral("Envio múltiplo (Primme)")},
        {QStringLiteral("M24"), QStringLiteral("Envio múltiplo de data/hora (Primme)")},
        {QStringLiteral("M4"), QStringLiteral("Relatórios")},
        {QStringLiteral("M41"), QStringLiteral("Registro de pontos em coletores/colaborador")},
        {QStringLiteral("M42"), QStringLiteral("Colaboradores com cartão proximidade")},
        {QStringLiteral("M43"), QStringLiteral("Histórico de envio de colaboradores (Serviço Primme)")},
        {QStringLiteral("M35"), QStringLiteral("Integração com Tarvelon RH")},
        {QStringLiteral("M36"), QStringLiteral("Agendamento de exportação")},
        {QStringLiteral("M37"), QStringLiteral("Substituição de equipamentos (Primme)")},
        {QStringLiteral("M38"), QStringLiteral("Verificar inatividade de colaboradores")},
        {QStringLiteral("M39"), QStringLiteral("Associar grupos de relógios a colaboradores")},
        {QStringLiteral("M310"), QStringLiteral("Exibir relógios inativos")},
        {QStringLiteral("M311"), QStringLiteral("Configurações gerais")},
        {QStringLiteral("M312"), QStringLiteral("Exportar texto para relógio")},
    };
    return permissoes;
}

// Only the first letter is tested, so a column added to the table under a name such as "motivo"
// would be filled as a flag too.
bool EhColunaDePermissao(const QString& campo)
{
    return campo.startsWith(u'M', Qt::CaseInsensitive);
}

void MarcaPermissoes(Dataset& grupos, const QString& valor)
{
    // Field values can be set only in a record open for change; in other states the call returns
    // without an error.
    if (grupos.estado() != Dataset::Estado::Inserindo && grupos.estado() != Dataset::Estado::Editando)
        return;
    // Walks the dataset's columns rather than PermissoesGrupo, so a flag without a caption, such
    // as M25, is set as well.
    for (const QString& campo : grupos.campos()) {
        if (!EhColunaDePermissao(campo))
            continue;
        // The try stands inside the loop so that one refused column doesn't stop those after it.
        // Only ErroBanco is swallowed; other exceptions reach the caller.
        try {
            grupos.setCampo(campo, valor);
        } catch (const ErroBanco&) {
            // a column that refuses the value keeps its own
        }
    }
}

void InstalaRegrasGrupoUsuario(Dataset& grupos)
{
    // Assigns the handler outright, so one set earlier is replaced, not chained. It captures
    // nothing and works on the dataset it is handed, so it needs no object kept alive.
    grupos.aoNovoRegistro = [](Dataset& ds) { MarcaPermissoes(ds, QStringLiteral("S")); };
}

/*
 * Lists script headers next to the language each one refers to. Both reads start from the same
 * Select text and differ only in whether a name filter is put before the statement terminator. The
 * prefix and the terminator are asked of the settings at every call, so the settings must outlive
 * this object.
 */
#include "DaoLib/Scripts/ScriptWithScriptLanguageJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ScriptWithScriptLanguageJoin::ScriptWithScriptLanguageJoin(const Rdbms::IRepositorySettings& settings,
                                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The text ends with a line break and has neither a WHERE nor a terminator, so that a caller can
// add a filter and must then close the statement.
std::wstring ScriptWithScriptLanguageJoin::Select() const
{
    const std::wstring& p = m_settings.TablePrefix();
    return L"SELECT " + ColumnListOf<ScriptWithScriptLanguageJoinRow>() + L"\nFROM " + p +
           L"vq_scr_header\nLEFT OUTER JOIN " + p + L"vq_script_language ON sl_key = sh_script_language_key\n";
}

IScriptWithScriptLanguageJoin::Rows ScriptWithScriptLanguageJoin::GetAll()
{
    return MakeRdbmsRowSet<ScriptWithScriptLanguageJoinRow>(m_statement, Select() + m_settings.StatementTerminator());
}

IScriptWithScriptLanguageJoin::Rows ScriptWithScriptLanguageJoin::GetByName(const std::wstring& name)
{
    // The name is placed inside a quoted literal, so its quotes have to be escaped first. UPPER is
    // applied to both sides by the database, which makes its own case rules decide what is equal.
    return MakeRdbmsRowSet<ScriptWithScriptLanguageJoinRow>(m_statement, Select() + L"WHERE UPPER(sh_name) = UPPER('" +
                                                                             EscapeSqlQuotes(name) + L"')" +
                                                                             m_settings.StatementTerminator());
}

std::shared_ptr<IScriptWithScriptLanguageJoin> MakeScriptWithScriptLanguageJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ScriptWithScriptLanguageJoin, ScriptWithScriptLanguageJoin>(args);
}

}  // namespace Orvalin::Dao

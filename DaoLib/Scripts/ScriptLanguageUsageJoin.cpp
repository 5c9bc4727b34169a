/*
 * Answers which templates and scripts use each script language with a single query. Template and
 * script headers are first brought to one shape by a union, with a number telling the two kinds
 * apart, and that result is then left joined to the languages. Reading starts from the languages,
 * so a header with no language, or with a key that no language has, does not appear.
 */
#include "DaoLib/Scripts/ScriptLanguageUsageJoin.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ScriptLanguageUsageJoin::ScriptLanguageUsageJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The UNION of templates and scripts drops a usage listed twice.
std::shared_ptr<IRowSet<ScriptLanguageUsageJoinRow>> ScriptLanguageUsageJoin::GetAll()
{
    // This is indentation for the SQL text only and has no effect on the result.
    const std::wstring item = L"                     ";
    // The aliases in the first half of the union name its columns, and the second half must list
    // its own in the same order. If language 2 is used by one template and one script, it comes
    // back as two rows, with usage type 4 for the template and 3 for the script.
    return MakeRdbmsRowSet<ScriptLanguageUsageJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<ScriptLanguageUsageJoinRow>() + L"\n  FROM " + m_prefix +
                         L"vq_script_language\n  LEFT JOIN (\n              SELECT th_obj_key usage_obj_key,\n" + item +
                         std::to_wstring(TemplateUsage) + L" usage_obj_type,\n" + item + L"th_name usage_obj_name,\n" +
                         item + L"th_script_language_key usage_script_language_key\n                FROM " + m_prefix +
                         L"vq_tem_header\n              UNION\n              SELECT sh_obj_key usage_obj_key,\n" +
                         item + std::to_wstring(ScriptUsage) + L" usage_obj_type,\n" + item +
                         L"sh_name usage_obj_name,\n" + item +
                         L"sh_script_language_key usage_script_language_key\n                FROM " + m_prefix +
                         L"vq_scr_header\n            ) usage\n         ON usage_script_language_key = sl_key\n"
                         L"ORDER BY sl_key\n" +
                         m_terminator);
}

std::shared_ptr<IScriptLanguageUsageJoin> MakeScriptLanguageUsageJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ScriptLanguageUsageJoin, ScriptLanguageUsageJoin>(args);
}

}  // namespace Orvalin::Dao

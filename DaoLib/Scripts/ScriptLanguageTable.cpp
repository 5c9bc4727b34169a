/*
 * Keeps the list of script languages through SQL text that is built per call and run on a shared
 * statement. The three reads go through one private Select, which adds their filter or ordering to
 * a common query, while the writes compose their own statements. Variant, supplied by a derived
 * class for each RDBMS, matters only to the insert. Deleting a language also clears the references
 * held in the script and template headers.
 */
#include "DaoLib/Scripts/ScriptLanguageTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The pair is taken by value and its two strings are moved into the members, so this object holds
// its own prefix and terminator and does not depend on the settings afterwards.
ScriptLanguageTable::ScriptLanguageTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The tail lands between the table name and the terminator, so it must be a whole clause such as a
// WHERE or an ORDER BY; the line breaks around it keep it apart from both.
std::shared_ptr<IRowSet<ScriptLanguageTableRow>> ScriptLanguageTable::Select(const std::wstring& tail)
{
    return MakeRdbmsRowSet<ScriptLanguageTableRow>(m_statement, L"SELECT " + ColumnListOf<ScriptLanguageTableRow>() +
                                                                    L"\n  FROM " + m_prefix + L"vq_script_language\n" +
                                                                    tail + L"\n" + m_terminator);
}

std::shared_ptr<IRowSet<ScriptLanguageTableRow>> ScriptLanguageTable::GetAll()
{
    return Select(L"ORDER BY sl_name");
}

std::optional<ScriptLanguageTableRow> ScriptLanguageTable::GetByKey(std::int32_t key)
{
    // Key 5 gives the tail WHERE sl_key = 5; an absent key is an empty optional and not an error.
    return ZeroOrOneRow(Select(L" WHERE sl_key = " + std::to_wstring(key)));
}

std::optional<ScriptLanguageTableRow> ScriptLanguageTable::GetByName(const std::wstring& name)
{
    return ZeroOrOneRow(Select(L" " + WhereUpperEquals(L"sl_name", name)));
}

void ScriptLanguageTable::Insert(const std::wstring& name, const std::wstring& description,
                                 const std::wstring& fileExtension, const std::wstring& command)
{
    // Both strings stay empty or are both filled, because the column list and the value list must
    // have the same length. When empty, the lists start at sl_name and its value; for Oracle they
    // start at sl_key and the sequence's nextval.
    std::wstring keyColumn;
    std::wstring keyValue;
    switch (Variant()) {
        case DaoClassVariant::Oracle:
            keyColumn = L"sl_key, ";
            keyValue = m_prefix + L"vq_script_language_seq.nextval,\n";
            break;
        case DaoClassVariant::Teradata:
            keyColumn = L"sl_key, ";
            keyValue = L"NULL,\n";
            break;
        default:
            break;
    }
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_script_language\n(" + keyColumn +
                            L"sl_name, sl_description, sl_file_extension, sl_command)\nVALUES (\n" + keyValue +
                            QuotedColumnText(L"vq_script_language", L"sl_name", name) + L",\n" +
                            QuotedColumnText(L"vq_script_language", L"sl_description", description) + L",\n" +
                            QuotedColumnText(L"vq_script_language", L"sl_file_extension", fileExtension) + L",\n" +
                            QuotedColumnText(L"vq_script_language", L"sl_command", command) + L"\n)" + m_terminator);
}

void ScriptLanguageTable::Update(std::int32_t key, const std::wstring& name, const std::wstring& description,
                                 const std::wstring& fileExtension, const std::wstring& command)
{
    // All four texts are overwritten, so a caller that changes one must pass the present values of
    // the others. A key that is not in the table matches no row, and this method does not report
    // it.
    m_statement->ExecDirect(
        L"UPDATE " + m_prefix + L"vq_script_language\n   SET sl_name = " +
        QuotedColumnText(L"vq_script_language", L"sl_name", name) + L",\n       sl_description = " +
        QuotedColumnText(L"vq_script_language", L"sl_description", description) + L",\n       sl_file_extension = " +
        QuotedColumnText(L"vq_script_language", L"sl_file_extension", fileExtension) + L",\n       sl_command = " +
        QuotedColumnText(L"vq_script_language", L"sl_command", command) + L"\n WHERE sl_key = " + std::to_wstring(key) +
        m_terminator);
}

void ScriptLanguageTable::Delete(std::int32_t key)
{
    // The key is turned into text once and used by the three statements that follow, so they act
    // on the same language.
    const std::wstring keyText = std::to_wstring(key);
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_script_language\n WHERE sl_key = " + keyText +
                            m_terminator);
    // NULL is the state of a header without a language. Headers are found by the key alone, so
    // these updates do not need the language row that has just been deleted.
    m_statement->ExecDirect(L"UPDATE " + m_prefix +
                            L"vq_scr_header\n   SET sh_script_language_key = NULL\n WHERE sh_script_language_key = " +
                            keyText + m_terminator);
    m_statement->ExecDirect(L"UPDATE " + m_prefix +
                            L"vq_tem_header\n   SET th_script_language_key = NULL\n WHERE th_script_language_key = " +
                            keyText + m_terminator);
}

std::shared_ptr<IScriptLanguageTable> MakeScriptLanguageTable(const DaoBuildArgs& args)
{
    // ScriptLanguageTable is abstract because Variant is pure virtual, so the object made here has
    // to be of a derived class, such as the four RdbmsClass aliases in the header.
    return MakeDaoClass<DaoKind::ScriptLanguageTable, ScriptLanguageTable>(args);
}

}  // namespace Orvalin::Dao

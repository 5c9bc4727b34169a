/*
 * Writes and reads script headers by assembling SQL text and running it on the shared statement.
 * The reads go through Select, which supplies everything but the condition or ordering. Times and
 * typed NULLs are worded for the database that Variant() names, and a header can be copied into
 * the version table without its values passing through the program.
 */
#include "DaoLib/Scripts/ScrHeaderTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// One list, taken from the row type, serves the reads and the version copy, so a column added to
// the row has to exist in both vq_scr_header and vq_scr_header_v.
const std::wstring& Columns()
{
    return ColumnListOf<ScrHeaderTableRow>();
}

std::wstring Key(std::int32_t value)
{
    return std::to_wstring(value);
}

}  // namespace

ScrHeaderTable::ScrHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

bool ScrHeaderTable::Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                            const std::wstring& type, const std::wstring& author, const std::wstring& status,
                            bool backDated, std::optional<std::int32_t> scriptLanguageKey, std::int32_t connectKey)
{
    const DaoClassVariant variant = Variant();
    // Column list and VALUES have to stay in step: eleven entries each, or twelve with a language
    // key, which is why that optional column stands last in both.
    return ExecChanging(
        *m_statement,
        L"INSERT INTO " + m_settings.TablePrefix() +
            L"vq_scr_header (sh_obj_key, sh_name, sh_purpose, sh_type, sh_user_key, sh_created, sh_updated, "
            L"sh_compiled, sh_author, sh_status, sh_connect_key" +
            (scriptLanguageKey ? L", sh_script_language_key" : L"") + L")\nVALUES (" + Key(objectKey) + L", " +
            QuotedColumnText(L"vq_scr_header", L"sh_name", name) + L", " +
            QuotedColumnText(L"vq_scr_header", L"sh_purpose", purpose) + L", " +
            QuotedColumnText(L"vq_scr_header", L"sh_type", type) + L", 0, " + CurrentTimeText(variant) + L", " +
            (backDated ? BackDatedTimeText(variant) : NullTimestampText(variant)) + L", " + NullTimestampText(variant) +
            L", " + QuotedColumnText(L"vq_scr_header", L"sh_author", author) + L", " +
            QuotedColumnText(L"vq_scr_header", L"sh_status", status) + L", " + Key(connectKey) +
            (scriptLanguageKey ? L", " + Key(*scriptLanguageKey) : L"") + L")" + m_settings.StatementTerminator());
}

// Copies the header as it stands at the time of the call, so call it before a change if the old
// state is to be kept. When no header has the key, the SELECT finds nothing and no version is
// added, without any sign to the caller.
void ScrHeaderTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_scr_header_v (sh_version_no, " + Columns() + L") SELECT " +
                            Key(versionNumber) + L", " + Columns() + L" FROM " + prefix +
                            L"vq_scr_header WHERE sh_obj_key = " + Key(objectKey) + m_settings.StatementTerminator());
}

// The tail follows the table name directly and comes before the terminator, so it can hold a WHERE
// or an ORDER BY but must not end the statement itself.
std::shared_ptr<IRowSet<ScrHeaderTableRow>> ScrHeaderTable::Select(const std::wstring& tail)
{
    return MakeRdbmsRowSet<ScrHeaderTableRow>(m_statement, L"SELECT " + Columns() + L"\nFROM " +
                                                               m_settings.TablePrefix() + L"vq_scr_header\n" + tail +
                                                               m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<ScrHeaderTableRow>> ScrHeaderTable::GetByKey(std::int32_t objectKey)
{
    return Select(L"WHERE sh_obj_key = " + Key(objectKey));
}

std::shared_ptr<IRowSet<ScrHeaderTableRow>> ScrHeaderTable::GetAll()
{
    return Select(L"ORDER BY UPPER(sh_name)");
}

std::optional<ScrHeaderTableRow> ScrHeaderTable::GetByName(const std::wstring& name)
{
    // Upper-casing both sides makes "Load_Dim" and "LOAD_DIM" the same name, so two headers that
    // differ only in case count as more than one row here.
    return ZeroOrOneRow(Select(L"WHERE UPPER(sh_name) = UPPER(" + QuoteSqlString(name) + L")"));
}

void ScrHeaderTable::UpdateTypeAndLanguage(std::int32_t objectKey, const std::wstring& type,
                                           std::optional<std::int32_t> scriptLanguageKey)
{
    // The language column is assigned in either case, so calling this without a key clears a
    // language set earlier. sh_updated is not touched; SetUpdated does that separately.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_scr_header SET sh_type = " +
                            QuotedColumnText(L"vq_scr_header", L"sh_type", type) + L", sh_script_language_key = " +
                            (scriptLanguageKey ? Key(*scriptLanguageKey) : L"NULL") + L" WHERE sh_obj_key = " +
                            Key(objectKey) + m_settings.StatementTerminator());
}

void ScrHeaderTable::SetUpdated(std::int32_t objectKey)
{
    // The time comes from an SQL expression chosen for the variant, not from a value passed in by
    // the caller.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_scr_header SET sh_updated = " +
                            CurrentTimeText(Variant()) + L" WHERE sh_obj_key = " + Key(objectKey) +
                            m_settings.StatementTerminator());
}

void ScrHeaderTable::DeleteByKey(std::int32_t objectKey)
{
    // Names only vq_scr_header; the statement does not address the copies in vq_scr_header_v. A
    // key without a header is not reported.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_scr_header WHERE sh_obj_key = " +
                            Key(objectKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IScrHeaderTable> MakeScrHeaderTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ScrHeaderTable, ScrHeaderTable>(args);
}

}  // namespace Orvalin::Dao

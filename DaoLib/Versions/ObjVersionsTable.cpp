/*
 * Records versions of objects and looks them up again, by object key or as the latest version of a
 * name and type. The insert is the part that depends on the RDBMS: both of its dates are written
 * as SQL text in the form the variant understands. Reads hand a WHERE clause to SelectRows and
 * return its row set.
 */
#include "DaoLib/Versions/ObjVersionsTable.h"

#include <cwchar>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// year<separator>month<separator>day, each at least two digits wide.
std::wstring PaddedDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    // The buffer has room for the extremes: three 32-bit numbers of up to 11 characters, two
    // dashes and the terminator make 36 of 48. 2031, 3 and 5 give "2031-03-05".
    wchar_t text[48];
    std::swprintf(text, 48, L"%02d-%02d-%02d", static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    return text;
}

// year/month/day in plain decimals.
std::wstring PlainDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    // No padding: 2031, 3 and 5 give "2031/3/5".
    return std::to_wstring(year) + L"/" + std::to_wstring(month) + L"/" + std::to_wstring(day);
}

// The keep-until date at midnight, as each RDBMS reads a date text.
std::wstring KeepUntilText(DaoClassVariant variant, std::int32_t year, std::int32_t month, std::int32_t day)
{
    // The three numbers should form a real calendar date, as they reach the database unchecked.
    // Each date text must agree with the format beside it, so change the two together.
    switch (variant) {
        case DaoClassVariant::Db2:
            // The format includes a time, so the text has to carry one too.
            return L"TIMESTAMP_FORMAT('" + PaddedDate(year, month, day) + L" 00:00:00', 'YYYY-MM-DD HH24:MI:SS')";
        case DaoClassVariant::Oracle:
            // TO_DATE sets the time to midnight when the format names none.
            return L"TO_DATE('" + PlainDate(year, month, day) + L"', 'YYYY/MM/DD')";
        case DaoClassVariant::Teradata:
            return L"CAST('" + PaddedDate(year, month, day) + L"' AS TIMESTAMP FORMAT 'Y4-MM-DD')";
        default:
            // Style 111 is SQL Server's yyyy/mm/dd, hence the slashes. Any variant without a case
            // of its own also ends here.
            return L"CONVERT(DATETIME, '" + PlainDate(year, month, day) + L"', 111)";
    }
}

}  // namespace

ObjVersionsTable::ObjVersionsTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void ObjVersionsTable::Insert(std::int32_t versionNo, std::int32_t objKey, const std::wstring& objName,
                              std::int32_t objTypeKey, const std::wstring& description, const std::wstring& detail,
                              std::int32_t keepYear, std::int32_t keepMonth, std::int32_t keepDay,
                              std::int32_t targetKey)
{
    const DaoClassVariant variant = Variant();
    // The values follow the column list by position, so a new column has to go into both at the
    // same place. The creation date is the current time, while the keep-until date comes from the
    // caller.
    m_statement->ExecDirect(
        L"INSERT INTO " + m_settings.TablePrefix() +
        L"vq_obj_versions (ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, ov_version_description, "
        L"ov_version_detail, ov_creation_date, ov_retain_till_date, ov_target_key) VALUES (" +
        std::to_wstring(versionNo) + L", " + std::to_wstring(objKey) + L", " +
        QuotedColumnText(L"vq_obj_versions", L"ov_obj_name", objName) + L", " + std::to_wstring(objTypeKey) + L", " +
        QuotedColumnText(L"vq_obj_versions", L"ov_version_description", description) + L", " +
        QuotedColumnText(L"vq_obj_versions", L"ov_version_detail", detail) + L", " + CurrentTimeText(variant) + L", " +
        KeepUntilText(variant, keepYear, keepMonth, keepDay) + L", " + std::to_wstring(targetKey) + L")" +
        m_settings.StatementTerminator());
}

// Asks for no order, so the newest version is not necessarily the first row.
IObjVersionsTable::Rows ObjVersionsTable::GetByObjKey(std::int32_t objKey)
{
    return SelectRows<ObjVersionsTableRow>(m_statement, m_settings, L"vq_obj_versions",
                                           L"WHERE ov_obj_key = " + std::to_wstring(objKey));
}

// The inner query finds the highest version number for the name, in any letter case, and the type;
// the outer one fetches the row by that number. Of versions 3, 8 and 5 it returns 8. When nothing
// matches, MAX gives NULL, which IN never matches, so the row set is empty.
IObjVersionsTable::Rows ObjVersionsTable::GetLatestByNameAndType(const std::wstring& objName, std::int32_t objTypeKey)
{
    return SelectRows<ObjVersionsTableRow>(m_statement, m_settings, L"vq_obj_versions",
                                           L"WHERE ov_version_no IN(\n   SELECT MAX(ov_version_no)\n   FROM " +
                                               m_settings.TablePrefix() + L"vq_obj_versions\n   WHERE " +
                                               UpperEquals(L"ov_obj_name", objName) + L"\n   AND ov_obj_type_key = " +
                                               std::to_wstring(objTypeKey) + L"\n)");
}

std::shared_ptr<IObjVersionsTable> MakeObjVersionsTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjVersionsTable, ObjVersionsTable>(args);
}

}  // namespace Orvalin::Dao

/*
 * Builds the SQL for the project membership table and runs it through one shared statement. The
 * lookups and deletes compose only a WHERE clause and pass it to Select or Delete, which know the
 * table. Insert, the count and the listing by project name put together their whole statement
 * themselves. Integer keys enter the text as digits, while names go through the quoting and
 * comparing helpers.
 */
#include "DaoLib/Projects/ObjProMapTable.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/ListingSteps.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The clause opens with WHERE, so callers may only append further conditions with AND:
// ProjectIs(7) gives "WHERE opm_project_key = 7".
std::wstring ProjectIs(std::int32_t projectKey)
{
    return L"WHERE opm_project_key = " + std::to_wstring(projectKey);
}

}  // namespace

// The settings are kept by reference, not copied, so they must outlive this object; the statement
// is shared.
ObjProMapTable::ObjProMapTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IObjProMapTable::Rows ObjProMapTable::Select(const std::wstring& condition)
{
    // The condition is a complete clause with its own WHERE, as in Delete.
    return SelectRows<ObjProMapTableRow>(m_statement, m_settings, L"vq_obj_pro_map", condition);
}

void ObjProMapTable::Delete(const std::wstring& condition)
{
    // The table name ends in a blank because the condition follows it directly. The condition must
    // bring its own WHERE; an empty one would address every row of the table.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_obj_pro_map " + condition +
                            m_settings.StatementTerminator());
}

void ObjProMapTable::Insert(std::int32_t projectKey, const std::optional<std::int32_t>& objKey,
                            const std::optional<std::int32_t>& jobKey, const std::optional<std::wstring>& parameterName)
{
    // Tested before any SQL is built, so a refused call writes nothing. Only presence counts: a
    // key of 0 or an empty name is a given value.
    if (!objKey && !jobKey && !parameterName)
        throw std::runtime_error("Supply either object key, job key or parameter name");
    // Both lists grow in step, so that each value stands at the position of its column. Project 3
    // with job 8 alone gives "opm_project_key, opm_job_key" and "3, 8". A column whose value is
    // absent is not named at all, which leaves it to the table's default.
    std::wstring columns = L"opm_project_key";
    std::wstring values = std::to_wstring(projectKey);
    if (objKey) {
        columns += L", opm_obj_key";
        values += L", " + std::to_wstring(*objKey);
    }
    if (jobKey) {
        columns += L", opm_job_key";
        values += L", " + std::to_wstring(*jobKey);
    }
    // The parameter name is the one text value here, so it is quoted for its column instead of
    // being written as digits.
    if (parameterName) {
        columns += L", opm_parameter_name";
        values += L", " + QuotedColumnText(L"vq_obj_pro_map", L"opm_parameter_name", *parameterName);
    }
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() + L"vq_obj_pro_map (" + columns +
                            L")\nVALUES (" + values + L")" + m_settings.StatementTerminator());
}

IObjProMapTable::Rows ObjProMapTable::GetByObjKey(std::int32_t objKey)
{
    return Select(L"WHERE opm_obj_key = " + std::to_wstring(objKey));
}

IObjProMapTable::Rows ObjProMapTable::GetByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey)
{
    return Select(ProjectIs(projectKey) + L"\nAND opm_obj_key = " + std::to_wstring(objKey));
}

IObjProMapTable::Rows ObjProMapTable::GetByProjectKeyAndJobKey(std::int32_t projectKey, std::int32_t jobKey)
{
    return Select(ProjectIs(projectKey) + L"\nAND opm_job_key = " + std::to_wstring(jobKey));
}

IObjProMapTable::Rows ObjProMapTable::GetByProjectKeyAndParameterName(std::int32_t projectKey,
                                                                      const std::wstring& parameterName)
{
    // UpperEquals yields a bare comparison, hence the AND in front of it.
    return Select(ProjectIs(projectKey) + L"\nAND " + UpperEquals(L"opm_parameter_name", parameterName));
}

std::int32_t ObjProMapTable::CountByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey)
{
    // COUNT answers with one row even when nothing matches, so a missing membership comes back as
    // 0 rather than as an empty result.
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(1) FROM " + m_settings.TablePrefix() + L"vq_obj_pro_map " +
                                 ProjectIs(projectKey) + L" AND opm_obj_key = " + std::to_wstring(objKey) +
                                 m_settings.StatementTerminator(),
                             0);
}

std::vector<ObjectKeyTypeName> ObjProMapTable::ListTableObjectsByProjectName(const std::wstring& projectName)
{
    const std::wstring& p = m_settings.TablePrefix();
    // The path runs from the project's name to its key, from there to the map rows, and from their
    // object keys to the objects. Map rows that hold only a job or a parameter have no object key
    // to match and drop out. The type list then narrows the objects to the table-like ones. The
    // query does not remove duplicates, so an object reached through two map rows is selected
    // twice.
    return ReadObjectListing(m_statement, L"SELECT oo_obj_key, oo_type_key, oo_name\nFROM " + p + L"vq_obj_object, " +
                                              p + L"vq_obj_project, " + p + L"vq_obj_pro_map\nWHERE " +
                                              UpperEquals(L"op_description", projectName) +
                                              L"\nAND opm_project_key = op_project_key\n"
                                              L"AND oo_obj_key = opm_obj_key\nAND oo_type_key IN (" +
                                              TableObjectTypeKeys + L")\nORDER BY oo_name" +
                                              m_settings.StatementTerminator());
}

void ObjProMapTable::DeleteByObjKey(std::int32_t objKey)
{
    // Without a project condition this takes the object out of every project;
    // DeleteByProjectKeyAndObjKey limits it to one.
    Delete(L"WHERE opm_obj_key = " + std::to_wstring(objKey));
}

void ObjProMapTable::DeleteByJobKey(std::int32_t jobKey)
{
    Delete(L"WHERE opm_job_key = " + std::to_wstring(jobKey));
}

void ObjProMapTable::DeleteByParameterName(const std::wstring& parameterName)
{
    // WhereUpperEquals supplies the WHERE that Delete expects, unlike the UpperEquals used in the
    // lookup by parameter name.
    Delete(WhereUpperEquals(L"opm_parameter_name", parameterName));
}

void ObjProMapTable::DeleteByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey)
{
    Delete(ProjectIs(projectKey) + L" AND opm_obj_key = " + std::to_wstring(objKey));
}

std::shared_ptr<IObjProMapTable> MakeObjProMapTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjProMapTable, ObjProMapTable>(args);
}

}  // namespace Orvalin::Dao

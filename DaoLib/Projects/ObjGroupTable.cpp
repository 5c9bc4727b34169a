#include "DaoLib/Projects/ObjGroupTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/ListingSteps.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

constexpr std::int32_t JobTypeKey = 50;
constexpr std::int32_t ParameterTypeKey = 53;

std::wstring YesNo(bool value)
{
    return value ? L"Y" : L"N";
}

std::vector<std::wstring> KeysOf(const std::vector<const ObjGroupTableRow*>& rows)
{
    std::vector<std::wstring> keys;
    for (const ObjGroupTableRow* row : rows)
        keys.push_back(std::to_wstring(row->og_group_key.Value()));
    return keys;
}

}  // namespace

ObjGroupTable::ObjGroupTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IObjGroupTable::Rows ObjGroupTable::Select(const std::wstring& rest)
{
    return SelectRows<ObjGroupTableRow>(m_statement, m_settings, L"vq_obj_group", rest);
}

void ObjGroupTable::Insert(std::int32_t groupKey, const std::wstring& description, bool active,
                           std::int32_t createUserKey)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                            L"vq_obj_group (og_group_key, og_description, og_active, og_create_user_key, "
                            L"og_create_date, og_user_doc_ind, og_tech_doc_ind) VALUES (" +
                            std::to_wstring(groupKey) + L", " +
                            QuotedColumnText(L"vq_obj_group", L"og_description", description) + L", '" + YesNo(active) +
                            L"', " + std::to_wstring(createUserKey) + L", " + CurrentTimeText(Variant()) +
                            L", 'Y', 'Y')" + m_settings.StatementTerminator());
}

std::vector<ObjectKeyTypeName> ObjGroupTable::ListTableObjectsByGroupName(const std::wstring& groupName)
{
    const std::wstring& p = m_settings.TablePrefix();
    return ReadObjectListing(m_statement, L"SELECT oo_obj_key, oo_type_key, oo_name\nFROM " + p + L"vq_obj_object, " +
                                              p + L"vq_obj_pro_map, " + p + L"vq_pro_gro_map, " + p +
                                              L"vq_obj_group\nWHERE " + UpperEquals(L"og_description", groupName) +
                                              L"\nAND oo_obj_key = opm_obj_key\n"
                                              L"AND pgm_project_key = opm_project_key\n"
                                              L"AND pgm_group_key = og_group_key\nAND oo_type_key IN (" +
                                              TableObjectTypeKeys + L")\nORDER BY oo_name" +
                                              m_settings.StatementTerminator());
}

std::vector<ObjectKeyTypeName> ObjGroupTable::ListMembers(std::int32_t groupKey, std::int32_t projectKey,
                                                          std::uint8_t options)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring sql =
        L"SELECT DISTINCT oo_obj_key, oo_type_key, oo_name, opm_job_key, wjc_name, "
        L"opm_parameter_name\nFROM " +
        p + L"vq_obj_pro_map\nLEFT JOIN " + p + L"vq_obj_object\n  ON oo_obj_key = opm_obj_key\n" + L"LEFT JOIN " + p +
        L"vq_wrk_job_ctrl\n  ON wjc_job_key = opm_job_key\n";
    if (groupKey > 0)
        sql += L"LEFT JOIN " + p + L"vq_pro_gro_map\n  ON pgm_project_key = opm_project_key\n";
    if (options & ActiveProjectsOnly)
        sql += L"LEFT JOIN " + p + L"vq_obj_project\n  ON op_project_key = opm_project_key\n";

    std::vector<std::wstring> conditions;
    if (projectKey > 0)
        conditions.push_back(L"opm_project_key = " + std::to_wstring(projectKey) + L"\n");
    if (groupKey > 0)
        conditions.push_back(L"pgm_group_key = " + std::to_wstring(groupKey) + L"\n");
    if (options & ActiveProjectsOnly)
        conditions.push_back(L"op_active = 'Y'\n");
    std::vector<std::wstring> excluded;
    if (options & ExcludeIndexes)
        excluded.push_back(L"10");
    if (options & ExcludeProceduresAndScripts) {
        excluded.push_back(L"3");
        excluded.push_back(L"1");
    }
    if (options & ExcludeDimensionViews)
        excluded.push_back(L"12");
    if (!excluded.empty()) {
        conditions.push_back(L"(oo_type_key NOT IN (" +
                             JoinStrings(excluded.begin() + 1, excluded.end(), excluded.front(), L",") +
                             L") AND oo_type_key IS NOT NULL)\n");
    }
    for (std::size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? L" WHERE " : L" AND ") + conditions[i];
    sql += m_settings.StatementTerminator();

    std::vector<ObjectKeyTypeName> members;
    ForEachRow<ProjectMemberRow>(m_statement, sql, [&](const ProjectMemberRow& row) {
        if (!row.oo_obj_key.IsNull() && !row.oo_name.IsNull()) {
            members.push_back({row.oo_obj_key.Value(), row.oo_type_key.Value(), Rdbms::ToWString(row.oo_name)});
        } else if (!row.opm_job_key.IsNull() && !row.wjc_name.IsNull()) {
            members.push_back({row.opm_job_key.Value(), JobTypeKey, Rdbms::ToWString(row.wjc_name)});
        } else if (!row.opm_parameter_name.IsNull()) {
            members.push_back({0, ParameterTypeKey, Rdbms::ToWString(row.opm_parameter_name)});
        }
    });
    return members;
}

IObjGroupTable::Rows ObjGroupTable::GetAll(const std::optional<SortOrder>& order)
{
    return Select(OrderByKeyOrDescription(order, L"og_group_key", L"og_description"));
}

IObjGroupTable::Rows ObjGroupTable::GetByGroupKey(std::int32_t groupKey)
{
    return Select(L"WHERE og_group_key = " + std::to_wstring(groupKey));
}

IObjGroupTable::Rows ObjGroupTable::GetByDescription(const std::wstring& description)
{
    return Select(L"WHERE og_description = " + QuoteSqlString(description));
}

void ObjGroupTable::SetActive(const std::vector<std::wstring>& keys, bool active)
{
    if (keys.empty())
        return;
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_obj_group\nSET og_active = '" + YesNo(active) +
                            L"'\nWHERE og_group_key IN(" + JoinWithCommaSpace(keys) + L")" +
                            m_settings.StatementTerminator());
}

void ObjGroupTable::UpdateActiveFlags(const std::vector<ObjGroupTableRow>& rows)
{
    std::vector<const ObjGroupTableRow*> active;
    std::vector<const ObjGroupTableRow*> inactive;
    for (const auto& row : rows)
        (IsActive(row) ? active : inactive).push_back(&row);
    // Both key lists are read before the first statement, so a NULL key
    // changes nothing.
    const auto activeKeys = KeepLastOccurrences(KeysOf(active));
    const auto inactiveKeys = KeepLastOccurrences(KeysOf(inactive));
    SetActive(activeKeys, true);
    SetActive(inactiveKeys, false);
}

bool ObjGroupTable::Update(std::int32_t groupKey, const std::wstring& description, const std::wstring& purpose,
                           std::int32_t modifyUserKey, bool userDocumentation, bool technicalDocumentation)
{
    return ExecChanging(
        *m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_obj_group SET\n" + L"    og_description = " +
                          QuotedColumnText(L"vq_obj_group", L"og_description", description) + L",\n" +
                          L"    og_purpose = " + QuotedColumnText(L"vq_obj_group", L"og_purpose", purpose) + L",\n" +
                          L"    og_modify_user_key = " + std::to_wstring(modifyUserKey) + L",\n" +
                          L"    og_modify_date = " + CurrentTimeText(Variant()) + L",\n" + L"    og_user_doc_ind = '" +
                          YesNo(userDocumentation) + L"',\n" + L"    og_tech_doc_ind = '" +
                          YesNo(technicalDocumentation) + L"'\n" + L"WHERE og_group_key = " +
                          std::to_wstring(groupKey) + m_settings.StatementTerminator());
}

void ObjGroupTable::DeleteByGroupKeys(const std::vector<ObjGroupTableRow>& rows)
{
    std::vector<std::wstring> keys;
    for (const auto& row : rows)
        keys.push_back(std::to_wstring(row.og_group_key.Value()));
    if (keys.empty())
        return;
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_obj_group\nWHERE og_group_key IN(" +
                            JoinWithCommaSpace(keys) + L")" + m_settings.StatementTerminator());
}

std::shared_ptr<IObjGroupTable> MakeObjGroupTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjGroupTable, ObjGroupTable>(args);
}

}  // namespace Orvalin::Dao

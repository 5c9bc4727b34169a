#include "DaoLib/Objects/ObjObjectTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The type keys of the objects that a name search finds, in the order the
// search lists them.
constexpr const wchar_t* NameSearchTypeKeys = L"1, 3, 2, 5, 6, 7, 8, 9, 13, 18, 26, 27, 28, 29, 30, 31, 32, 21, 22, 20";

std::wstring Text(const wchar_t* column, const std::wstring& value)
{
    RequireFitsColumn(L"vq_obj_object", column, value);
    return std::wstring(column) + L" = '" + EscapeSqlQuotes(value) + L"'";
}

std::wstring Integer(const wchar_t* column, std::int32_t value)
{
    return std::wstring(column) + L" = " + std::to_wstring(value);
}

// The full updates set every column but that of their condition, each item
// indented by four blanks.
std::wstring Indented(std::vector<std::wstring> items)
{
    for (auto& item : items)
        item.insert(0, L"    ");
    return JoinWithCommaSpace(items);
}

std::wstring NameIs(const std::wstring& name)
{
    return WhereUpperEquals(L"oo_name", name);
}

std::wstring KeyIs(const wchar_t* column, std::int32_t key)
{
    return L"WHERE " + Integer(column, key);
}

}  // namespace

ObjObjectTable::ObjObjectTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

IObjObjectTable::Rows ObjObjectTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<ObjObjectTableRow>(m_statement, L"SELECT " + ColumnListOf<ObjObjectTableRow>() + L"\nFROM " +
                                                               m_prefix + L"vq_obj_object\n" + condition +
                                                               m_terminator);
}

bool ObjObjectTable::Update(const std::wstring& assignments, const std::wstring& condition)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_prefix + L"vq_obj_object SET " + assignments + L" " + condition + m_terminator);
}

bool ObjObjectTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_prefix + L"vq_obj_object " + condition + m_terminator);
}

// SQL Server and Db2 fill the key themselves, Teradata fills it for a NULL,
// Oracle takes it from the sequence, which is named without the schema
// prefix. SQL Server reads the new key back as the session's last identity;
// the others find the row by its name and type.
std::int32_t ObjObjectTable::Insert(const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey,
                                    std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                    std::int32_t targetKey)
{
    const DaoClassVariant variant = Variant();
    const MadeKey key = MadeKeyOf(variant, L"oo_obj_key", L"vq_obj_object_seq");
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_obj_object (" + key.column +
                            L"oo_name, oo_type_key, oo_group_key, oo_project_key, oo_schema, oo_active, "
                            L"oo_target_key) VALUES (" +
                            key.value + QuotedColumnText(L"vq_obj_object", L"oo_name", name) + L", " +
                            std::to_wstring(typeKey) + L", " + std::to_wstring(groupKey) + L", " +
                            std::to_wstring(projectKey) + L", " +
                            QuotedColumnText(L"vq_obj_object", L"oo_schema", schema) + L", " +
                            QuotedColumnText(L"vq_obj_object", L"oo_active", active) + L", " +
                            std::to_wstring(targetKey) + L")" + m_terminator);
    const std::wstring keyQuery = variant == DaoClassVariant::SqlServer
                                      ? L"SELECT @@IDENTITY" + m_terminator
                                      : L"SELECT oo_obj_key FROM " + m_prefix + L"vq_obj_object " + NameIs(name) +
                                            L" AND oo_type_key = " + std::to_wstring(typeKey) + m_terminator;
    return ReadBackKey(*m_statement, keyQuery);
}

IObjObjectTable::Rows ObjObjectTable::GetAll()
{
    return MakeRdbmsRowSet<ObjObjectTableRow>(m_statement, L"SELECT " + ColumnListOf<ObjObjectTableRow>() + L"\nFROM " +
                                                               m_prefix + L"vq_obj_object" + m_terminator);
}

IObjObjectTable::Rows ObjObjectTable::GetByObjKey(std::int32_t objKey)
{
    return Select(KeyIs(L"oo_obj_key", objKey));
}

IObjObjectTable::Rows ObjObjectTable::GetByName(const std::wstring& name)
{
    return Select(NameIs(name));
}

IObjObjectTable::Rows ObjObjectTable::GetByNames(const std::vector<std::wstring>& names)
{
    if (names.empty())
        return std::make_shared<EmptyRowSet<ObjObjectTableRow>>();
    std::vector<std::wstring> uppers;
    uppers.reserve(names.size());
    for (const std::wstring& name : names)
        uppers.push_back(L"UPPER(" + QuoteSqlString(name) + L")");
    return Select(L"WHERE UPPER(oo_name) IN (" + JoinWithCommaSpace(uppers) + L")");
}

IObjObjectTable::Rows ObjObjectTable::GetByTypeKey(std::int32_t typeKey)
{
    return Select(KeyIs(L"oo_type_key", typeKey));
}

IObjObjectTable::Rows ObjObjectTable::GetByTypeKeys(const std::vector<std::int32_t>& typeKeys)
{
    if (typeKeys.empty())
        return std::make_shared<EmptyRowSet<ObjObjectTableRow>>();
    const auto keys = ToWStrings(typeKeys);
    return Select(L"WHERE oo_type_key IN (" + JoinStrings(keys.begin() + 1, keys.end(), keys.front(), L",") + L")");
}

IObjObjectTable::Rows ObjObjectTable::GetByGroupKey(std::int32_t groupKey)
{
    return Select(KeyIs(L"oo_group_key", groupKey));
}

IObjObjectTable::Rows ObjObjectTable::GetByProjectKey(std::int32_t projectKey)
{
    return Select(KeyIs(L"oo_project_key", projectKey));
}

IObjObjectTable::Rows ObjObjectTable::GetByTargetKey(std::int32_t targetKey)
{
    return Select(KeyIs(L"oo_target_key", targetKey));
}

// The text's own wildcards stay wildcards; its case meets the names as the
// database's collation has it.
IObjObjectTable::Rows ObjObjectTable::GetByNameContaining(const std::wstring& text)
{
    return Select(L"WHERE oo_name LIKE '%" + EscapeSqlQuotes(text) + L"%' AND oo_type_key IN (" + NameSearchTypeKeys +
                  L")");
}

IObjObjectTable::Rows ObjObjectTable::GetByTypeKeysOrderedByName(const std::vector<std::int32_t>& typeKeys)
{
    if (typeKeys.empty())
        return std::make_shared<EmptyRowSet<ObjObjectTableRow>>();
    return Select(L"WHERE oo_type_key IN (" + JoinWithCommaSpace(ToWStrings(typeKeys)) + L") ORDER BY oo_name");
}

// The outer joins leave the counted key NULL for a target that no object
// uses, so such a target counts 0, as does a target that does not exist.
std::int32_t ObjObjectTable::CountObjectsUsingTarget(const std::wstring& connectionName, const std::wstring& targetName)
{
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(oo_target_key)\nFROM " + m_prefix + L"vq_dbc_target\nLEFT JOIN " +
                                 m_prefix + L"vq_obj_object ON dt_target_key = oo_target_key\nLEFT JOIN " + m_prefix +
                                 L"vq_dbc_connect ON dc_obj_key = dt_connect_key\nWHERE UPPER(dt_name) = UPPER('" +
                                 EscapeSqlQuotes(targetName) + L"')\nAND UPPER(dc_name) = UPPER('" +
                                 EscapeSqlQuotes(connectionName) + L"')\nGROUP BY dt_target_key" + m_terminator,
                             0);
}

std::int32_t ObjObjectTable::CountConnections()
{
    return QueryIntegerValue(
        *m_statement, L"SELECT COUNT(*) FROM " + m_prefix + L"vq_obj_object WHERE oo_type_key = 11" + m_terminator, 0);
}

bool ObjObjectTable::UpdateByObjKey(std::int32_t objKey, const std::wstring& name, std::int32_t typeKey,
                                    std::int32_t groupKey, std::int32_t projectKey, const std::wstring& schema,
                                    const std::wstring& active, std::int32_t targetKey)
{
    return Update(
        Indented({Text(L"oo_name", name), Integer(L"oo_type_key", typeKey), Integer(L"oo_group_key", groupKey),
                  Integer(L"oo_project_key", projectKey), Text(L"oo_schema", schema), Text(L"oo_active", active),
                  Integer(L"oo_target_key", targetKey)}),
        KeyIs(L"oo_obj_key", objKey));
}

bool ObjObjectTable::UpdateByName(const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey,
                                  std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                  std::int32_t targetKey)
{
    return Update(Indented({Integer(L"oo_type_key", typeKey), Integer(L"oo_group_key", groupKey),
                            Integer(L"oo_project_key", projectKey), Text(L"oo_schema", schema),
                            Text(L"oo_active", active), Integer(L"oo_target_key", targetKey)}),
                  NameIs(name));
}

bool ObjObjectTable::UpdateByTypeKey(std::int32_t typeKey, const std::wstring& name, std::int32_t groupKey,
                                     std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                     std::int32_t targetKey)
{
    return Update(
        Indented({Text(L"oo_name", name), Integer(L"oo_group_key", groupKey), Integer(L"oo_project_key", projectKey),
                  Text(L"oo_schema", schema), Text(L"oo_active", active), Integer(L"oo_target_key", targetKey)}),
        KeyIs(L"oo_type_key", typeKey));
}

bool ObjObjectTable::UpdateByGroupKey(std::int32_t groupKey, const std::wstring& name, std::int32_t typeKey,
                                      std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                      std::int32_t targetKey)
{
    return Update(
        Indented({Text(L"oo_name", name), Integer(L"oo_type_key", typeKey), Integer(L"oo_project_key", projectKey),
                  Text(L"oo_schema", schema), Text(L"oo_active", active), Integer(L"oo_target_key", targetKey)}),
        KeyIs(L"oo_group_key", groupKey));
}

bool ObjObjectTable::UpdateByProjectKey(std::int32_t projectKey, const std::wstring& name, std::int32_t typeKey,
                                        std::int32_t groupKey, const std::wstring& schema, const std::wstring& active,
                                        std::int32_t targetKey)
{
    return Update(
        Indented({Text(L"oo_name", name), Integer(L"oo_type_key", typeKey), Integer(L"oo_group_key", groupKey),
                  Text(L"oo_schema", schema), Text(L"oo_active", active), Integer(L"oo_target_key", targetKey)}),
        KeyIs(L"oo_project_key", projectKey));
}

bool ObjObjectTable::UpdateByTargetKey(std::int32_t targetKey, const std::wstring& name, std::int32_t typeKey,
                                       std::int32_t groupKey, std::int32_t projectKey, const std::wstring& schema,
                                       const std::wstring& active)
{
    return Update(
        Indented({Text(L"oo_name", name), Integer(L"oo_type_key", typeKey), Integer(L"oo_group_key", groupKey),
                  Integer(L"oo_project_key", projectKey), Text(L"oo_schema", schema), Text(L"oo_active", active)}),
        KeyIs(L"oo_target_key", targetKey));
}

bool ObjObjectTable::UpdateNameByObjKey(std::int32_t objKey, const std::wstring& name)
{
    return Update(Text(L"oo_name", name), KeyIs(L"oo_obj_key", objKey));
}

bool ObjObjectTable::UpdateByObjKeyWithActiveFlag(std::int32_t objKey, const std::wstring& name, std::int32_t typeKey,
                                                  std::int32_t groupKey, std::int32_t projectKey,
                                                  const std::wstring& schema, bool active, std::int32_t targetKey)
{
    return Update(JoinWithCommaSpace({Text(L"oo_name", name), Integer(L"oo_type_key", typeKey),
                                      Integer(L"oo_group_key", groupKey), Integer(L"oo_project_key", projectKey),
                                      Text(L"oo_schema", schema), Text(L"oo_active", active ? L"Y" : L"N"),
                                      Integer(L"oo_target_key", targetKey)}),
                  KeyIs(L"oo_obj_key", objKey));
}

void ObjObjectTable::UpdateTargetKeyByObjKey(std::int32_t objKey, std::int32_t targetKey)
{
    Update(Integer(L"oo_target_key", targetKey), KeyIs(L"oo_obj_key", objKey));
}

void ObjObjectTable::UpdateNameByName(const std::wstring& name, const std::wstring& newName)
{
    Update(Text(L"oo_name", newName), NameIs(name));
}

bool ObjObjectTable::DeleteByObjKey(std::int32_t objKey)
{
    return Delete(KeyIs(L"oo_obj_key", objKey));
}

bool ObjObjectTable::DeleteByName(const std::wstring& name)
{
    return Delete(NameIs(name));
}

bool ObjObjectTable::DeleteByTypeKey(std::int32_t typeKey)
{
    return Delete(KeyIs(L"oo_type_key", typeKey));
}

bool ObjObjectTable::DeleteByGroupKey(std::int32_t groupKey)
{
    return Delete(KeyIs(L"oo_group_key", groupKey));
}

bool ObjObjectTable::DeleteByProjectKey(std::int32_t projectKey)
{
    return Delete(KeyIs(L"oo_project_key", projectKey));
}

bool ObjObjectTable::DeleteByTargetKey(std::int32_t targetKey)
{
    return Delete(KeyIs(L"oo_target_key", targetKey));
}

void ObjObjectTable::ResetTargetKeysOfConnection(std::int32_t connectionKey)
{
    m_statement->ExecDirect(
        L"UPDATE " + m_prefix + L"vq_obj_object\nSET oo_target_key = 0\nWHERE oo_target_key IN (\n" +
        L"    SELECT dt_target_key\n    FROM " + m_prefix + L"vq_dbc_target\n    WHERE dt_connect_key = " +
        std::to_wstring(connectionKey) + L"\n)" + m_terminator);
}

std::shared_ptr<IObjObjectTable> MakeObjObjectTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjObjectTable, ObjObjectTable>(args);
}

}  // namespace Orvalin::Dao

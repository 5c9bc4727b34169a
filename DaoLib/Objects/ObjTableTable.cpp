#include "DaoLib/Objects/ObjTableTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ObjTableTable::ObjTableTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

template <typename Row>
std::shared_ptr<IRowSet<Row>> ObjTableTable::Select(const std::wstring& tableName, const std::wstring& columnPrefix,
                                                    const std::wstring& condition)
{
    const auto bindings = [columnPrefix](Row& row) { return Row::GetColumnBindings(row, columnPrefix); };
    Row scratch;
    return MakeRdbmsRowSet<Row>(m_statement,
                                L"SELECT " + ColumnListOf(bindings(scratch)) + L"\nFROM " + m_prefix + tableName +
                                    L"\n" + condition + m_terminator,
                                bindings);
}

template <typename Row>
std::shared_ptr<IRowSet<Row>> ObjTableTable::SelectByObjKeys(const std::vector<std::int32_t>& objKeys,
                                                             const std::wstring& tableName,
                                                             const std::wstring& columnPrefix)
{
    if (objKeys.empty())
        return std::make_shared<EmptyRowSet<Row>>();
    std::vector<std::wstring> keys;
    keys.reserve(objKeys.size());
    for (const std::int32_t key : objKeys)
        keys.push_back(std::to_wstring(key));
    return Select<Row>(tableName, columnPrefix,
                       L"WHERE " + columnPrefix + L"_obj_key IN (" + JoinWithCommaSpace(keys) + L")");
}

std::shared_ptr<IRowSet<ObjTableScriptKeyProcedureKeyRow>> ObjTableTable::GetScriptKeyProcedureKeyByObjKeys(
    const std::vector<std::int32_t>& objKeys, const std::wstring& tableName, const std::wstring& columnPrefix)
{
    return SelectByObjKeys<ObjTableScriptKeyProcedureKeyRow>(objKeys, tableName, columnPrefix);
}

std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyRow>> ObjTableTable::GetBuildKeyUpdateKeyByObjKeys(
    const std::vector<std::int32_t>& objKeys, const std::wstring& tableName, const std::wstring& columnPrefix)
{
    return SelectByObjKeys<ObjTableBuildKeyUpdateKeyRow>(objKeys, tableName, columnPrefix);
}

std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyGetKeyRow>> ObjTableTable::GetBuildKeyUpdateKeyGetKeyByObjKeys(
    const std::vector<std::int32_t>& objKeys, const std::wstring& tableName, const std::wstring& columnPrefix)
{
    return SelectByObjKeys<ObjTableBuildKeyUpdateKeyGetKeyRow>(objKeys, tableName, columnPrefix);
}

std::shared_ptr<IRowSet<ObjTableScriptKeyProcedureKeyRow>> ObjTableTable::GetScriptKeyProcedureKeyByObjKey(
    std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix)
{
    return Select<ObjTableScriptKeyProcedureKeyRow>(
        tableName, columnPrefix, L"WHERE " + columnPrefix + L"_obj_key = " + std::to_wstring(objKey));
}

std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyRow>> ObjTableTable::GetBuildKeyUpdateKeyByObjKey(
    std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix)
{
    return Select<ObjTableBuildKeyUpdateKeyRow>(tableName, columnPrefix,
                                                L"WHERE " + columnPrefix + L"_obj_key = " + std::to_wstring(objKey));
}

std::shared_ptr<IRowSet<ObjTableBuildKeyUpdateKeyGetKeyRow>> ObjTableTable::GetBuildKeyUpdateKeyGetKeyByObjKey(
    std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix)
{
    return Select<ObjTableBuildKeyUpdateKeyGetKeyRow>(
        tableName, columnPrefix, L"WHERE " + columnPrefix + L"_obj_key = " + std::to_wstring(objKey));
}

std::shared_ptr<IRowSet<ObjTableTableRow>> ObjTableTable::GetByObjKey(std::int32_t objKey,
                                                                      const std::wstring& tableName,
                                                                      const std::wstring& columnPrefix)
{
    return Select<ObjTableTableRow>(tableName, columnPrefix,
                                    L"WHERE " + columnPrefix + L"_obj_key = " + std::to_wstring(objKey));
}

std::shared_ptr<IRowSet<ObjTableTableRow>> ObjTableTable::GetByTableName(const std::wstring& name,
                                                                         const std::wstring& tableName,
                                                                         const std::wstring& columnPrefix)
{
    return Select<ObjTableTableRow>(
        tableName, columnPrefix,
        L"WHERE UPPER(" + columnPrefix + L"_table_name) = UPPER('" + EscapeSqlQuotes(name) + L"')");
}

// One line per key given: "SET " before the first, ", " before the others.
std::optional<std::wstring> ObjTableTable::KeysUpdateText(std::int32_t objKey, const std::wstring& tableName,
                                                          const std::wstring& columnPrefix,
                                                          const KeyColumnValues& keys) const
{
    std::wstring sql = L"UPDATE " + m_prefix + tableName + L" ";
    bool first = true;
    for (const auto& [suffix, value] : keys) {
        if (!value)
            continue;
        sql += (first ? L"SET " : L", ") + columnPrefix + suffix + L" = " + std::to_wstring(*value) + L"\n";
        first = false;
    }
    if (first)
        return std::nullopt;
    return sql + L"WHERE " + columnPrefix + L"_obj_key = " + std::to_wstring(objKey);
}

void ObjTableTable::UpdateKeys(std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix,
                               const KeyColumnValues& keys)
{
    if (const auto sql = KeysUpdateText(objKey, tableName, columnPrefix, keys))
        m_statement->ExecDirect(*sql + m_terminator);
}

void ObjTableTable::UpdateScriptKeyProcedureKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                        const std::wstring& columnPrefix,
                                                        std::optional<std::int32_t> scriptKey,
                                                        std::optional<std::int32_t> procedureKey)
{
    UpdateKeys(objKey, tableName, columnPrefix, {{L"_script_key", scriptKey}, {L"_procedure_key", procedureKey}});
}

void ObjTableTable::UpdateBuildKeyUpdateKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                    const std::wstring& columnPrefix,
                                                    std::optional<std::int32_t> buildKey,
                                                    std::optional<std::int32_t> updateKey)
{
    UpdateKeys(objKey, tableName, columnPrefix, {{L"_build_key", buildKey}, {L"_update_key", updateKey}});
}

void ObjTableTable::UpdateBuildKeyUpdateKeyGetKeyByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                          const std::wstring& columnPrefix,
                                                          std::optional<std::int32_t> buildKey,
                                                          std::optional<std::int32_t> updateKey,
                                                          std::optional<std::int32_t> getKey)
{
    UpdateKeys(objKey, tableName, columnPrefix,
               {{L"_build_key", buildKey}, {L"_update_key", updateKey}, {L"_get_key", getKey}});
}

std::shared_ptr<IObjTableTable> MakeObjTableTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjTableTable, ObjTableTable>(args);
}

}  // namespace Orvalin::Dao

/*
 * Reads the columns of one object from the column table of its type. Table name and column prefix
 * both come from the type key, and one binding function supplies the names in the SELECT as well
 * as the targets for the fetched rows, so the two cannot drift apart.
 */
#include "DaoLib/Columns/BasicColumnInfo.h"

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

BasicColumnInfo::BasicColumnInfo(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<BasicColumnInfoRow>> BasicColumnInfo::GetByObjKey(std::int32_t objKey,
                                                                          std::int32_t objectTypeKey)
{
    const std::wstring columnPrefix = MetaColumnPrefix(objectTypeKey);
    const std::wstring tableName = MetaColumnTableName(objectTypeKey);
    // Captures the type key by value, so the function does not depend on this call's parameters
    // after the return.
    const auto bindings = [objectTypeKey](BasicColumnInfoRow& row) {
        return BasicColumnInfoRow::GetColumnBindings(row, objectTypeKey);
    };
    // Needed only to get column names out of the bindings; the row set is given the function, not
    // bindings to this local.
    BasicColumnInfoRow scratch;
    return MakeRdbmsRowSet<BasicColumnInfoRow>(
        m_statement,
        L"SELECT " + ColumnListOf(bindings(scratch)) + L"\nFROM " + m_prefix + tableName + L"\nWHERE " + columnPrefix +
            L"_obj_key = " + std::to_wstring(objKey) + L"\nORDER BY " + columnPrefix + L"_order" + m_terminator,
        bindings);
}

std::shared_ptr<IBasicColumnInfo> MakeBasicColumnInfo(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::BasicColumnInfo, BasicColumnInfo>(args);
}

}  // namespace Orvalin::Dao

#pragma once
// The column rows of a source mapping beside the definitions of the parent
// object's columns they belong to, in the parent's column order, with the
// object type of the object each row's source table names. The same
// statements on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingWithParentColJoin {
public:
    virtual ~ISourceMappingWithParentColJoin() = default;
    // The parent's column table (without the schema prefix) and its column
    // prefix ("dc") name the parent columns; only those with a row in the
    // mapping come.
    virtual std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> GetColumnsWithParentColumns(
        const std::wstring& parentColumnTable, const std::wstring& parentColumnPrefix,
        std::int32_t sourceMappingKey) = 0;
    // The rows of every mapping of that name, in any letter case, whose parent
    // is of the object type; `unused` is not read.
    virtual std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> GetColumnsWithParentColumnsByName(
        std::int32_t unused, std::int32_t parentObjectType, const std::wstring& sourceMappingName) = 0;
};

class SourceMappingWithParentColJoin : public ISourceMappingWithParentColJoin {
public:
    SourceMappingWithParentColJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                   std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> GetColumnsWithParentColumns(
        const std::wstring& parentColumnTable, const std::wstring& parentColumnPrefix,
        std::int32_t sourceMappingKey) override;
    std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> GetColumnsWithParentColumnsByName(
        std::int32_t unused, std::int32_t parentObjectType, const std::wstring& sourceMappingName) override;

private:
    // "SELECT <select list>\nFROM <prefix><table>\n" + `joinsAndCondition` +
    // "ORDER BY <column prefix>_order" and the terminator.
    std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> Select(const std::wstring& table,
                                                                       const std::wstring& columnPrefix,
                                                                       const std::wstring& joinsAndCondition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

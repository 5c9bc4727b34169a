#pragma once
// The column settings of a source mapping put onto the columns of its parent
// object (apply) and taken off again (clear): source table and column,
// transformation, join settings and the manual-join flag, in the object's
// column table. The RDBMS classes part in the search for "MANUAL_JOIN;" and
// in how texts are cut and joined.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

class ISourceMappingParentColTable {
public:
    virtual ~ISourceMappingParentColTable() = default;
    // Every column of the object loses its source settings; the source
    // strategy only where it is a join column of the object's own table, and
    // the attributes one "MANUAL_JOIN;". False when no column changed.
    virtual bool ClearSourceMapping(std::int32_t objectType, std::int32_t objectKey) = 0;
    // Each column of the object that a column of the mapping feeds takes its
    // settings; the mapping column's attributes are appended to the
    // column's own, and its source strategy comes only where it is a join
    // column of the object's own table. False when the mapping feeds none.
    virtual bool ApplySourceMapping(std::int32_t objectType, std::int32_t objectKey, std::int32_t sourceMappingKey) = 0;
};

class SourceMappingParentColTable : public ISourceMappingParentColTable {
public:
    SourceMappingParentColTable(const Rdbms::IRepositorySettings& settings,
                                std::shared_ptr<Rdbms::IStatement> statement);

    bool ClearSourceMapping(std::int32_t objectType, std::int32_t objectKey) override;
    bool ApplySourceMapping(std::int32_t objectType, std::int32_t objectKey, std::int32_t sourceMappingKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using SourceMappingParentColTableSqlServer = RdbmsClass<SourceMappingParentColTable, DaoClassVariant::SqlServer>;
using SourceMappingParentColTableDb2 = RdbmsClass<SourceMappingParentColTable, DaoClassVariant::Db2>;
using SourceMappingParentColTableTeradata = RdbmsClass<SourceMappingParentColTable, DaoClassVariant::Teradata>;
using SourceMappingParentColTableOracle = RdbmsClass<SourceMappingParentColTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

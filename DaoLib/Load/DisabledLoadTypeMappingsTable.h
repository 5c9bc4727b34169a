#pragma once
// The load types switched off per target RDBMS type and connection type:
// rows of vq_table_attributes of kind 'Y' with a negative object key, which
// belong to no object. The set is replaced as a whole: DeleteAll, then AddAll.
#include <cstdint>
#include <memory>
#include <vector>

#include "CommonLib/LoadTypeMappings.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

// A mapping row: target RDBMS type, connection type, the code the load-type
// mapping table gives (-1 for none), load type.
DisabledLoadTypeMappingsTableRow MakeDisabledLoadTypeMappingsTableRow(std::int32_t targetType,
                                                                      std::int32_t connectionType,
                                                                      std::int32_t mappingCode, std::int32_t loadType);

class IDisabledLoadTypeMappingsTable {
public:
    virtual ~IDisabledLoadTypeMappingsTable() = default;
    virtual std::shared_ptr<IRowSet<DisabledLoadTypeMappingsTableRow>> List() = 0;
    // One statement for all rows, numbered -1, -2, ... in vector order; an
    // empty vector runs nothing. Fails with "Can't add disabled load type
    // mappings" when the database reports that nothing was inserted.
    virtual void AddAll(const std::vector<DisabledLoadTypeMappingsTableRow>& rows) = 0;
    virtual void DeleteAll() = 0;
};

// The listing and the deletion are the same everywhere; the multi-row insert
// takes the form of the class's RDBMS.
class DisabledLoadTypeMappingsTable : public IDisabledLoadTypeMappingsTable {
public:
    DisabledLoadTypeMappingsTable(const Rdbms::IRepositorySettings& settings,
                                  std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<DisabledLoadTypeMappingsTableRow>> List() override;
    void AddAll(const std::vector<DisabledLoadTypeMappingsTableRow>& rows) override;
    void DeleteAll() override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using DisabledLoadTypeMappingsTableSqlServer = RdbmsClass<DisabledLoadTypeMappingsTable, DaoClassVariant::SqlServer>;
using DisabledLoadTypeMappingsTableDb2 = RdbmsClass<DisabledLoadTypeMappingsTable, DaoClassVariant::Db2>;
using DisabledLoadTypeMappingsTableTeradata = RdbmsClass<DisabledLoadTypeMappingsTable, DaoClassVariant::Teradata>;
using DisabledLoadTypeMappingsTableOracle = RdbmsClass<DisabledLoadTypeMappingsTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

namespace Orvalin {

// Every entry of the load-type mapping table, marked unavailable where the
// repository's disabled mappings list it.
std::vector<LoadTypeMappingRecord> ListLoadTypeMappings(Dao::IDisabledLoadTypeMappingsTable& disabled);

}  // namespace Orvalin

#pragma once
// What the utilities need of the repository table of disabled load-type
// mappings. The data-access library reads that table through its own
// IDisabledLoadTypeMappingsTable and hands the rows on through this source
// (ListLoadTypeMappings in DaoLib/Load/DisabledLoadTypeMappingsTable.h).
#include <cstdint>
#include <memory>

namespace Orvalin::Dao {

struct DisabledLoadTypeMappingRow {
    int32_t targetRdbmsType = 0;
    int32_t connectionType = 0;
    int32_t secondField = 0;
    int32_t loadType = 0;
};

// Forward-only rows of one list call.
class IDisabledLoadTypeMappingsRowSet {
public:
    virtual ~IDisabledLoadTypeMappingsRowSet() = default;
    // Fills the next row; false at the end.
    virtual bool Next(DisabledLoadTypeMappingRow& row) = 0;
};

// The statement arguments of the data-access layer (connection, statement
// options) are that layer's own; callers hand them through untouched.
class IStatementArguments {
public:
    virtual ~IStatementArguments() = default;
};

class IDisabledLoadTypeMappingsSource {
public:
    virtual ~IDisabledLoadTypeMappingsSource() = default;
    // All disabled mappings.
    virtual std::unique_ptr<IDisabledLoadTypeMappingsRowSet> List(const IStatementArguments* arguments) = 0;
};

}  // namespace Orvalin::Dao

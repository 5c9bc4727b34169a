#pragma once
// The data type mapping set of a connection: vq_dbc_connect joined with the
// vq_meta_wizard_set row that dc_wizard_set_key names. The same SQL on every
// RDBMS.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IDataTypeMappingByConnectionJoin {
public:
    virtual ~IDataTypeMappingByConnectionJoin() = default;
    // The key of the connection's mapping set; -1 when there is no such
    // connection, when it names no set, or when the set it names is gone.
    virtual std::int32_t GetDataTypeMappingSetKey(std::int32_t connectionKey) = 0;
};

class DataTypeMappingByConnectionJoin : public IDataTypeMappingByConnectionJoin {
public:
    DataTypeMappingByConnectionJoin(const Rdbms::IRepositorySettings& settings,
                                    std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t GetDataTypeMappingSetKey(std::int32_t connectionKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

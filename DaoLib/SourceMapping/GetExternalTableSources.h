#pragma once
// The external sources of load tables (object type 8) or of retro-copy tables
// (21 and 22): the source tables their columns name, with the connection and
// the file and script details of each table, for tables that load through a
// connection other than a given one and other than any target's. One class
// for every RDBMS; only Oracle leaves out the test for an empty source table.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class IGetExternalTableSources {
public:
    virtual ~IGetExternalTableSources() = default;
    // Each distinct source per table of the kind (every table for key 0);
    // std::logic_error "Invalid object type" for a type other than 8, 21 and
    // 22, before anything is sent. Retro-copy rows carry no load type, file
    // or script name, and script key 0.
    virtual std::shared_ptr<IRowSet<GetExternalTableSourceRow>> GetSources(std::int32_t objectKey,
                                                                           std::int32_t objectType,
                                                                           std::int32_t excludedConnectionKey) = 0;
};

class GetExternalTableSources : public IGetExternalTableSources {
public:
    GetExternalTableSources(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetExternalTableSourceRow>> GetSources(std::int32_t objectKey, std::int32_t objectType,
                                                                   std::int32_t excludedConnectionKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

#pragma once
// Dimensions of OLAP cubes, vq_olap_cube_dim, each tied to its cube by
// ocd_obj_key and to its OLAP dimension (vq_olap_dim) by ocd_dim_key. The
// same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class IOlapCubeDimTable {
public:
    virtual ~IOlapCubeDimTable() = default;
    virtual std::shared_ptr<IRowSet<OlapCubeDimTableRow>> ListByObject(std::int32_t cubeKey) = 0;
    // The cube dimension of that name of the named cube and OLAP dimension;
    // every name matches in any letter case.
    virtual std::shared_ptr<IRowSet<OlapCubeDimTableRow>> GetByNames(const std::wstring& cubeName,
                                                                     const std::wstring& dimensionName,
                                                                     const std::wstring& cubeDimensionName) = 0;
};

class OlapCubeDimTable : public IOlapCubeDimTable {
public:
    OlapCubeDimTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<OlapCubeDimTableRow>> ListByObject(std::int32_t cubeKey) override;
    std::shared_ptr<IRowSet<OlapCubeDimTableRow>> GetByNames(const std::wstring& cubeName,
                                                             const std::wstring& dimensionName,
                                                             const std::wstring& cubeDimensionName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

#pragma once
// Hierarchies of cube dimensions, vq_cube_hie, each tied to its cube by
// ch_obj_key and to its cube dimension by ch_dim_key. The same SQL on every
// RDBMS.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class ICubeHieTable {
public:
    virtual ~ICubeHieTable() = default;
    // The hierarchies of the cube whose name is LIKE the given pattern ("%"
    // and "_" keep their meaning), of the given cube dimension only when a
    // key is given.
    virtual std::shared_ptr<IRowSet<CubeHieTableRow>> GetByName(std::int32_t cubeKey, const std::wstring& name,
                                                                std::optional<std::int32_t> cubeDimensionKey) = 0;
};

class CubeHieTable : public ICubeHieTable {
public:
    CubeHieTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<CubeHieTableRow>> GetByName(std::int32_t cubeKey, const std::wstring& name,
                                                        std::optional<std::int32_t> cubeDimensionKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

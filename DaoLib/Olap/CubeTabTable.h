#pragma once
// Cubes, vq_cube_tab, keyed by the cube's object key ct_obj_key. The same SQL
// on every RDBMS.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class ICubeTabTable {
public:
    virtual ~ICubeTabTable() = default;
    virtual std::shared_ptr<IRowSet<CubeTabTableRow>> GetByObject(std::int32_t cubeKey) = 0;
    // The rows of every key given, in the order the table gives them; no keys
    // send nothing.
    virtual std::shared_ptr<IRowSet<CubeTabTableRow>> GetByObjects(const std::vector<std::int32_t>& cubeKeys) = 0;
    // Writes the keys that are given; the others keep their values. With no
    // key given nothing is sent.
    virtual void UpdateKeys(std::int32_t cubeKey, std::optional<std::int32_t> connectionKey,
                            std::optional<std::int32_t> databaseKey, std::optional<std::int32_t> sourceKey) = 0;
};

class CubeTabTable : public ICubeTabTable {
public:
    CubeTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<CubeTabTableRow>> GetByObject(std::int32_t cubeKey) override;
    std::shared_ptr<IRowSet<CubeTabTableRow>> GetByObjects(const std::vector<std::int32_t>& cubeKeys) override;
    void UpdateKeys(std::int32_t cubeKey, std::optional<std::int32_t> connectionKey,
                    std::optional<std::int32_t> databaseKey, std::optional<std::int32_t> sourceKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

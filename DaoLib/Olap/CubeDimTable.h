#pragma once
// Dimensions of cubes, vq_cube_dim, each tied to its cube by cd_obj_key. The
// same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class ICubeDimTable {
public:
    virtual ~ICubeDimTable() = default;
    virtual std::shared_ptr<IRowSet<CubeDimTableRow>> ListByObject(std::int32_t cubeKey) = 0;
    // The dimensions of the cube whose name is LIKE the given pattern ("%"
    // and "_" keep their meaning).
    virtual std::shared_ptr<IRowSet<CubeDimTableRow>> GetByName(std::int32_t cubeKey, const std::wstring& name) = 0;
    // Gives each dimension of the cube with that name (in any letter case),
    // as its source dimension, the smallest key of the dimensions of that
    // name of the listed cubes, or NULL when none of them has one. The list
    // holds decimal cube keys separated by "," and nothing else; any other
    // list, the empty one included, fails with "Invalid cube key list" before
    // a statement is sent.
    virtual void UpdateSourceDimKey(const std::wstring& sourceCubeKeys, std::int32_t cubeKey,
                                    const std::wstring& name) = 0;
};

class CubeDimTable : public ICubeDimTable {
public:
    CubeDimTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<CubeDimTableRow>> ListByObject(std::int32_t cubeKey) override;
    std::shared_ptr<IRowSet<CubeDimTableRow>> GetByName(std::int32_t cubeKey, const std::wstring& name) override;
    void UpdateSourceDimKey(const std::wstring& sourceCubeKeys, std::int32_t cubeKey,
                            const std::wstring& name) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

#pragma once
// Actions of OLAP cubes, vq_olap_cube_act, each tied to its cube by
// oca_obj_key. The same SQL on every RDBMS.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class IOlapCubeActTable {
public:
    virtual ~IOlapCubeActTable() = default;
    // The action of that name of the named cube; both names match in any
    // letter case.
    virtual std::shared_ptr<IRowSet<OlapCubeActTableRow>> GetByNames(const std::wstring& cubeName,
                                                                     const std::wstring& actionName) = 0;
};

class OlapCubeActTable : public IOlapCubeActTable {
public:
    OlapCubeActTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<OlapCubeActTableRow>> GetByNames(const std::wstring& cubeName,
                                                             const std::wstring& actionName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

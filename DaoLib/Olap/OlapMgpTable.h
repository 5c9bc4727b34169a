#pragma once
// Measure groups of OLAP cubes, vq_olap_mgp, each tied to its cube by
// om_obj_key. The same SQL on every RDBMS.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class IOlapMgpTable {
public:
    virtual ~IOlapMgpTable() = default;
    // The measure group of that name of the named cube; both names match in any
    // letter case.
    virtual std::shared_ptr<IRowSet<OlapMgpTableRow>> GetByNames(const std::wstring& cubeName,
                                                                 const std::wstring& measureGroupName) = 0;
};

class OlapMgpTable : public IOlapMgpTable {
public:
    OlapMgpTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<OlapMgpTableRow>> GetByNames(const std::wstring& cubeName,
                                                         const std::wstring& measureGroupName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

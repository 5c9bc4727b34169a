#pragma once
// Hierarchies of OLAP dimensions, vq_olap_dim_hie, each tied to its OLAP
// dimension (vq_olap_dim) by odh_obj_key. The same SQL on every RDBMS.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class IOlapDimHieTable {
public:
    virtual ~IOlapDimHieTable() = default;
    // The hierarchy of that name of the OLAP dimension with that name and
    // source table; every name matches in any letter case.
    virtual std::shared_ptr<IRowSet<OlapDimHieTableRow>> GetByNames(const std::wstring& dimensionName,
                                                                    const std::wstring& sourceTable,
                                                                    const std::wstring& hierarchyName) = 0;
};

class OlapDimHieTable : public IOlapDimHieTable {
public:
    OlapDimHieTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<OlapDimHieTableRow>> GetByNames(const std::wstring& dimensionName,
                                                            const std::wstring& sourceTable,
                                                            const std::wstring& hierarchyName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

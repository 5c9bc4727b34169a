#pragma once
// Measures of OLAP measure groups, vq_olap_mgp_mea, each tied to the object
// that owns it by omm_obj_key and to its measure group (vq_olap_mgp) by
// omm_mgp_key.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class IOlapMgpMeaTable {
public:
    virtual ~IOlapMgpMeaTable() = default;
    // The measures of the object, each with the object's type and name.
    virtual std::shared_ptr<IRowSet<OlapMgpMeaObjObjectJoinRow>> ListByObject(std::int32_t objectKey) = 0;
    // The measure of that name in the named measure group of the named
    // object; every name matches in any letter case.
    virtual std::shared_ptr<IRowSet<OlapMgpMeaTableRow>> GetByNames(const std::wstring& objectName,
                                                                    const std::wstring& measureGroupName,
                                                                    const std::wstring& measureName) = 0;
};

// The measure-group and measure names are 4000-character columns, compared
// in the form of each RDBMS (Teradata that of Oracle).
class OlapMgpMeaTable : public IOlapMgpMeaTable {
public:
    OlapMgpMeaTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<OlapMgpMeaObjObjectJoinRow>> ListByObject(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<OlapMgpMeaTableRow>> GetByNames(const std::wstring& objectName,
                                                            const std::wstring& measureGroupName,
                                                            const std::wstring& measureName) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using OlapMgpMeaTableSqlServer = RdbmsClass<OlapMgpMeaTable, DaoClassVariant::SqlServer>;
using OlapMgpMeaTableDb2 = RdbmsClass<OlapMgpMeaTable, DaoClassVariant::Db2>;
using OlapMgpMeaTableTeradata = RdbmsClass<OlapMgpMeaTable, DaoClassVariant::Teradata>;
using OlapMgpMeaTableOracle = RdbmsClass<OlapMgpMeaTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

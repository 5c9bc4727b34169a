#pragma once
// The saved versions of objects, vq_obj_versions: one row per version with its
// number, the object's key, name, type and target, a description and detail,
// when it was made and until when it is kept.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjVersionsTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjVersionsTableRow>>;

    virtual ~IObjVersionsTable() = default;
    // Made now by the database's clock, kept until midnight of the given day.
    virtual void Insert(std::int32_t versionNo, std::int32_t objKey, const std::wstring& objName,
                        std::int32_t objTypeKey, const std::wstring& description, const std::wstring& detail,
                        std::int32_t keepYear, std::int32_t keepMonth, std::int32_t keepDay,
                        std::int32_t targetKey) = 0;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    // The rows of the highest version number among the versions of that name
    // (any case) and type.
    virtual Rows GetLatestByNameAndType(const std::wstring& objName, std::int32_t objTypeKey) = 0;
};

// The statements are the same on every RDBMS but the insert's clock and the
// way it writes the keep-until date.
class ObjVersionsTable : public IObjVersionsTable {
public:
    ObjVersionsTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t versionNo, std::int32_t objKey, const std::wstring& objName, std::int32_t objTypeKey,
                const std::wstring& description, const std::wstring& detail, std::int32_t keepYear,
                std::int32_t keepMonth, std::int32_t keepDay, std::int32_t targetKey) override;
    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetLatestByNameAndType(const std::wstring& objName, std::int32_t objTypeKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjVersionsTableSqlServer = RdbmsClass<ObjVersionsTable, DaoClassVariant::SqlServer>;
using ObjVersionsTableDb2 = RdbmsClass<ObjVersionsTable, DaoClassVariant::Db2>;
using ObjVersionsTableTeradata = RdbmsClass<ObjVersionsTable, DaoClassVariant::Teradata>;
using ObjVersionsTableOracle = RdbmsClass<ObjVersionsTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

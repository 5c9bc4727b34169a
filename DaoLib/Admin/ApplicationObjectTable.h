#pragma once
// The objects of an installed application, vq_app_obj: the application's
// key, the object's name and its action text. A list is added in one
// statement.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

ApplicationObjectTableRow MakeApplicationObjectTableRow(std::int32_t applicationKey, const std::wstring& object,
                                                        const std::wstring& action);

class IApplicationObjectTable {
public:
    virtual ~IApplicationObjectTable() = default;
    // One statement for the whole list, however long; an empty list runs
    // nothing. A NULL text is written as ''; a NULL key fails with "Can't
    // access null object" before anything runs. Fails with "Can't add
    // application objects" when the database reports that nothing was added.
    virtual void InsertAll(const std::vector<ApplicationObjectTableRow>& rows) = 0;
};

// The multi-row insert takes the form of the class's RDBMS.
class ApplicationObjectTable : public IApplicationObjectTable {
public:
    ApplicationObjectTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void InsertAll(const std::vector<ApplicationObjectTableRow>& rows) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ApplicationObjectTableSqlServer = RdbmsClass<ApplicationObjectTable, DaoClassVariant::SqlServer>;
using ApplicationObjectTableDb2 = RdbmsClass<ApplicationObjectTable, DaoClassVariant::Db2>;
using ApplicationObjectTableTeradata = RdbmsClass<ApplicationObjectTable, DaoClassVariant::Teradata>;
using ApplicationObjectTableOracle = RdbmsClass<ApplicationObjectTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

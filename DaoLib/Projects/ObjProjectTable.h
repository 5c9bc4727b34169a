#pragma once
// The projects, vq_obj_project: one row per project with its key (chosen by
// the caller), its description (the project's name), an active flag and the
// date it was made.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/ListingTypes.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjProjectTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjProjectTableRow>>;

    virtual ~IObjProjectTable() = default;
    // Made now by the database's clock.
    virtual void Insert(std::int32_t projectKey, const std::wstring& description, bool active) = 0;
    // By key in the given order; by description without one.
    virtual Rows GetAll(const std::optional<SortOrder>& order) = 0;
    // The description as stored, case and blanks included.
    virtual Rows GetByDescription(const std::wstring& description) = 0;
    // The active projects of that description (any case, outer blanks
    // ignored) that belong to no group.
    virtual Rows GetUngroupedActiveByDescription(const std::wstring& description) = 0;
    // Sets each row's project active or not, as the row's flag says.
    virtual void UpdateActiveFlags(const std::vector<ObjProjectTableRow>& rows) = 0;
    // Deletes the projects only; their memberships and group pairs stay.
    virtual void DeleteByProjectKeys(const std::vector<ObjProjectTableRow>& rows) = 0;
};

// The statements are the same on every RDBMS but the insert's clock and the
// Teradata search for an ungrouped project, which trims the stored name only.
class ObjProjectTable : public IObjProjectTable {
public:
    ObjProjectTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t projectKey, const std::wstring& description, bool active) override;
    Rows GetAll(const std::optional<SortOrder>& order) override;
    Rows GetByDescription(const std::wstring& description) override;
    Rows GetUngroupedActiveByDescription(const std::wstring& description) override;
    void UpdateActiveFlags(const std::vector<ObjProjectTableRow>& rows) override;
    void DeleteByProjectKeys(const std::vector<ObjProjectTableRow>& rows) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    Rows Select(const std::wstring& rest);
    void SetActive(const std::vector<std::wstring>& keys, bool active);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjProjectTableSqlServer = RdbmsClass<ObjProjectTable, DaoClassVariant::SqlServer>;
using ObjProjectTableDb2 = RdbmsClass<ObjProjectTable, DaoClassVariant::Db2>;
using ObjProjectTableTeradata = RdbmsClass<ObjProjectTable, DaoClassVariant::Teradata>;
using ObjProjectTableOracle = RdbmsClass<ObjProjectTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

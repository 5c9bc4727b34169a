#pragma once
// The groups of projects, vq_obj_group: one row per group with its key (chosen
// by the caller), its description (the group's name), flags, purpose and who
// made and changed it when. Also lists the objects, jobs and parameters that
// lie in the projects of a group.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/ListingTypes.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjGroupTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjGroupTableRow>>;

    // Option bits of ListMembers.
    enum MemberListOptions : std::uint8_t {
        NoMemberListOptions = 0,
        ActiveProjectsOnly = 1,
        ExcludeIndexes = 2,
        ExcludeDimensionViews = 4,
        ExcludeProceduresAndScripts = 8,
    };

    virtual ~IObjGroupTable() = default;
    // Made now by the database's clock, with both documentation flags set.
    virtual void Insert(std::int32_t groupKey, const std::wstring& description, bool active,
                        std::int32_t createUserKey) = 0;
    // The table-like objects in the projects of the group of that name (any
    // case), by object name; an object in two of its projects comes twice.
    virtual std::vector<ObjectKeyTypeName> ListTableObjectsByGroupName(const std::wstring& groupName) = 0;
    // The objects, jobs (type key 50) and parameters (key 0, type key 53) in
    // the project and/or the projects of the group; a key of 0 or less
    // leaves that condition out. Any exclusion leaves out jobs and parameters.
    virtual std::vector<ObjectKeyTypeName> ListMembers(std::int32_t groupKey, std::int32_t projectKey,
                                                       std::uint8_t options) = 0;
    // By key in the given order; by description without one.
    virtual Rows GetAll(const std::optional<SortOrder>& order) = 0;
    virtual Rows GetByGroupKey(std::int32_t groupKey) = 0;
    // The description as stored, case and blanks included.
    virtual Rows GetByDescription(const std::wstring& description) = 0;
    virtual void UpdateActiveFlags(const std::vector<ObjGroupTableRow>& rows) = 0;
    // False when no group has the key.
    virtual bool Update(std::int32_t groupKey, const std::wstring& description, const std::wstring& purpose,
                        std::int32_t modifyUserKey, bool userDocumentation, bool technicalDocumentation) = 0;
    // Deletes the groups only; their project pairs stay.
    virtual void DeleteByGroupKeys(const std::vector<ObjGroupTableRow>& rows) = 0;
};

// The statements are the same on every RDBMS but the clock of the insert and
// the update.
class ObjGroupTable : public IObjGroupTable {
public:
    ObjGroupTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t groupKey, const std::wstring& description, bool active,
                std::int32_t createUserKey) override;
    std::vector<ObjectKeyTypeName> ListTableObjectsByGroupName(const std::wstring& groupName) override;
    std::vector<ObjectKeyTypeName> ListMembers(std::int32_t groupKey, std::int32_t projectKey,
                                               std::uint8_t options) override;
    Rows GetAll(const std::optional<SortOrder>& order) override;
    Rows GetByGroupKey(std::int32_t groupKey) override;
    Rows GetByDescription(const std::wstring& description) override;
    void UpdateActiveFlags(const std::vector<ObjGroupTableRow>& rows) override;
    bool Update(std::int32_t groupKey, const std::wstring& description, const std::wstring& purpose,
                std::int32_t modifyUserKey, bool userDocumentation, bool technicalDocumentation) override;
    void DeleteByGroupKeys(const std::vector<ObjGroupTableRow>& rows) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    Rows Select(const std::wstring& rest);
    void SetActive(const std::vector<std::wstring>& keys, bool active);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjGroupTableSqlServer = RdbmsClass<ObjGroupTable, DaoClassVariant::SqlServer>;
using ObjGroupTableDb2 = RdbmsClass<ObjGroupTable, DaoClassVariant::Db2>;
using ObjGroupTableTeradata = RdbmsClass<ObjGroupTable, DaoClassVariant::Teradata>;
using ObjGroupTableOracle = RdbmsClass<ObjGroupTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

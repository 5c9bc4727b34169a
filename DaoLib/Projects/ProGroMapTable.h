#pragma once
// The projects of each group, vq_pro_gro_map: pairs of a group key and a
// project key. A project may lie in several groups.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IProGroMapTable {
public:
    using Rows = std::shared_ptr<IRowSet<ProGroMapTableRow>>;

    virtual ~IProGroMapTable() = default;
    virtual void Insert(std::int32_t groupKey, std::int32_t projectKey) = 0;
    virtual Rows GetAll() = 0;
    virtual Rows GetByGroupKeyAndProjectKey(std::int32_t groupKey, std::int32_t projectKey) = 0;
    // The pairs of the group whose project has that name (any case).
    virtual Rows GetByGroupKeyAndProjectName(std::int32_t groupKey, const std::wstring& projectName) = 0;
    // The pairs whose group and project have those names (any case).
    virtual Rows GetByGroupNameAndProjectName(const std::wstring& groupName, const std::wstring& projectName) = 0;
    // A row with both keys deletes exactly that pair; a row with only a
    // project key (group key 0) takes the project out of every group, one
    // with only a group key empties the group; a row of two zeros does
    // nothing.
    virtual void DeleteByProjectKeysAndGroupKeys(const std::vector<ProGroMapTableRow>& rows) = 0;
};

class ProGroMapTable : public IProGroMapTable {
public:
    ProGroMapTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                   std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t groupKey, std::int32_t projectKey) override;
    Rows GetAll() override;
    Rows GetByGroupKeyAndProjectKey(std::int32_t groupKey, std::int32_t projectKey) override;
    Rows GetByGroupKeyAndProjectName(std::int32_t groupKey, const std::wstring& projectName) override;
    Rows GetByGroupNameAndProjectName(const std::wstring& groupName, const std::wstring& projectName) override;
    void DeleteByProjectKeysAndGroupKeys(const std::vector<ProGroMapTableRow>& rows) override;

private:
    Rows Select(const std::wstring& rest);
    void Delete(const std::wstring& condition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

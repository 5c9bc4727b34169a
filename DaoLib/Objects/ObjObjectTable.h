#pragma once
// The object registry, vq_obj_object: one row per repository object with its
// key, name, type, group, project, schema, active flag and target.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjObjectTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjObjectTableRow>>;

    virtual ~IObjObjectTable() = default;
    // The key the database gave the new object, or -1 when it cannot be read back.
    virtual std::int32_t Insert(const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey,
                                std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                std::int32_t targetKey) = 0;
    virtual Rows GetAll() = 0;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    virtual Rows GetByName(const std::wstring& name) = 0;
    // The rows of every name, compared as GetByName compares one, in the
    // order the table gives them; no names send nothing.
    virtual Rows GetByNames(const std::vector<std::wstring>& names) = 0;
    virtual Rows GetByTypeKey(std::int32_t typeKey) = 0;
    virtual Rows GetByTypeKeys(const std::vector<std::int32_t>& typeKeys) = 0;
    virtual Rows GetByGroupKey(std::int32_t groupKey) = 0;
    virtual Rows GetByProjectKey(std::int32_t projectKey) = 0;
    virtual Rows GetByTargetKey(std::int32_t targetKey) = 0;
    virtual Rows GetByNameContaining(const std::wstring& text) = 0;
    virtual Rows GetByTypeKeysOrderedByName(const std::vector<std::int32_t>& typeKeys) = 0;
    virtual std::int32_t CountObjectsUsingTarget(const std::wstring& connectionName,
                                                 const std::wstring& targetName) = 0;
    virtual std::int32_t CountConnections() = 0;
    // The updates and deletes that answer with a flag return false when no
    // row was touched.
    virtual bool UpdateByObjKey(std::int32_t objKey, const std::wstring& name, std::int32_t typeKey,
                                std::int32_t groupKey, std::int32_t projectKey, const std::wstring& schema,
                                const std::wstring& active, std::int32_t targetKey) = 0;
    virtual bool UpdateByName(const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey,
                              std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                              std::int32_t targetKey) = 0;
    virtual bool UpdateByTypeKey(std::int32_t typeKey, const std::wstring& name, std::int32_t groupKey,
                                 std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                 std::int32_t targetKey) = 0;
    virtual bool UpdateByGroupKey(std::int32_t groupKey, const std::wstring& name, std::int32_t typeKey,
                                  std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                                  std::int32_t targetKey) = 0;
    virtual bool UpdateByProjectKey(std::int32_t projectKey, const std::wstring& name, std::int32_t typeKey,
                                    std::int32_t groupKey, const std::wstring& schema, const std::wstring& active,
                                    std::int32_t targetKey) = 0;
    virtual bool UpdateByTargetKey(std::int32_t targetKey, const std::wstring& name, std::int32_t typeKey,
                                   std::int32_t groupKey, std::int32_t projectKey, const std::wstring& schema,
                                   const std::wstring& active) = 0;
    virtual bool UpdateNameByObjKey(std::int32_t objKey, const std::wstring& name) = 0;
    virtual bool UpdateByObjKeyWithActiveFlag(std::int32_t objKey, const std::wstring& name, std::int32_t typeKey,
                                              std::int32_t groupKey, std::int32_t projectKey,
                                              const std::wstring& schema, bool active, std::int32_t targetKey) = 0;
    virtual void UpdateTargetKeyByObjKey(std::int32_t objKey, std::int32_t targetKey) = 0;
    virtual void UpdateNameByName(const std::wstring& name, const std::wstring& newName) = 0;
    virtual bool DeleteByObjKey(std::int32_t objKey) = 0;
    virtual bool DeleteByName(const std::wstring& name) = 0;
    virtual bool DeleteByTypeKey(std::int32_t typeKey) = 0;
    virtual bool DeleteByGroupKey(std::int32_t groupKey) = 0;
    virtual bool DeleteByProjectKey(std::int32_t projectKey) = 0;
    virtual bool DeleteByTargetKey(std::int32_t targetKey) = 0;
    // Detaches every object from the targets of the connection (its object key).
    virtual void ResetTargetKeysOfConnection(std::int32_t connectionKey) = 0;
};

// The statements are the same on every RDBMS but the insert, which leaves the
// key to the database in the form of the class's variant and reads it back.
class ObjObjectTable : public IObjObjectTable {
public:
    ObjObjectTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                   std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey, std::int32_t projectKey,
                        const std::wstring& schema, const std::wstring& active, std::int32_t targetKey) override;
    Rows GetAll() override;
    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetByName(const std::wstring& name) override;
    Rows GetByNames(const std::vector<std::wstring>& names) override;
    Rows GetByTypeKey(std::int32_t typeKey) override;
    Rows GetByTypeKeys(const std::vector<std::int32_t>& typeKeys) override;
    Rows GetByGroupKey(std::int32_t groupKey) override;
    Rows GetByProjectKey(std::int32_t projectKey) override;
    Rows GetByTargetKey(std::int32_t targetKey) override;
    Rows GetByNameContaining(const std::wstring& text) override;
    Rows GetByTypeKeysOrderedByName(const std::vector<std::int32_t>& typeKeys) override;
    std::int32_t CountObjectsUsingTarget(const std::wstring& connectionName, const std::wstring& targetName) override;
    std::int32_t CountConnections() override;
    bool UpdateByObjKey(std::int32_t objKey, const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey,
                        std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                        std::int32_t targetKey) override;
    bool UpdateByName(const std::wstring& name, std::int32_t typeKey, std::int32_t groupKey, std::int32_t projectKey,
                      const std::wstring& schema, const std::wstring& active, std::int32_t targetKey) override;
    bool UpdateByTypeKey(std::int32_t typeKey, const std::wstring& name, std::int32_t groupKey, std::int32_t projectKey,
                         const std::wstring& schema, const std::wstring& active, std::int32_t targetKey) override;
    bool UpdateByGroupKey(std::int32_t groupKey, const std::wstring& name, std::int32_t typeKey,
                          std::int32_t projectKey, const std::wstring& schema, const std::wstring& active,
                          std::int32_t targetKey) override;
    bool UpdateByProjectKey(std::int32_t projectKey, const std::wstring& name, std::int32_t typeKey,
                            std::int32_t groupKey, const std::wstring& schema, const std::wstring& active,
                            std::int32_t targetKey) override;
    bool UpdateByTargetKey(std::int32_t targetKey, const std::wstring& name, std::int32_t typeKey,
                           std::int32_t groupKey, std::int32_t projectKey, const std::wstring& schema,
                           const std::wstring& active) override;
    bool UpdateNameByObjKey(std::int32_t objKey, const std::wstring& name) override;
    bool UpdateByObjKeyWithActiveFlag(std::int32_t objKey, const std::wstring& name, std::int32_t typeKey,
                                      std::int32_t groupKey, std::int32_t projectKey, const std::wstring& schema,
                                      bool active, std::int32_t targetKey) override;
    void UpdateTargetKeyByObjKey(std::int32_t objKey, std::int32_t targetKey) override;
    void UpdateNameByName(const std::wstring& name, const std::wstring& newName) override;
    bool DeleteByObjKey(std::int32_t objKey) override;
    bool DeleteByName(const std::wstring& name) override;
    bool DeleteByTypeKey(std::int32_t typeKey) override;
    bool DeleteByGroupKey(std::int32_t groupKey) override;
    bool DeleteByProjectKey(std::int32_t projectKey) override;
    bool DeleteByTargetKey(std::int32_t targetKey) override;
    void ResetTargetKeysOfConnection(std::int32_t connectionKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    Rows Select(const std::wstring& condition);
    bool Update(const std::wstring& assignments, const std::wstring& condition);
    bool Delete(const std::wstring& condition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjObjectTableSqlServer = RdbmsClass<ObjObjectTable, DaoClassVariant::SqlServer>;
using ObjObjectTableDb2 = RdbmsClass<ObjObjectTable, DaoClassVariant::Db2>;
using ObjObjectTableTeradata = RdbmsClass<ObjObjectTable, DaoClassVariant::Teradata>;
using ObjObjectTableOracle = RdbmsClass<ObjObjectTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

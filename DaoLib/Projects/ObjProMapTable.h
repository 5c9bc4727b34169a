#pragma once
// Project membership, vq_obj_pro_map: which objects, jobs and parameters
// belong to which project.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/ListingTypes.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjProMapTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjProMapTableRow>>;

    virtual ~IObjProMapTable() = default;
    // Writes every value given; at least one is needed, else std::runtime_error
    // "Supply either object key, job key or parameter name".
    virtual void Insert(std::int32_t projectKey, const std::optional<std::int32_t>& objKey,
                        const std::optional<std::int32_t>& jobKey,
                        const std::optional<std::wstring>& parameterName) = 0;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    virtual Rows GetByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey) = 0;
    virtual Rows GetByProjectKeyAndJobKey(std::int32_t projectKey, std::int32_t jobKey) = 0;
    // The parameter name in any case.
    virtual Rows GetByProjectKeyAndParameterName(std::int32_t projectKey, const std::wstring& parameterName) = 0;
    virtual std::int32_t CountByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey) = 0;
    // The table-like objects of the project of that name (any case), by name.
    virtual std::vector<ObjectKeyTypeName> ListTableObjectsByProjectName(const std::wstring& projectName) = 0;
    virtual void DeleteByObjKey(std::int32_t objKey) = 0;
    virtual void DeleteByJobKey(std::int32_t jobKey) = 0;
    // The parameter name in any case.
    virtual void DeleteByParameterName(const std::wstring& parameterName) = 0;
    virtual void DeleteByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey) = 0;
};

class ObjProMapTable : public IObjProMapTable {
public:
    ObjProMapTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t projectKey, const std::optional<std::int32_t>& objKey,
                const std::optional<std::int32_t>& jobKey, const std::optional<std::wstring>& parameterName) override;
    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey) override;
    Rows GetByProjectKeyAndJobKey(std::int32_t projectKey, std::int32_t jobKey) override;
    Rows GetByProjectKeyAndParameterName(std::int32_t projectKey, const std::wstring& parameterName) override;
    std::int32_t CountByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey) override;
    std::vector<ObjectKeyTypeName> ListTableObjectsByProjectName(const std::wstring& projectName) override;
    void DeleteByObjKey(std::int32_t objKey) override;
    void DeleteByJobKey(std::int32_t jobKey) override;
    void DeleteByParameterName(const std::wstring& parameterName) override;
    void DeleteByProjectKeyAndObjKey(std::int32_t projectKey, std::int32_t objKey) override;

private:
    Rows Select(const std::wstring& condition);
    void Delete(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

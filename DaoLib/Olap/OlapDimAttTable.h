#pragma once
// Attributes of OLAP dimensions, vq_olap_dim_att, each tied to its dimension
// object by oda_obj_key and to its source columns (rows of
// vq_olap_dim_att_src) by the name, key and value column keys. The same SQL
// on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

// Names match in any letter case. The updates change nothing, and fail
// nothing, for an attribute key that no attribute has.
class IOlapDimAttTable {
public:
    virtual ~IOlapDimAttTable() = default;
    // The attributes of the object, each with the object's type and name.
    virtual std::shared_ptr<IRowSet<OlapDimAttObjObjectJoinRow>> ListByObject(std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<OlapDimAttTableRow>> GetByObjectAndName(const std::wstring& objectName,
                                                                            const std::wstring& attributeName) = 0;
    // The attribute of the OLAP dimension with that name and source table.
    virtual std::shared_ptr<IRowSet<OlapDimAttTableRow>> GetByDimensionAndName(const std::wstring& dimensionName,
                                                                               const std::wstring& sourceTable,
                                                                               const std::wstring& attributeName) = 0;
    // Each sets one column key of the attribute to the key of its own source
    // row that reads the named column; to NULL when it has none.
    virtual void UpdateNameColumnKey(const std::wstring& columnName, std::int32_t attributeKey) = 0;
    virtual void UpdateKeyColumnKey(const std::wstring& columnName, std::int32_t attributeKey) = 0;
    virtual void UpdateValueColumnKey(const std::wstring& columnName, std::int32_t attributeKey) = 0;
    virtual void UpdateOrderByAttributeKey(std::int32_t orderByAttributeKey, std::int32_t attributeKey) = 0;
};

class OlapDimAttTable : public IOlapDimAttTable {
public:
    OlapDimAttTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<OlapDimAttObjObjectJoinRow>> ListByObject(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<OlapDimAttTableRow>> GetByObjectAndName(const std::wstring& objectName,
                                                                    const std::wstring& attributeName) override;
    std::shared_ptr<IRowSet<OlapDimAttTableRow>> GetByDimensionAndName(const std::wstring& dimensionName,
                                                                       const std::wstring& sourceTable,
                                                                       const std::wstring& attributeName) override;
    void UpdateNameColumnKey(const std::wstring& columnName, std::int32_t attributeKey) override;
    void UpdateKeyColumnKey(const std::wstring& columnName, std::int32_t attributeKey) override;
    void UpdateValueColumnKey(const std::wstring& columnName, std::int32_t attributeKey) override;
    void UpdateOrderByAttributeKey(std::int32_t orderByAttributeKey, std::int32_t attributeKey) override;

private:
    void UpdateColumnKey(const wchar_t* keyColumn, const std::wstring& columnName, std::int32_t attributeKey);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

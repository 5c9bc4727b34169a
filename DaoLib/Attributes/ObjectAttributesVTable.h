#pragma once
// The versioned copies of object attribute values, vq_object_attributes_v:
// any number of rows per object key and attribute type, one per version. The
// JSON is read back up to 4000 characters; a longer value is refused.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AttributeRows.h"

namespace Orvalin::Dao {

class IObjectAttributesVTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ObjectAttributesVTableRow>>;

    virtual ~IObjectAttributesVTable() = default;
    // Every version row of the object and type (compared exactly).
    virtual RowSet GetByKeyAndType(std::int32_t objectKey, const std::wstring& attributeType) = 0;
    // Sets the version number and the JSON of every version row of the object
    // and type. False when there is none.
    virtual bool Update(std::int32_t objectKey, std::int32_t versionNumber, const std::wstring& attributeType,
                        const std::wstring& valuesJson) = 0;
    // Deletes every version row of the object and type; false when there is none.
    virtual bool Delete(std::int32_t objectKey, const std::wstring& attributeType) = 0;
};

// The same statements on every RDBMS.
class ObjectAttributesVTable : public IObjectAttributesVTable {
public:
    ObjectAttributesVTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetByKeyAndType(std::int32_t objectKey, const std::wstring& attributeType) override;
    bool Update(std::int32_t objectKey, std::int32_t versionNumber, const std::wstring& attributeType,
                const std::wstring& valuesJson) override;
    bool Delete(std::int32_t objectKey, const std::wstring& attributeType) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

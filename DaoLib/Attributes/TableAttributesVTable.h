#pragma once
// The versioned copies of attribute rows, vq_table_attributes_v: an attribute
// row with the version number it was copied under.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class ITableAttributesVTable {
public:
    using Rows = std::shared_ptr<IRowSet<TableAttributesVTableRow>>;
    // Texts, indicators or values 1 to 12.
    using Texts = std::array<std::wstring, 12>;
    using Values = std::array<std::int32_t, 12>;

    virtual ~ITableAttributesVTable() = default;
    // Every versioned row of the object.
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    // Gives every versioned row of the object, of every version and type,
    // these values; false when the object has none.
    virtual bool UpdateByObjKey(std::int32_t objKey, std::int32_t versionNo, const std::wstring& attributeType,
                                const Texts& texts, const Texts& indicators, const Values& values) = 0;
    // Removes the object's versioned rows of every version; false when it had none.
    virtual bool DeleteByObjKey(std::int32_t objKey) = 0;
};

class TableAttributesVTable : public ITableAttributesVTable {
public:
    TableAttributesVTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetByObjKey(std::int32_t objKey) override;
    bool UpdateByObjKey(std::int32_t objKey, std::int32_t versionNo, const std::wstring& attributeType,
                        const Texts& texts, const Texts& indicators, const Values& values) override;
    bool DeleteByObjKey(std::int32_t objKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

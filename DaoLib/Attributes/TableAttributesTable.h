#pragma once
// Attribute rows of objects, vq_table_attributes: per object key and
// attribute type, twelve texts, twelve indicators and twelve integers whose
// meaning the type gives. Object key 0 with type "M" is the repository's
// general-purpose row; type "N" rows refer to UI configurations.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class ITableAttributesTable {
public:
    // The 36 value columns; only those with a value are written.
    using OptionalColumns = TableAttributesOptionalColumnValues;
    using Rows = std::shared_ptr<IRowSet<TableAttributesTableRow>>;

    virtual ~ITableAttributesTable() = default;
    virtual void Insert(std::int32_t objKey, const std::wstring& attributeType, const OptionalColumns& values) = 0;
    // Writes the general-purpose row, making it when it is missing; without
    // indicator 6 an existing row keeps its own and a new one has none.
    // std::runtime_error when the repository holds more than one such row.
    virtual void SaveGeneralAttributes(const std::wstring& text1, const std::wstring& text2, const std::wstring& text3,
                                       const std::wstring& text4, std::int32_t value1, std::int32_t value2,
                                       std::int32_t value3, const std::wstring& indicator1,
                                       const std::wstring& indicator2, const std::wstring& indicator3,
                                       const std::wstring& indicator4, const std::optional<std::wstring>& indicator6,
                                       const std::wstring& indicator7) = 0;
    // Copies every attribute row of the object into the versioned table.
    virtual void CopyToVersion(std::int32_t versionNo, std::int32_t objKey) = 0;
    virtual Rows GetByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType) = 0;
    // False when the object had no row of that type (nothing changed);
    // sends nothing, and gives true, when no column has a value.
    virtual bool UpdateByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType,
                                       const OptionalColumns& values) = 0;
    // False when the object had no row of that type (nothing changed).
    virtual bool UpdateText1ByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType,
                                            const std::wstring& text) = 0;
    // As SaveGeneralAttributes for the tenth text alone.
    virtual void SaveGeneralText10(const std::wstring& text) = 0;
    virtual void DeleteByObjKey(std::int32_t objKey) = 0;
    // False when the object had no row of that type.
    virtual bool DeleteByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType) = 0;
    // Whether an "N" row refers to the configuration of that key and kind
    // ("ConnectionProperties", "LoadTableProperties", "ColumnProperties",
    // exactly); no row refers to a configuration of another kind.
    virtual bool IsUiConfigurationInUse(std::int32_t configurationKey, const std::wstring& configurationType) = 0;
};

class TableAttributesTable : public ITableAttributesTable {
public:
    TableAttributesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                         std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t objKey, const std::wstring& attributeType, const OptionalColumns& values) override;
    void SaveGeneralAttributes(const std::wstring& text1, const std::wstring& text2, const std::wstring& text3,
                               const std::wstring& text4, std::int32_t value1, std::int32_t value2, std::int32_t value3,
                               const std::wstring& indicator1, const std::wstring& indicator2,
                               const std::wstring& indicator3, const std::wstring& indicator4,
                               const std::optional<std::wstring>& indicator6, const std::wstring& indicator7) override;
    void CopyToVersion(std::int32_t versionNo, std::int32_t objKey) override;
    Rows GetByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType) override;
    bool UpdateByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType,
                               const OptionalColumns& values) override;
    bool UpdateText1ByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType,
                                    const std::wstring& text) override;
    void SaveGeneralText10(const std::wstring& text) override;
    void DeleteByObjKey(std::int32_t objKey) override;
    bool DeleteByObjKeyAndType(std::int32_t objKey, const std::wstring& attributeType) override;
    bool IsUiConfigurationInUse(std::int32_t configurationKey, const std::wstring& configurationType) override;

private:
    // Whether the general-purpose row exists; more than one is an error.
    bool HasGeneralRow();

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

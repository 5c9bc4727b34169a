#pragma once
// The object types, vq_obj_type: one row per type with its codes, naming,
// storage defaults, position and options.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjTypeTable {
public:
    // Every column but the type key; only those with a value are written.
    using OptionalColumns = ObjTypeOptionalColumnValues;
    using Rows = std::shared_ptr<IRowSet<ObjTypeTableRow>>;

    virtual ~IObjTypeTable() = default;
    virtual void Insert(std::int32_t typeKey, const OptionalColumns& values) = 0;
    virtual Rows GetAll() = 0;
    // The types with a position above 0, by position; with a range, only the
    // type keys from its first to its second key.
    virtual Rows GetPositionedInKeyRange(const std::optional<std::pair<std::int32_t, std::int32_t>>& typeKeyRange) = 0;
    virtual Rows GetByTypeKey(std::int32_t typeKey) = 0;
    virtual Rows GetByTypeKeyAndClass(std::int32_t typeKey, wchar_t typeClass) = 0;
    virtual Rows GetByDescription(const std::wstring& description) = 0;
    // By position.
    virtual Rows GetByClass(wchar_t typeClass) = 0;
    // Sends nothing when no column has a value.
    virtual void UpdateByTypeKey(std::int32_t typeKey, const OptionalColumns& values) = 0;
};

class ObjTypeTable : public IObjTypeTable {
public:
    ObjTypeTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t typeKey, const OptionalColumns& values) override;
    Rows GetAll() override;
    Rows GetPositionedInKeyRange(const std::optional<std::pair<std::int32_t, std::int32_t>>& typeKeyRange) override;
    Rows GetByTypeKey(std::int32_t typeKey) override;
    Rows GetByTypeKeyAndClass(std::int32_t typeKey, wchar_t typeClass) override;
    Rows GetByDescription(const std::wstring& description) override;
    Rows GetByClass(wchar_t typeClass) override;
    void UpdateByTypeKey(std::int32_t typeKey, const OptionalColumns& values) override;

private:
    // rest follows the table name.
    Rows Select(const std::wstring& rest);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

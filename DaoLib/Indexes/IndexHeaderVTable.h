#pragma once
// Versioned index definitions: vq_index_header_v, copies of vq_index_header
// rows tagged with a version number. No operation filters on the version:
// each reaches the matching rows of every version. The same SQL on every
// RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Indexes/IndexHeaderTable.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// A version copy: the version number, then the columns of an index definition.
struct IndexHeaderVColumnValues {
    std::int32_t ih_version_no = 0;
    IndexHeaderColumnValues header;
};

// Keys and version numbers are supplied by the callers. Names and key types
// match in any letter case. The bool results are false when no row matched. A
// row set reads through the object's statement and is released before the
// next operation on the same object.
class IIndexHeaderVTable {
public:
    virtual ~IIndexHeaderVTable() = default;
    virtual bool Insert(const IndexHeaderVColumnValues& values) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByObjKey(std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByIndexKey(std::int32_t indexKey) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByIndexName(const std::wstring& indexName) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByKeyType(const std::wstring& keyType) = 0;
    // The updates write the version number first, then every column but
    // ih_obj_key and the condition's own column; values.header.ih_obj_key is
    // never written. Every matching row, of every version, gets the same values.
    virtual bool UpdateByObjKey(std::int32_t objectKey, const IndexHeaderVColumnValues& values) = 0;
    virtual bool UpdateByIndexKey(std::int32_t indexKey, const IndexHeaderVColumnValues& values) = 0;
    virtual bool UpdateByIndexName(const std::wstring& indexName, const IndexHeaderVColumnValues& values) = 0;
    virtual bool UpdateByKeyType(const std::wstring& keyType, const IndexHeaderVColumnValues& values) = 0;
    virtual bool DeleteByObjKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByIndexKey(std::int32_t indexKey) = 0;
    virtual bool DeleteByIndexName(const std::wstring& indexName) = 0;
    virtual bool DeleteByKeyType(const std::wstring& keyType) = 0;
};

class IndexHeaderVTable : public IIndexHeaderVTable {
public:
    IndexHeaderVTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool Insert(const IndexHeaderVColumnValues& values) override;
    std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByObjKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByIndexKey(std::int32_t indexKey) override;
    std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByIndexName(const std::wstring& indexName) override;
    std::shared_ptr<IRowSet<IndexHeaderVTableRow>> SelectByKeyType(const std::wstring& keyType) override;
    bool UpdateByObjKey(std::int32_t objectKey, const IndexHeaderVColumnValues& values) override;
    bool UpdateByIndexKey(std::int32_t indexKey, const IndexHeaderVColumnValues& values) override;
    bool UpdateByIndexName(const std::wstring& indexName, const IndexHeaderVColumnValues& values) override;
    bool UpdateByKeyType(const std::wstring& keyType, const IndexHeaderVColumnValues& values) override;
    bool DeleteByObjKey(std::int32_t objectKey) override;
    bool DeleteByIndexKey(std::int32_t indexKey) override;
    bool DeleteByIndexName(const std::wstring& indexName) override;
    bool DeleteByKeyType(const std::wstring& keyType) override;

protected:
    // Every RDBMS writes the same statements; the variant only names the class.
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<IndexHeaderVTableRow>> Select(const std::wstring& condition);
    bool Update(const IndexHeaderVColumnValues& values, std::initializer_list<std::wstring_view> leftOut,
                const std::wstring& condition);
    bool Delete(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using IndexHeaderVTableSqlServer = RdbmsClass<IndexHeaderVTable, DaoClassVariant::SqlServer>;
using IndexHeaderVTableDb2 = RdbmsClass<IndexHeaderVTable, DaoClassVariant::Db2>;
using IndexHeaderVTableTeradata = RdbmsClass<IndexHeaderVTable, DaoClassVariant::Teradata>;
using IndexHeaderVTableOracle = RdbmsClass<IndexHeaderVTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

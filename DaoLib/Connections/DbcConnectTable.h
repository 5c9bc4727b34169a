#pragma once
// The connections, vq_dbc_connect, and their version copies in
// vq_dbc_connect_v. A connection is identified by its key (the key of its
// object row) or by its name in any letter case.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IDbcConnectTable {
public:
    // Every column but the key and the name; Insert and Update write those
    // that hold a value.
    using OptionalColumns = DbcConnectOptionalColumnValues;
    using RowSet = std::shared_ptr<IRowSet<DbcConnectTableRow>>;

    virtual ~IDbcConnectTable() = default;
    // The caller supplies the key (its object row's key).
    virtual void Insert(std::int32_t key, const std::wstring& name, const OptionalColumns& columns) = 0;
    virtual RowSet SelectAll() = 0;
    virtual RowSet SelectByKey(std::int32_t key) = 0;
    virtual RowSet SelectByName(const std::wstring& name) = 0;
    // An empty set matches no connection.
    virtual RowSet SelectByTypes(const std::set<std::wstring>& types) = 0;
    virtual RowSet SelectByWizardSetKey(std::int32_t setKey) = 0;
    // Connections of the types D, O and M only.
    virtual RowSet SelectByNameAndDbType(const std::wstring& name, std::int32_t dbTypeIndicator) = 0;
    // Sorted by name; an empty list matches no connection.
    virtual RowSet SelectByTypesOrderByName(const std::vector<std::wstring>& types) = 0;
    virtual std::int32_t CountByWizardSetKey(std::int32_t setKey) = 0;
    // A first cut, dc_attributes LIKE '%DataWarehouse;%': a note or other
    // value holding that text matches too, so a caller keeps only the rows
    // whose attributes carry the mark as an item of their own
    // (MarksRepositoryConnection, CommonLib/AttributeItems.h).
    virtual RowSet SelectDataWarehouse() = 0;
    // Runs nothing when no optional column holds a value.
    virtual void Update(std::int32_t key, const OptionalColumns& columns) = 0;
    virtual void Rename(const std::wstring& currentName, const std::wstring& newName) = 0;
    virtual void CopyToVersion(std::int32_t versionNumber, std::int32_t key) = 0;
    // False when no connection used the set.
    virtual bool ClearWizardSetKey(std::int32_t setKey) = 0;
    virtual void Delete(std::int32_t key) = 0;
};

// The same statements on every RDBMS.
class DbcConnectTable : public IDbcConnectTable {
public:
    DbcConnectTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t key, const std::wstring& name, const OptionalColumns& columns) override;
    RowSet SelectAll() override;
    RowSet SelectByKey(std::int32_t key) override;
    RowSet SelectByName(const std::wstring& name) override;
    RowSet SelectByTypes(const std::set<std::wstring>& types) override;
    RowSet SelectByWizardSetKey(std::int32_t setKey) override;
    RowSet SelectByNameAndDbType(const std::wstring& name, std::int32_t dbTypeIndicator) override;
    RowSet SelectByTypesOrderByName(const std::vector<std::wstring>& types) override;
    std::int32_t CountByWizardSetKey(std::int32_t setKey) override;
    RowSet SelectDataWarehouse() override;
    void Update(std::int32_t key, const OptionalColumns& columns) override;
    void Rename(const std::wstring& currentName, const std::wstring& newName) override;
    void CopyToVersion(std::int32_t versionNumber, std::int32_t key) override;
    bool ClearWizardSetKey(std::int32_t setKey) override;
    void Delete(std::int32_t key) override;

private:
    RowSet Select(const std::wstring& filter);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

// The code of a stored connection's type: the first character of dc_type.
// Another tool may have left the column NULL or empty, which no type can be
// read from: that fails naming the connection and the column.
wchar_t StoredConnectionTypeCode(const DbcConnectTableRow& row);

}  // namespace Orvalin::Dao

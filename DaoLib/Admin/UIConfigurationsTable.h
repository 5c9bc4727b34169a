#pragma once
// The named UI configurations, vq_ui_config: a key, a name, a type, a
// description and the configuration itself as JSON text. Configurations are
// found by name in any letter case; the JSON is read only by the reads that
// ask for it and written only by UpdateByName.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IUIConfigurationsTable {
public:
    virtual ~IUIConfigurationsTable() = default;
    // Ordered by key, without the JSON.
    virtual std::shared_ptr<IRowSet<UIConfigurationsTableRow>> GetAll() = 0;
    // Two configurations whose names differ only in letter case make these fail.
    virtual std::optional<UIConfigurationsJsonTableRow> GetByNameWithJson(const std::wstring& name) = 0;
    virtual std::optional<UIConfigurationsTableRow> GetByName(const std::wstring& name) = 0;
    // Finds the configuration as the reads do, and sets its name to the given text.
    virtual void UpdateByName(const std::wstring& name, const std::wstring& type, const std::wstring& description,
                              const std::wstring& configurationJson) = 0;
    // A new row without JSON; the database makes the key.
    virtual void Insert(const std::wstring& name, const std::wstring& type, const std::wstring& description) = 0;
    // Leaves the JSON.
    virtual void Update(std::int32_t key, const std::wstring& name, const std::wstring& type,
                        const std::wstring& description) = 0;
    virtual void Delete(std::int32_t key) = 0;
};

// Only Oracle's insert differs: it takes the key from the table's sequence.
class UIConfigurationsTable : public IUIConfigurationsTable {
public:
    UIConfigurationsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                          std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<UIConfigurationsTableRow>> GetAll() override;
    std::optional<UIConfigurationsJsonTableRow> GetByNameWithJson(const std::wstring& name) override;
    std::optional<UIConfigurationsTableRow> GetByName(const std::wstring& name) override;
    void UpdateByName(const std::wstring& name, const std::wstring& type, const std::wstring& description,
                      const std::wstring& configurationJson) override;
    void Insert(const std::wstring& name, const std::wstring& type, const std::wstring& description) override;
    void Update(std::int32_t key, const std::wstring& name, const std::wstring& type,
                const std::wstring& description) override;
    void Delete(std::int32_t key) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    template <typename Row>
    std::optional<Row> SelectByName(const std::wstring& name);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using UIConfigurationsTableSqlServer = RdbmsClass<UIConfigurationsTable, DaoClassVariant::SqlServer>;
using UIConfigurationsTableDb2 = RdbmsClass<UIConfigurationsTable, DaoClassVariant::Db2>;
using UIConfigurationsTableTeradata = RdbmsClass<UIConfigurationsTable, DaoClassVariant::Teradata>;
using UIConfigurationsTableOracle = RdbmsClass<UIConfigurationsTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao

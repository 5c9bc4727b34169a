#pragma once
// Load tables, vq_load_tab: the repository's record of each table filled from
// a source. The same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

// Names and types match in any letter case.
class ILoadTabTable {
public:
    virtual ~ILoadTabTable() = default;
    virtual std::shared_ptr<IRowSet<LoadTabTableRow>> GetByKey(std::int32_t key) = 0;
    virtual std::shared_ptr<IRowSet<LoadTabTableRow>> GetByName(const std::wstring& name) = 0;
    // True only when exactly one load table has the name and type.
    virtual bool ExistsOnceByNameAndType(const std::wstring& name, const std::wstring& type) = 0;
    // The load tables with the name and type, both in any letter case.
    virtual std::int64_t CountByNameAndType(const std::wstring& name, const std::wstring& type) = 0;
    // The load tables that load through the connection object of that name.
    virtual std::int64_t CountByConnectionName(const std::wstring& connectionName) = 0;
    // Both texts are always written, an empty one as ''; nothing else changes.
    virtual void UpdateViewAndFromTable(std::int32_t key, const std::wstring& viewTable,
                                        const std::wstring& fromTable) = 0;
};

class LoadTabTable : public ILoadTabTable {
public:
    LoadTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<LoadTabTableRow>> GetByKey(std::int32_t key) override;
    std::shared_ptr<IRowSet<LoadTabTableRow>> GetByName(const std::wstring& name) override;
    bool ExistsOnceByNameAndType(const std::wstring& name, const std::wstring& type) override;
    std::int64_t CountByNameAndType(const std::wstring& name, const std::wstring& type) override;
    std::int64_t CountByConnectionName(const std::wstring& connectionName) override;
    void UpdateViewAndFromTable(std::int32_t key, const std::wstring& viewTable,
                                const std::wstring& fromTable) override;

private:
    std::shared_ptr<IRowSet<LoadTabTableRow>> Select(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

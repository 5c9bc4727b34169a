#pragma once
// vq_meta_tables: the repository's list of its own tables with their versions.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IMetaTablesTable {
public:
    virtual ~IMetaTablesTable() = default;
    // The rows of the name, in any case.
    virtual std::shared_ptr<IRowSet<MetaTablesTableRow>> GetByName(const std::wstring& name) = 0;
    // The rows stamped with a version later than `version`, by name.
    virtual std::shared_ptr<IRowSet<MetaTablesTableRow>> GetLaterThan(std::int32_t version) = 0;
};

class MetaTablesTable : public IMetaTablesTable {
public:
    MetaTablesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<MetaTablesTableRow>> GetByName(const std::wstring& name) override;
    std::shared_ptr<IRowSet<MetaTablesTableRow>> GetLaterThan(std::int32_t version) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

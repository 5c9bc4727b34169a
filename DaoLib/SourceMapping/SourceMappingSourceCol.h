#pragma once
// The source columns of the mappings of a name, each with the parent column
// it feeds and the type of the object its source table names. The same
// statement on every RDBMS.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingSourceCol {
public:
    virtual ~ISourceMappingSourceCol() = default;
    // A row per column of every mapping of the name, in any letter case; the
    // object type is that of the object whose name equals the source table
    // exactly, NULL when there is none.
    virtual std::shared_ptr<IRowSet<SourceMappingSourceColRow>> ListBySourceMappingName(
        const std::wstring& sourceMappingName) = 0;
};

class SourceMappingSourceCol : public ISourceMappingSourceCol {
public:
    SourceMappingSourceCol(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<SourceMappingSourceColRow>> ListBySourceMappingName(
        const std::wstring& sourceMappingName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao

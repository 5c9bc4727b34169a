#pragma once
// Versions of source-mapping columns: vq_source_mapping_col_v, the rows of vq_source_mapping_col
// with the version number first.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/VersionCopyTable.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingColVTable {
public:
    virtual ~ISourceMappingColVTable() = default;
    // The current rows of every mapping of the object, under the version.
    virtual void CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingColVTableRow>> GetVersion(std::int32_t versionNo) = 0;
};

class SourceMappingColVTable
    : public VersionCopyTable<ISourceMappingColVTable, SourceMappingColVTableRow, SourceMappingColTableRow> {
public:
    SourceMappingColVTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                           std::shared_ptr<Rdbms::IStatement> statement);

    void CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey) override;
};

}  // namespace Orvalin::Dao

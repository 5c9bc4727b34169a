#pragma once
// Versions of source-mapping headers: vq_source_mapping_tab_v, the rows of
// vq_source_mapping_tab with the version number first. A mapping keeps its
// key in every version.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/VersionCopyTable.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingTabVTable {
public:
    virtual ~ISourceMappingTabVTable() = default;
    // The current headers of the object, under the version.
    virtual void CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> GetVersion(std::int32_t versionNo) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> GetVersionForObject(std::int32_t versionNo,
                                                                                    std::int32_t parentObjKey) = 0;
    // The object's headers of every version.
    virtual std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> ListForObject(std::int32_t parentObjKey) = 0;
};

class SourceMappingTabVTable
    : public VersionCopyTable<ISourceMappingTabVTable, SourceMappingTabVTableRow, SourceMappingTabTableRow> {
public:
    SourceMappingTabVTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                           std::shared_ptr<Rdbms::IStatement> statement);

    void CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey) override;
    std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> GetVersionForObject(std::int32_t versionNo,
                                                                            std::int32_t parentObjKey) override;
    std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> ListForObject(std::int32_t parentObjKey) override;
};

}  // namespace Orvalin::Dao

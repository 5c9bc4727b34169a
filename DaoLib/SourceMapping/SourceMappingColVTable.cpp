/*
 * Snapshots an object's source-mapping column rows under a version number: this class supplies the
 * table name and the row filter, and the base class's CopyRows takes both from there.
 */
#include "DaoLib/SourceMapping/SourceMappingColVTable.h"

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

SourceMappingColVTable::SourceMappingColVTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : VersionCopyTable(std::move(prefixAndTerminator), std::move(statement), L"vq_source_mapping_col")
{}

// The rows of the object's current mappings, found through the current headers.
void SourceMappingColVTable::CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey)
{
    // Column rows hold a mapping key but no object key, hence the subquery. The headers must still
    // be in the live table when this runs: for object 7 without headers, the filter matches no
    // row.
    CopyRows(versionNo, L" WHERE smc_source_mapping_key IN\n(SELECT smt_source_mapping_key FROM " + Prefix() +
                            L"vq_source_mapping_tab WHERE smt_parent_obj_key = " + std::to_wstring(parentObjKey) +
                            L")");
}

std::shared_ptr<ISourceMappingColVTable> MakeSourceMappingColVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingColVTable, SourceMappingColVTable>(args);
}

}  // namespace Orvalin::Dao

/*
 * Copies the attribute rows of an object's source mappings to a version, by giving the
 * VersionCopyTable base the table name and a WHERE clause.
 */
#include "DaoLib/SourceMapping/SourceMappingAttVTable.h"

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

SourceMappingAttVTable::SourceMappingAttVTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : VersionCopyTable(std::move(prefixAndTerminator), std::move(statement), L"vq_source_mapping_att")
{}

// The rows of the object's current mappings, found through the current headers.
void SourceMappingAttVTable::CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey)
{
    // The rows are filtered by mapping key while the caller has an object key, so the headers
    // translate one to the other; an object without mappings copies nothing.
    CopyRows(versionNo, L" WHERE sma_source_mapping_key IN\n(SELECT smt_source_mapping_key FROM " + Prefix() +
                            L"vq_source_mapping_tab WHERE smt_parent_obj_key = " + std::to_wstring(parentObjKey) +
                            L")");
}

std::shared_ptr<ISourceMappingAttVTable> MakeSourceMappingAttVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingAttVTable, SourceMappingAttVTable>(args);
}

}  // namespace Orvalin::Dao

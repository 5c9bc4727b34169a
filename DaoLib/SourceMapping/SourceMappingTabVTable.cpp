/*
 * Copies the current source-mapping headers of one object into the version table and lists the
 * copies again, for one version or for all of them. The methods here build just the conditions;
 * VersionCopyTable holds the connection details and makes the statements around them.
 */
#include "DaoLib/SourceMapping/SourceMappingTabVTable.h"

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

SourceMappingTabVTable::SourceMappingTabVTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : VersionCopyTable(std::move(prefixAndTerminator), std::move(statement), L"vq_source_mapping_tab")
{}

void SourceMappingTabVTable::CopyToVersion(std::int32_t versionNo, std::int32_t parentObjKey)
{
    // The condition selects by parent, so one call takes all the object's headers along. It opens
    // with a space, unlike the conditions given to SelectCopies below.
    CopyRows(versionNo, L" WHERE smt_parent_obj_key = " + std::to_wstring(parentObjKey));
}

std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> SourceMappingTabVTable::GetVersionForObject(
    std::int32_t versionNo, std::int32_t parentObjKey)
{
    return SelectCopies(L"WHERE smt_version_no = " + std::to_wstring(versionNo) + L"\nAND smt_parent_obj_key = " +
                        std::to_wstring(parentObjKey));
}

std::shared_ptr<IRowSet<SourceMappingTabVTableRow>> SourceMappingTabVTable::ListForObject(std::int32_t parentObjKey)
{
    return SelectCopies(L"WHERE smt_parent_obj_key = " + std::to_wstring(parentObjKey));
}

std::shared_ptr<ISourceMappingTabVTable> MakeSourceMappingTabVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingTabVTable, SourceMappingTabVTable>(args);
}

}  // namespace Orvalin::Dao

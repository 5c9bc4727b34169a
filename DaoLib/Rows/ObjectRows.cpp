/*
 * Supplies the column bindings of the row types declared in the header by expanding the header's
 * column lists a second time, so a column's name, type and width are written down once. Two row
 * types serve tables that differ in their column prefix and use the prefixed macro; the artificial
 * key row draws on two prefixes at once and has its bindings written out. Two overloads tell
 * whether a project or group row is active, both through one flag test. None of the functions
 * written out here keeps state between calls.
 */
#include "DaoLib/Rows/ObjectRows.h"

#include "CommonLib/CaseCompare.h"

namespace Orvalin::Dao {

// Each line pairs a row type with the list that declared it in the header; naming another type's
// list would bind columns the type may not have. ColumnRelationshipStageColJoinRow takes its
// select-order list here, not its separate member list.
KEL_ROW_BINDINGS(ObjObjectTableRow, KEL_ROW_LIST_ObjObjectTableRow)
KEL_ROW_BINDINGS(TableAttributesTableRow, KEL_ROW_LIST_TableAttributesTableRow)
KEL_ROW_BINDINGS(TableJoinsTableRow, KEL_ROW_LIST_TableJoinsTableRow)
KEL_ROW_BINDINGS(JoinTabTableRow, KEL_ROW_LIST_JoinTabTableRow)
KEL_ROW_BINDINGS(JoinColTableRow, KEL_ROW_LIST_JoinColTableRow)
KEL_ROW_BINDINGS(JoinColTableSourceRow, KEL_ROW_LIST_JoinColTableSourceRow)
KEL_ROW_BINDINGS(ColumnRelationshipTableRow, KEL_ROW_LIST_ColumnRelationshipTableRow)
KEL_ROW_BINDINGS(HieHeaderTableRow, KEL_ROW_LIST_HieHeaderTableRow)
KEL_ROW_BINDINGS(HieLinkTableRow, KEL_ROW_LIST_HieLinkTableRow)
KEL_ROW_BINDINGS(ColumnRelationshipStageColJoinRow, KEL_ROW_LIST_ColumnRelationshipStageColJoinRow)
KEL_ROW_BINDINGS(DataVaultRelationshipJoinRow, KEL_ROW_LIST_DataVaultRelationshipJoinRow)
KEL_ROW_BINDINGS(StageColColumnRelationshipJoinRow, KEL_ROW_LIST_StageColColumnRelationshipJoinRow)
KEL_ROW_BINDINGS(FindDeprecatedObjectUsageJoinRow, KEL_ROW_LIST_FindDeprecatedObjectUsageJoinRow)
KEL_ROW_BINDINGS(ListObjectsAndProjectsJoinRow, KEL_ROW_LIST_ListObjectsAndProjectsJoinRow)
KEL_ROW_BINDINGS(ShortNameJoinRow, KEL_ROW_LIST_ShortNameJoinRow)
KEL_ROW_BINDINGS(MetaNamesTableRow, KEL_ROW_LIST_MetaNamesTableRow)
KEL_ROW_BINDINGS(ObjTypeTableRow, KEL_ROW_LIST_ObjTypeTableRow)
KEL_ROW_BINDINGS(ObjProMapTableRow, KEL_ROW_LIST_ObjProMapTableRow)
KEL_ROW_BINDINGS(ObjProjectTableRow, KEL_ROW_LIST_ObjProjectTableRow)
KEL_ROW_BINDINGS(ObjGroupTableRow, KEL_ROW_LIST_ObjGroupTableRow)
KEL_ROW_BINDINGS(ObjectKeyTypeNameRow, KEL_ROW_LIST_ObjectKeyTypeNameRow)
KEL_ROW_BINDINGS(ProjectMemberRow, KEL_ROW_LIST_ProjectMemberRow)
KEL_PREFIXED_ROW_BINDINGS(ObjColumnsTableRow, KEL_ROW_LIST_ObjColumnsTableRow)
KEL_ROW_BINDINGS(ObjCheckoutTableRow, KEL_ROW_LIST_ObjCheckoutTableRow)
KEL_ROW_BINDINGS(ObjVersionsTableRow, KEL_ROW_LIST_ObjVersionsTableRow)
KEL_ROW_BINDINGS(ProGroMapTableRow, KEL_ROW_LIST_ProGroMapTableRow)
KEL_PREFIXED_ROW_BINDINGS(ObjIndexColTableRow, KEL_ROW_LIST_ObjIndexColTableRow)
KEL_ROW_BINDINGS(TableAttributesVTableRow, KEL_ROW_LIST_TableAttributesVTableRow)
KEL_ROW_BINDINGS(SysColumnsTableRow, KEL_ROW_LIST_SysColumnsTableRow)
KEL_ROW_BINDINGS(MetaTabColsRowDb2, KEL_ROW_LIST_MetaTabColsRowDb2)
KEL_ROW_BINDINGS(MetaTabColsRowOracle, KEL_ROW_LIST_MetaTabColsRowOracle)
KEL_ROW_BINDINGS(MetaTabColsRowSqlServer, KEL_ROW_LIST_MetaTabColsRowSqlServer)
KEL_ROW_BINDINGS(MetaTabColsRowTeradata, KEL_ROW_LIST_MetaTabColsRowTeradata)

ColumnBindings ArtificialKeyJoinRow::GetColumnBindings(ArtificialKeyJoinRow& row, const std::wstring& headerPrefix,
                                                       const std::wstring& columnPrefix)
{
    // The prefix numbers in the list are positions in this brace list. Number 0 is headerPrefix,
    // used by artificial_seq; number 1 is columnPrefix, used by col_name and data_type. Swapping
    // the two would look for each column under the wrong table's prefix.
    ColumnBindingsBuilder builder(ColumnCount, {headerPrefix, columnPrefix});
    // Expands to one binding step per list entry, in list order, before the return. The entry
    // macro is handed neither the row nor the builder, so it relies on the local names row and
    // builder.
    KEL_ROW_LIST_ArtificialKeyJoinRow(KEL_ROW_BIND) return builder.Take();
}

namespace {

bool IsActiveFlag(const TextColumn& flag)
{
    // The whole text is compared, not its first letter: "y" matches, "Yes" and "N" do not.
    return EqualsIgnoreAsciiCase(Rdbms::ToWString(flag), L"Y");
}

}  // namespace

bool IsActive(const ObjProjectTableRow& row)
{
    return IsActiveFlag(row.op_active);
}

bool IsActive(const ObjGroupTableRow& row)
{
    return IsActiveFlag(row.og_active);
}

}  // namespace Orvalin::Dao

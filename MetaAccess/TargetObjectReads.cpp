#include "MetaAccess/TargetObjectReads.h"

#include "CommonLib/MetaSession.h"
#include "MetaAccess/MetaSqlText.h"

namespace Orvalin {
namespace {

constexpr std::size_t IndexNameWidth = 64;
constexpr std::size_t IndexOneCharacter = 1;
constexpr std::size_t IndexLongTextWidth = 4000;

// The flag of an index column row as the read of one index on a SQL Server
// target compares it.
const wchar_t* const kIncludeFlag = L"COALESCE(NULLIF(RTRIM(LTRIM(ic_include_flag)),''),'N')";

}  // namespace

IndexHeaderColumns::IndexHeaderColumns(MetaBoundColumns& bound, bool full)
{
    name = bound.AddText(IndexNameWidth);
    tableKey = bound.AddInteger();
    type = bound.AddText(IndexOneCharacter);
    keyType = bound.AddText(IndexOneCharacter);
    foreignFlag = bound.AddText(IndexOneCharacter);
    unique = bound.AddText(IndexOneCharacter);
    if (full) {
        tablespace = bound.AddText(IndexNameWidth);
        initial = bound.AddInteger();
        next = bound.AddInteger();
        minExtents = bound.AddInteger();
        maxExtents = bound.AddInteger();
        pctIncrease = bound.AddInteger();
        partitionType = bound.AddText(IndexOneCharacter);
        parallel = bound.AddInteger();
        clustered = bound.AddText(IndexOneCharacter);
        options = bound.AddText(IndexLongTextWidth);
        bufferPool = bound.AddText(IndexOneCharacter);
        pctFree = bound.AddInteger();
        hashBy = bound.AddText(IndexLongTextWidth);
        hashOrderBy = bound.AddText(IndexLongTextWidth);
        pctFree2 = bound.AddInteger();
        minPctUsed = bound.AddInteger();
        where = bound.AddText(IndexLongTextWidth);
    } else {
        partitionType = bound.AddText(IndexOneCharacter);
    }
    active = bound.AddText(IndexOneCharacter);
    count = active + 1;
}

CString IndexHeaderSql(bool full, const CString& condition, bool keyLast)
{
    CString sql = L"SELECT ";
    sql += L"ih_index_name, ih_obj_key";
    sql += L",ih_index_type, ih_key_type, ih_foreign_flag";
    if (full) {
        sql += L",ih_unique";
        sql += L",ih_tablespace, ih_initial_kb, ih_next_kb";
        sql += L",ih_min_extents, ih_max_extents, ih_pct_increase";
        sql += L",ih_partition_type, ih_parallel";
        sql += L",ih_clustered_ind, ih_index_options, ih_buffer_pool_ind, ih_pct_free";
        sql += L",ih_index_partition, ih_index_order_by";
        sql += L",ih_pct_free2, ih_min_pct_used";
        sql += L",ih_where ";
    } else {
        sql += L",ih_unique, ih_partition_type ";
    }
    sql += L",%VQCOALESCE%(ih_active,'N')";
    if (keyLast)
        sql += L", ih_index_key ";
    sql += L"FROM  " + MetaSchemaPrefix() + L"vq_index_header ";
    sql += L"WHERE ih_index_key " + condition + L" ";
    return SqlFunctionPlaceholders(sql, -1) + MetaStatementTerminator();
}

CString IndexColumnSql(std::int32_t indexKey, IndexColumnRows rows)
{
    CString sql = L"SELECT ic_column, ic_foreign_table, ic_foreign_column ";
    sql += L"FROM " + MetaSchemaPrefix() + L"vq_index_col ";
    sql += L"WHERE ic_index_key = " + std::to_wstring(indexKey) + L" ";
    if (rows != IndexColumnRows::All)
        sql += L"AND " + CString(kIncludeFlag) + (rows == IndexColumnRows::Included ? L" = 'Y' " : L" = 'N' ");
    return sql + L"ORDER BY ic_column_no " + MetaStatementTerminator();
}

CString IndexColumnsInSql(const CString& keys)
{
    const CString flag = kIncludeFlag;
    CString sql = L"SELECT ic_column, ic_foreign_table, ic_foreign_column, ic_index_key, ";
    sql += L"CASE WHEN " + flag + L" = 'N' THEN 1 ELSE 0 END, CASE WHEN " + flag + L" = 'Y' THEN 1 ELSE 0 END ";
    sql += L"FROM " + MetaSchemaPrefix() + L"vq_index_col ";
    sql += L"WHERE ic_index_key IN (" + keys + L") ";
    return sql + L"ORDER BY ic_index_key, ic_column_no " + MetaStatementTerminator();
}

CString CommentDescriptionSql(int objectType, const CString& condition, bool keyLast)
{
    return ResolveMetaTablePlaceholders(CString(L"SELECT vq_ZA_description") + (keyLast ? L", vq_ZA_obj_key" : L"") +
                                            L" FROM vq_ZAAA_tab WHERE vq_ZA_obj_key " + condition + L" ",
                                        objectType, L"TABLE") +
           MetaStatementTerminator();
}

CString CommentColumnsSql(int objectType, const CString& condition, bool keyLast)
{
    return ResolveMetaTablePlaceholders(CString(L"SELECT vq_ZA_col_name, vq_ZA_src_strategy") +
                                            (keyLast ? L", vq_ZA_obj_key" : L"") + L" FROM vq_ZAAA_col WHERE " +
                                            L"vq_ZA_obj_key " + condition + L" ",
                                        objectType, L"COLUMN") +
           MetaStatementTerminator();
}

}  // namespace Orvalin

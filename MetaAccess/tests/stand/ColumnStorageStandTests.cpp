// The column, relationship, storage and timestamp reads of CVqlMetaCom on
// the repository test stand, in its three forms: column lists of an object
// and of a source mapping, manual joins, multi-part join relationships, the
// storage of tables on each kind of target, the stamps of a table, an index
// and an OLAP cube (held and sent together, and given up when the command's
// cancel ends them), and the database of a connection on PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/tests/support/LinkedTargetOperations.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

namespace Orvalin {
namespace {

// Tests compare GetParam() with these constants by pointer, so the array has to hold the constants
// themselves and not copies of their text.
const wchar_t* const kStorageStandForms[] = {Stand::kSqlServerDsn, Stand::kOracleDsn, Stand::kTeradataDsn};

// A fresh repository of one form, connected, with rows put in through its
// own data source.
class ColumnStorageStand : public ::testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override
    {
        // The repository comes first, as both connections below lead into it. Only the Teradata
        // form passes a database name to the connection.
        m_fresh = std::make_unique<Stand::FreshRepository>();
        const Stand::StandInfo& stand = Stand::Stand();
        m_repository =
            KelCli::ConnectToMetadataRepository(GetParam(), stand.user, stand.password,
                                                GetParam() == Stand::kTeradataDsn ? stand.teradataDatabase : L"", 1);
        m_rows = std::make_unique<Stand::OdbcConnection>(GetParam(), stand.user, stand.password);
    }

    void TearDown() override
    {
        // The connections are closed before the repository they use is given up.
        m_rows.reset();
        m_repository.reset();
        m_fresh.reset();
    }

    // Runs a statement with "$" for the schema prefix.
    void Put(const CString& sql) const { m_rows->Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Reads through m_rows, a different connection from the one CVqlMetaCom works on, so a test
    // sees what has really been written and not what is still held back.
    std::vector<Stand::Row> Get(const CString& sql) const
    {
        return m_rows->Query(ReplaceAll(sql, L"$", MetaSchemaPrefix()));
    }

    static CString ReplaceAll(CString text, const CString& what, const CString& with)
    {
        // The search goes on behind the inserted text, so a replacement that contains the searched
        // text is not replaced again. With the prefix "dbo.", "$a, $b" becomes "dbo.a, dbo.b". The
        // searched text must not be empty, and since every "$" is replaced, test data must not
        // contain one.
        for (std::size_t at = text.find(what); at != CString::npos; at = text.find(what, at + with.size()))
            text.replace(at, what.size(), with);
        return text;
    }

    // The storage of a table on a database type.
    structVqlTableStorage Storage(CVqlMetaCom& meta, int key, int type, int database, bool primaryIndexDefault = false)
    {
        // Starts from a new structure on each call, so nothing from an earlier table can pass for
        // a value read. The failure check is an EXPECT because the ASSERT macros cannot be used in
        // a function that returns a value.
        structVqlTableStorage storage;
        storage.objectKey = key;
        storage.objectType = type;
        storage.databaseType = database;
        EXPECT_TRUE(meta.GetTableStorage(storage, primaryIndexDefault))
            << key << " on " << database << ": " << Utf16ToUtf8(meta.lastError);
        EXPECT_TRUE(storage.loaded);
        return storage;
    }

    // Declared in the order they are built, so plain destruction would also close the connections
    // before the repository.
    std::unique_ptr<Stand::FreshRepository> m_fresh;
    std::unique_ptr<KelCli::MetadataRepository> m_repository;
    std::unique_ptr<Stand::OdbcConnection> m_rows;
};

// Collects one join kind per column in column order, either as the row had it or after the rules
// between columns were applied.
std::vector<int> JoinKinds(const structVqlColumns& columns, bool asRead)
{
    std::vector<int> kinds;
    // Columns count from 1, and count is the index of the last one; element 0 is not a column.
    for (int i = 1; i <= columns.count; ++i) {
        const structVqlColumn& column = columns.columns[static_cast<std::size_t>(i)];
        kinds.push_back(asRead ? column.joinKindAsRead : column.joinKind);
    }
    return kinds;
}

// Object 1001 is read first by itself and then as the parent of mapping 2001, so the same four
// columns show what comes from the dimension and what from the mapping.
TEST_P(ColumnStorageStand, ColumnsOfAnObjectAndASourceMappingAndItsRelationships)
{
    // Four columns cover the cases: column 1 has no source table, column 2 is a manual join from
    // src1, column 3 shares src1 without a join flag, and column 4 comes from src2 with NULL in
    // its flags.
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (1001, 'dim_sales', 6)");
    Put(L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name, dc_data_type, dc_order, dc_src_table, "
        L"dc_src_column, dc_join_flag, dc_attributes, dc_case_flag, dc_compress_flag, dc_compress_value, "
        L"dc_eul_flag, dc_zero_key_value) VALUES "
        L"(1001, 1, 'id', 'integer', 1, NULL, 'id', 'N', NULL, 'c', 'Y', ' 0 ', 'Y', '-1'), "
        L"(1001, 2, 'a', 'varchar(10)', 2, 'src1', 'a', 'Y', 'MANUAL_JOIN;', NULL, 'N', 'x', NULL, NULL), "
        L"(1001, 3, 'b', 'varchar(10)', 3, 'src1', 'b', 'N', NULL, NULL, NULL, NULL, NULL, NULL), "
        L"(1001, 4, 'c', 'varchar(10)', 4, 'src2', 'c', NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Mapping 2002 sources the same parent column 3 as mapping 2001. Its values must not show up
    // when 2001 is read.
    Put(L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, smc_src_table, "
        L"smc_src_column, smc_transform_code, smc_join_flag, smc_pre_join_source) VALUES "
        L"(2001, 3, 'mapped', 'mc', '-- from the mapping', 'Y', 'stage'), (2002, 3, 'other', 'oc', NULL, NULL, NULL)");
    CVqlMetaCom meta;

    structVqlObject object;
    object.objKey = 1001;
    object.objType = 6;
    object.name = L"dim_sales";
    // The key and type are set in the column list as well as in the object, because GetColumnInfo
    // checks the list's own key, as the refused call with key 0 further down shows.
    auto columns = structVqlColumns::Create();
    columns->objKey = 1001;
    columns->objType = 6;
    ASSERT_TRUE(meta.GetColumnInfo(object, *columns)) << Utf16ToUtf8(meta.lastError);
    // Fatal, because the elements up to 4 are indexed below.
    ASSERT_EQ(columns->count, 4);
    EXPECT_EQ(JoinKinds(*columns, false), (std::vector<int>{0, 2, 2, 0})) << "the manual join takes src1 with it";
    // Column 3 is read as 0 and becomes 2 only because column 2 joins the same src1 by hand.
    // Column 4 has another source table and stays 0. Both values are kept, so the change can still
    // be told from what the row said.
    EXPECT_EQ(JoinKinds(*columns, true), (std::vector<int>{0, 2, 0, 0}));
    const structVqlColumn& id = columns->columns[1];
    EXPECT_EQ(id.colName, L"id");
    EXPECT_EQ(id.caseSpecificText, L"CASESPECIFIC");
    // The stored ' 0 ' is trimmed. Column 2 has the value 'x' but the compress flag 'N', so its
    // value is dropped.
    EXPECT_EQ(id.compressValue, L"0");
    EXPECT_TRUE(id.eul);
    EXPECT_EQ(id.zeroKeyValue, L"-1");
    // Without a source table the expression is the bare column name; with one it is
    // "table.column", as for column 4.
    EXPECT_EQ(id.sourceExpression, L"id");
    EXPECT_EQ(columns->columns[2].compressValue, L"") << "not compressed";
    EXPECT_EQ(columns->columns[4].sourceExpression, L"src2.c");

    // The mapping's source columns over the parent's columns.
    structVqlObject mapping;
    mapping.objKey = 2001;
    mapping.objType = 69;
    mapping.parentObjKey = 1001;
    mapping.parentObjType = 6;
    mapping.name = L"sm_sales";
    mapping.parentName = L"dim_sales";
    // A new list for the second read, so no source of the first read can remain in it.
    columns = structVqlColumns::Create();
    columns->objKey = 2001;
    columns->objType = 69;
    ASSERT_TRUE(meta.GetColumnInfo(mapping, *columns)) << Utf16ToUtf8(meta.lastError);
    ASSERT_EQ(columns->count, 4);
    // The names come from the parent's columns, but the list keeps the mapping's key.
    EXPECT_EQ(columns->objKey, 2001);
    const structVqlColumn& mapped = columns->columns[3];
    EXPECT_EQ(mapped.colName, L"b");
    EXPECT_EQ(mapped.sourceTable, L"mapped");
    // The join flag is 'Y' and the pre-join source 'stage' differs from the parent dim_sales,
    // which gives kind 3. The expression then uses stage and not the source table: "stage.mc",
    // although sourceTable is "mapped".
    EXPECT_EQ(mapped.joinKind, 3) << "pre-joined from another table than the parent";
    EXPECT_EQ(mapped.sourceExpression, L"stage.mc");
    // Column 2 has src1 in the dimension's own row. Read through the mapping, that source does not
    // count, and its manual join is gone too, which the list of kinds below confirms.
    EXPECT_EQ(columns->columns[2].sourceTable, L"") << "a column the mapping does not source";
    EXPECT_EQ(JoinKinds(*columns, false), (std::vector<int>{0, 0, 3, 0}));

    columns->objKey = 0;
    // The mapping object is still valid here; key 0 in the list is enough for the refusal.
    EXPECT_FALSE(meta.GetColumnInfo(mapping, *columns));
    EXPECT_EQ(meta.lastError, L"Invalid Key or Object Type passed to GetColumn Info");

    // A join of three parts and a join of one.
    Put(L"INSERT INTO $vq_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_obj_type, tj_parent_col_key, "
        L"tj_child_obj_key, tj_child_obj_type, tj_child_col_key, tj_join_type, tj_part, tj_max_part, tj_priority, "
        L"tj_parent_table, tj_parent_column, tj_child_table, tj_child_column) VALUES "
        L"(10, 1001, 6, 1, 1002, 5, 21, 1, 1, 3, 0, 'dim_sales', 'id', 'fact_sales', 'dim_id'), "
        L"(11, 1001, 6, 2, 1002, 5, 22, 1, 2, 3, 0, 'dim_sales', 'a', 'fact_sales', 'dim_a'), "
        L"(12, 1001, 6, 3, 1002, 5, 23, 1, 3, 3, 0, 'dim_sales', 'b', 'fact_sales', 'dim_b'), "
        L"(13, 1003, 6, 7, 1001, 6, 4, 2, 1, 1, 1, 'dim_other', 'k', 'dim_sales', 'c'), "
        L"(14, 1003, 6, 8, 1004, 5, 9, 2, 1, 1, 0, 'dim_other', 'k', 'fact_other', 'k')");
    std::vector<TableRelationship> relationships;
    ASSERT_TRUE(meta.GetTableRelationships(1001, relationships)) << Utf16ToUtf8(meta.lastError);
    // Rows 10 to 12 are parts 1 to 3 of one join and are folded into a single relationship under
    // the first row's key, 10, with each part keeping its own key and columns. Row 13 is found
    // with 1001 on the child side. Row 14 touches 1001 on neither side and is left out.
    const std::vector<TableRelationship> expected = {
        {10,
         1,
         false,
         false,
         6,
         1001,
         5,
         1002,
         L"dim_sales",
         L"fact_sales",
         {{10, 1, 21, L"id", L"dim_id"}, {11, 2, 22, L"a", L"dim_a"}, {12, 3, 23, L"b", L"dim_b"}}},
        {13, 2, true, false, 6, 1003, 6, 1001, L"dim_other", L"dim_sales", {{13, 7, 4, L"k", L"c"}}},
    };
    EXPECT_EQ(relationships, expected);
    // A table without joins is no error: the call succeeds and empties the vector, which still
    // held the two relationships.
    ASSERT_TRUE(meta.GetTableRelationships(999, relationships));
    EXPECT_TRUE(relationships.empty());
}

// Each table key below stands for one situation, and several are read on more than one database
// type, because the same row means different things there. All rows are written before the first
// read.
TEST_P(ColumnStorageStand, StorageOfTablesOnEachKindOfTarget)
{
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (1101, 'T', 'VqExternal~;"
        L"VqExtLocn~=5;/data;'), (1112, 'T', 'VqClust~;VqClustBuck~=4;')");
    Put(L"INSERT INTO $vq_dim_tab (dt_obj_key, dt_pct_increase, dt_pct_free, dt_buffer_pool_ind, dt_attributes, "
        L"dt_type_ind) VALUES (1102, 12005, 3, 'k', NULL, 'D'), (1103, 1000, 3, NULL, NULL, 'D'), "
        L"(1112, NULL, NULL, NULL, 'IsPartitioned;', 'D')");
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_initial_kb, ft_pct_free, ft_multiset_ind, ft_fallback_ind, "
        L"ft_data_block_size, ft_indexspace, ft_primary_index_unique, ft_type_ind, ft_part_function, "
        L"ft_part_scheme, ft_attributes) VALUES "
        L"(1104, 64, NULL, 'Y', 'N', '64K', 'ixspace', NULL, 'D', NULL, NULL, 'compress=TRUE;'), "
        L"(1105, NULL, 10, NULL, NULL, NULL, NULL, NULL, 'D', NULL, NULL, NULL), "
        L"(1107, NULL, 10, NULL, NULL, NULL, NULL, NULL, 'D', NULL, NULL, NULL), "
        L"(1108, NULL, 10, NULL, NULL, NULL, NULL, 'Y', 'D', NULL, NULL, NULL), "
        L"(1109, NULL, 10, NULL, NULL, NULL, NULL, 'R', 'D', NULL, NULL, NULL), "
        L"(1110, NULL, 10, NULL, NULL, NULL, NULL, 'H', 'D', NULL, NULL, NULL), "
        L"(1111, NULL, 10, NULL, NULL, NULL, NULL, NULL, 'P', ' CREATE PARTITION FUNCTION pf ', 'CREATE "
        L"PARTITION SCHEME ps', NULL)");
    Put(L"INSERT INTO $vq_load_tab (lt_obj_key) VALUES (1106)");
    // The marks run against the column order: k2 is first in the table but marked '2', k1 is
    // marked '1'. A list sorted by column order instead of by mark would fail.
    Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_order, fc_primary_index_ind) VALUES "
        L"(1110, 1, 'k2', 1, '2'), (1110, 2, 'k1', 2, '1'), (1110, 3, 'v', 3, 'N'), (1110, 4, 'w', 4, '0')");
    Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_index_type, ih_unique, "
        L"ih_active, ih_clustered_ind, ih_index_options) VALUES "
        L"(1107, 77, 'cci', 'I', 'N', 'Y', 'Y', 'ColumnStore=TRUE'), (1108, 78, 'pi', 'P', 'Y', 'N', NULL, NULL)");
    Put(L"INSERT INTO $vq_index_col (ic_index_key, ic_column_no, ic_column) VALUES (77, 1, 'c1'), (77, 2, 'c2'), "
        L"(78, 1, 'p1')");
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (1112, 'hive_dim', 6)");
    // The cluster marks are a 1, b 2 and month 2. The tie between b and month is settled by the
    // column order, which gives "a,b,month".
    Put(L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name, dc_order, dc_attributes) VALUES "
        L"(1112, 1, 'day', 1, 'VqPartFlag~;'), (1112, 2, 'b', 2, 'VqClust~=2;VqClustSort~=1;'), "
        L"(1112, 3, 'a', 3, 'VqClust~=1;VqSkew~=1;'), (1112, 4, 'month', 4, 'VqPartFlag~;VqClust~=2;')");
    CVqlMetaCom meta;

    // A view reads its properties only.
    const structVqlTableStorage view = Storage(meta, 1101, 18, 2);
    EXPECT_EQ(view.properties.external, 1);
    EXPECT_EQ(view.properties.externalLocation, L"/data");
    EXPECT_EQ(view.pctFree + view.initialKb + view.hasIndex, 0);
    // A dimension with no buffer pool gives "(None)", as table 1103 below. The empty text here
    // shows that the view's storage columns were not worked out at all.
    EXPECT_EQ(view.bufferPool, L"");

    // Oracle keeps the percentage free in the thousands of the increase.
    const structVqlTableStorage split = Storage(meta, 1102, 6, 5);
    // 12005 splits into 12 thousands for the percentage free and a rest of 5 for the increase, and
    // the row's own percentage free of 3 gives way. Table 1103 has exactly 1000, which is not
    // split: it keeps 3 and 1000.
    EXPECT_EQ(split.pctFree, 12);
    EXPECT_EQ(split.pctIncrease, 5);
    EXPECT_EQ(split.bufferPool, L"Keep");
    const structVqlTableStorage kept = Storage(meta, 1103, 6, 5);
    EXPECT_EQ(kept.pctFree, 3);
    EXPECT_EQ(kept.pctIncrease, 1000);
    EXPECT_EQ(kept.bufferPool, L"(None)");

    // No free space set: DB2 and Teradata leave it to the database.
    for (const auto& [database, pctFree] : {std::pair{3, -1}, std::pair{4, -1}, std::pair{2, 0}}) {
        // One row is read for three database types. Only the percentage free differs, since the
        // row has NULL there; the other settings must come out the same.
        const structVqlTableStorage storage = Storage(meta, 1104, 5, database);
        EXPECT_EQ(storage.pctFree, pctFree) << database;
        EXPECT_EQ(storage.initialKb, 64);
        EXPECT_TRUE(storage.multiset);
        EXPECT_FALSE(storage.fallback);
        EXPECT_EQ(storage.dataBlockSize, L"64K");
        EXPECT_EQ(storage.indexSpace, L"ixspace");
        EXPECT_EQ(storage.compressed, 1);
    }

    // PDW: a clustered columnstore index unless the table says otherwise.
    const structVqlTableStorage pdwDefault = Storage(meta, 1105, 5, 11);
    // Table 1105 has no index row, so both the kind and hasIndex come from the default.
    EXPECT_EQ(pdwDefault.indexKind, L"Clustered Columnstore Index");
    EXPECT_EQ(pdwDefault.hasIndex, 1);
    const structVqlTableStorage pdwLoad = Storage(meta, 1106, 8, 11);
    EXPECT_EQ(pdwLoad.indexKind, L"Clustered Columnstore Index");
    EXPECT_EQ(pdwLoad.hasIndex, 0) << "a load table";
    // Here an index row exists. Its option ColumnStore=TRUE together with the clustered flag leads
    // to the same kind as the default, so the name "cci" and the columns in the order of
    // ic_column_no show that the row was really read.
    const structVqlTableStorage pdwIndex = Storage(meta, 1107, 5, 11);
    EXPECT_EQ(pdwIndex.indexKind, L"Clustered Columnstore Index") << "its options";
    EXPECT_EQ(pdwIndex.indexName, L"cci");
    EXPECT_EQ(pdwIndex.hasIndex, 1);
    EXPECT_EQ(pdwIndex.indexColumns, L"c1,c2");

    // Teradata: an inactive primary index is none.
    const structVqlTableStorage inactive = Storage(meta, 1108, 5, 4, true);
    // The index row is still read, with its key, uniqueness and column, although it does not count
    // as an index. The default asked for with true does not step in, because a row was found.
    EXPECT_EQ(inactive.indexKey, 78);
    EXPECT_EQ(inactive.hasIndex, 0);
    EXPECT_EQ(inactive.uniqueIndex, 1);
    EXPECT_EQ(inactive.indexKind, L"No Primary Index (NOPI)");
    EXPECT_EQ(inactive.indexColumns, L"p1");
    const structVqlTableStorage marked = Storage(meta, 1110, 5, 4);
    EXPECT_EQ(marked.indexKind, L"Non-Unique Primary Index (NUPI)") << "columns marked in the column table";
    // Ordered by their marks; an Oracle repository takes a mark of 0 as one.
    const CString markedColumns = GetParam() == Stand::kOracleDsn ? L"w,k1,k2" : L"k1,k2";
    // Only k2 and k1 carry marks above 0, and 'N' is no mark. Where the '0' of w counts, it sorts
    // in front: 0, 1, 2 gives "w,k1,k2".
    EXPECT_EQ(marked.indexColumns, markedColumns);
    EXPECT_EQ(Storage(meta, 1105, 5, 4, true).indexKind, L"Non-Unique Primary Index (NUPI)")
        << "no marked column: the default";
    // The same table without the default requested has no index, so the flag alone makes the
    // difference between these two calls.
    EXPECT_EQ(Storage(meta, 1105, 5, 4, false).hasIndex, 0);

    // Distribution codes.
    EXPECT_EQ(Storage(meta, 1109, 5, 11).distributionType, L"Replicate");
    // Code 'R' means replication on one database type and random distribution on another, so the
    // text depends on the type passed and not on the row alone.
    EXPECT_EQ(Storage(meta, 1109, 5, 6).distributionType, L"Random (Round-Robin)");
    const structVqlTableStorage hash = Storage(meta, 1110, 5, 7);
    EXPECT_EQ(hash.distributionType, L"Hash");
    // The distribution columns are the marked columns again, in the same order as for the primary
    // index. They are listed only for 'H': table 1109 with 'R' gets none.
    EXPECT_EQ(hash.distributionColumns, markedColumns);
    EXPECT_EQ(Storage(meta, 1109, 5, 7).distributionColumns, L"") << "not hash-distributed";

    // A partitioned SQL Server fact table reads its function and scheme.
    const structVqlTableStorage partitioned = Storage(meta, 1111, 5, 2);
    EXPECT_EQ(partitioned.partitioned, 1);
    // The stored function text has a blank on either side, which is trimmed.
    EXPECT_EQ(partitioned.partitionFunction, L"CREATE PARTITION FUNCTION pf");
    EXPECT_EQ(partitioned.partitionScheme, L"CREATE PARTITION SCHEME ps");
    EXPECT_EQ(Storage(meta, 1111, 5, 4).partitioned, 0) << "not on Teradata";

    // Hive: the column lists of a partitioned, clustered table.
    const structVqlTableStorage hive = Storage(meta, 1112, 6, 8);
    // The sign of partitioning is 'IsPartitioned;' in the dimension's attributes, while the bucket
    // count of 4 comes from the property row of type 'T'. The column lists come from the
    // attributes of the single columns.
    EXPECT_EQ(hive.partitioned, 1);
    EXPECT_EQ(hive.properties.bucketCount, 4);
    EXPECT_EQ(hive.partitionColumns, L"day,month");
    EXPECT_EQ(hive.clusterColumns, L"a,b,month");
    EXPECT_EQ(hive.sortColumns, L"b");
    EXPECT_EQ(hive.skewColumns, L"a") << "listed whether skewed or not";
}

TEST_P(ColumnStorageStand, StampsAndTheDatabaseOfAConnection)
{
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key) VALUES (1104)");
    Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key) VALUES (1104, 4)");
    Put(L"INSERT INTO $vq_olap_cube (oc_obj_key) VALUES (23)");
    CVqlMetaCom meta;
    // The index is addressed by its own key 4 and not by its table's key 1104. Key 999 has no row,
    // and the stamp still counts as successful because an update that meets no row is not an
    // error.
    for (const auto& [key, type] : {std::pair{1104, 5}, std::pair{4, 10}, std::pair{23, 23}, std::pair{999, 5}}) {
        structVqlObject object;
        object.objKey = key;
        object.objType = type;
        EXPECT_TRUE(meta.UpdateMetaTimestamps(object)) << key << ": " << Utf16ToUtf8(meta.lastError);
    }
    const auto stamps = Get(L"SELECT ft_dbcreated_dt, ft_dbmodified_dt FROM $vq_fact_tab");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_TRUE(stamps[0][0].has_value() && stamps[0][1].has_value());
    EXPECT_TRUE(Get(L"SELECT ih_rebuilt FROM $vq_index_header")[0][0].has_value());
    EXPECT_TRUE(Get(L"SELECT oc_modified_dt FROM $vq_olap_cube")[0][0].has_value());

    Stand::AddTargetConnections(GetParam(), MetaSchemaPrefix(),
                                {Stand::StandLoginConnection(900, L"Postgres", 7, Stand::kPostgresDsn)});
    TargetAccess::Testing::LinkedTargetOperations targets(meta);
    CString database = L"unchanged";
    ASSERT_TRUE(meta.GetConnectionDatabase(900, database)) << Utf16ToUtf8(meta.lastError);
    // The connection's data source leads into the database of the fresh repository, so its name is
    // the expected answer.
    EXPECT_EQ(database, m_fresh->Database());
    database = L"unchanged";
    EXPECT_FALSE(meta.GetConnectionDatabase(901, database));
    // A connection that does not exist leaves the caller's text alone. The refused name further
    // down behaves differently and empties it.
    EXPECT_EQ(database, L"unchanged");
    EXPECT_EQ(meta.lastError, L"The specified connection could not be found.");

    // A database the references to the connection's objects would hold as
    // it stands, and that is not one name there.
    Put(L"UPDATE $vq_dbc_connect SET dc_database_id = 'dw; DROP TABLE t' WHERE dc_obj_key = 900");
    // The value would otherwise be placed into statements as it is. The check therefore refuses
    // the whole text, and the error names the column, the connection and the value so that the
    // entry can be found.
    EXPECT_FALSE(meta.GetConnectionDatabase(900, database));
    EXPECT_EQ(database, L"");
    EXPECT_EQ(meta.lastError,
              L"A reference to the database of the connection Postgres is not sent to its target: the database "
              L"(dc_database_id) of the connection Postgres, \"dw; DROP TABLE t\", is not one Greenplum name.");
}

// Held stamps reach the rows in one request when the holding ends; with a
// failing stamp among them each goes again alone: the others written, the
// failure reported as a stamp sent at once reports it, and kept, with its
// statement, for whoever counts failed statements.
TEST_P(ColumnStorageStand, HeldStampsWriteTheirRowsAndAFailingOneIsReportedAsAlone)
{
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key) VALUES (1104)");
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key) VALUES (1105)");
    Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key) VALUES (1104, 4)");
    // True only for exactly one row with a value, so a statement that meets no row or several
    // cannot pass as stamped.
    const auto stamped = [this](const CString& sql) {
        const auto rows = Get(sql);
        return rows.size() == 1 && rows[0][0].has_value();
    };
    const auto stamp = [](CVqlMetaCom& meta, int key, int type) {
        structVqlObject object;
        object.objKey = key;
        object.objType = type;
        return meta.UpdateMetaTimestamps(object);
    };
    CVqlMetaCom meta;
    // From here on UpdateMetaTimestamps answers true as soon as a stamp is taken in, before
    // anything is written; HoldMetaStamps(false) sends what waits.
    meta.HoldMetaStamps(true);
    EXPECT_TRUE(stamp(meta, 1104, 5));
    EXPECT_TRUE(stamp(meta, 4, 10));
    EXPECT_FALSE(stamped(L"SELECT ft_dbcreated_dt FROM $vq_fact_tab WHERE ft_obj_key = 1104")) << "still waiting";
    meta.HoldMetaStamps(false);
    EXPECT_TRUE(stamped(L"SELECT ft_dbcreated_dt FROM $vq_fact_tab WHERE ft_obj_key = 1104"));
    EXPECT_TRUE(stamped(L"SELECT ih_rebuilt FROM $vq_index_header"));

    // Runs the same two stamps either held or at once, with a CVqlMetaCom of its own, and returns
    // the error and the failed statement so that both ways can be compared.
    const auto failing = [&](bool held) {
        CVqlMetaCom meta;
        meta.HoldMetaStamps(held);
        EXPECT_EQ(stamp(meta, 1105, 5), true);
        // Sent at once, the failure is known and the result is false. Held, the stamp is only
        // taken in and the result is true, hence the comparison with held.
        EXPECT_EQ(stamp(meta, 700, 69), held);
        meta.HoldMetaStamps(false);
        // Taking the list also empties it, which the next line checks. If it does not hold exactly
        // one entry, the returned texts stay empty and the comparisons below fail.
        const std::vector<CVqlMetaCom::FailedMetaStamp> failed = meta.TakeFailedMetaStamps();
        EXPECT_TRUE(meta.TakeFailedMetaStamps().empty()) << "taken once";
        return std::vector<CString>{meta.lastError, failed.size() == 1 ? failed[0].Sql : L"",
                                    failed.size() == 1 ? failed[0].Error : L""};
    };
    const std::vector<CString> alone = failing(false);
    EXPECT_EQ(alone[0], L"Attempt to update Meta Timestamps has failed!\n");
    EXPECT_THAT(alone[1], ::testing::HasSubstr(L"vq_source_mapping_tab SET")) << Utf16ToUtf8(alone[1]);
    EXPECT_THAT(alone[2], ::testing::StartsWith(L"Attempt to update Meta Timestamps has failed!\nERROR: "))
        << Utf16ToUtf8(alone[2]);
    // The first run has already stamped table 1105. Without clearing it, the last check could not
    // show that the held run wrote the good stamp in spite of the failing one beside it.
    Put(L"UPDATE $vq_fact_tab SET ft_dbcreated_dt = NULL WHERE ft_obj_key = 1105");
    EXPECT_EQ(failing(true), alone);
    EXPECT_TRUE(stamped(L"SELECT ft_dbcreated_dt FROM $vq_fact_tab WHERE ft_obj_key = 1105"));
}

// However fast the objects come, only a few of their stamps wait at once: a
// process killed outright loses no more. Five objects stamped in a moment
// (far within the longest wait) have sent some of their stamps while the
// holding goes on, and the rest go when it ends.
TEST_P(ColumnStorageStand, OnlyAFewStampsWaitHoweverFastTheyCome)
{
    // One more than the four stamps that may wait, so at least one must have been sent before the
    // holding ends. The key range in the query below is written out and has to change with this
    // number.
    constexpr int Objects = 5;
    for (int key = 1201; key < 1201 + Objects; ++key)
        Put(L"INSERT INTO $vq_fact_tab (ft_obj_key) VALUES (" + std::to_wstring(key) + L")");
    const auto stampedRows = [this] {
        return Get(L"SELECT ft_obj_key FROM $vq_fact_tab WHERE ft_obj_key BETWEEN 1201 AND 1205 AND ft_dbcreated_dt "
                   L"IS NOT NULL")
            .size();
    };
    CVqlMetaCom meta;
    meta.HoldMetaStamps(true);
    for (int key = 1201; key < 1201 + Objects; ++key) {
        structVqlObject object;
        object.objKey = key;
        object.objType = 5;
        EXPECT_TRUE(meta.UpdateMetaTimestamps(object));
    }
    // A lower bound only, since how many stamps go out early is not fixed; the exact count is
    // checked once the holding has ended.
    EXPECT_GE(stampedRows(), 1u) << "at most four wait";
    meta.HoldMetaStamps(false);
    EXPECT_EQ(stampedRows(), static_cast<std::size_t>(Objects));
}

// A stamp that the command's cancel ends, as it waits for a row another
// session holds, is given up and writes no error row: held, the stamps of
// its request go with it and none goes again alone (it would wait once
// more); sent alone, it raises the cancel. The slots stay usable.
TEST_P(ColumnStorageStand, StampsTheCancelEndsAreGivenUpWithoutAnErrorRow)
{
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key) VALUES (1104)");
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key) VALUES (1105)");
    const Stand::StandInfo& stand = Stand::Stand();
    // A second session that will hold the row. Autocommit is switched off before the SELECT,
    // because otherwise its transaction and the lock would end with the statement.
    Stand::OdbcConnection holder(GetParam(), stand.user, stand.password);
    ::SQLSetConnectAttrW(holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    holder.Query(ReplaceAll(L"SELECT ft_obj_key FROM $vq_fact_tab WHERE ft_obj_key = 1104 FOR UPDATE", L"$",
                            MetaSchemaPrefix()));
    // The work runs while the program's main thread cancels what waits its
    // grace, as for a cancelled command; how many calls it cancelled.
    const auto cancelling = [](const std::function<void()>& work) {
        // The flag is read by the canceller thread while the work runs, so it is atomic. The count
        // is a plain variable and is read only after the join.
        std::atomic<bool> over{false};
        std::size_t cancelled = 0;
        std::thread canceller([&] {
            while (!over) {
                cancelled += VqOdbcDispatcher::CancelWaitingCalls(std::chrono::steady_clock::time_point{});
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // The work must not let an exception out, as the thread would then be destroyed while
        // joinable and terminate the program. The second use below catches its exception inside
        // for this reason.
        work();
        over = true;
        canceller.join();
        return cancelled;
    };
    const auto stamp = [](CVqlMetaCom& meta, int key) {
        structVqlObject object;
        object.objKey = key;
        object.objType = 5;
        return meta.UpdateMetaTimestamps(object);
    };
    CVqlMetaCom meta;
    meta.HoldMetaStamps(true);
    // Row 1105 is free and row 1104 is locked. Sent in one request, both are given up together,
    // which the check for stamped rows below confirms for 1105 as well.
    stamp(meta, 1105);
    stamp(meta, 1104);
    // If the stamps were sent again one by one, the one for 1104 would wait for the lock once more
    // and be cancelled a second time, giving 2.
    EXPECT_EQ(cancelling([&] { meta.HoldMetaStamps(false); }), 1u) << "only the request waited";
    EXPECT_EQ(cancelling([&] {
                  try {
                      stamp(meta, 1104);
                      ADD_FAILURE() << "the stamp alone ended by the cancel raises it";
                  } catch (const std::runtime_error& error) {
                      EXPECT_STREQ(error.what(), "Operation has been cancelled");
                  }
              }),
              1u);
    ::SQLEndTran(SQL_HANDLE_DBC, holder.Handle(), SQL_ROLLBACK);
    // Read after the rollback has released the row, so neither given-up stamp was written late.
    EXPECT_TRUE(Get(L"SELECT ft_obj_key FROM $vq_fact_tab WHERE ft_dbcreated_dt IS NOT NULL").empty());
    EXPECT_EQ(Get(L"SELECT COUNT(*) FROM public.kel_stand_call WHERE name LIKE '%VqWrkError%'"),
              (std::vector<Stand::Row>{{L"0"}}));

    // The same object is used again on purpose: after two cancelled calls it still has to write.
    // Only 1104 may be stamped then, as the stamp given up for 1105 must not come back with it.
    EXPECT_TRUE(stamp(meta, 1104)) << Utf16ToUtf8(meta.lastError);
    EXPECT_EQ(Get(L"SELECT ft_obj_key FROM $vq_fact_tab WHERE ft_dbcreated_dt IS NOT NULL"),
              (std::vector<Stand::Row>{{L"1104"}}));
}

INSTANTIATE_TEST_SUITE_P(Forms, ColumnStorageStand, ::testing::ValuesIn(kStorageStandForms),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique, so the common start "KelStand" of the
                             // data source names is cut off. A data source name shorter than that
                             // would make substr throw.
                             return Utf16ToUtf8(std::wstring(info.param).substr(std::wstring(L"KelStand").size()));
                         });

}  // namespace
}  // namespace Orvalin

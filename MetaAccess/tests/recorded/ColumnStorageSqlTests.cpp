// What the column, relationship, attribute, timestamp and storage reads of
// CVqlMetaCom send through the recording driver in the four forms of the
// repository, and what they make of the rows that come back.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlMetaCom.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Row = std::vector<std::optional<std::wstring>>;

// One form of the repository. The first two members open the session on it: rdbms picks how the
// recording driver behaves and rdbmsType is the number handed to the session. The others are text
// fragments that InStorageForm puts into a statement. The prefix carries its own dot, so
// "$vq_load_col" becomes "dbo.vq_load_col" on SQL Server, and the Oracle form has an empty
// terminator.
struct StorageForm {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    CString terminator;
    CString now;
    CString coalesce;
    // The conditions on the primary-index and organize-on markers; "@"
    // stands for the column prefix.
    CString primaryIndexFilter;
    // The two filters differ in their edges. primaryIndexFilter opens with a blank, while
    // organizeFilter opens directly with AND, and both end with a blank. Statement texts therefore
    // write "= 52 %OORDER BY" with a blank before the mark and none after it. Statements are
    // compared as whole texts, so a blank gained or lost here fails the comparison.
    CString organizeFilter;
};

// Shared by the three forms that write COALESCE; Oracle has a text of its own. It has to stand
// above kStorageForms, because objects at namespace scope are initialised in the order of their
// definition within a file and the table concatenates this text while it is built. The doubled
// blank between the two conditions is part of the expected statement.
const CString kCommonIndexFilter =
    L" AND COALESCE(@_primary_index_ind,'N') <> 'N'  AND COALESCE(@_primary_index_ind,'N') <> '0' ";

// Entry 0 must stay SQL Server: the tests that run on a single form pair kStorageForms[0] with a
// SqlServer recorder and spell "dbo." in their patterns. Oracle needs one condition where the
// others need several, because it treats an empty string as NULL, so NVL turns a trimmed blank
// marker into 'N' as well.
const StorageForm kStorageForms[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L";", L"getdate()", L"coalesce",
     kCommonIndexFilter + L" AND COALESCE( LTRIM ( RTRIM ( @_primary_index_ind)),'N') <> '' ",
     L"AND COALESCE(@_ind_1,'N') <> 'N' AND COALESCE( LTRIM ( RTRIM ( @_ind_1)),'N') <> '' "},
    {RecordedRdbms::Db2, 3, L"DB2INST.", L";", L"current timestamp", L"coalesce",
     kCommonIndexFilter + L" AND COALESCE( LTRIM ( RTRIM ( @_primary_index_ind)),'N') <> '' ",
     L"AND COALESCE(@_ind_1,'N') <> 'N' AND COALESCE( LTRIM ( RTRIM ( @_ind_1)),'N') <> '' "},
    {RecordedRdbms::Teradata, 4, L"DW.", L";", L"current_timestamp", L"coalesce",
     kCommonIndexFilter + L" AND COALESCE( TRIM ( BOTH FROM @_primary_index_ind),'N') <> '' ",
     L"AND COALESCE(@_ind_1,'N') <> 'N' AND COALESCE( TRIM ( BOTH FROM @_ind_1),'N') <> '' "},
    {RecordedRdbms::Oracle, 5, L"kel_user.", L"", L"sysdate", L"nvl",
     L" AND NVL(LTRIM(RTRIM(@_primary_index_ind)),'N') <> 'N' ", L"AND NVL(LTRIM(RTRIM(@_ind_1)),'N') <> 'N' "},
};

// A statement written once for every form: "$" is the schema prefix, "%T"
// the terminator, "%N" the time function, "%C" the coalesce function, "%P"
// and "%O" the marker conditions with `columnPrefix`.
CString InStorageForm(const StorageForm& form, const CString& text, const CString& columnPrefix = L"")
{
    // The marker filters go in with "@" already replaced: with the column prefix "fc",
    // "@_primary_index_ind" becomes "fc_primary_index_ind". The default empty prefix suits only
    // texts without %P and %O, since it would leave a column name starting with an underscore.
    CString expanded = ReplaceAll(text, L"%P", ReplaceAll(form.primaryIndexFilter, L"@", columnPrefix));
    expanded = ReplaceAll(expanded, L"%O", ReplaceAll(form.organizeFilter, L"@", columnPrefix));
    expanded = ReplaceAll(ReplaceAll(expanded, L"%N", form.now), L"%C", form.coalesce);
    // An empty terminator leaves whatever stood before the mark. A text ending in "= 4 %T" becomes
    // "= 4 ;" on SQL Server and "= 4 " with its trailing blank on Oracle. A "$" anywhere in the
    // text is taken as the prefix mark, so a statement cannot hold one literally.
    return ReplaceAll(ReplaceAll(expanded, L"$", form.prefix), L"%T", form.terminator);
}

CString DocList(const CString& prefix)
{
    // The text starts with a comma so that it can follow the last named column directly: "lc"
    // gives ", lc_doc_1, lc_doc_2" and so on to ", lc_doc_16". The bound of 16 has to match the
    // loop in StoredColumn::Fields, or the expected select list and the answered row would no
    // longer have the same width.
    CString text;
    for (int i = 1; i <= 16; ++i)
        text += L", " + prefix + L"_doc_" + std::to_wstring(i);
    return text;
}

// A rule answering `columns` columns (those listed in `integers` numbered
// from 1 as integers, the others as texts) with `rows`.
RecordedSql& Answer(RecordedSql& sql, const CString& pattern, int columns, const std::vector<Row>& rows,
                    const std::set<int>& integers = {})
{
    // The Column and Row calls that follow describe this rule, so the columns are declared first
    // and the rows after them.
    sql.When(pattern);
    // The columns are named c1, c2 and so on; the reads tested here go by position. The numbers in
    // `integers` count from 1 as well, so {1} makes the key column the one integer and leaves the
    // rest as texts.
    for (int i = 1; i <= columns; ++i)
        sql.Column(L"c" + std::to_wstring(i), integers.count(i) ? "integer" : "varchar");
    // An empty optional in a row stands for NULL, and an empty string is a text of no characters.
    // The tests rely on the difference, for instance to tell a row of NULL columns from a missing
    // row.
    for (const Row& row : rows)
        sql.Row(row);
    return sql;
}

// The rule answering every other statement: no rows, in as many columns as
// any read binds.
void NoRowsElsewhere(RecordedSql& sql)
{
    // In these tests this comes after the specific rules and catches the statements they leave
    // over. Forty columns are enough for the widest read, the column list, with 24 values and 16
    // documentation texts. Having no rows is an ordinary answer, so a read that lands here
    // succeeds and reports nothing found.
    sql.Otherwise();
    for (int i = 1; i <= 40; ++i)
        sql.Column(L"c" + std::to_wstring(i), "varchar");
}

// One row of the column read, as the repository holds it.
struct StoredColumn {
    // The cases of the tests fill these members by position, so their order is part of the test
    // data. A member inserted in the middle would shift the values of the cases that list more
    // than the ones before it; a new one belongs at the end with a default.
    CString name;
    CString caseFlag{};
    CString compressFlag{};
    CString compressValue{};
    // With the default table S and column C, a case that says nothing about its source expects the
    // source expression "S.C".
    CString sourceTable = L"S";
    CString sourceColumn = L"C";
    CString transform{};
    CString attributes{};
    CString joinFlag{};
    // Optional, unlike the members before it: by default the repository holds NULL here, and not
    // an empty text.
    std::optional<std::wstring> preJoinSource{};

    // Builds the 40 values in the order of the column read's select list. The blanks around the
    // name, the type, the default value and the zero key value, and the lower-case flags, are
    // deliberate: the read has to trim and upper-case them, which the test of the derived values
    // checks on its first column.
    Row Fields(int key) const
    {
        Row row = {std::to_wstring(key),
                   L" " + name + L" ",
                   L"varchar(10) ",
                   L"n",
                   L"fmt",
                   L"Display",
                   caseFlag,
                   compressFlag,
                   compressValue,
                   L" 0 ",
                   L"y",
                   sourceTable,
                   sourceColumn,
                   L"strategy",
                   L"T",
                   transform,
                   attributes,
                   joinFlag,
                   L"K",
                   preJoinSource,
                   L"Y",
                   L" -1 ",
                   L"Y",
                   L"N"};
        // The documentation texts take the columns 25 to 40. They carry their number, so that
        // docs[15] can be checked to hold "doc16" and a shift by one column would show.
        for (int doc = 1; doc <= 16; ++doc)
            row.push_back(L"doc" + std::to_wstring(doc));
        return row;
    }
};

class ColumnStorageSql : public ::testing::Test {
protected:
    // The session values live outside the test object. Without the reset, the next test would
    // begin with the data source name of a recorder that is already destroyed. Being in TearDown,
    // it also runs when a failed ASSERT leaves the test body early.
    void TearDown() override { ResetMetaSessionGlobals(); }

    // Ties the session to one recorder through its data source name, and to one form through the
    // type number and the prefix. The tests call it after creating the recorder and before
    // constructing the CVqlMetaCom, and keep to that order.
    static void StartSession(const RecordedSql& sql, const StorageForm& form)
    {
        InitialiseMetaSessionValues(
            {form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
    }

    // The statements without Oracle's session identifier calls.
    static std::vector<CString> Sent(const RecordedSql& sql)
    {
        // Dropping the identifier calls lets one expected list serve all four forms, although
        // Oracle sends more. The order of sending is kept, and the result is a copy, so clearing
        // the recorder's log later does not change a list already taken.
        std::vector<CString> sent;
        for (const auto& statement : sql.Statements())
            if (statement.find(L"DBMS_SESSION.set_identifier") == CString::npos)
                sent.push_back(statement);
        return sent;
    }
};

// Runs three reads against a repository that answers with no rows and then compares the whole list
// of statements at once. A statement that is missing, extra or out of order therefore fails the
// test just as a wrong text does.
TEST_F(ColumnStorageSql, ColumnAndRelationshipStatementsInEachForm)
{
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;

        // An object of type 8 reads vq_load_col by its own key, without a join to the source
        // mapping columns.
        structVqlObject load;
        load.objKey = 8;
        load.objType = 8;
        auto columns = structVqlColumns::Create();
        columns->objKey = 8;
        columns->objType = 8;
        ASSERT_TRUE(meta.GetColumnInfo(load, *columns)) << meta.lastError;
        EXPECT_TRUE(columns->filled);
        EXPECT_EQ(columns->count, 0) << "an object without columns";

        // A source mapping has no column list of its own. The columns come from the parent, here
        // key 40 of type 6 and so vq_dim_col, and the mapping's key 5 only appears in the LEFT
        // JOIN. Parent columns that the mapping does not fill thus stay in the list with NULL
        // source values.
        structVqlObject mapping;
        mapping.objKey = 5;
        mapping.objType = 69;
        mapping.parentObjKey = 40;
        mapping.parentObjType = 6;
        columns = structVqlColumns::Create();
        columns->objKey = 5;
        columns->objType = 69;
        ASSERT_TRUE(meta.GetColumnInfo(mapping, *columns)) << meta.lastError;

        // Two entries are put in beforehand so that the check for an empty list proves that the
        // read clears what the caller passed in, even when no row comes back.
        std::vector<TableRelationship> relationships(2);
        ASSERT_TRUE(meta.GetTableRelationships(40, relationships)) << meta.lastError;
        EXPECT_TRUE(relationships.empty());

        // Numbers the parts of one relationship by the join key of its first part. With three
        // parts under the join keys 3, 4 and 5, the last row has tj_part equal to tj_max_part, so
        // 5-3+1 gives 3, and the rows from 3 to 5 all get the group key 3. This works because the
        // parts have consecutive join keys. The statement uses the subquery twice.
        const CString groups =
            L"SELECT DISTINCT tj2.tj_join_key-tj2.tj_max_part+1 tj_part_group_key, tj1.* FROM $vq_table_joins tj1 "
            L"JOIN $vq_table_joins tj2 ON tj1.tj_join_key>=tj2.tj_join_key-tj2.tj_max_part+1 AND "
            L"tj1.tj_join_key<=tj2.tj_join_key WHERE tj2.tj_part=tj2.tj_max_part";
        // Stands in for the six values that vq_load_col is not asked for: the join flag, the key
        // type, the pre-join source, the zero key value, the eul flag and the artificial key mark.
        // Each keeps its place in the select list, so the same 40 positions can be bound for a
        // load table and for a dimension.
        const CString null = L"CAST(NULL AS CHAR)";
        EXPECT_EQ(
            Sent(sql),
            (std::vector<CString>{
                InStorageForm(form,
                              L"SELECT lc_col_key, lc_col_name, lc_data_type, lc_nulls_flag, lc_format, "
                              L"lc_display_name,lc_case_flag, lc_compress_flag, lc_compress_value, "
                              L"lc_default_value, lc_numeric_flag, lc_src_table, lc_src_column, lc_src_strategy, "
                              L"lc_transform_type, lc_transform_code, lc_attributes ," +
                                  null + L" ," + null + L", " + null + L", lc_additive_flag, " + null + L", " + null +
                                  L", " + null + DocList(L"lc") +
                                  L" FROM $vq_load_col WHERE lc_obj_key = 8 ORDER BY lc_order%T"),
                InStorageForm(form,
                              L"SELECT dc_col_key, dc_col_name, dc_data_type, dc_nulls_flag, dc_format, "
                              L"dc_display_name,dc_case_flag, dc_compress_flag, dc_compress_value, "
                              L"dc_default_value, dc_numeric_flag, smc_src_table, smc_src_column, "
                              L"smc_src_strategy, smc_transform_type, smc_transform_code, smc_attributes "
                              L",smc_join_flag ,dc_key_type, smc_pre_join_source, dc_additive_flag, "
                              L"dc_zero_key_value, dc_eul_flag, dc_artificial_key_ind" +
                                  DocList(L"dc") +
                                  L" FROM $vq_dim_col LEFT JOIN $vq_source_mapping_col ON dc_col_key = "
                                  L"smc_parent_col_key AND smc_source_mapping_key = 5 WHERE dc_obj_key = 40 "
                                  L"ORDER BY dc_order%T"),
                InStorageForm(form,
                              L"SELECT tj.tj_relationship_key, tj.tj_join_type, tj.tj_priority, tj.tj_parent_obj_type, "
                              L"tj.tj_parent_obj_key, tj.tj_child_obj_type, tj.tj_child_obj_key, tj.tj_parent_table, "
                              L"tj.tj_child_table, tj.tj_join_key, tj.tj_parent_col_key, tj.tj_child_col_key, "
                              L"tj.tj_parent_column, tj.tj_child_column FROM (SELECT tj1.tj_relationship_key, tj2.* "
                              L"FROM (SELECT MIN(tj.tj_join_key) tj_relationship_key, tj.tj_part_group_key, "
                              L"tj.tj_parent_obj_key, tj.tj_child_obj_key FROM (" +
                                  groups +
                                  L") tj GROUP BY tj.tj_part_group_key, tj.tj_parent_obj_key, tj.tj_child_obj_key) "
                                  L"tj1 JOIN (" +
                                  groups +
                                  L") tj2 ON tj1.tj_part_group_key=tj2.tj_part_group_key AND "
                                  L"tj1.tj_parent_obj_key=tj2.tj_parent_obj_key AND "
                                  L"tj1.tj_child_obj_key=tj2.tj_child_obj_key) tj WHERE tj.tj_parent_obj_key=40 OR "
                                  L"tj.tj_child_obj_key=40 ORDER BY tj.tj_relationship_key, tj.tj_join_key%T")}));
    }
}

// Checks the values worked out from a row, beyond the plain copies. All cases are columns of one
// object, since some results depend on other columns of the same list. Adding, moving or removing
// a case that uses the table M can therefore change what its neighbours expect.
TEST_F(ColumnStorageSql, ColumnEntriesAndWhatIsDerivedFromThem)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    const struct Case {
        // The stored values come first and the expected ones follow in the order of the members
        // below.
        StoredColumn stored;
        // The flags c, n, u and b count in either letter case and with trailing blanks, so "N "
        // gives "NOT CASESPECIFIC". A letter outside these four, such as x, gives no text and no
        // error.
        const wchar_t* caseSpecificText;
        bool compress;
        // The value is taken, and trimmed, when the compress flag is Y: " 9 " becomes "9". With
        // the flag N, a stored "9" is dropped and the text stays empty.
        const wchar_t* compressValue;
        // 0 without a join flag of Y, even if a pre-join source or MANUAL_JOIN is stored.
        // Otherwise 1 when the pre-join source is the object itself, here dim_sales, 3 when it is
        // another table, and 2 for a manual join. The 2 also reaches the other columns that read
        // from the same source table.
        int joinKind;
        // The kind that the column's own row gives, before the other columns are considered. The
        // column "manual" marks the table M, so "same_table" goes from 0 to 2 and "prejoin_manual"
        // from 3 to 2, while this member keeps the 0 and the 3.
        int joinKindAsRead;
        // A transformation wins once its "--" comments are removed and its ends trimmed, so " a +
        // b -- the sum\n* 2 --" leaves "a + b \n* 2". If nothing but comments was stored, the text
        // falls back to table and column. A pre-join source replaces the table, giving "other.C",
        // and an empty table leaves the column alone.
        const wchar_t* sourceExpression;
    } cases[] = {
        {{L"case_c", L"c"}, L"CASESPECIFIC", false, L"", 0, 0, L"S.C"},
        {{L"case_n", L"N "}, L"NOT CASESPECIFIC", false, L"", 0, 0, L"S.C"},
        {{L"case_u", L"u"}, L"UPPERCASE CASESPECIFIC", false, L"", 0, 0, L"S.C"},
        {{L"case_b", L"b"}, L"UPPERCASE NOT CASESPECIFIC", false, L"", 0, 0, L"S.C"},
        {{L"case_x", L"x"}, L"", false, L"", 0, 0, L"S.C"},
        {{L"compress_n", L"", L"N", L"9"}, L"", false, L"", 0, 0, L"S.C"},
        {{L"compress_y", L"", L"Y", L" 9 "}, L"", true, L"9", 0, 0, L"S.C"},
        {{L"comments", L"", L"", L"", L"S", L"C", L"-- only a comment\n  -- and another"},
         L"",
         false,
         L"",
         0,
         0,
         L"S.C"},
        {{L"transform", L"", L"", L"", L"S", L"C", L" a + b -- the sum\n* 2 --"},
         L"",
         false,
         L"",
         0,
         0,
         L"a + b \n* 2"},
        {{L"no_table", L"", L"", L"", L"", L"C"}, L"", false, L"", 0, 0, L"C"},
        {{L"joined", L"", L"", L"", L"S", L"C", L"", L"", L"Y", L"dim_sales"}, L"", false, L"", 1, 1, L"S.C"},
        {{L"prejoin", L"", L"", L"", L"S", L"C", L"", L"", L"Y", L"other"}, L"", false, L"", 3, 3, L"other.C"},
        {{L"manual", L"", L"", L"", L"M", L"C", L"", L"MANUAL_JOIN;", L"Y"}, L"", false, L"", 2, 2, L"M.C"},
        {{L"same_table", L"", L"", L"", L"M", L"D"}, L"", false, L"", 2, 0, L"M.D"},
        {{L"prejoin_manual", L"", L"", L"", L"M", L"E", L"", L"", L"Y", L"other"}, L"", false, L"", 2, 3, L"other.E"},
        {{L"not_flagged", L"", L"", L"", L"S", L"C", L"", L"MANUAL_JOIN;", L"N", L"other"},
         L"",
         false,
         L"",
         0,
         0,
         L"S.C"},
    };
    std::vector<Row> rows;
    // The keys count from 1 in the order of the cases, which lets the loop below expect the column
    // key i + 1 for case i. The Hive column takes the next key after the last case.
    int key = 1;
    for (const Case& c : cases)
        rows.push_back(c.stored.Fields(key++));
    StoredColumn hive;
    hive.name = L"hive";
    // Mixes three kinds of entry: a bare marker, a plain number such as "VqClust~=2;", and a text
    // preceded by its length, where "CSET=0005;LATIN;" announces the five characters of LATIN.
    hive.attributes = L"VqPartFlag~;VqClust~=2;VqClustSort~=3;VqSkew~=-1;CSET=0005;LATIN;";
    rows.push_back(hive.Fields(key++));
    Answer(sql, L"FROM dbo.vq_dim_col WHERE dc_obj_key = 40", 40, rows, {1});
    ColumnStorageSql::StartSession(sql, kStorageForms[0]);
    CVqlMetaCom meta;

    structVqlObject object;
    object.objKey = 40;
    object.objType = 6;
    // The name decides the case "joined": its pre-join source is dim_sales, and only because that
    // equals the object's own name is the join kind 1 and not 3.
    object.name = L"dim_sales";
    auto columns = structVqlColumns::Create();
    columns->objKey = 40;
    columns->objType = 6;
    // The database type of the target, which is independent of the repository: the session here
    // runs on SQL Server, and the character set of the last column is still read because the
    // target is Teradata.
    columns->dbType = 4;
    ASSERT_TRUE(meta.GetColumnInfo(object, *columns)) << meta.lastError;
    // One more than the cases, for the Hive column added after them. The assertion has to stop the
    // test on a difference, because the loop below would otherwise compare entries that were never
    // read.
    ASSERT_EQ(columns->count, static_cast<int>(std::size(cases)) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The entries are counted from 1 and entry 0 is never filled, so case i is found at i + 1
        // and the Hive column at the number of cases plus 1.
        const structVqlColumn& column = columns->columns[i + 1];
        SCOPED_TRACE(testing::Message() << "column " << column.colName);
        EXPECT_EQ(column.colKey, static_cast<int>(i) + 1);
        EXPECT_EQ(column.colName, c.stored.name) << "trimmed";
        EXPECT_EQ(column.caseSpecificText, c.caseSpecificText);
        EXPECT_EQ(column.compress, c.compress);
        EXPECT_EQ(column.compressValue, c.compressValue);
        EXPECT_EQ(column.joinKind, c.joinKind);
        EXPECT_EQ(column.joinKindAsRead, c.joinKindAsRead);
        EXPECT_EQ(column.sourceExpression, c.sourceExpression);
        EXPECT_EQ(column.characterSet, L"");
    }
    // The plain values need checking on one column only, as Fields gives them alike to all. Stored
    // as "n", "y" and " -1 ", they come back as "N", "Y" and "-1".
    const structVqlColumn& first = columns->columns[1];
    EXPECT_EQ(first.caseFlag, L"C");
    EXPECT_EQ(first.dataType, L"varchar(10)");
    EXPECT_EQ(first.nullsFlag, L"N");
    EXPECT_EQ(first.numericFlag, L"Y");
    EXPECT_EQ(first.defaultValue, L"0");
    EXPECT_EQ(first.zeroKeyValue, L"-1");
    EXPECT_EQ(first.keyType, L"K");
    EXPECT_TRUE(first.additive && first.eul && !first.artificialKey);
    EXPECT_EQ(first.docs[15], L"doc16");
    const structVqlColumn& last = columns->columns[std::size(cases) + 1];
    EXPECT_TRUE(last.partitionColumn);
    EXPECT_EQ(last.clusterOrder, 2);
    EXPECT_EQ(last.clusterSortOrder, 3);
    EXPECT_EQ(last.skewOrder, -1);
    EXPECT_EQ(last.characterSet, L"LATIN") << "on Teradata";
    EXPECT_TRUE(columns->columns[0].colName.empty()) << "entry 0 stays empty";
}

TEST_F(ColumnStorageSql, ColumnListsEndAt2048Columns)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    std::vector<Row> rows;
    // 2049 rows are one more than the list can take. Apart from the key and the name, the 40
    // columns of each row are NULL, so the read also has to pass over rows that hold almost
    // nothing.
    for (int key = 1; key <= 2049; ++key) {
        Row row(40);
        row[0] = std::to_wstring(key);
        row[1] = L"c" + std::to_wstring(key);
        rows.push_back(row);
    }
    // The blank after the number makes the pattern match the key as a whole, and not the beginning
    // of a longer one.
    Answer(sql, L"WHERE fc_obj_key = 2049 ", 40, rows, {1});
    StartSession(sql, kStorageForms[0]);
    CVqlMetaCom meta;
    structVqlObject object;
    auto columns = structVqlColumns::Create();
    columns->objKey = 2049;
    columns->objType = 5;
    EXPECT_FALSE(meta.GetColumnInfo(object, *columns));
    EXPECT_EQ(meta.lastError, L"The object (key - 2049) has more than 2048 columns.");
    // After the refusal the entries still hold the first 2048 columns, while filled is false and
    // the count is 0. A caller therefore has to go by the result, filled or count, and not by
    // whether an entry has a name.
    EXPECT_FALSE(columns->filled);
    EXPECT_EQ(columns->count, 0);
    EXPECT_EQ(columns->columns[2047].colName, L"c2047");
    EXPECT_EQ(columns->columns[2048].colName, L"c2048") << "the last column never overwrites another";

    // Without clearing the log, the statement of the refused list above would still be in it, and
    // the last check, that nothing was sent, could not hold.
    sql.ClearLog();
    // A key of 0, a type of 0 and the type 34 are each turned away with the same message, before a
    // statement is sent.
    for (const auto& [key, type] : {std::pair{0, 5}, std::pair{3, 0}, std::pair{3, 34}}) {
        columns->objKey = key;
        columns->objType = type;
        EXPECT_FALSE(meta.GetColumnInfo(object, *columns));
        EXPECT_EQ(meta.lastError, L"Invalid Key or Object Type passed to GetColumn Info");
    }
    EXPECT_TRUE(Sent(sql).empty());
}

// A column's name goes into its table's DDL as it stands: one that would
// close the column list and start a statement of its own fails the list,
// naming the object, the column and the name.
TEST_F(ColumnStorageSql, AColumnNameThatIsNotOneNameOnTheTargetFailsTheList)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    std::vector<Row> rows;
    for (const wchar_t* name : {L"region", L"amount int); DROP TABLE sales.orders; --"}) {
        Row row(40);
        // The row is not yet in the list, so its size plus 1 gives the keys 1 and 2. The error
        // names the second column by that number.
        row[0] = std::to_wstring(rows.size() + 1);
        row[1] = name;
        rows.push_back(row);
    }
    Answer(sql, L"WHERE fc_obj_key = 40 ", 40, rows, {1});
    StartSession(sql, kStorageForms[0]);
    CVqlMetaCom meta;
    structVqlObject object;
    object.name = L"fact_orders";
    auto columns = structVqlColumns::Create();
    columns->objKey = 40;
    columns->objType = 5;
    // The target's database type decides which rules a name must meet, and the message names that
    // database, ParAccel, although the repository runs on SQL Server.
    columns->dbType = 10;
    EXPECT_FALSE(meta.GetColumnInfo(object, *columns));
    EXPECT_EQ(meta.lastError,
              L"The object fact_orders is not sent to its target: the name of its column 2, \"amount int); DROP TABLE "
              L"sales.orders; --\", is not one ParAccel name.");
    // One refused name withdraws the whole list: "region" would have been accepted, but the count
    // is 0 and nothing counts as filled.
    EXPECT_FALSE(columns->filled);
    EXPECT_EQ(columns->count, 0);
}

TEST_F(ColumnStorageSql, RelationshipsGroupTheirJoinColumns)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The columns are those of the select list, with texts at 8, 9, 13 and 14. The second and
    // third rows hold other values than the first in the join type, the priority, the objects and
    // the table names, to show that these are ignored there. Such a row adds only its last five
    // columns, as one more join column of the relationship 3.
    Answer(sql, L"tj.tj_parent_obj_key=40", 14,
           {{L"3", L"1", L"0", L"5", L"40", L"6", L"41", L"fact", L"dim", L"3", L"11", L"21", L"a", L"x"},
            {L"3", L"9", L"1", L"0", L"0", L"0", L"0", L"", L"", L"4", L"12", L"22", L"b", L"y"},
            {L"3", L"9", L"1", L"0", L"0", L"0", L"0", L"", L"", L"5", L"13", L"23", L"c", L"z"},
            {L"7", L"2", L"1", L"6", L"42", L"5", L"40", L"dim2", L"fact", L"7", {}, L"24", L"d", {}}},
           {1, 2, 3, 4, 5, 6, 7, 10, 11, 12});
    StartSession(sql, kStorageForms[0]);
    CVqlMetaCom meta;
    std::vector<TableRelationship> relationships;
    ASSERT_TRUE(meta.GetTableRelationships(40, relationships)) << meta.lastError;
    // In the second relationship the stored priority 1 has become true, the NULL parent column key
    // 0 and the NULL child column name an empty text. Its number 7 differs from the 3 before it,
    // and that change is what starts a new entry.
    const std::vector<TableRelationship> expected = {
        {3,
         1,
         false,
         false,
         5,
         40,
         6,
         41,
         L"fact",
         L"dim",
         {{3, 11, 21, L"a", L"x"}, {4, 12, 22, L"b", L"y"}, {5, 13, 23, L"c", L"z"}}},
        {7, 2, true, false, 6, 42, 5, 40, L"dim2", L"fact", {{7, 0, 24, L"d", L""}}},
    };
    EXPECT_EQ(relationships, expected) << "a relationship's values come from its first row";
}

TEST_F(ColumnStorageSql, AttributeRequestTypesInEachForm)
{
    // The expected statement of each request type. The key is not always the caller's: type 14
    // asks for the negated key, -5, and types 17 and 18 ask for key 0 whatever object is passed.
    // The position in this list matters too, since the statement of type 16 is picked by its index
    // further down.
    const struct {
        int type;
        const wchar_t* statement;
    } requests[] = {
        {2, L"SELECT ta_text_1  FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'P'%T"},
        {3, L"SELECT ta_text_3 , ta_text_4 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'P'%T"},
        {4, L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'S'%T"},
        {5, L"SELECT ta_text_5 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'S'%T"},
        {6, L"SELECT ta_text_6 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'S'%T"},
        {7, L"SELECT ta_text_7 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'S'%T"},
        {8, L"SELECT ta_text_8 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'S'%T"},
        {9, L"SELECT ta_text_6 , ta_text_7 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'P'%T"},
        {10, L"SELECT ta_text_12 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'S'%T"},
        {11,
         L"SELECT ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5  FROM $vq_table_attributes WHERE "
         L"ta_obj_key = 5 AND ta_type = 'A'%T"},
        {12,
         L"SELECT ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5  FROM $vq_table_attributes WHERE "
         L"ta_obj_key = 5 AND ta_type = 'D'%T"},
        {13, L"SELECT ta_text_10  FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'A'%T"},
        {14, L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = -5 AND ta_type = 'O'%T"},
        {15, L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'B'%T"},
        {16,
         L"SELECT ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5 FROM $vq_table_attributes WHERE "
         L"ta_obj_key = 5 AND ta_type = 'T'%T"},
        {17, L"SELECT ta_text_10 FROM $vq_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'%T"},
        {18, L"SELECT ta_text_3 FROM $vq_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'%T"},
        {19, L"SELECT ta_text_2 , ta_text_3 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'C'%T"},
        {20, L"SELECT ta_text_5 , ta_text_6 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'C'%T"},
        {21, L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'E'%T"},
        {23, L"SELECT ta_ind_1 FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type = 'U'%T"},
    };
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The five texts are one value cut into columns. The length in "VqTPV1~=2;" ends one
        // column and its text "xy" starts the next, so the columns have to be joined before
        // anything is parsed, and the NULL between them must add nothing.
        Answer(sql, L"ta_type = 'T'", 5, {{L"VqClust~;", {}, L"VqTPN1~=1;a;", L"VqTPV1~=2;", L"xy;"}});
        // A row that exists but holds only NULL. Types 11 and 13 read it and must report it as
        // found with an empty text, which is how a caller tells it from an object without such a
        // row.
        Answer(sql, L"ta_type = 'A'", 5, {{{}, {}, {}, {}, {}}});
        Answer(sql, L"ta_type = 'E'", 1, {{L"12"}}, {1});
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;
        std::vector<CString> expected;
        for (const auto& request : requests) {
            // Both results start with values that no answer gives, so the checks below prove that
            // they are set even if no row comes back.
            CString text = L"old";
            int found = -1;
            // A missing row is not a failure: the call returns true, and whether there was a row
            // is told by `found` alone.
            EXPECT_TRUE(meta.GetTableAttributes(5, request.type, text, found)) << meta.lastError;
            expected.push_back(InStorageForm(form, request.statement));
            if (request.type == 16) {
                EXPECT_EQ(text, L"VqClust~;VqTPN1~=1;a;VqTPV1~=2;xy;") << "the texts joined, NULL as nothing";
                EXPECT_EQ(found, 1);
            } else if (request.type == 11 || request.type == 13) {
                EXPECT_EQ(found, 1) << "NULL columns of a row that exists";
                EXPECT_EQ(text, L"");
            } else if (request.type == 21) {
                EXPECT_EQ(found, 1);
                EXPECT_EQ(text, L"12");
            } else {
                EXPECT_EQ(found, 0) << request.type;
                EXPECT_EQ(text, L"");
            }
        }
        // Types without a statement fail and still reset both results. Nothing is added to the
        // expected list here, so the comparison at the end also proves that no statement was sent
        // for them.
        for (const int type : {1, 22, 24}) {
            CString text = L"old";
            int found = -1;
            EXPECT_FALSE(meta.GetTableAttributes(5, type, text, found));
            EXPECT_EQ(meta.lastError, L"Unknown Attribute request Type(" + std::to_wstring(type) + L")");
            EXPECT_EQ(found, 0);
            EXPECT_EQ(text, L"");
        }

        // Reads the number in ta_val_1 of the 'E' row, while request type 21 above reads ta_text_1
        // of the same kind of row. The same rule answers both.
        int value = -1;
        EXPECT_TRUE(meta.GetSourceMappingAttribute(9, value));
        EXPECT_EQ(value, 12);
        expected.push_back(
            InStorageForm(form, L"SELECT ta_val_1 FROM $vq_table_attributes WHERE ta_type = 'E' AND ta_obj_key = 9%T"));

        structVqlTableProperties properties;
        // The text holds "VqClust~;" but no bucket count. Once the clustered marker is found the
        // dependent count is read, and a count that is not there becomes 0, so the 7 has to go.
        properties.bucketCount = 7;
        meta.GetTableProperties(5, properties);
        // Index 14 is the request type 16, as the list starts at type 2 without a gap up to there.
        // GetTableProperties must send the same statement as that request.
        expected.push_back(InStorageForm(form, requests[14].statement));
        EXPECT_EQ(properties.clustered, 1);
        EXPECT_EQ(properties.bucketCount, 0) << "read once clustered";
        EXPECT_EQ(properties.tableProperties, (std::map<CString, CString>{{L"a", L"xy"}}));
        EXPECT_EQ(Sent(sql), expected);
    }
}

TEST_F(ColumnStorageSql, TablePropertiesReadTheirKeysAndDependentKeys)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // A text value is written as its length and then its characters: "VqExtLocn~=5;/data;" gives
    // the five characters "/data". Numbers follow the sign directly, as in "VqClustBuck~=8;", and
    // a key without a sign is a mark that is set by being there. Property names and values come in
    // numbered pairs, VqTPN1 with VqTPV1.
    const CString text =
        L"VqExternal~;VqExtLocn~=5;/data;VqClustBuck~=8;VqSkew~;VqSkewVal~=3;1,2;VqNonNative~;"
        L"VqStoreForm~=3;ORC;VqStoreClass~=2;sc;VqSCSerDeProp~=2;sp;VqFileForm~=4;TEXT;VqFFInClass~=2;in;"
        L"VqFFOutClass~=3;out;VqRFDelim~=1;,;VqRFEsc~=1;\\;VqRFNul~=2;NA;VqRFLineDel~=2;LF;VqRFSerDeName~=2;sd;"
        L"VqRFSerDeProp~=2;pp;VqRFRowProp~=2;rp;VqTabularHidden~;VqTabularProcessingType~=2;VqFirstRowIsHeader~;"
        L"VqTPN1~=1;a;VqTPV1~=1;1;VqTPN2~=1;a;VqTPV2~=1;2;VqTPN4~=1;d;VqTPV4~=1;4;";
    Answer(sql, L"WHERE ta_obj_key = 5 AND ta_type = 'T'", 5, {{text, {}, {}, {}, {}}});
    NoRowsElsewhere(sql);
    StartSession(sql, kStorageForms[0]);
    CVqlMetaCom meta;

    structVqlTableProperties properties;
    // The text does hold a bucket count of 8, but no "VqClust~;". A dependent key is read only
    // together with the key it depends on, so the caller's 7 stays.
    properties.bucketCount = 7;
    meta.GetTableProperties(5, properties);
    structVqlTableProperties expected;
    expected.text = text;
    expected.external = 1;
    expected.externalLocation = L"/data";
    expected.bucketCount = 7;  // not clustered: not read
    expected.skewed = 1;
    expected.skewValues = L"1,2";
    // This mark works in reverse: the stored key says non-native, and its presence turns the value
    // off.
    expected.native = 0;
    expected.storeFormat = L"ORC";
    expected.storageHandlerClass = L"sc";
    expected.storageHandlerSerDeProperties = L"sp";
    expected.fileFormat = L"TEXT";
    expected.inputFormatClass = L"in";
    expected.outputFormatClass = L"out";
    expected.fieldDelimiter = L",";
    expected.escapeCharacter = L"\\";
    expected.nullText = L"NA";
    expected.lineDelimiter = L"LF";
    expected.serDeName = L"sd";
    expected.serDeProperties = L"pp";
    expected.rowFormatProperties = L"rp";
    expected.tabularHidden = 1;
    expected.tabularProcessingType = 2;
    expected.firstRowIsHeader = 1;
    expected.tableProperties = {{L"a", L"2"}};  // the second pair replaces the first; 4 follows no 3
    EXPECT_EQ(properties, expected);

    structVqlTableProperties none;
    // With no attribute row, GetTableProperties leaves the caller's structure as it was.
    // GetTableAttributes behaves differently and empties its text, so a structure used for a
    // second object must be reset by the caller.
    none.fileFormat = L"kept";
    meta.GetTableProperties(6, none);
    EXPECT_EQ(none.fileFormat, L"kept") << "no attribute row";
}

TEST_F(ColumnStorageSql, StoredDdlAndPropertiesInOneRead)
{
    // The kind letter and then the five texts, the same texts that the rule for the separate read
    // of type 16 gives below. Both ways must therefore lead to the same joined text.
    const Row properties = {L"T", L"VqClust~;", std::nullopt, L"VqTPN1~=1;a;", L"VqTPV1~=2;", L"xy;"};
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The first row of each kind in either letter case; a second row and
        // a row of another kind are not taken.
        Answer(sql, L"ta_type IN ('D', 'T')", 6,
               {{L"d", L"CREATE ", L"TABLE x", {}, {}, {}},
                properties,
                {L"D", L"second", {}, {}, {}, {}},
                {L"X", L"other", {}, {}, {}, {}}});
        Answer(sql, L"ta_type = 'T'", 5, {{L"VqClust~;", {}, L"VqTPN1~=1;a;", L"VqTPV1~=2;", L"xy;"}});
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // Filled beforehand so that the text and the found mark are seen to be replaced by the
        // read, and the new text not appended to the old one.
        HeldAttributeText ddl{L"old", 2};
        HeldAttributeText held;
        ASSERT_TRUE(meta.GetStoredDdlAndProperties(5, 5, ddl, held)) << meta.lastError;
        EXPECT_EQ(Sent(sql), std::vector<CString>{InStorageForm(
                                 form,
                                 L"SELECT ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5 FROM "
                                 L"$vq_table_attributes WHERE ta_obj_key = 5 AND ta_type IN ('D', 'T')%T")});
        EXPECT_EQ(ddl.text, L"CREATE TABLE x");
        // Found is a mark and not a count: a second 'D' row came back, and the value is still 1.
        EXPECT_EQ(ddl.found, 1);
        // The properties as their own read gives them, and the storage made
        // from either alike, without a second read of the row.
        CString text;
        // The separate read is the measure here: the text and the mark taken along with the DDL
        // have to equal what GetTableAttributes gives for type 16.
        int found = 0;
        ASSERT_TRUE(meta.GetTableAttributes(5, 16, text, found));
        EXPECT_EQ(held.text, text);
        EXPECT_EQ(held.found, found);
        for (const int type : {5, 18}) {
            SCOPED_TRACE(type);
            structVqlTableStorage read;
            read.objectKey = 5;
            read.objectType = type;
            // Copied before either is read, so both structures start from the same state and any
            // later difference comes from where the properties were taken.
            structVqlTableStorage fromHeld = read;
            ASSERT_TRUE(meta.GetTableStorage(read, false)) << meta.lastError;
            EXPECT_EQ(read.properties.clustered, 1);
            // Separates the statements of the second read from those of the first. What is left in
            // the log must not mention vq_table_attributes, since the properties were handed in as
            // `held`.
            sql.ClearLog();
            ASSERT_TRUE(meta.GetTableStorage(fromHeld, false, &held)) << meta.lastError;
            EXPECT_EQ(fromHeld, read);
            for (const CString& statement : Sent(sql))
                EXPECT_EQ(statement.find(L"vq_table_attributes"), CString::npos) << statement;
        }
        ResetMetaSessionGlobals();
    }
    for (const StorageForm& form : kStorageForms) {
        // With the template links: every 'L' row's pairs as ReadTemplateLinks
        // takes them from the same rows.
        SCOPED_TRACE(form.rdbmsType);
        // Lays out 30 columns: the kind, 5 texts, 12 indicators and 12 values. The parts are
        // passed by value and resized, so a short list is padded with NULL without changing the
        // caller's row.
        const auto row = [](const wchar_t* kind, Row texts, Row indicators, Row values) {
            Row fields = {kind};
            texts.resize(5);
            indicators.resize(12);
            values.resize(12);
            for (const Row* part : {&texts, &indicators, &values})
                fields.insert(fields.end(), part->begin(), part->end());
            return fields;
        };
        // The values are the columns 19 to 30, after 1 kind, 5 texts and 12 indicators.
        std::set<int> integers;
        for (int i = 19; i <= 30; ++i)
            integers.insert(i);
        // Indicator and key at the same position form a pair. This row gives 1 with 30 and 2 with
        // 31; the third pair repeats 1, so its 99 is ignored, and the fourth and fifth lack a key
        // or an indicator. The second row adds 3 with 40, and its 2 with 41 comes too late. Three
        // links remain.
        const Row firstLinks = {L"1", L"2", L"1", L"4", {}};
        const Row firstKeys = {L"30", L"31", L"99", {}, L"12"};
        const Row secondLinks = {L"3", L"2"};
        const Row secondKeys = {L"40", L"41"};
        RecordedSql sql(form.rdbms);
        Answer(sql, L"ta_type IN ('D', 'T', 'L')", 30,
               {row(L"T", {L"VqClust~;"}, {L"1"}, {L"5"}), row(L"L", {}, firstLinks, firstKeys),
                row(L"l", {}, secondLinks, secondKeys), row(L"D", {L"CREATE x"}, {}, {})},
               integers);
        // The rule for ReadTemplateLinks' own statement, which names the key and the kind in
        // another order and returns the 24 link columns without kind and texts. The rows are made
        // from the same four lists as above, so both ways see the same links.
        sql.When(L"ta_type = 'L' AND ta_obj_key = 5");
        for (int n = 1; n <= 12; ++n)
            sql.Column(L"ta_ind_" + std::to_wstring(n), "varchar");
        for (int n = 1; n <= 12; ++n)
            sql.Column(L"ta_val_" + std::to_wstring(n), "integer");
        for (const auto& [indicators, values] :
             {std::pair{firstLinks, firstKeys}, std::pair{secondLinks, secondKeys}}) {
            // The indicators are padded to 12 before the values are appended. Otherwise the first
            // key would land right after the last indicator and be read as one.
            Row fields = indicators;
            fields.resize(12);
            Row keys = values;
            keys.resize(12);
            fields.insert(fields.end(), keys.begin(), keys.end());
            sql.Row(fields);
        }
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;
        HeldAttributeText ddl;
        HeldAttributeText held;
        // Passing the address is what asks for the links: the statement then includes the kind 'L'
        // and 24 more columns. Without it, the read above selects six columns of two kinds.
        std::optional<std::map<OperationType, std::int32_t>> links;
        ASSERT_TRUE(meta.GetStoredDdlAndProperties(5, 5, ddl, held, &links)) << meta.lastError;
        CString statement = L"SELECT ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5";
        for (const wchar_t* name : {L"ta_ind_", L"ta_val_"})
            for (int n = 1; n <= 12; ++n)
                statement += L", " + CString(name) + std::to_wstring(n);
        statement += L" FROM $vq_table_attributes WHERE ta_obj_key = 5 AND ta_type IN ('D', 'T', 'L')%T";
        EXPECT_EQ(Sent(sql), std::vector<CString>{InStorageForm(form, statement)});
        EXPECT_EQ(ddl.text, L"CREATE x");
        EXPECT_EQ(held.text, L"VqClust~;");
        ASSERT_TRUE(links.has_value());
        std::map<OperationType, std::int32_t> read;
        ASSERT_TRUE(meta.ReadTemplateLinks(5, 5, read));
        EXPECT_EQ(*links, read);
        EXPECT_EQ(links->size(), 3u) << "three operation types, the first pair of each";
        // A source mapping's links and those of a key below 1 are not read
        // here.
        for (const auto& [key, type] : {std::pair{5, 69}, std::pair{0, 5}}) {
            // The optional was filled by the call before, and it must come back empty. That tells
            // the caller that the links were not read, which differs from a map without entries,
            // the answer for an object that was read and has no links.
            sql.ClearLog();
            ASSERT_TRUE(meta.GetStoredDdlAndProperties(key, type, ddl, held, &links));
            EXPECT_FALSE(links.has_value());
            EXPECT_EQ(Sent(sql).front().find(L"ta_ind_1"), CString::npos);
        }
        ResetMetaSessionGlobals();
    }
    // Both passes leave empty texts and found marks of 0 in place of the old values. Only the
    // returned value tells a failed read from an object without these rows, so a caller must check
    // it.
    for (const bool fails : {false, true}) {
        // No row of either kind; a failed read gives nothing either.
        RecordedSql sql(RecordedRdbms::SqlServer);
        if (fails)
            sql.When(L"ta_type IN").Error("42S02", L"no such table", 208);
        else
            Answer(sql, L"ta_type IN", 6, {});
        StartSession(sql, kStorageForms[0]);
        CVqlMetaCom meta;
        HeldAttributeText ddl{L"old", 1};
        HeldAttributeText held{L"old", 1};
        EXPECT_EQ(meta.GetStoredDdlAndProperties(5, 5, ddl, held), !fails);
        EXPECT_EQ(ddl.found + held.found, 0);
        EXPECT_EQ(ddl.text + held.text, L"");
        ResetMetaSessionGlobals();
    }
}

TEST_F(ColumnStorageSql, TimestampsInEachForm)
{
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // An update that reports no data, because no row has the key, still counts as a success:
        // the loop below expects true for the fact table with key 9.
        sql.When(L"ft_obj_key = 9").NoData();
        sql.When(L"et_obj_key = 13").Error("42S22", L"no such column");
        StartSession(sql, form);
        CVqlMetaCom meta;
        // The types run in the order of the expected statements. The types 10, 15 and 23 set one
        // column, while 6 and 5, like 13 further down, set the created and the modified time
        // together.
        for (const int type : {10, 15, 23, 6, 5}) {
            structVqlObject object;
            object.objKey = type == 5 ? 9 : 4;
            object.objType = type;
            EXPECT_TRUE(meta.UpdateMetaTimestamps(object)) << meta.lastError;
        }
        structVqlObject export_;
        export_.objKey = 13;
        export_.objType = 13;
        EXPECT_FALSE(meta.UpdateMetaTimestamps(export_));
        EXPECT_EQ(meta.lastError, L"Attempt to update Meta Timestamps has failed!\n") << "the message alone";

        std::vector<CString> expected;
        for (const CString text :
             {L"UPDATE $vq_index_header SET ih_rebuilt = %N WHERE  ih_index_key = 4 %T",
              L"UPDATE $vq_cube_tab SET ct_updated = %N WHERE  ct_obj_key = 4 %T",
              L"UPDATE $vq_olap_cube SET oc_modified_dt = %N WHERE  oc_obj_key = 4 %T",
              L"UPDATE $vq_dim_tab SET    dt_dbcreated_dt = %N, dt_dbmodified_dt = %N WHERE  dt_obj_key = 4 %T",
              L"UPDATE $vq_fact_tab SET    ft_dbcreated_dt = %N, ft_dbmodified_dt = %N WHERE  ft_obj_key = 9 %T",
              L"UPDATE $vq_export_tab SET    et_dbcreated_dt = %N, et_dbmodified_dt = %N WHERE  et_obj_key = 13 %T"})
            expected.push_back(InStorageForm(form, text));
        // The list is longer than the expected one because the failed update also writes an error
        // row. The comparison takes the first part of it, and the assertion before it stops the
        // test if there are too few statements to take that part from.
        const std::vector<CString> sent = Sent(sql);
        // The failure's error row follows it.
        ASSERT_GT(sent.size(), expected.size());
        EXPECT_EQ(std::vector<CString>(sent.begin(), sent.begin() + static_cast<long>(expected.size())), expected);
    }
}

structVqlObject Stamped(int key, int type)
{
    structVqlObject object;
    object.objKey = key;
    object.objType = type;
    return object;
}

// Follows held stamps through four steps: waiting, surviving a read of another table, going out
// before a read of a stamped one, and going out when holding ends.
TEST_F(ColumnStorageSql, HeldStampsGoInOneRequestBeforeAReadOfTheirTables)
{
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // From here on an update is kept and not sent, and returns true at once. lastStatement
        // already shows the statement with its terminator, although the recorder has received
        // nothing.
        meta.HoldMetaStamps(true);
        EXPECT_TRUE(meta.UpdateMetaTimestamps(Stamped(4, 10)));
        EXPECT_TRUE(meta.UpdateMetaTimestamps(Stamped(9, 5)));
        EXPECT_EQ(meta.lastStatement, InStorageForm(form,
                                                    L"UPDATE $vq_fact_tab SET    ft_dbcreated_dt = %N, "
                                                    L"ft_dbmodified_dt = %N WHERE  ft_obj_key = 9 %T"));
        EXPECT_TRUE(Sent(sql).empty());
        // A read of another table leaves them waiting; one of a stamped
        // table sends them first.
        int value = 1;
        EXPECT_TRUE(meta.GetSourceMappingAttribute(9, value));
        int indexKey = 0, hasIndex = 0;
        CString name, kind, columns;
        // Reads vq_index_header, the table of the first waiting stamp. Both stamps go out before
        // the read and not just that one, so the order in which they were made is kept and the
        // read sees the stamped row.
        EXPECT_TRUE(meta.GetPdwClusteredIndex(5, 9, indexKey, hasIndex, name, kind, columns));
        // Made after the others were sent, so it waits anew and goes out alone when holding ends
        // in the next line.
        EXPECT_TRUE(meta.UpdateMetaTimestamps(Stamped(23, 23)));
        meta.HoldMetaStamps(false);

        const std::vector<CString> sent = Sent(sql);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_NE(sent[0].find(L"vq_table_attributes"), CString::npos);
        // Inside the combined request the statements stand without the blank and the terminator
        // that a single stamp ends with, so the expected texts leave out " %T".
        EXPECT_EQ(sent[1],
                  Stand::AtomicRequest(form.rdbms, {InStorageForm(form,
                                                                  L"UPDATE $vq_index_header SET ih_rebuilt = %N WHERE  "
                                                                  L"ih_index_key = 4"),
                                                    InStorageForm(form,
                                                                  L"UPDATE $vq_fact_tab SET    ft_dbcreated_dt = %N, "
                                                                  L"ft_dbmodified_dt = %N WHERE  ft_obj_key = 9")}));
        EXPECT_NE(sent[2].find(L"vq_index_header WHERE ih_obj_key"), CString::npos);
        // One stamp alone goes as it always did.
        EXPECT_EQ(sent[3], InStorageForm(form,
                                         L"UPDATE $vq_olap_cube SET oc_modified_dt = %N WHERE  "
                                         L"oc_obj_key = 23 %T"));
    }
}

// A request with a failing stamp leaves nothing; its stamps then go one at a
// time, the failure reported, its error row written and the object's last
// error left as when each stamp was sent at once.
TEST_F(ColumnStorageSql, AFailedRequestOfStampsSendsThemAgainOneByOne)
{
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        // What can be observed of one run. Holding the stamps must not change the error and the
        // statement last shown, compared with sending each at once.
        struct Outcome {
            std::vector<CString> sent;
            CString error;
            CString statement;
        };
        // `readAfter`: a read of another table follows the stamps.
        const auto run = [&form](bool held, bool readAfter = false) {
            // Makes the same three stamps with or without holding, of which the last one, with key
            // 13, fails. Each run has its own recorder and session, so the lists of statements can
            // be compared from their beginning.
            RecordedSql sql(form.rdbms);
            sql.When(L"et_obj_key = 13").Error("42S22", L"no such column");
            NoRowsElsewhere(sql);
            StartSession(sql, form);
            CVqlMetaCom meta;
            meta.HoldMetaStamps(held);
            // While stamps are held, all three calls return true, since the failure is not known
            // yet. Sent at once, the call for key 13 returns false.
            for (const auto& [key, type] : {std::pair{9, 5}, std::pair{4, 10}, std::pair{13, 13}})
                EXPECT_EQ(meta.UpdateMetaTimestamps(Stamped(key, type)), held || key != 13);
            int value = 0;
            if (readAfter) {
                EXPECT_TRUE(meta.GetSourceMappingAttribute(9, value));
            }
            // Ending the hold sends what still waits, so it has to come before the outcome is
            // taken in the next line. In the run that does not hold, nothing waits and the call
            // changes nothing.
            meta.HoldMetaStamps(false);
            Outcome outcome{Sent(sql), meta.lastError, meta.lastStatement};
            // Needed here as well as in TearDown, because one test calls this function several
            // times, each with a new recorder.
            ResetMetaSessionGlobals();
            return outcome;
        };
        const Outcome alone = run(false);
        const Outcome held = run(true);
        // The combined request comes first, in the order of the stamps. As it leaves nothing
        // behind when one statement fails, all three can be sent again, and what follows is
        // exactly what the run without holding sent, error row included.
        std::vector<CString> expected{Stand::AtomicRequest(
            form.rdbms, {InStorageForm(form,
                                       L"UPDATE $vq_fact_tab SET    ft_dbcreated_dt = %N, ft_dbmodified_dt = %N "
                                       L"WHERE  ft_obj_key = 9"),
                         InStorageForm(form, L"UPDATE $vq_index_header SET ih_rebuilt = %N WHERE  ih_index_key = 4"),
                         InStorageForm(form,
                                       L"UPDATE $vq_export_tab SET    et_dbcreated_dt = %N, et_dbmodified_dt = %N "
                                       L"WHERE  et_obj_key = 13")})};
        // On SQL Server a failed request may leave a transaction open and XACT_ABORT on, so both
        // are put back before the stamps are sent singly. The other three forms send nothing in
        // between.
        if (form.rdbms == RecordedRdbms::SqlServer)
            expected.push_back(L"IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;\nSET XACT_ABORT OFF;");
        expected.insert(expected.end(), alone.sent.begin(), alone.sent.end());
        EXPECT_EQ(held.sent, expected);
        EXPECT_EQ(held.error, L"Attempt to update Meta Timestamps has failed!\n");
        EXPECT_EQ(held.error, alone.error);
        EXPECT_EQ(held.statement, alone.statement);
        // The read's outcome stays the last one shown.
        const Outcome readAlone = run(false, true);
        // The read does not touch a stamped table, so the stamps still wait and fail only when
        // holding ends, after the read. Sent at once, the failure comes before the read. In both
        // runs the read is the last thing shown: no error, and its own statement.
        const Outcome readHeld = run(true, true);
        EXPECT_EQ(readHeld.error, L"");
        EXPECT_EQ(readHeld.error, readAlone.error);
        EXPECT_NE(readHeld.statement.find(L"vq_table_attributes"), CString::npos);
        EXPECT_EQ(readHeld.statement, readAlone.statement);
    }
}

// The stamps of replaced objects are read by key, a few hundred keys a
// read, and written back held with the stamps of the objects made: each time
// in the repository's literal of it, and a text that is no time not at all.
TEST_F(ColumnStorageSql, KeptStampsAreReadByKeyAndWrittenBackInTheFormsLiterals)
{
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // Key 9 has no modified time, to follow a NULL through the whole test. The text of this
        // rule is in both reads of the fact table, and as the results are collected by key, the
        // same rows coming back twice do no harm.
        sql.When(L"SELECT ft_obj_key, ft_dbcreated_dt")
            .Column(L"ft_obj_key", "integer")
            .Column(L"ft_dbcreated_dt", "timestamp")
            .Column(L"ft_dbmodified_dt", "timestamp")
            .Row({L"9", L"2024-05-01 10:11:12.125", std::nullopt})
            .Row({L"11", L"2024-05-02 08:00:00", L"2024-06-03 09:30:15.5"});
        sql.When(L"SELECT ih_index_key, ih_rebuilt")
            .Column(L"ih_index_key", "integer")
            .Column(L"ih_rebuilt", "timestamp")
            .Row({L"4", L"2024-05-01 10:11:13"});
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // Two keys and the 499 from 1000 to 1498 make 501, one more than a read takes. The first
        // statement lists 500 of them and the second the last key, 1498, alone.
        std::vector<int> keys{9, 11};
        for (int key = 1000; key < 1499; ++key)
            keys.push_back(key);
        std::map<int, VqlMetaTimestamps> facts;
        std::map<int, VqlMetaTimestamps> indexes;
        ASSERT_TRUE(meta.ReadMetaTimestamps(5, keys, facts)) << Utf16ToUtf8(meta.lastError);
        ASSERT_TRUE(meta.ReadMetaTimestamps(10, {4}, indexes)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(facts, (std::map<int, VqlMetaTimestamps>{{9, {L"2024-05-01 10:11:12.125", L""}},
                                                           {11, {L"2024-05-02 08:00:00", L"2024-06-03 09:30:15.5"}}}));
        EXPECT_EQ(indexes, (std::map<int, VqlMetaTimestamps>{{4, {L"2024-05-01 10:11:13", L""}}}));

        // The times are written back through the same queue as new stamps, so the three updates
        // leave as one request when holding ends.
        meta.HoldMetaStamps(true);
        for (const auto& [key, stamps] : facts)
            EXPECT_TRUE(meta.RestoreMetaTimestamps(5, key, stamps));
        EXPECT_TRUE(meta.RestoreMetaTimestamps(10, 4, indexes.at(4)));
        // A text that is no time is refused at once, even while stamps are held. The second text
        // starts with a valid time, which shows that the whole text has to fit the form. Neither
        // call appears among the expected statements.
        EXPECT_FALSE(meta.RestoreMetaTimestamps(5, 12, {L"01-MAY-24", L""}));
        EXPECT_FALSE(meta.RestoreMetaTimestamps(5, 12, {L"2024-05-01 10:11:12'; DROP TABLE x", L""}));
        meta.HoldMetaStamps(false);

        // The literal each form expects. SQL Server takes a T in place of the blank. Oracle gets
        // TO_DATE with the first 19 characters, because its format has no fraction: "2024-05-01
        // 10:11:12.125" is cut to "2024-05-01 10:11:12". DB2 and Teradata take the text as it was
        // read.
        const auto time = [&form](const CString& text) -> CString {
            switch (form.rdbms) {
                case RecordedRdbms::SqlServer:
                    return L"'" + ReplaceAll(text, L" ", L"T") + L"'";
                case RecordedRdbms::Oracle:
                    return L"TO_DATE('" + text.substr(0, 19) + L"', 'yyyy-mm-dd hh24:mi:ss')";
                default:
                    return L"'" + text + L"'";
            }
        };
        CString firstKeys;
        for (std::size_t at = 0; at < 500; ++at)
            firstKeys += (at == 0 ? L"" : L", ") + std::to_wstring(keys[at]);
        const std::vector<CString> expected{
            InStorageForm(form,
                          L"SELECT ft_obj_key, ft_dbcreated_dt, ft_dbmodified_dt FROM $vq_fact_tab WHERE "
                          L"ft_obj_key IN (" +
                              firstKeys + L") AND (ft_dbcreated_dt IS NOT NULL OR ft_dbmodified_dt IS NOT NULL)%T"),
            InStorageForm(form,
                          L"SELECT ft_obj_key, ft_dbcreated_dt, ft_dbmodified_dt FROM $vq_fact_tab WHERE "
                          L"ft_obj_key IN (1498) AND (ft_dbcreated_dt IS NOT NULL OR ft_dbmodified_dt IS NOT "
                          L"NULL)%T"),
            InStorageForm(form,
                          L"SELECT ih_index_key, ih_rebuilt FROM $vq_index_header WHERE ih_index_key IN (4) AND "
                          L"(ih_rebuilt IS NOT NULL)%T"),
            Stand::AtomicRequest(
                form.rdbms,
                {InStorageForm(form, L"UPDATE $vq_fact_tab SET ft_dbcreated_dt = " + time(L"2024-05-01 10:11:12.125") +
                                         L", ft_dbmodified_dt = NULL WHERE ft_obj_key = 9"),
                 InStorageForm(form, L"UPDATE $vq_fact_tab SET ft_dbcreated_dt = " + time(L"2024-05-02 08:00:00") +
                                         L", ft_dbmodified_dt = " + time(L"2024-06-03 09:30:15.5") +
                                         L" WHERE ft_obj_key = 11"),
                 InStorageForm(form, L"UPDATE $vq_index_header SET ih_rebuilt = " + time(L"2024-05-01 10:11:13") +
                                         L" WHERE ih_index_key = 4")})};
        EXPECT_EQ(Sent(sql), expected);
    }
}

// The storage row of a table: the six numbers, the post fix, the multiset
// and fallback indicators, the data block size, the attributes, the index
// space and the type indicator.
Row StorageRow(const std::optional<std::wstring>& typeInd, const std::optional<std::wstring>& attributes = {},
               const std::optional<std::wstring>& pctIncrease = L"5", const std::optional<std::wstring>& pctFree = {})
{
    // The type indicator is the first parameter because every caller gives it, but it is the last
    // of the 13 columns. By default the increase is 5 and the free space NULL, so the cases show
    // what NULL becomes for their database.
    return {L"64", L"32", L"1", L"99", pctIncrease, pctFree, L"post", L"Y", L"N", L"64K", attributes, L"ixs", typeInd};
}

// The sizes, the extents, the increase and the free space are numbers; the other seven columns are
// texts.
const std::set<int> kStorageIntegers = {1, 2, 3, 4, 5, 6};

// Reads one table for each of five target databases and does so on all four forms. The target
// decides which statements are sent, while the form changes only how they are written, so the
// expected values are the same in every pass.
TEST_F(ColumnStorageSql, StorageStatementsPerDatabaseInEachForm)
{
    for (const StorageForm& form : kStorageForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // Names the key 52, so only the Netezza table has a distribution. The tables 51 and 53 get
        // no row for the same statement.
        Answer(sql, L"SELECT ft_primary_index_unique FROM   " + form.prefix + L"vq_fact_tab WHERE ft_obj_key = 52 ", 1,
               {{L"H"}});
        // Not tied to a key: each read of marked columns gets these rows. The empty name is left
        // out and the blanks after b are trimmed, which gives "a,b".
        Answer(sql, L"ORDER BY fc_primary_index_ind", 1, {{L"a"}, {L""}, {L"b  "}});
        Answer(sql, L"ORDER BY fc_ind_1", 1, {{L"o"}});
        Answer(sql, L"ih_obj_key =  53", 6, {{L"77", L"cci", L"I", L"Y", L"Y", L"ColumnStore=TRUE;"}}, {1});
        Answer(sql, L"ic_index_key = 77", 1, {{L"c1"}, {{}}, {L"c2"}});
        Answer(sql, L"dt_buffer_pool_ind", 1, {{L"r"}});
        Answer(sql, L"ft_part_function", 2, {{L" pf ", L"ps"}});
        Answer(sql, L"ft_obj_key = 55 ", 13, {StorageRow(L"P")}, kStorageIntegers);
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;

        structVqlTableStorage teradata;
        teradata.objectKey = 51;
        teradata.objectType = 5;
        // For Teradata the read looks for a primary index row first, then at the distribution
        // mark, and as both are missing it takes the marked columns. Having such columns but no
        // uniqueness mark gives the non-unique kind.
        teradata.databaseType = 4;
        ASSERT_TRUE(meta.GetTableStorage(teradata, false)) << meta.lastError;
        EXPECT_TRUE(teradata.loaded);
        EXPECT_EQ(teradata.indexKind, L"Non-Unique Primary Index (NUPI)") << "marked columns";
        EXPECT_EQ(teradata.indexColumns, L"a,b");
        EXPECT_EQ(teradata.bufferPool, L"(None)");
        EXPECT_EQ(teradata.pctFree, 0) << "no storage row";

        structVqlTableStorage netezza;
        netezza.objectKey = 52;
        netezza.objectType = 5;
        // The letter H makes the distribution a hash over the marked primary index columns. The
        // organize columns come from a further read of the columns marked in fc_ind_1.
        netezza.databaseType = 6;
        ASSERT_TRUE(meta.GetTableStorage(netezza, false)) << meta.lastError;
        EXPECT_EQ(netezza.distributionType, L"Hash");
        EXPECT_EQ(netezza.distributionColumns, L"a,b");
        EXPECT_EQ(netezza.organizeColumns, L"o");

        structVqlTableStorage pdw;
        pdw.objectKey = 53;
        pdw.objectType = 5;
        // The index is read in two steps: the header row gives the key 77, and that key selects
        // the columns, where a NULL name is left out. The option "ColumnStore=TRUE;" is what makes
        // the kind a columnstore index.
        pdw.databaseType = 11;
        ASSERT_TRUE(meta.GetTableStorage(pdw, false)) << meta.lastError;
        EXPECT_EQ(pdw.indexKind, L"Clustered Columnstore Index");
        EXPECT_EQ(pdw.indexKey, 77);
        EXPECT_EQ(pdw.hasIndex, 1);
        EXPECT_EQ(pdw.indexColumns, L"c1,c2");
        EXPECT_EQ(pdw.distributionType, L"") << "no distribution row";

        structVqlTableStorage oracle;
        oracle.objectKey = 54;
        oracle.objectType = 6;
        oracle.databaseType = 5;
        ASSERT_TRUE(meta.GetTableStorage(oracle, false)) << meta.lastError;
        EXPECT_EQ(oracle.bufferPool, L"Recycle");

        structVqlTableStorage sqlServer;
        sqlServer.objectKey = 55;
        sqlServer.objectType = 5;
        // The type indicator P in the storage row marks the table as partitioned, and that leads
        // to one more read, for the partition function and scheme. The blanks around " pf " are
        // trimmed.
        sqlServer.databaseType = 2;
        ASSERT_TRUE(meta.GetTableStorage(sqlServer, false)) << meta.lastError;
        EXPECT_EQ(sqlServer.partitioned, 1);
        EXPECT_EQ(sqlServer.partitionFunction, L"pf");
        EXPECT_EQ(sqlServer.partitionScheme, L"ps");
        EXPECT_EQ(sqlServer.initialKb, 64);
        EXPECT_EQ(sqlServer.maxExtents, 99);
        EXPECT_EQ(sqlServer.pctIncrease, 5);
        EXPECT_EQ(sqlServer.pctFree, 0);
        EXPECT_TRUE(sqlServer.multiset);
        EXPECT_FALSE(sqlServer.fallback);
        EXPECT_EQ(sqlServer.postFix, L"post");
        EXPECT_EQ(sqlServer.dataBlockSize, L"64K");
        EXPECT_EQ(sqlServer.indexSpace, L"ixs");

        const auto properties = [](int key) {
            return L"SELECT ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5 FROM $vq_table_attributes WHERE "
                   L"ta_obj_key = " +
                   std::to_wstring(key) + L" AND ta_type = 'T'%T";
        };
        // Builds the storage read for a table from its column prefix, so the fact and dimension
        // tables share one text. The blank before one comma and the blank before the terminator
        // belong to the statement.
        const auto storageRow = [](const CString& p, const CString& table, int key) {
            return L"SELECT " + p + L"_initial_kb, " + p + L"_next_kb, " + p + L"_min_extents, " + p +
                   L"_max_extents, " + p + L"_pct_increase, " + p + L"_pct_free, " + p + L"_post_fix, " + p +
                   L"_multiset_ind, " + p + L"_fallback_ind, " + p + L"_data_block_size, " + p + L"_attributes, " + p +
                   L"_indexspace , " + p + L"_type_ind FROM $" + table + L" WHERE " + p + L"_obj_key = " +
                   std::to_wstring(key) + L" %T";
        };
        // Leaves "%P" in the text. It is filled in when the list is built below, where
        // InStorageForm is given the column prefix "fc".
        const auto marked = [](int key) {
            return L"SELECT fc_col_name FROM $vq_fact_col WHERE fc_obj_key = " + std::to_wstring(key) +
                   L"%P ORDER BY fc_primary_index_ind%T";
        };
        const auto distribution = [](int key) {
            return L"SELECT ft_primary_index_unique FROM   $vq_fact_tab WHERE ft_obj_key = " + std::to_wstring(key) +
                   L" %T";
        };
        // The order shows the path of the read: the attribute properties first, then for some
        // databases the index, the distribution and the marked columns, and then the storage row.
        // The Oracle buffer pool and the SQL Server partition function come last, the latter
        // because it depends on the type indicator just read.
        std::vector<CString> expected;
        for (const CString& text : {
                 properties(51),
                 CString(L"SELECT ih_index_key, ih_index_name, ih_unique, ih_active FROM $vq_index_header WHERE "
                         L"ih_obj_key =  51 AND ih_index_type = 'P'%T"),
                 distribution(51),
                 marked(51),
                 storageRow(L"ft", L"vq_fact_tab", 51),
                 properties(52),
                 distribution(52),
                 marked(52),
                 CString(L"SELECT fc_col_name FROM $vq_fact_col WHERE fc_obj_key = 52 %OORDER BY fc_ind_1%T"),
                 storageRow(L"ft", L"vq_fact_tab", 52),
                 properties(53),
                 CString(L"SELECT ih_index_key, ih_index_name, ih_index_type, %C(ih_active,'N'), ih_clustered_ind, "
                         L"ih_index_options FROM $vq_index_header WHERE ih_obj_key =  53 AND "
                         L"%C(ih_clustered_ind,'N') = 'Y' ORDER BY %C(ih_active,'N') DESC%T"),
                 CString(L"SELECT ic_column FROM $vq_index_col WHERE ic_index_key = 77 ORDER BY ic_column_no%T"),
                 distribution(53),
                 storageRow(L"ft", L"vq_fact_tab", 53),
                 properties(54),
                 storageRow(L"dt", L"vq_dim_tab", 54),
                 CString(L"SELECT dt_buffer_pool_ind FROM $vq_dim_tab WHERE dt_obj_key = 54 %T"),
                 properties(55),
                 storageRow(L"ft", L"vq_fact_tab", 55),
                 CString(L"SELECT ft_part_function, ft_part_scheme FROM $vq_fact_tab WHERE ft_obj_key = 55 %T"),
             })
            expected.push_back(InStorageForm(form, text, L"fc"));
        EXPECT_EQ(Sent(sql), expected);
    }
}

TEST_F(ColumnStorageSql, StorageValuesPerTypeAndDatabase)
{
    struct Case {
        const char* what;
        int objectType;
        int databaseType;
        Row storageRow;  // none: no storage row
        // With a value, a rule answers the buffer pool read of a dimension table. Without one no
        // rule is added and the read, if it is made, finds no row.
        std::optional<std::wstring> bufferPool;
        // On SQL Server a fact table is partitioned by the type indicator P or Q. On DB2 and
        // Oracle the text "IsPartitioned;" in the attributes counts. The same marks lead to 0 on a
        // dimension, on Greenplum, for P on Teradata and for the exchange partition with the
        // indicator E.
        int partitioned;
        const wchar_t* bufferPoolLabel;
        // A NULL free space becomes -1 on DB2 and Teradata and 0 on SQL Server and Oracle. Without
        // a storage row it is 0 on DB2 as well, so -1 says that a row was there.
        int pctFree;
        // On Oracle an increase above 1000 carries the free space too: 12005 splits into 12 for
        // the free space, which replaces the stored 40, and 5 for the increase. Exactly 1000 is
        // not split, and SQL Server keeps 12005 as it is.
        int pctIncrease;
    };
    const Case cases[] = {
        {"Oracle dimension, keep in lower case", 6, 5, StorageRow(L"D"), L"k", 0, L"Keep", 0, 5},
        {"Oracle dimension, default", 6, 5, StorageRow(L"D"), L"D", 0, L"Default", 0, 5},
        {"Oracle dimension, NULL pool", 6, 5, StorageRow(L"D"), std::nullopt, 0, L"(None)", 0, 5},
        {"Oracle dimension, unknown pool", 6, 5, StorageRow(L"D"), L"x", 0, L"(None)", 0, 5},
        {"Oracle free space in the increase", 6, 5, StorageRow(L"D", {}, L"12005", L"40"), L"R", 0, L"Recycle", 12, 5},
        {"Oracle increase of 1000 kept", 6, 5, StorageRow(L"D", {}, L"1000", L"40"), L"R", 0, L"Recycle", 40, 1000},
        {"SQL Server keeps its increase", 6, 2, StorageRow(L"D", {}, L"12005", L"40"), L"K", 0, L"(None)", 40, 12005},
        {"NULL free space on DB2", 5, 3, StorageRow(L"D"), {}, 0, L"(None)", -1, 5},
        {"NULL free space on Teradata", 5, 4, StorageRow(L"D"), {}, 0, L"(None)", -1, 5},
        {"NULL free space on SQL Server", 5, 2, StorageRow(L"D"), {}, 0, L"(None)", 0, 5},
        {"no storage row", 5, 3, {}, {}, 0, L"(None)", 0, 0},
        {"SQL Server fact, detail partitioned", 5, 2, StorageRow(L"P"), {}, 1, L"(None)", 0, 5},
        {"SQL Server fact, rollup partitioned", 5, 2, StorageRow(L"Q"), {}, 1, L"(None)", 0, 5},
        {"Teradata fact marked P", 5, 4, StorageRow(L"P"), {}, 0, L"(None)", -1, 5},
        {"DB2 fact marked in its attributes", 5, 3, StorageRow(L"D", L"IsPartitioned;"), {}, 1, L"(None)", -1, 5},
        {"Oracle fact marked in its attributes", 5, 5, StorageRow(L"D", L"IsPartitioned;"), {}, 1, L"(None)", 0, 5},
        {"SQL Server dimension marked", 6, 2, StorageRow(L"D", L"IsPartitioned;"), {}, 0, L"(None)", 0, 5},
        {"exchange partition", 5, 2, StorageRow(L"E", L"IsPartitioned;"), {}, 0, L"(None)", 0, 5},
        {"Greenplum fact marked", 5, 7, StorageRow(L"D", L"IsPartitioned;"), {}, 0, L"(None)", 0, 5},
    };
    // The key links a case to its rules. Both loops count from 100 in the order of the cases, so
    // the third case is key 102 in its rules and in its read; the counter has to be set back
    // before the second loop.
    int key = 100;
    RecordedSql sql(RecordedRdbms::SqlServer);
    for (const Case& c : cases) {
        const CString where = L"_obj_key = " + std::to_wstring(key++) + L" ";
        if (c.bufferPool)
            Answer(sql, L"buffer_pool_ind FROM dbo.vq_dim_tab WHERE dt" + where, 1, {{c.bufferPool}});
        Answer(sql,
               L"_type_ind FROM dbo.vq_" + CString(c.objectType == 5 ? L"fact" : L"dim") + L"_tab WHERE " +
                   (c.objectType == 5 ? L"ft" : L"dt") + where,
               13, c.storageRow.empty() ? std::vector<Row>{} : std::vector<Row>{c.storageRow}, kStorageIntegers);
    }
    NoRowsElsewhere(sql);
    StartSession(sql, kStorageForms[0]);
    CVqlMetaCom meta;
    key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structVqlTableStorage storage;
        storage.objectKey = key++;
        storage.objectType = c.objectType;
        storage.databaseType = c.databaseType;
        // Set to a value no case expects, so that a result of 0 is known to have been written by
        // the read.
        storage.partitioned = 5;
        ASSERT_TRUE(meta.GetTableStorage(storage, false)) << meta.lastError;
        EXPECT_TRUE(storage.loaded);
        EXPECT_EQ(storage.partitioned, c.partitioned);
        EXPECT_EQ(storage.bufferPool, c.bufferPoolLabel);
        EXPECT_EQ(storage.pctFree, c.pctFree);
        EXPECT_EQ(storage.pctIncrease, c.pctIncrease);
    }

    structVqlTableStorage view;
    view.objectKey = 7;
    view.objectType = 18;
    view.bufferPool = L"old";
    // With true the database type is taken from the repository's session, which is 2 here. The
    // calls with false above work with the type that the caller put into the structure.
    ASSERT_TRUE(meta.GetTableStorage(view, true));
    EXPECT_TRUE(view.loaded);
    EXPECT_EQ(view.databaseType, 2) << "the repository's";
    EXPECT_EQ(view.bufferPool, L"") << "a view reads its properties only";
    // These types have no storage to read. The call fails before it sends anything, and loaded
    // stays false.
    for (const int type : {10, 1, 69}) {
        structVqlTableStorage other;
        other.objectKey = 7;
        other.objectType = type;
        sql.ClearLog();
        EXPECT_FALSE(meta.GetTableStorage(other, true)) << type;
        EXPECT_FALSE(other.loaded);
        EXPECT_TRUE(Sent(sql).empty());
    }
}

}  // namespace
}  // namespace Orvalin

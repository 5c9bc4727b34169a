// The exact SQL of the source-mapping columns (vq_source_mapping_col), the
// source-mapping attributes (vq_source_mapping_att) and the joins over the
// source mappings of an object, in every RDBMS form, through the recording
// driver.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/SourceMapping/SourceMappingAttTable.h"
#include "DaoLib/SourceMapping/SourceMappingColTable.h"
#include "DaoLib/SourceMapping/SourceMappingEntityJoin.h"
#include "DaoLib/SourceMapping/SourceMappingListJoin.h"
#include "DaoLib/SourceMapping/SourceMappingParentJoin.h"
#include "DaoLib/SourceMapping/SourceMappingProceduresJoin.h"
#include "DaoLib/SourceMapping/SourceMappingWithParentColJoin.h"
#include "DaoLib/SourceMapping/TasksForObjectAndSourceMappingsJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

// A namespace of the file's own: the recorded tests compile in unity batches.
namespace Orvalin::Dao::SourceMappingColumnsSql {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

constexpr int SqlServer = 2;
constexpr int Db2 = 3;
constexpr int Teradata = 4;
constexpr int Oracle = 5;

const std::wstring ValueColumnNames =
    L"smc_src_table, smc_src_column, smc_transform_type, smc_transform_model, smc_transform_code, smc_join_flag, "
    L"smc_src_strategy, smc_pre_join_source, smc_attributes, smc_doc_1, smc_doc_2, smc_doc_3, smc_doc_4, smc_doc_5, "
    L"smc_doc_6, smc_doc_7, smc_doc_8, smc_doc_9, smc_doc_10, smc_doc_11, smc_doc_12, smc_doc_13, smc_doc_14, "
    L"smc_doc_15, smc_doc_16";
const std::wstring AllColumnNames = L"smc_source_mapping_key, smc_parent_col_key, " + ValueColumnNames;
const std::wstring InsertColumns = L"INSERT INTO $vq_source_mapping_col (" + AllColumnNames + L") ";
const std::wstring SelectColumns = L"SELECT " + AllColumnNames + L"\nFROM $vq_source_mapping_col\n";
const std::wstring TwentyFiveEmpty =
    L"'', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''";

const SourceMappingColumnValues kNoValues;

SourceMappingColumnValues Values()
{
    SourceMappingColumnValues values{L"O'Brien", L"c", L"T", L"m", L"code", L"Y", L"s", L"", L"a", {}};
    for (std::size_t i = 0; i < values.docs.size(); ++i)
        values.docs[i] = L"d" + std::to_wstring(i + 1);
    values.docs[0] = L"it's";
    return values;
}

// The merge of a dimension's columns, with the two tests of each RDBMS.
std::wstring Merge(const std::wstring& notManual, const std::wstring& preJoin, const std::wstring& manual)
{
    return L"MERGE INTO $vq_source_mapping_col USING ( SELECT  vq_dim_col.*,  CASE WHEN dc_join_flag = 'Y'" +
           notManual + preJoin + L"   THEN dc_src_strategy ELSE NULL END src_strategy," + manual +
           L"   THEN 'MANUAL_JOIN;' ELSE NULL END attributes FROM $vq_dim_col vq_dim_col JOIN $vq_dim_tab ON "
           L"dc_obj_key = dt_obj_key WHERE dc_obj_key = 7 ) src ON (smc_source_mapping_key = 9 AND "
           L"smc_parent_col_key = dc_col_key) WHEN MATCHED THEN UPDATE SET smc_src_table = dc_src_table, "
           L"smc_src_column = dc_src_column, smc_transform_type = dc_transform_type, smc_transform_model = "
           L"dc_transform_model, smc_transform_code = dc_transform_code, smc_join_flag = dc_join_flag, "
           L"smc_src_strategy = src_strategy, smc_pre_join_source = dc_pre_join_source, smc_attributes = attributes";
}

const std::wstring PreJoin = L"   AND (COALESCE(dc_pre_join_source, '') = '' OR dc_pre_join_source = dt_table_name)";
// Oracle holds an empty text as NULL.
const std::wstring OraclePreJoin = L"   AND (dc_pre_join_source IS NULL OR dc_pre_join_source = dt_table_name)";

std::wstring WhereEmpty(const std::wstring& length)
{
    return L"UPDATE $vq_source_mapping_col SET smc_src_table = 'O''Brien' WHERE ( smc_src_table IS NULL OR " + length +
           L"(smc_src_table) = 0 )AND smc_source_mapping_key = 9";
}

const std::vector<StatementCase<SourceMappingColTable>> kColumnCases = {
    {"insert with a key expression",
     [](auto& t) { EXPECT_TRUE(t.InsertColumnWithKeyExpression(9, L"(SELECT dc_col_key FROM x)", Values())); },
     {InsertColumns +
      L"VALUES (9, (SELECT dc_col_key FROM x), 'O''Brien', 'c', 'T', 'm', 'code', 'Y', 's', '', 'a', 'it''s', 'd2', "
      L"'d3', 'd4', 'd5', 'd6', 'd7', 'd8', 'd9', 'd10', 'd11', 'd12', 'd13', 'd14', 'd15', 'd16')"}},
    {"insert, the values empty",
     [](auto& t) { t.InsertColumn(9, -4, kNoValues); },
     {InsertColumns + L"VALUES (9, -4, " + TwentyFiveEmpty + L")"}},
    {"an empty row for every column of a dimension",
     [](auto& t) { t.InsertEmptyColumnsForObject(6, 7, 9); },
     {InsertColumns + L"SELECT 9, dc_col_key, " + TwentyFiveEmpty + L" FROM $vq_dim_col WHERE dc_obj_key = 7"}},
    {"a column in every mapping",
     [](auto& t) { t.InsertColumnForAllMappings(7, 12); },
     {L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key) SELECT "
      L"smt_source_mapping_key, 12 FROM $vq_source_mapping_tab WHERE smt_parent_obj_key = 7"}},
    {"the rows of one column copied for another",
     [](auto& t) { t.CopyColumnMappings(11, 12, 7); },
     {InsertColumns + L"SELECT smc_source_mapping_key, 12, " + ValueColumnNames +
      L" FROM $vq_source_mapping_col JOIN $vq_source_mapping_tab ON smc_source_mapping_key = smt_source_mapping_key "
      L"WHERE smc_parent_col_key = 11 AND smt_parent_obj_key = 7"}},
    {"copied by name from a load table to a stage table",
     [](auto& t) { t.CopyColumnsByName(8, 7, 70, 9, 5); },
     {InsertColumns + L"SELECT 9, new_col.sc_col_key, " + ValueColumnNames +
      L" FROM $vq_source_mapping_col JOIN $vq_load_col old_col ON old_col.lc_col_key = smc_parent_col_key JOIN "
      L"$vq_stage_col new_col ON new_col.sc_obj_key = 70 AND new_col.sc_col_name = old_col.lc_col_name WHERE "
      L"smc_source_mapping_key = 5"}},
    {"copied by name from a version",
     [](auto& t) { t.CopyColumnsByNameFromVersion(6, 6, 70, 9, 5, 3); },
     {InsertColumns + L"SELECT 9, new_col.dc_col_key, " + ValueColumnNames +
      L" FROM $vq_source_mapping_col_v JOIN $vq_dim_col_v old_col ON old_col.dc_col_key = smc_parent_col_key AND "
      L"dc_version_no = 3 JOIN $vq_dim_col new_col ON new_col.dc_obj_key = 70 AND new_col.dc_col_name = "
      L"old_col.dc_col_name WHERE smc_source_mapping_key = 5 AND smc_version_no = 3"}},
    {"by mapping", [](auto& t) { t.GetBySourceMapping(9); }, {SelectColumns + L"WHERE smc_source_mapping_key = 9"}},
    {"by mapping and column",
     [](auto& t) { t.GetBySourceMappingAndColumn(9, -4); },
     {SelectColumns + L"WHERE smc_source_mapping_key = 9 AND smc_parent_col_key = -4"}},
    {"orphans without a header",
     [](auto& t) { t.GetOrphansWithoutHeader(); },
     {SelectColumns + L"WHERE smc_source_mapping_key NOT IN (\n    SELECT smt_source_mapping_key FROM "
                      L"$vq_source_mapping_tab\n)"}},
    {"orphans of two column tables, in the order of their prefixes",
     [](auto& t) {
         t.GetOrphansWithoutParentColumn({{L"sc", L"vq_stage_col"}, {L"lc", L"vq_load_col"}});
     },
     {SelectColumns + L"JOIN $vq_source_mapping_tab\nON smc_source_mapping_key = smt_source_mapping_key\nLEFT JOIN (\n"
                      L"SELECT lc_obj_key obj_key, lc_col_key col_key\nFROM $vq_load_col\nUNION ALL\n"
                      L"SELECT sc_obj_key obj_key, sc_col_key col_key\nFROM $vq_stage_col\n"
                      L") ljt\nON obj_key = smt_parent_obj_key\nAND col_key = smc_parent_col_key\n"
                      L"WHERE obj_key IS NULL\nAND col_key IS NULL"}},
    {"orphans of one column table",
     [](auto& t) {
         t.GetOrphansWithoutParentColumn({{L"dc", L"vq_dim_col"}});
     },
     {SelectColumns + L"JOIN $vq_source_mapping_tab\nON smc_source_mapping_key = smt_source_mapping_key\nLEFT JOIN (\n"
                      L"SELECT dc_obj_key obj_key, dc_col_key col_key\nFROM $vq_dim_col\n"
                      L") ljt\nON obj_key = smt_parent_obj_key\nAND col_key = smc_parent_col_key\n"
                      L"WHERE obj_key IS NULL\nAND col_key IS NULL"}},
    {"an update of two columns, one to an empty text",
     [](auto& t) {
         ISourceMappingColTable::ColumnsToUpdate columns;
         columns.smc_src_table = L"O'Brien";
         columns.smc_doc_16 = L"";
         EXPECT_TRUE(t.UpdateColumns(9, 4, columns));
     },
     {L"UPDATE $vq_source_mapping_col SET     smc_src_table = 'O''Brien',     smc_doc_16 = '' WHERE "
      L"smc_source_mapping_key = 9 AND smc_parent_col_key = 4"}},
    {"an update of nothing sends nothing", [](auto& t) { EXPECT_TRUE(t.UpdateColumns(9, 4, {})); }, {}},
    {"merged from a dimension's columns",
     [](auto& t) { EXPECT_TRUE(t.MergeFromObjectColumns(6, 7, 9)); },
     {},
     {{SqlServer,
       {Merge(L"   AND CHARINDEX('MANUAL_JOIN;', COALESCE(dc_attributes, '')) = 0", PreJoin,
              L"  CASE WHEN CHARINDEX('MANUAL_JOIN;', dc_attributes) > 0")}},
      {Db2,
       {Merge(L"   AND LOCATE('MANUAL_JOIN;', COALESCE(dc_attributes, '')) = 0", PreJoin,
              L"  CASE WHEN LOCATE('MANUAL_JOIN;', dc_attributes) > 0")}},
      {Teradata,
       {Merge(L"   AND POSITION('MANUAL_JOIN;' IN COALESCE(dc_attributes, '')) = 0", PreJoin,
              L"  CASE WHEN POSITION('MANUAL_JOIN;' IN dc_attributes) > 0")}},
      {Oracle,
       {Merge(L"   AND NVL(INSTR(dc_attributes, 'MANUAL_JOIN;'), 0) = 0", OraclePreJoin,
              L"  CASE WHEN INSTR(dc_attributes, 'MANUAL_JOIN;') > 0")}}}},
    {"the source table where there is none",
     [](auto& t) { t.SetSourceTableWhereEmpty(9, L"O'Brien"); },
     {},
     {{SqlServer, {WhereEmpty(L"LEN")}},
      {Db2, {WhereEmpty(L"LENGTH")}},
      {Teradata, {WhereEmpty(L"CHARACTER_LENGTH")}},
      {Oracle, {WhereEmpty(L"LENGTH")}}}},
    {"the source table",
     [](auto& t) { t.SetSourceTable(9, L"O'Brien"); },
     {L"UPDATE $vq_source_mapping_col SET smc_src_table = 'O''Brien' WHERE smc_source_mapping_key = 9"}},
    {"a source table renamed",
     [](auto& t) { t.RenameSourceTable(9, L"old'", L"O'Brien"); },
     {L"UPDATE $vq_source_mapping_col SET smc_src_table = 'O''Brien' WHERE UPPER(smc_src_table) = UPPER('old''') "
      L"AND smc_source_mapping_key = 9"}},
    {"the source table of three columns",
     [](auto& t) {
         t.SetSourceTableForColumns(9, {30, 7, 12}, L"O'Brien");
     },
     {L"UPDATE $vq_source_mapping_col\nSET smc_src_table = 'O''Brien'\nWHERE smc_source_mapping_key = 9\n"
      L"AND smc_parent_col_key IN (\n    30, 7, 12\n)"}},
    {"the source table of no column sends nothing",
     [](auto& t) { EXPECT_FALSE(t.SetSourceTableForColumns(9, {}, L"x")); },
     {}},
    {"deleted by mapping",
     [](auto& t) { t.DeleteBySourceMapping(9); },
     {L"DELETE FROM $vq_source_mapping_col WHERE smc_source_mapping_key = 9"}},
    {"deleted by parent column, every table under the schema prefix",
     [](auto& t) { t.DeleteByParentColumn(12, 7); },
     {L"DELETE FROM $vq_source_mapping_col WHERE smc_parent_col_key = 12 AND smc_source_mapping_key IN (SELECT "
      L"smt_source_mapping_key FROM $vq_source_mapping_tab JOIN $vq_obj_object ON oo_obj_key = smt_parent_obj_key "
      L"WHERE oo_obj_key = 7)"}},
    {"deleted by mapping and column",
     [](auto& t) { t.DeleteBySourceMappingAndColumn(9, 12); },
     {L"DELETE FROM $vq_source_mapping_col WHERE smc_source_mapping_key = 9 AND smc_parent_col_key = 12"}},
    {"refusals before any statement",
     [](auto& t) {
         EXPECT_EQ(ErrorOf([&] { t.InsertEmptyColumnsForObject(14, 7, 9); }),
                   "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
         EXPECT_EQ(ErrorOf([&] { t.CopyColumnsByName(6, 15, 7, 9, 5); }),
                   "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
         EXPECT_EQ(ErrorOf([&] { t.MergeFromObjectColumns(14, 7, 9); }),
                   "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
         EXPECT_EQ(ErrorOf([&] {
                       t.GetOrphansWithoutParentColumn({});
                   }).rfind("Precondition failed at DaoLib/SourceMapping/SourceMappingColTable.cpp:", 0),
                   0u);
     },
     {}},
};

TEST(SourceMappingColTableSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<SourceMappingColTable>(
        kColumnCases,
        [](RecordedFactory& r) {
            r.Answer<SourceMappingColTableRow>(L"SELECT smc_source_mapping_key, ", {});
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) {
            return std::dynamic_pointer_cast<SourceMappingColTable>(r.factory.CreateSourceMappingColTable({}));
        });
}

// Each RDBMS type gets its class; a change the database reports as touching
// no row, by no data or by a count of 0, is false.
TEST(SourceMappingColTableSql, ClassesAndWhatTheAnswersMake)
{
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.sql.When(L"DELETE").NoData();
        r.sql.When(L"UPDATE").RowCount(0);
        r.sql.When(L"INSERT").NoData();
        r.sql.When(L"MERGE").RowCount(0);
        auto columns = r.factory.CreateSourceMappingColTable({});
        const ISourceMappingColTable* dao = columns.get();
        const std::map<int, bool> ownClass = {
            {SqlServer, dynamic_cast<const SourceMappingColTableSqlServer*>(dao) != nullptr},
            {Db2, dynamic_cast<const SourceMappingColTableDb2*>(dao) != nullptr},
            {Teradata, dynamic_cast<const SourceMappingColTableTeradata*>(dao) != nullptr},
            {Oracle, dynamic_cast<const SourceMappingColTableOracle*>(dao) != nullptr}};
        for (const auto& [type, isClass] : ownClass)
            EXPECT_EQ(isClass, type == form.rdbmsType) << type;
        EXPECT_FALSE(columns->InsertColumn(9, 4, kNoValues));
        EXPECT_FALSE(columns->InsertEmptyColumnsForObject(6, 7, 9));
        EXPECT_FALSE(columns->InsertColumnForAllMappings(7, 4));
        EXPECT_FALSE(columns->CopyColumnMappings(1, 2, 7));
        ISourceMappingColTable::ColumnsToUpdate update;
        update.smc_attributes = L"x";
        EXPECT_FALSE(columns->UpdateColumns(9, 4, update));
        EXPECT_FALSE(columns->MergeFromObjectColumns(6, 7, 9));
        EXPECT_FALSE(columns->SetSourceTableWhereEmpty(9, L"t"));
        EXPECT_FALSE(columns->SetSourceTable(9, L"t"));
        EXPECT_FALSE(columns->RenameSourceTable(9, L"a", L"b"));
        EXPECT_FALSE(columns->SetSourceTableForColumns(9, {1}, L"t"));
        EXPECT_FALSE(columns->DeleteBySourceMapping(9));
        EXPECT_FALSE(columns->DeleteByParentColumn(4, 7));
        EXPECT_FALSE(columns->DeleteBySourceMappingAndColumn(9, 4));
        // The copies say nothing either way.
        columns->CopyColumnsByName(6, 6, 7, 9, 5);
        columns->CopyColumnsByNameFromVersion(6, 6, 7, 9, 5, 1);
    }
    RecordedFactory sqlServer(Testing::SqlServerForm);
    const Rdbms::RepositorySettings unknown(7, sqlServer.sql.Dsn(), L"u", L"p", L"dbo.", L"dbo.", L";", 1, 10);
    EXPECT_EQ(ErrorOf([&] { CreateSourceMappingColTable(unknown, sqlServer.connection->CreateStatement()); }),
              "Unsupported metadata repository type");
    EXPECT_EQ(ErrorOf([&] { CreateSourceMappingAttTable(unknown, sqlServer.connection->CreateStatement()); }),
              "Unsupported metadata repository type");
}

const std::wstring AttributeLines =
    L"  , sma_gen_spec_extend_1\n  , sma_gen_spec_extend_2\n  , sma_where_extend_1\n  , sma_where_extend_2\n"
    L"  , sma_build_parameter\n  , sma_autoadd_1\n  , sma_autoadd_2\n  , sma_autoadd_3\n  , sma_autoadd_4\n"
    L"  , sma_autoadd_5\n  , sma_autoadd_proc\n  , sma_update_template_key\n  , sma_custom_template_key\n";
const std::wstring AttributeInsert =
    L"INSERT INTO $vq_source_mapping_att (\n    sma_source_mapping_key\n" + AttributeLines + L"  ) ";

// The insert carries no terminator on any RDBMS: its case compares the
// statements without the form's terminator.
TEST(SourceMappingAttTableSql, EveryStatementInEachRdbmsForm)
{
    const std::vector<StatementCase<SourceMappingAttTable>> cases = {
        {"copied",
         [](auto& t) { t.CopyAttributes(9, 5); },
         {AttributeInsert + L"SELECT\n    9\n" + AttributeLines +
          L"FROM $vq_source_mapping_att\nWHERE sma_source_mapping_key = 5"}},
        {"copied from a version",
         [](auto& t) { t.CopyAttributesFromVersion(9, 5, 3); },
         {AttributeInsert + L"SELECT\n    9\n" + AttributeLines +
          L"FROM $vq_source_mapping_att_v\nWHERE sma_source_mapping_key = 5 AND sma_version_no = 3"}},
        {"by mapping",
         [](auto& t) { t.GetBySourceMapping(9); },
         {L"SELECT sma_source_mapping_key, sma_gen_spec_extend_1, sma_gen_spec_extend_2, sma_where_extend_1, "
          L"sma_where_extend_2, sma_build_parameter, sma_autoadd_1, sma_autoadd_2, sma_autoadd_3, sma_autoadd_4, "
          L"sma_autoadd_5, sma_autoadd_proc, sma_update_template_key, sma_custom_template_key\n"
          L"FROM $vq_source_mapping_att\nWHERE sma_source_mapping_key = 9"}},
    };
    ExpectStatementsInEachForm<SourceMappingAttTable>(
        cases, [](RecordedFactory& r) { r.Answer<SourceMappingAttTableRow>(L"SELECT sma_", {}); },
        [](RecordedFactory& r) {
            return std::dynamic_pointer_cast<SourceMappingAttTable>(r.factory.CreateSourceMappingAttTable({}));
        });

    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        auto attributes = std::dynamic_pointer_cast<SourceMappingAttTable>(r.factory.CreateSourceMappingAttTable({}));
        ASSERT_NE(attributes, nullptr);
        SourceMappingAttributeTexts texts{L"g1", L"g'2", L"", L"w2", L"bp", {L"a1", L"a2", L"a3", L"a4", L"a5"}, L"ap"};
        attributes->InsertAttributes(9, texts, L"(SELECT 1)", L"NULL");
        std::wstring expected = L"INSERT INTO " + std::wstring(form.prefix) +
                                L"vq_source_mapping_att (\n    sma_source_mapping_key\n" + AttributeLines +
                                L"  ) VALUES (\n    9\n  , 'g1'\n  , 'g''2'\n  , ''\n  , 'w2'\n  , 'bp'\n  , 'a1'\n"
                                L"  , 'a2'\n  , 'a3'\n  , 'a4'\n  , 'a5'\n  , 'ap'\n  , (SELECT 1)\n  , NULL\n  )";
        EXPECT_EQ(r.sql.Statements(), std::vector<std::wstring>{expected});
    }
}

const std::wstring ParentColumns =
    L"SELECT smt_source_mapping_key, smt_parent_obj_key, smt_table_name, oo_type_key, oo_name\n"
    L"FROM $vq_source_mapping_tab\nJOIN $vq_obj_object\n  ON smt_parent_obj_key = oo_obj_key\n";

TEST(SourceMappingParentJoinSql, EveryStatementInEachRdbmsForm)
{
    const std::vector<StatementCase<ISourceMappingParentJoin>> cases = {
        {"a column added to every mapping",
         [](auto& t) { EXPECT_TRUE(t.AddColumnToSourceMappings(9, 7, 12, L"O'Brien", L"c'")); },
         {L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, smc_src_table, "
          L"smc_src_column)\nSELECT smt_source_mapping_key, 12,\n    CASE smt_source_mapping_key\n        WHEN 9 "
          L"THEN 'O''Brien' ELSE ''\n    END,\n    CASE smt_source_mapping_key\n        WHEN 9 THEN 'c''' ELSE ''\n"
          L"    END\nFROM $vq_source_mapping_tab\nWHERE smt_parent_obj_key = 7"}},
        {"by key",
         [](auto& t) { t.GetBySourceMappingKey(-9); },
         {ParentColumns + L"WHERE smt_source_mapping_key = -9"}},
        {"by name",
         [](auto& t) { t.GetByTableName(L"O'Brien"); },
         {ParentColumns + L"WHERE smt_table_name = 'O''Brien'"}},
        {"by short name",
         [](auto& t) { t.GetByShortName(L"o'b"); },
         {ParentColumns + L"WHERE smt_short_name = 'o''b'"}},
        {"by parent", [](auto& t) { t.GetByParentObjectKey(7); }, {ParentColumns + L"WHERE smt_parent_obj_key = 7"}},
        {"by source column",
         [](auto& t) { t.GetBySourceColumn(L"O'Brien", L"c"); },
         {L"SELECT DISTINCT " + ParentColumns.substr(7) +
          L"JOIN $vq_source_mapping_col\n  ON smc_source_mapping_key = smt_source_mapping_key\n"
          L"WHERE UPPER(smc_src_table) = UPPER('O''Brien') AND UPPER(smc_src_column) = UPPER('c')"}},
    };
    ExpectStatementsInEachForm<ISourceMappingParentJoin>(
        cases,
        [](RecordedFactory& r) {
            r.ChangesTouchARow();
            r.Answer<SourceMappingParentJoinRow>(L"SELECT ", {});
        },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingParentJoin({}); });
}

TEST(SourceMappingEntityAndProceduresJoinSql, EveryStatementInEachRdbmsForm)
{
    const std::wstring subquery =
        L"_source_mapping_key IN (\n   SELECT smt_source_mapping_key\n"
        L"     FROM $vq_source_mapping_tab\n    WHERE smt_parent_obj_key = 7\n )";
    ExpectStatementsInEachForm<ISourceMappingEntityJoin>(
        {{"every mapping of an object deleted",
          [](auto& t) { t.DeleteSourceMappingsOfObject(7); },
          {L"DELETE FROM $vq_source_mapping_col\n WHERE smc" + subquery,
           L"DELETE FROM $vq_source_mapping_att\n WHERE sma" + subquery,
           L"DELETE FROM $vq_source_mapping_xat\n WHERE smx" + subquery,
           L"DELETE FROM $vq_source_mapping_tab\n WHERE smt_parent_obj_key = 7"}}},
        [](RecordedFactory& r) { r.sql.When(L"DELETE").NoData(); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingEntityJoin({}); });

    ExpectStatementsInEachForm<ISourceMappingProceduresJoin>(
        {{"the routines of an object's mappings",
          [](auto& t) { t.GetProceduresOfSourceMappings(7); },
          {L"SELECT smt_source_mapping_key, smt_build_key, obj_build.oo_type_key, obj_build.oo_name, smt_update_key, "
           L"obj_update.oo_type_key, obj_update.oo_name\nFROM $vq_source_mapping_tab\nLEFT OUTER JOIN $vq_obj_object "
           L"obj_build\n  ON obj_build.oo_obj_key = smt_build_key\nLEFT OUTER JOIN $vq_obj_object obj_update\n"
           L"  ON obj_update.oo_obj_key = smt_update_key\nWHERE smt_parent_obj_key = 7"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingProceduresJoinRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingProceduresJoin({}); });
}

TasksForObjectAndSourceMappingsJoinRow Task(std::optional<std::int32_t> key)
{
    TasksForObjectAndSourceMappingsJoinRow row;
    if (key)
        row.wtc_task_key.Set(*key);
    return row;
}

TEST(TasksForObjectAndSourceMappingsJoinSql, EveryStatementInEachRdbmsForm)
{
    const std::vector<StatementCase<ITasksForObjectAndSourceMappingsJoin>> cases = {
        {"tasks of an object and its mappings",
         [](auto& t) { EXPECT_TRUE(t.GetTasks(7, 6)->WasEmpty()); },
         {L"SELECT wtc_job_key, wtc_task_key, wjc_name\nFROM $vq_wrk_task_ctrl\nJOIN $vq_wrk_job_ctrl\n"
          L"  ON wjc_job_key = wtc_job_key\nWHERE (    wtc_obj_key = 7\n       AND wtc_obj_type = 6)\n"
          L"   OR (    wtc_obj_key IN (SELECT smt_source_mapping_key\n                             FROM "
          L"$vq_source_mapping_tab\n                            WHERE smt_parent_obj_key = 7)\n"
          L"       AND wtc_obj_type = 69)\n"}},
        {"dependencies of a task",
         [](auto& t) { t.DeleteTaskDependencies(3, 30); },
         {L"DELETE FROM $vq_wrk_dependency\nWHERE wdp_job_key = 3\n  AND (   wdp_parent_task_key = 30\n"
          L"       OR wdp_child_task_key  = 30)\n"}},
        {"three tasks in one statement",
         [](auto& t) {
             t.DeleteTasks({Task(7), Task(12), Task(30)});
         },
         {L"DELETE FROM $vq_wrk_task_ctrl\nWHERE wtc_task_key IN (7,12,30)"}},
        {"no tasks send nothing", [](auto& t) { t.DeleteTasks({}); }, {}},
        {"a NULL task key is refused before anything is sent",
         [](auto& t) {
             EXPECT_EQ(ErrorOf([&] { t.DeleteTasks({Task(7), Task(std::nullopt)}); }), "Can't access null object");
         },
         {}},
    };
    ExpectStatementsInEachForm<ITasksForObjectAndSourceMappingsJoin>(
        cases, [](RecordedFactory& r) { r.Answer<TasksForObjectAndSourceMappingsJoinRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateTasksForObjectAndSourceMappingsJoin({}); });
}

const std::wstring ListColumns =
    L"SELECT DISTINCT smt_parent_obj_key, oo_name, oo_type_key, smt_source_mapping_key, smt_table_name, "
    L"oo_target_key, dt_name, smt_update_key, up.ph_name, upt.th_name, (CASE WHEN up.ph_updated IS NULL THEN 'N' "
    L"WHEN up.ph_created <= up.ph_updated THEN 'Y' ELSE 'N' END) up_modified, us.sh_name, ust.th_name, (CASE WHEN "
    L"us.sh_updated IS NULL THEN 'N' WHEN us.sh_created < us.sh_updated THEN 'Y' ELSE 'N' END) us_modified, "
    L"smt_build_key, bp.ph_name, bpt.th_name, (CASE WHEN bp.ph_updated IS NULL THEN 'N' WHEN bp.ph_created <= "
    L"bp.ph_updated THEN 'Y' ELSE 'N' END) bp_modified, bs.sh_name, bst.th_name, (CASE WHEN bs.sh_updated IS NULL "
    L"THEN 'N' WHEN bs.sh_created < bs.sh_updated THEN 'Y' ELSE 'N' END) bs_modified\n"
    L"FROM $vq_obj_object\nJOIN $vq_source_mapping_tab\n  ON smt_parent_obj_key = oo_obj_key\n"
    L"LEFT JOIN $vq_source_mapping_att\n  ON sma_source_mapping_key = smt_source_mapping_key\n"
    L"LEFT JOIN $vq_dbc_target\n  ON dt_target_key = oo_target_key\n";

// The routine joins with the alias keyword of a form ("AS " or none).
std::wstring RoutineJoins(const std::wstring& as)
{
    return L"LEFT JOIN $vq_pro_header " + as + L"up\n  ON up.ph_obj_key = smt_update_key\n" +
           L"LEFT JOIN $vq_tem_header " + as + L"upt\n  ON upt.th_obj_key = sma_update_template_key\n" +
           L"LEFT JOIN $vq_scr_header " + as + L"us\n  ON us.sh_obj_key = smt_update_key\n" +
           L"LEFT JOIN $vq_tem_header " + as + L"ust\n  ON ust.th_obj_key = sma_update_template_key\n" +
           L"LEFT JOIN $vq_pro_header " + as + L"bp\n  ON bp.ph_obj_key = smt_build_key\n" +
           L"LEFT JOIN $vq_tem_header " + as + L"bpt\n  ON bpt.th_obj_key = sma_custom_template_key\n" +
           L"LEFT JOIN $vq_scr_header " + as + L"bs\n  ON bs.sh_obj_key = smt_build_key\n" +
           L"LEFT JOIN $vq_tem_header " + as + L"bst\n  ON bst.th_obj_key = sma_custom_template_key\n";
}

std::map<int, std::vector<std::wstring>> Listed(const std::wstring& tail)
{
    const std::wstring withAs = ListColumns + RoutineJoins(L"AS ") + tail;
    return {{SqlServer, {withAs}},
            {Db2, {withAs}},
            {Teradata, {withAs}},
            {Oracle, {ListColumns + RoutineJoins(L"") + tail}}};
}

const std::wstring ProjectMap = L"LEFT JOIN $vq_obj_pro_map\n  ON opm_obj_key = oo_obj_key\n";
const std::wstring GroupMap = L"LEFT JOIN $vq_pro_gro_map\n  ON pgm_project_key = opm_project_key\n";
const std::wstring Ordered = L"ORDER BY oo_type_key, smt_table_name";

TEST(SourceMappingListJoinSql, EveryStatementInEachRdbmsForm)
{
    const std::vector<StatementCase<ISourceMappingListJoin>> cases = {
        {"every mapping", [](auto& t) { t.ListSourceMappings(0, 0, 0); }, {}, Listed(Ordered)},
        {"of a group",
         [](auto& t) { t.ListSourceMappings(0, 5, 0); },
         {},
         Listed(ProjectMap + GroupMap + L"WHERE pgm_group_key = 5\n" + Ordered)},
        {"of a project",
         [](auto& t) { t.ListSourceMappings(0, -1, 3); },
         {},
         Listed(ProjectMap + L"WHERE opm_project_key = 3\n" + Ordered)},
        {"of a type, a project and a group",
         [](auto& t) { t.ListSourceMappings(-6, 5, 3); },
         {},
         Listed(ProjectMap + GroupMap +
                L"WHERE oo_type_key = -6\n  AND opm_project_key = 3\n  AND pgm_group_key = 5\n" + Ordered)},
    };
    ExpectStatementsInEachForm<ISourceMappingListJoin>(
        cases, [](RecordedFactory& r) { r.Answer<SourceMappingListJoinRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingListJoin({}); });
}

const std::wstring WithParentColumns = L"SELECT dc_col_name, dc_col_key, dc_display_name, dc_data_type, oo_type_key, " +
                                       AllColumnNames + L"\nFROM $vq_dim_col\n";

TEST(SourceMappingWithParentColJoinSql, EveryStatementInEachRdbmsForm)
{
    const std::vector<StatementCase<ISourceMappingWithParentColJoin>> cases = {
        {"by mapping key",
         [](auto& t) { t.GetColumnsWithParentColumns(L"vq_dim_col", L"dc", 9); },
         {WithParentColumns + L"LEFT OUTER JOIN $vq_source_mapping_col\nON dc_col_key = smc_parent_col_key\n"
                              L"LEFT OUTER JOIN $vq_obj_object\nON oo_name = smc_src_table\n"
                              L"WHERE smc_source_mapping_key = 9\nORDER BY dc_order"}},
        {"by mapping name",
         [](auto& t) { t.GetColumnsWithParentColumnsByName(123, 12, L"O'Brien"); },
         {WithParentColumns + L"JOIN $vq_source_mapping_col\nON dc_col_key = smc_parent_col_key\n"
                              L"JOIN $vq_source_mapping_tab\nON smt_source_mapping_key = smc_source_mapping_key\n"
                              L"LEFT OUTER JOIN $vq_obj_object\nON oo_name = smc_src_table\n"
                              L"WHERE UPPER(smt_table_name) = UPPER('O''Brien')\nORDER BY dc_order"}},
        {"an object type without columns is refused before anything is sent",
         [](auto& t) {
             EXPECT_EQ(ErrorOf([&] { t.GetColumnsWithParentColumnsByName(0, 14, L"x"); }),
                       "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
         },
         {}},
    };
    ExpectStatementsInEachForm<ISourceMappingWithParentColJoin>(
        cases, [](RecordedFactory& r) { r.Answer(L"SELECT ", 32); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingWithParentColJoin({}); });
}

}  // namespace
}  // namespace Orvalin::Dao::SourceMappingColumnsSql

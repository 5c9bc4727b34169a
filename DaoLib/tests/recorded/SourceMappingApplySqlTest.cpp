// The exact SQL of the extended attributes of source mappings, the import of
// source mappings, their versioned copies, and the applying of a mapping to
// its parent object, in every RDBMS form, through the recording driver.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/SourceMapping/InsertImportedSourceMappingsJoin.h"
#include "DaoLib/SourceMapping/SourceMappingAttVTable.h"
#include "DaoLib/SourceMapping/SourceMappingColVTable.h"
#include "DaoLib/SourceMapping/SourceMappingParentColTable.h"
#include "DaoLib/SourceMapping/SourceMappingParentTabTable.h"
#include "DaoLib/SourceMapping/SourceMappingSourceCol.h"
#include "DaoLib/SourceMapping/SourceMappingTabVTable.h"
#include "DaoLib/SourceMapping/SourceMappingXatTable.h"
#include "DaoLib/SourceMapping/SourceMappingXatVTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

// A namespace of the file's own: the recorded tests compile in unity batches.
namespace Orvalin::Dao::SourceMappingApplySql {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

constexpr int SqlServer = 2;
constexpr int Db2 = 3;
constexpr int Teradata = 4;
constexpr int Oracle = 5;

const std::wstring XatColumns =
    L"    smx_source_mapping_key\n  , smx_custom_gen_spec\n  , smx_custom_gen_spec_extend_1\n"
    L"  , smx_custom_gen_spec_extend_2\n  , smx_custom_where\n  , smx_custom_where_extend_1\n"
    L"  , smx_custom_where_extend_2\n";
const std::wstring XatValueLines = XatColumns.substr(XatColumns.find(L"  , "));

TEST(SourceMappingXatTableSql, EveryStatementInEachRdbmsForm)
{
    const std::wstring insertHead = L"INSERT INTO $vq_source_mapping_xat (\n" + XatColumns + L"  ) ";
    ExpectStatementsInEachForm<ISourceMappingXatTable>(
        {{"copied",
          [](auto& t) { t.Copy(9, 5); },
          {insertHead + L"SELECT\n    9\n" + XatValueLines +
           L"FROM $vq_source_mapping_xat\nWHERE smx_source_mapping_key = 5"}},
         {"copied from a version",
          [](auto& t) { t.CopyFromVersion(9, 5, 3); },
          {insertHead + L"SELECT\n    9\n" + XatValueLines +
           L"FROM $vq_source_mapping_xat_v\nWHERE smx_source_mapping_key = 5 AND smx_version_no = 3"}},
         {"read",
          [](auto& t) { EXPECT_TRUE(t.Get(9)->WasEmpty()); },
          {L"SELECT smx_source_mapping_key, smx_custom_gen_spec, smx_custom_gen_spec_extend_1, "
           L"smx_custom_gen_spec_extend_2, smx_custom_where, smx_custom_where_extend_1, smx_custom_where_extend_2\n"
           L"FROM $vq_source_mapping_xat\nWHERE smx_source_mapping_key = 9"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingXatTableRow>(L"SELECT smx_", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingXatTable({}); });

    // The insert carries no terminator on any RDBMS.
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        auto extended = CreateSourceMappingXatTable(r.settings, r.connection->CreateStatement());
        extended->Insert(9, {L"O'Brien", L"", L"g2", L"w", L"w1", L"w2"});
        EXPECT_EQ(r.sql.Statements(),
                  std::vector<std::wstring>{L"INSERT INTO " + std::wstring(form.prefix) + L"vq_source_mapping_xat (\n" +
                                            XatColumns +
                                            L"  ) VALUES (\n    9\n  , 'O''Brien'\n  , ''\n  , 'g2'\n  , 'w'\n  , "
                                            L"'w1'\n  , 'w2'\n  )"});
    }
}

// A key looked up by name, as the import writes it.
std::wstring ByName(const std::wstring& prefix, const std::wstring& quotedName)
{
    return L"(SELECT oo_obj_key FROM " + prefix + L"vq_obj_object WHERE UPPER(oo_name) = UPPER(" + quotedName + L"))";
}

const std::wstring HeaderColumns =
    L"smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, smt_update_key, "
    L"smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, smt_doc_4, smt_doc_5, smt_doc_6, "
    L"smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, smt_doc_13, smt_doc_14, smt_doc_15, "
    L"smt_doc_16) ";

// Each import writes through its table's own statement: the header with its
// key made and read back as each RDBMS does, the attribute rows without a
// terminator, the column with the parent column looked up through the header.
TEST(InsertImportedSourceMappingsJoinSql, EachImportInEachRdbmsForm)
{
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.AnswerInteger(L"SELECT @@IDENTITY", {L"41"});
        r.AnswerInteger(L"SELECT smt_source_mapping_key FROM", {L"41"});
        auto imports = r.factory.CreateInsertImportedSourceMappingsJoin({});
        const std::wstring p = form.prefix;

        ImportedSourceMappingTabRow header;
        header.tableName = L"O'Brien";
        header.buildProcedureName = L"Build'Proc";
        header.updateProcedureName = L"";
        header.docs[15] = L"d16";
        EXPECT_EQ(imports->InsertSourceMapping(12, header), 41);
        const std::wstring key = form.rdbmsType == Teradata ? L"smt_source_mapping_key, " : L"";
        const std::wstring keyValue = form.rdbmsType == Teradata ? L"NULL, "
                                      : form.rdbmsType == Oracle ? L"vq_source_mapping_tab_seq.nextval, "
                                                                 : L"";
        std::vector<std::wstring> expected = {
            r.Sql(L"INSERT INTO $vq_source_mapping_tab (" +
                  (form.rdbmsType == Oracle ? L"smt_source_mapping_key, " : key) + HeaderColumns + L"VALUES (" +
                  keyValue + L"12, 'O''Brien', '', '', " + ByName(p, L"'Build''Proc'") + L", " + ByName(p, L"''") +
                  L", '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', 'd16')"),
            r.Sql(form.rdbmsType == SqlServer
                      ? L"SELECT @@IDENTITY"
                      : L"SELECT smt_source_mapping_key FROM $vq_source_mapping_tab WHERE smt_parent_obj_key = 12 AND "
                        L"UPPER(smt_table_name) = UPPER('O''Brien')")};
        EXPECT_EQ(r.sql.Statements(), expected);

        const std::size_t before = r.sql.Statements().size();
        ImportedSourceMappingAttRow attributes;
        attributes.texts.genSpecExtend1 = L"g'1";
        attributes.updateTemplateName = L"Update Template";
        attributes.customTemplateName = L"O'Custom";
        imports->InsertAttributes(41, attributes);
        imports->InsertExtendedAttributes(41, {{L"c", L"", L"", L"", L"", L"w'2"}});
        ImportedSourceMappingColRow column;
        column.parentColumnName = L"Cust'Id";
        column.values.srcTable = L"src";
        imports->InsertColumn(41, 7, column);
        const auto all = r.sql.Statements();
        EXPECT_EQ(
            std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            (std::vector<std::wstring>{
                L"INSERT INTO " + p +
                    L"vq_source_mapping_att (\n    sma_source_mapping_key\n  , sma_gen_spec_extend_1\n  , "
                    L"sma_gen_spec_extend_2\n  , sma_where_extend_1\n  , sma_where_extend_2\n  , "
                    L"sma_build_parameter\n  , sma_autoadd_1\n  , sma_autoadd_2\n  , sma_autoadd_3\n  , "
                    L"sma_autoadd_4\n  , sma_autoadd_5\n  , sma_autoadd_proc\n  , sma_update_template_key\n  , "
                    L"sma_custom_template_key\n  ) VALUES (\n    41\n  , 'g''1'\n  , ''\n  , ''\n  , ''\n  , ''\n"
                    L"  , ''\n  , ''\n  , ''\n  , ''\n  , ''\n  , ''\n  , " +
                    ByName(p, L"'Update Template'") + L"\n  , " + ByName(p, L"'O''Custom'") + L"\n  )",
                L"INSERT INTO " + p + L"vq_source_mapping_xat (\n" + XatColumns +
                    L"  ) VALUES (\n    41\n  , 'c'\n  , ''\n  , ''\n  , ''\n  , ''\n  , 'w''2'\n  )",
                r.Sql(L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, "
                      L"smc_src_table, smc_src_column, smc_transform_type, smc_transform_model, "
                      L"smc_transform_code, smc_join_flag, smc_src_strategy, smc_pre_join_source, "
                      L"smc_attributes, smc_doc_1, smc_doc_2, smc_doc_3, smc_doc_4, smc_doc_5, smc_doc_6, "
                      L"smc_doc_7, smc_doc_8, smc_doc_9, smc_doc_10, smc_doc_11, smc_doc_12, smc_doc_13, "
                      L"smc_doc_14, smc_doc_15, smc_doc_16) VALUES (41, (SELECT sc_col_key\n   FROM "
                      L"$vq_stage_col\n   JOIN $vq_source_mapping_tab\n     ON sc_obj_key = "
                      L"smt_parent_obj_key\n  WHERE smt_source_mapping_key = 41\n    AND UPPER(sc_col_name) = "
                      L"UPPER('Cust''Id')), 'src', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
                      L"'', '', '', '', '', '', '', '')")}));
        EXPECT_EQ(ErrorOf([&] { imports->InsertColumn(41, 14, column); }),
                  "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
        EXPECT_EQ(r.sql.Statements().size(), before + 3);
    }
}

const std::wstring TabVColumns =
    L"smt_version_no, smt_source_mapping_key, smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, "
    L"smt_build_key, smt_update_key, smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, "
    L"smt_doc_4, smt_doc_5, smt_doc_6, smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, "
    L"smt_doc_13, smt_doc_14, smt_doc_15, smt_doc_16";
const std::wstring TabColumns = TabVColumns.substr(std::wstring(L"smt_version_no, ").size());

TEST(SourceMappingVersionTablesSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<ISourceMappingTabVTable>(
        {{"headers of an object copied",
          [](auto& t) { t.CopyToVersion(3, 70); },
          {L"INSERT INTO $vq_source_mapping_tab_v (" + TabVColumns + L")\nSELECT 3, " + TabColumns +
           L"\nFROM $vq_source_mapping_tab WHERE smt_parent_obj_key = 70"}},
         {"a version",
          [](auto& t) { t.GetVersion(3); },
          {L"SELECT " + TabVColumns + L"\nFROM $vq_source_mapping_tab_v\nWHERE smt_version_no = 3"}},
         {"a version of an object",
          [](auto& t) { t.GetVersionForObject(3, 70); },
          {L"SELECT " + TabVColumns +
           L"\nFROM $vq_source_mapping_tab_v\nWHERE smt_version_no = 3\nAND smt_parent_obj_key = 70"}},
         {"every version of an object",
          [](auto& t) { t.ListForObject(70); },
          {L"SELECT " + TabVColumns + L"\nFROM $vq_source_mapping_tab_v\nWHERE smt_parent_obj_key = 70"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingTabVTableRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingTabVTable({}); });

    const std::wstring mappingsOf70 =
        L" IN\n(SELECT smt_source_mapping_key FROM $vq_source_mapping_tab WHERE smt_parent_obj_key = 70)";
    const std::wstring colColumns =
        L"smc_source_mapping_key, smc_parent_col_key, smc_src_table, smc_src_column, smc_transform_type, "
        L"smc_transform_model, smc_transform_code, smc_join_flag, smc_src_strategy, smc_pre_join_source, "
        L"smc_attributes, smc_doc_1, smc_doc_2, smc_doc_3, smc_doc_4, smc_doc_5, smc_doc_6, smc_doc_7, smc_doc_8, "
        L"smc_doc_9, smc_doc_10, smc_doc_11, smc_doc_12, smc_doc_13, smc_doc_14, smc_doc_15, smc_doc_16";
    ExpectStatementsInEachForm<ISourceMappingColVTable>(
        {{"columns of an object's mappings copied",
          [](auto& t) { t.CopyToVersion(3, 70); },
          {L"INSERT INTO $vq_source_mapping_col_v (smc_version_no, " + colColumns + L")\nSELECT 3, " + colColumns +
           L"\nFROM $vq_source_mapping_col WHERE smc_source_mapping_key" + mappingsOf70}},
         {"a version",
          [](auto& t) { t.GetVersion(-3); },
          {L"SELECT smc_version_no, " + colColumns + L"\nFROM $vq_source_mapping_col_v\nWHERE smc_version_no = -3"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingColVTableRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingColVTable({}); });

    const std::wstring attColumns =
        L"sma_source_mapping_key, sma_gen_spec_extend_1, sma_gen_spec_extend_2, sma_where_extend_1, "
        L"sma_where_extend_2, sma_build_parameter, sma_autoadd_1, sma_autoadd_2, sma_autoadd_3, sma_autoadd_4, "
        L"sma_autoadd_5, sma_autoadd_proc, sma_update_template_key, sma_custom_template_key";
    ExpectStatementsInEachForm<ISourceMappingAttVTable>(
        {{"attribute rows of an object's mappings copied",
          [](auto& t) { t.CopyToVersion(3, 70); },
          {L"INSERT INTO $vq_source_mapping_att_v (sma_version_no, " + attColumns + L")\nSELECT 3, " + attColumns +
           L"\nFROM $vq_source_mapping_att WHERE sma_source_mapping_key" + mappingsOf70}},
         {"a version",
          [](auto& t) { t.GetVersion(3); },
          {L"SELECT sma_version_no, " + attColumns + L"\nFROM $vq_source_mapping_att_v\nWHERE sma_version_no = 3"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingAttVTableRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingAttVTable({}); });

    const std::wstring xatColumns =
        L"smx_source_mapping_key, smx_custom_gen_spec, smx_custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2, "
        L"smx_custom_where, smx_custom_where_extend_1, smx_custom_where_extend_2";
    ExpectStatementsInEachForm<ISourceMappingXatVTable>(
        {{"extended attribute rows of an object's mappings copied",
          [](auto& t) { t.CopyToVersion(3, 70); },
          {L"INSERT INTO $vq_source_mapping_xat_v (smx_version_no, " + xatColumns + L")\nSELECT 3, " + xatColumns +
           L"\nFROM $vq_source_mapping_xat WHERE smx_source_mapping_key" + mappingsOf70}},
         {"a version",
          [](auto& t) { t.GetVersion(3); },
          {L"SELECT smx_version_no, " + xatColumns + L"\nFROM $vq_source_mapping_xat_v\nWHERE smx_version_no = 3"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingXatVTableRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingXatVTable({}); });
}

// The search for "MANUAL_JOIN;" in a text, per RDBMS type.
std::wstring Find(int rdbmsType, const std::wstring& text)
{
    switch (rdbmsType) {
        case Db2:
            return L"LOCATE('MANUAL_JOIN;', " + text + L")";
        case Oracle:
            return L"INSTR(" + text + L", 'MANUAL_JOIN;')";
        case Teradata:
            return L"POSITION('MANUAL_JOIN;' IN " + text + L")";
        default:
            return L"CHARINDEX('MANUAL_JOIN;', " + text + L")";
    }
}

// A join column's strategy goes with it unless the column is a manual join or
// joins before another source; Oracle holds an empty text as NULL.
std::wstring JoinStrategyTests(int type, const std::wstring& prefix)
{
    if (type == Oracle)
        return L"NVL(" + Find(type, prefix + L"_attributes") + L", 0) = 0   AND (" + prefix +
               L"_pre_join_source IS NULL OR " + prefix + L"_pre_join_source = st_table_name)";
    return Find(type, L"COALESCE(" + prefix + L"_attributes, '')") + L" = 0   AND (COALESCE(" + prefix +
           L"_pre_join_source, '') = '' OR " + prefix + L"_pre_join_source = st_table_name)";
}

std::wstring ClearColumns(int type)
{
    const std::wstring at = Find(type, L"src.sc_attributes");
    const std::wstring removal = type == SqlServer
                                     ? L"   THEN CONCAT(SUBSTRING(src.sc_attributes, 1, " + at +
                                           L" - 1),               SUBSTRING("
                                           L"src.sc_attributes, " +
                                           at + L" + 12, LEN(CAST(src.sc_attributes AS VARCHAR(MAX))))              )"
                                     : L"   THEN SUBSTR(src.sc_attributes, 1, " + at +
                                           L" - 1)     || SUBSTR(src.sc_attributes, " + at + L" + 12)";
    return L"MERGE INTO $vq_stage_col tgt USING ( SELECT  vq_stage_col.*,  CASE WHEN sc_join_flag = 'Y'   AND " +
           JoinStrategyTests(type, L"sc") +
           L"   THEN NULL "
           L"ELSE sc_src_strategy END src_strategy FROM $vq_stage_col vq_stage_col JOIN $vq_stage_tab ON sc_obj_key "
           L"= st_obj_key WHERE sc_obj_key = 70 ) src ON (tgt.sc_obj_key = 70 AND tgt.sc_col_key = src.sc_col_key) "
           L"WHEN MATCHED THEN UPDATE SET sc_src_table = NULL, sc_src_column = NULL, sc_transform_type = NULL, "
           L"sc_transform_model = NULL, sc_transform_code = NULL, sc_join_flag = NULL, sc_src_strategy = "
           L"src_strategy, sc_pre_join_source = NULL, sc_attributes =  CASE WHEN " +
           at + L" > 0" + removal + L"   ELSE src.sc_attributes END";
}

std::wstring ApplyColumns(int type)
{
    return L"MERGE INTO $vq_stage_col tgt USING ( SELECT  vq_stage_col.*, smc.*,  CASE WHEN smc_join_flag = 'Y'   "
           L"AND " +
           JoinStrategyTests(type, L"smc") +
           L"   THEN "
           L"smc_src_strategy ELSE sc_src_strategy END src_strategy FROM $vq_stage_col vq_stage_col JOIN "
           L"$vq_stage_tab ON sc_obj_key = st_obj_key JOIN $vq_source_mapping_col smc  ON sc_col_key = "
           L"smc_parent_col_key WHERE smc_source_mapping_key = 9 ) src ON (tgt.sc_obj_key = 70 AND tgt.sc_col_key = "
           L"src.sc_col_key) WHEN MATCHED THEN UPDATE SET sc_src_table = smc_src_table, sc_src_column = "
           L"smc_src_column, sc_transform_type = smc_transform_type, sc_transform_model = smc_transform_model, "
           L"sc_transform_code = smc_transform_code, sc_join_flag = smc_join_flag, sc_src_strategy = src_strategy, "
           L"sc_pre_join_source = smc_pre_join_source, sc_attributes = " +
           (type == SqlServer ? std::wstring(L"CONCAT(COALESCE(src.sc_attributes, ''), COALESCE(smc_attributes, ''))")
                              : std::wstring(L"COALESCE(src.sc_attributes, '') || COALESCE(smc_attributes, '')"));
}

std::map<int, std::vector<std::wstring>> ByType(std::wstring (*text)(int))
{
    return {{SqlServer, {text(SqlServer)}}, {Db2, {text(Db2)}}, {Teradata, {text(Teradata)}}, {Oracle, {text(Oracle)}}};
}

TEST(SourceMappingParentColTableSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<ISourceMappingParentColTable>(
        {{"a stage table's columns cleared",
          [](auto& t) { EXPECT_TRUE(t.ClearSourceMapping(7, 70)); },
          {},
          ByType(ClearColumns)},
         {"a mapping applied to a stage table's columns",
          [](auto& t) { EXPECT_TRUE(t.ApplySourceMapping(7, 70, 9)); },
          {},
          ByType(ApplyColumns)},
         {"an object type without columns is refused before anything is sent",
          [](auto& t) {
              EXPECT_EQ(ErrorOf([&] { t.ClearSourceMapping(14, 70); }),
                        "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
              EXPECT_EQ(ErrorOf([&] { t.ApplySourceMapping(15, 70, 9); }),
                        "Unknown object type in GetMetaColTableNameAndColumnPrefix()");
          },
          {}}},
        [](RecordedFactory& r) { r.ChangesTouchARow(); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingParentColTable({}); });

    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.sql.When(L"MERGE").NoData();
        auto columns = r.factory.CreateSourceMappingParentColTable({});
        EXPECT_FALSE(columns->ApplySourceMapping(7, 70, 9));
        EXPECT_FALSE(columns->ClearSourceMapping(7, 70));
    }
}

TEST(SourceMappingSourceColSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<ISourceMappingSourceCol>(
        {{"the source columns of a mapping name",
          [](auto& t) { t.ListBySourceMappingName(L"O'Brien"); },
          {L"SELECT smc_src_table, smc_src_column, oo_type_key, smc_parent_col_key\nFROM $vq_source_mapping_tab\n"
           L"JOIN $vq_source_mapping_col\nON smt_source_mapping_key = smc_source_mapping_key\n"
           L"LEFT OUTER JOIN $vq_obj_object\nON oo_name = smc_src_table\n"
           L"WHERE UPPER(smt_table_name) = UPPER('O''Brien')\n"}}},
        [](RecordedFactory& r) { r.Answer<SourceMappingSourceColRow>(L"SELECT ", {}); },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingSourceCol({}); });
}

// The twelve items of a family of the "L" row, "#" standing for the slot.
std::wstring SlotItems(const std::wstring& test, const std::wstring& then, const std::wstring& family, bool last)
{
    std::wstring items;
    for (int n = 1; n <= 12; ++n) {
        std::wstring condition = test;
        condition.replace(condition.find(L'#'), 1, std::to_wstring(n));
        items += L" CASE WHEN " + condition + L" THEN " + then + L" ELSE ta_" + family + L"_" + std::to_wstring(n) +
                 L" END " + family + L"_" + std::to_wstring(n) + (last && n == 12 ? L"" : L",");
    }
    return items;
}

std::wstring SlotAssignments()
{
    std::wstring text;
    for (const wchar_t* family : {L"text", L"ind", L"val"}) {
        for (int n = 1; n <= 12; ++n) {
            const std::wstring item = std::wstring(family) + L"_" + std::to_wstring(n);
            text += L"    ta_" + item + L" = " + item + L", ";
        }
    }
    return text.substr(0, text.size() - 2);
}

std::wstring AttributeMerge(const std::wstring& type, const std::wstring& table, const std::wstring& key,
                            const std::wstring& assignments, const std::wstring& columns, const std::wstring& values)
{
    return L"MERGE INTO $vq_table_attributes tgt USING (SELECT * FROM $vq_source_mapping_tab LEFT JOIN $" + table +
           L" ON smt_source_mapping_key = " + key +
           L" LEFT JOIN $vq_table_attributes ON smt_parent_obj_key = "
           L"ta_obj_key AND ta_type = '" +
           type +
           L"' WHERE smt_source_mapping_key = 9) src ON (tgt.ta_obj_key = smt_parent_obj_key AND tgt.ta_type = '" +
           type + L"' AND src.ta_obj_key IS NOT NULL) WHEN MATCHED THEN UPDATE SET " + assignments +
           L" WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, " + columns + L") VALUES (smt_parent_obj_key, '" +
           type + L"', " + values + L")";
}

std::wstring LinkMerge(const std::wstring& kind, const std::wstring& stem)
{
    std::wstring freeSlot;
    for (int n = 1; n <= 12; ++n) {
        const std::wstring number = std::to_wstring(n);
        freeSlot += L"  WHEN ta_ind_" + number + L" IS NULL OR ta_ind_" + number + L" = '' THEN " + number;
    }
    const std::wstring key = L"sma_" + stem + L"_template_key";
    return L"MERGE INTO $vq_table_attributes tgt USING (SELECT src.*," +
           SlotItems(L"ta_slot = #", L"NULL", L"text", false) +
           SlotItems(L"ta_slot = #", L"'" + kind + L"'", L"ind", false) + SlotItems(L"ta_slot = #", key, L"val", true) +
           L" FROM (SELECT smt.*, sma.*, ta.*,  CASE" + freeSlot +
           L"  END ta_slot  FROM $vq_source_mapping_tab smt  LEFT JOIN $vq_source_mapping_att sma  ON "
           L"smt_source_mapping_key = sma_source_mapping_key  LEFT JOIN $vq_table_attributes ta  ON smt_parent_obj_key "
           L"= ta_obj_key AND ta_type = 'L'  WHERE smt_source_mapping_key = 9 ) src ) src ON (tgt.ta_obj_key = "
           L"smt_parent_obj_key AND tgt.ta_type = 'L' AND src.ta_obj_key IS NOT NULL) WHEN MATCHED THEN UPDATE SET " +
           SlotAssignments() +
           L" WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES "
           L"(smt_parent_obj_key, 'L', '" +
           kind + L"', " + key + L")";
}

const std::vector<std::wstring> ClearHeaderAndAttributes = {
    L"UPDATE $vq_dim_tab SET dt_build_key = NULL, dt_update_key = NULL, dt_gen_spec = NULL, dt_where = NULL WHERE "
    L"dt_obj_key = 70",
    L"UPDATE $vq_table_attributes SET ta_text_6 = NULL, ta_text_7 = NULL, ta_text_3 = NULL, ta_text_4 = NULL, "
    L"ta_text_1 = NULL WHERE ta_obj_key = 70 AND ta_type = 'P'",
    L"UPDATE $vq_table_attributes SET ta_text_1 = NULL, ta_text_2 = NULL, ta_text_3 = NULL, ta_text_4 = NULL, "
    L"ta_text_5 = NULL, ta_text_10 = NULL WHERE ta_obj_key = 70 AND ta_type = 'A'",
    L"UPDATE $vq_table_attributes SET ta_text_1 = NULL, ta_text_2 = NULL, ta_text_3 = NULL, ta_text_4 = NULL, "
    L"ta_text_5 = NULL, ta_text_6 = NULL WHERE ta_obj_key = 70 AND ta_type = 'C'",
    L"MERGE INTO $vq_table_attributes USING (SELECT" + SlotItems(L"ta_ind_# IN ('1', '2')", L"NULL", L"text", false) +
        SlotItems(L"ta_ind_# IN ('1', '2')", L"NULL", L"ind", false) +
        SlotItems(L"ta_ind_# IN ('1', '2')", L"NULL", L"val", true) +
        L" FROM $vq_table_attributes WHERE ta_obj_key = 70 AND ta_type = 'L') src ON (ta_obj_key = 70 AND ta_type = "
        L"'L') WHEN MATCHED THEN UPDATE SET " +
        SlotAssignments(),
};

const std::vector<std::wstring> ApplyHeaderAndAttributes = {
    L"MERGE INTO $vq_dim_tab USING (SELECT * FROM $vq_source_mapping_tab WHERE smt_source_mapping_key = 9) src ON "
    L"(dt_obj_key = 70) WHEN MATCHED THEN UPDATE SET dt_build_key = 0, dt_update_key = 0, dt_gen_spec = "
    L"smt_gen_spec, dt_where = smt_where ",
    AttributeMerge(L"P", L"vq_source_mapping_att", L"sma_source_mapping_key",
                   L"ta_text_6 = sma_gen_spec_extend_1, ta_text_7 = sma_gen_spec_extend_2, ta_text_3 = "
                   L"sma_where_extend_1, ta_text_4 = sma_where_extend_2, ta_text_1 = sma_build_parameter",
                   L"ta_text_6, ta_text_7, ta_text_3, ta_text_4, ta_text_1",
                   L"sma_gen_spec_extend_1, sma_gen_spec_extend_2, sma_where_extend_1, sma_where_extend_2, "
                   L"sma_build_parameter"),
    AttributeMerge(L"A", L"vq_source_mapping_att", L"sma_source_mapping_key",
                   L"ta_text_1 = sma_autoadd_1, ta_text_2 = sma_autoadd_2, ta_text_3 = sma_autoadd_3, ta_text_4 = "
                   L"sma_autoadd_4, ta_text_5 = sma_autoadd_5, ta_text_10 = sma_autoadd_proc",
                   L"ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_10",
                   L"sma_autoadd_1, sma_autoadd_2, sma_autoadd_3, sma_autoadd_4, sma_autoadd_5, sma_autoadd_proc"),
    LinkMerge(L"1", L"update"),
    LinkMerge(L"2", L"custom"),
    AttributeMerge(L"C", L"vq_source_mapping_xat", L"smx_source_mapping_key",
                   L"ta_text_1 = smx_custom_gen_spec, ta_text_2 = smx_custom_gen_spec_extend_1, ta_text_3 = "
                   L"smx_custom_gen_spec_extend_2, ta_text_4 = smx_custom_where, ta_text_5 = "
                   L"smx_custom_where_extend_1, ta_text_6 = smx_custom_where_extend_2",
                   L"ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6",
                   L"smx_custom_gen_spec, smx_custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2, "
                   L"smx_custom_where, smx_custom_where_extend_1, smx_custom_where_extend_2"),
};

TEST(SourceMappingParentTabTableSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<ISourceMappingParentTabTable>(
        {{"a dimension's header",
          [](auto& t) { t.GetByObjectKey(6, 70); },
          {L"SELECT dt_obj_key, dt_build_key, dt_update_key\nFROM $vq_dim_tab\nWHERE dt_obj_key = 70"}},
         {"a dimension cleared", [](auto& t) { EXPECT_TRUE(t.ClearSourceMapping(6, 70)); }, ClearHeaderAndAttributes},
         {"a mapping applied to a dimension", [](auto& t) { EXPECT_TRUE(t.ApplySourceMapping(6, 70, 9)); },
          ApplyHeaderAndAttributes},
         {"an object type without a header table is refused before anything is sent",
          [](auto& t) {
              for (const auto& call : std::vector<std::function<void()>>{[&] { t.GetByObjectKey(14, 70); },
                                                                         [&] { t.ClearSourceMapping(15, 70); },
                                                                         [&] { t.ApplySourceMapping(1, 70, 9); }})
                  EXPECT_EQ(ErrorOf(call), "Unknown object type in GetMetaTabTableNameAndColumnPrefix()");
          },
          {}}},
        [](RecordedFactory& r) {
            r.ChangesTouchARow();
            r.Answer(L"SELECT dt_obj_key", 3);
        },
        [](RecordedFactory& r) { return r.factory.CreateSourceMappingParentTabTable({}); });
}

// Each operation stops at the first statement that changes no row, and
// answers false; one that runs all its statements answers true.
TEST(SourceMappingParentTabTableSql, AStatementThatChangesNoRowEndsTheOperation)
{
    struct Case {
        const wchar_t* quiet;  // what the statement that reports no data holds
        bool cleared;
        std::size_t clearSent;
        bool applied;
        std::size_t applySent;
    };
    const Case cases[] = {
        {L"UPDATE $vq_dim_tab", false, 1, true, 6}, {L"MERGE INTO $vq_dim_tab", true, 5, false, 1},
        {L"ta_type = 'P'", false, 2, false, 2},     {L"ta_type = 'A'", false, 3, false, 3},
        {L"ta_type = 'C'", false, 4, false, 6},     {L"IN ('1', '2')", false, 5, true, 6},
        {L"'L', '2'", true, 5, false, 5},
    };
    for (const auto& form : Testing::AllForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ", case " << (&c - cases));
            RecordedFactory r(form);
            std::wstring quiet = c.quiet;
            if (const auto at = quiet.find(L'$'); at != std::wstring::npos)
                quiet.replace(at, 1, form.prefix);
            r.sql.When(quiet).NoData();
            r.ChangesTouchARow();
            auto parent = r.factory.CreateSourceMappingParentTabTable({});
            EXPECT_EQ(parent->ClearSourceMapping(6, 70), c.cleared);
            EXPECT_EQ(r.sql.Statements().size(), c.clearSent);
            EXPECT_EQ(parent->ApplySourceMapping(6, 70, 9), c.applied);
            EXPECT_EQ(r.sql.Statements().size(), c.clearSent + c.applySent);
        }
    }
}

}  // namespace
}  // namespace Orvalin::Dao::SourceMappingApplySql

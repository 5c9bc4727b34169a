// The exact SQL of the lineage queries in every RDBMS form, through the
// recording driver: the external sources of load and retro-copy tables and
// their source connections, the sources of objects with the source-mapping
// union, the columns derived from a source column with the four merge-stage
// filters, the auto-add joins, and the resolution of source columns, source
// tables and columns; and the refusals that come before any statement.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/SourceMapping/CollectAutoAddJoins.h"
#include "DaoLib/SourceMapping/GetColumnsJoin.h"
#include "DaoLib/SourceMapping/GetDerivedKeyAndColumn.h"
#include "DaoLib/SourceMapping/GetExternalTableSources.h"
#include "DaoLib/SourceMapping/GetSourceColumnJoin.h"
#include "DaoLib/SourceMapping/GetSourceTableJoin.h"
#include "DaoLib/SourceMapping/GetTableSources.h"
#include "DaoLib/SourceMapping/LandingTableConnectionInfoJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RdbmsForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

// These are the values of rdbmsType in the recorded forms. They serve as keys in the maps of
// expected statements below, so a wrong number would attach a text to another RDBMS.
constexpr int kLineageSqlServer = 2;
constexpr int kLineageDb2 = 3;
constexpr int kLineageTeradata = 4;
constexpr int kLineageOracle = 5;

// The same statement for every RDBMS but one, which writes `own`.
std::map<int, std::vector<std::wstring>> OnlyIn(int rdbms, const std::wstring& own)
{
    // The forms not in the map fall back to the common statement list of the case.
    return {{rdbms, {own}}};
}

// The four forms of one statement, by RDBMS type.
std::map<int, std::vector<std::wstring>> InEach(const std::wstring& sqlServer, const std::wstring& db2,
                                                const std::wstring& teradata, const std::wstring& oracle)
{
    // With all four forms in the map, the cases that use it leave their common list empty. An
    // empty common list without a map means something else: that no statement may be sent.
    return {{kLineageSqlServer, {sqlServer}},
            {kLineageDb2, {db2}},
            {kLineageTeradata, {teradata}},
            {kLineageOracle, {oracle}}};
}

// --- External sources and source connections --------------------------------

const std::wstring kLoadSourcesFrom =
    L"SELECT DISTINCT lc_src_table ext_name, lt_type load_type, lt_file_path file_path, lt_file_name file_name, "
    L"lt_source_schema source_schema, lt_script_key script_key, oo_name script_name, dc_type con_type, "
    L"dc_database_id db_id, dc_odbc_source odbc_source, dc_name con_name, dc_dblink_id dblink_id, lc_obj_key "
    L"derived_obj_key\nFROM $vq_load_tab\nJOIN $vq_load_col ON lc_obj_key = lt_obj_key\nLEFT JOIN $vq_dbc_connect ON "
    L"dc_obj_key = lt_connect_key\nLEFT JOIN $vq_obj_object ON lt_script_key = oo_obj_key\nWHERE ";
// Gives the same thirteen aliases as the load query, so both fill one row type. Retro tables have
// no load type, file or script here, so typed nulls and a script key of 0 take those places. The
// text ends in WHERE, and each case begins with a condition.
const std::wstring kRetroSourcesFrom =
    L"SELECT DISTINCT rc_src_table ext_name, CAST(NULL AS CHAR) load_type, CAST(NULL AS CHAR) file_path, CAST(NULL "
    L"AS CHAR) file_name, rt_source_schema source_schema, 0 script_key, CAST(NULL AS CHAR) script_name, dc_type "
    L"con_type, dc_database_id db_id, dc_odbc_source odbc_source, dc_name con_name, dc_dblink_id dblink_id, "
    L"rc_obj_key derived_obj_key\nFROM $vq_retro_tab\nJOIN $vq_retro_col ON rc_obj_key = rt_obj_key\nLEFT JOIN "
    L"$vq_dbc_connect ON dc_obj_key = rt_source_connect_key\nWHERE ";

TEST(LineageSql, ExternalSourcesOfLoadAndRetroCopyTables)
{
    // The key after <> is the third argument of GetSources. Sources on that connection are left
    // out, and so are those on any connection listed as a target, which leaves the external ones.
    // The missing blank after <> is part of the exact text.
    const std::wstring loadTail =
        L"\nAND lt_connect_key <>3\nAND lt_connect_key NOT IN (SELECT DISTINCT dt_connect_key FROM $vq_dbc_target)";
    const std::wstring retroTail =
        L"\nAND rt_source_connect_key <>-1\nAND rt_source_connect_key NOT IN (SELECT DISTINCT dt_connect_key FROM "
        L"$vq_dbc_target)";
    // Each case holds a name, the call, the statements common to all forms and, where needed,
    // those of single forms. GetSources takes object key, type and connection key. Key 0 asks for
    // all objects and writes no key condition, while -4 is an ordinary key. Oracle needs its own
    // text because '' is NULL there: a comparison with <> '' would never be true and would drop
    // every row.
    const std::vector<StatementCase<IGetExternalTableSources>> cases = {
        {"all load tables",
         [](auto& dao) { dao.GetSources(0, 8, 3); },
         {kLoadSourcesFrom + L"lc_src_table IS NOT NULL AND lc_src_table <> ''" + loadTail},
         OnlyIn(kLineageOracle, kLoadSourcesFrom + L"lc_src_table IS NOT NULL" + loadTail)},
        {"one retro-copy table",
         [](auto& dao) { dao.GetSources(12, 22, -1); },
         {kRetroSourcesFrom + L"rc_obj_key = 12\nAND rc_src_table IS NOT NULL AND rc_src_table <> ''" + retroTail},
         OnlyIn(kLineageOracle, kRetroSourcesFrom + L"rc_obj_key = 12\nAND rc_src_table IS NOT NULL" + retroTail)},
        {"one retro table",
         [](auto& dao) { dao.GetSources(-4, 21, -1); },
         {kRetroSourcesFrom + L"rc_obj_key = -4\nAND rc_src_table IS NOT NULL AND rc_src_table <> ''" + retroTail},
         OnlyIn(kLineageOracle, kRetroSourcesFrom + L"rc_obj_key = -4\nAND rc_src_table IS NOT NULL" + retroTail)},
        {"other types send nothing",
         [](auto& dao) {
             // The refusal must come before any statement, so the case expects an empty list as
             // well as the message. The message goes to the trace with the type, as five types
             // share this one check.
             for (int type : {0, 7, 13, 23, 69})
                 EXPECT_EQ(ErrorOf([&] { dao.GetSources(0, type, 3); }), "Invalid object type") << type;
         },
         {}},
    };
    // The first function registers an answer without rows, enough for cases that check the
    // statement alone; the second creates the object under test from the factory of the same
    // recording.
    ExpectStatementsInEachForm<IGetExternalTableSources>(
        cases, [](RecordedFactory& r) { r.Answer<GetExternalTableSourceRow>(L"ext_name", {}); },
        [](RecordedFactory& r) { return r.factory.CreateGetExternalTableSources({}); });
}

TEST(LineageSql, SourceConnectionOfALandingTable)
{
    // A union with two halves: load tables here and retro tables next. The inner join to
    // vq_dbc_connect leaves out tables whose connection key finds no connection.
    const std::wstring load =
        L"SELECT lt_connect_key, lt_type, lt_file_path, lt_file_name, lt_script_key, lt_source_schema, dc_type, "
        L"dc_database_id, dc_odbc_source, dc_name\nFROM $vq_load_tab, $vq_dbc_connect\nWHERE dc_obj_key = "
        L"lt_connect_key\n";
    // The columns of a union are matched by position, so this half must keep the ten columns in
    // the order of the load half. The nulls stand where load type, file path and file name are,
    // and 0 where the script key is. Column names come from the first half, so no aliases are
    // needed.
    const std::wstring retro =
        L"UNION\nSELECT rt_source_connect_key, CAST(NULL AS CHAR), CAST(NULL AS CHAR), CAST(NULL AS CHAR), 0, "
        L"rt_source_schema, dc_type, dc_database_id, dc_odbc_source, dc_name\nFROM $vq_retro_tab, $vq_dbc_connect\n"
        L"WHERE dc_obj_key = rt_source_connect_key\n";
    // The filter has to stand in both halves; in one alone, the other would return every table of
    // its kind. Names are compared in lower case on both sides and their quotes are doubled. The
    // text by name ends in a newline and the text by key does not, and both are compared exactly.
    const std::vector<StatementCase<ILandingTableConnectionInfoJoin>> cases = {
        {"by key",
         [](auto& dao) { dao.GetByObjectKey(12); },
         {load + L"AND lt_obj_key = 12\n" + retro + L"AND rt_obj_key = 12"}},
        {"by name",
         [](auto& dao) { dao.GetByTableName(L"O'Load"); },
         {load + L"AND LOWER(lt_table_name) = LOWER('O''Load')\n" + retro +
          L"AND LOWER(rt_table_name) = LOWER('O''Load')\n"}},
    };
    ExpectStatementsInEachForm<ILandingTableConnectionInfoJoin>(
        cases, [](RecordedFactory& r) { r.Answer<LandingTableConnectionInfoJoinRow>(L"lt_connect_key", {}); },
        [](RecordedFactory& r) { return r.factory.CreateLandingTableConnectionInfoJoin({}); });
}

// --- Sources of objects --------------------------------------------------------

// The column-based sources of an object type, up to the filter.
std::wstring ColumnSources(const std::wstring& cp, const std::wstring& stem, const std::wstring& tp, bool update = true)
{
    // cp is the prefix of the column table, tp that of the header table, and stem the middle of
    // both table names. With dc, dim and dt the joins are vq_dim_col on dc_src_table and
    // vq_dim_tab on dc_obj_key = dt_obj_key. The source is matched by name without regard to case.
    // The five output columns stay the same for each type, so that the result can go into the
    // union of WithSourceMappings.
    std::wstring sql =
        L"SELECT DISTINCT obj_objects.oo_obj_key obj_key, obj_objects.oo_type_key obj_type, "
        L"obj_objects.oo_name table_name, " +
        std::wstring(update ? L"update_objects.oo_name" : L"CAST(NULL AS CHAR)") + L" update_name, " + cp +
        L"_obj_key derived_obj_key\nFROM $vq_obj_object obj_objects\nJOIN $vq_" + stem + L"_col ON LOWER(" + cp +
        L"_src_table) = LOWER(obj_objects.oo_name)\nJOIN $vq_" + stem + L"_tab ON " + cp + L"_obj_key = " + tp +
        L"_obj_key\n";
    // vq_obj_object is joined a second time under another alias to name the update procedure. The
    // LEFT JOIN keeps objects whose update key finds no object.
    if (update)
        sql += L"LEFT JOIN $vq_obj_object update_objects ON " + tp + L"_update_key = update_objects.oo_obj_key\n";
    // No WHERE is added here: the unfiltered call sends the text as it is, and each filtered case
    // brings its own WHERE.
    return sql;
}

// The source mappings of the objects, then the type query for objects
// without one.
std::wstring WithSourceMappings(const std::wstring& stem, const std::wstring& tp, const std::wstring& mappingFilter,
                                const std::wstring& typeQuery)
{
    // An object with a source mapping is kept out of the second half by NOT EXISTS, so the halves
    // do not overlap and UNION ALL is enough. The type query is wrapped as Q because its alias
    // derived_obj_key can be used in a WHERE only one level further out. Mappings are listed under
    // the literal object type 69, with the mapping's own key as object key.
    return L"SELECT DISTINCT smt_source_mapping_key obj_key, 69 obj_type, smt_table_name table_name, oo_name "
           L"update_name, smt_parent_obj_key derived_obj_key\nFROM $vq_source_mapping_tab\nJOIN "
           L"$vq_source_mapping_col ON smt_source_mapping_key = smc_source_mapping_key\nJOIN $vq_" +
           stem + L"_tab ON smt_parent_obj_key = " + tp + L"_obj_key\nLEFT JOIN $vq_obj_object ON oo_obj_key = " + tp +
           L"_update_key\n" + mappingFilter + L"UNION ALL\nSELECT * FROM (\n" + typeQuery +
           L") Q\nWHERE NOT EXISTS (SELECT 1 FROM $vq_source_mapping_tab\nWHERE smt_parent_obj_key = derived_obj_key)";
}

// The LEFT JOINs keep objects that belong to no project or group. WHERE 1 = 1 lets every later
// condition start with AND, whichever of them are present.
const std::wstring kByProject =
    L"LEFT JOIN $vq_obj_pro_map ON obj_objects.oo_obj_key = opm_obj_key\nLEFT JOIN $vq_pro_gro_map ON "
    L"opm_project_key = pgm_project_key\nWHERE 1 = 1\n";

// There is no WHERE at the end. The unfiltered load case adds its connection condition with AND
// directly, which makes it part of the last ON clause; for an inner join this selects the same
// rows as a WHERE would.
const std::wstring kLoadSources =
    L"SELECT DISTINCT oo_obj_key obj_key, oo_type_key obj_type, oo_name table_name, CAST(NULL AS CHAR) update_name, "
    L"lc_obj_key derived_obj_key\nFROM $vq_obj_object obj_objects\nJOIN $vq_load_col ON LOWER(lc_src_table) = "
    L"LOWER(oo_name)\nJOIN $vq_load_tab ON lt_obj_key = lc_obj_key\n";

// Source names are compared here as they are, without LOWER, unlike in the other source queries.
// The derived key is the key of the mapping itself and not of the object that owns it.
const std::wstring kMappingSources =
    L"SELECT DISTINCT obj_objects.oo_obj_key obj_key, obj_objects.oo_type_key obj_type, obj_objects.oo_name "
    L"table_name, update_objects.oo_name update_name, smc_source_mapping_key derived_obj_key\nFROM $vq_obj_object "
    L"obj_objects\nJOIN $vq_source_mapping_col ON obj_objects.oo_name = smc_src_table\nJOIN $vq_source_mapping_tab "
    L"ON smc_source_mapping_key = smt_source_mapping_key\nLEFT JOIN $vq_obj_object update_objects ON smt_update_key "
    L"= update_objects.oo_obj_key\n";

// The sources of a header's source column (cube and OLAP), its column as
// each RDBMS compares it.
std::map<int, std::vector<std::wstring>> HeaderSources(const std::wstring& update, const std::wstring& prefix,
                                                       const std::wstring& table, const std::wstring& column,
                                                       const std::wstring& filter)
{
    // Builds one text around the source column expression. The parameter update is an SQL
    // expression, either a typed null or the literal 'OLAP Process', and goes into the SELECT list
    // unchanged.
    const auto sql = [&](const std::wstring& source) {
        return L"SELECT DISTINCT oo_obj_key obj_key, oo_type_key obj_type, oo_name table_name, " + update +
               L" update_name, " + prefix + L"_obj_key derived_obj_key\nFROM $vq_obj_object obj_objects\nJOIN $" +
               table + L" ON LOWER(" + source + L") = LOWER(oo_name)\n" + filter;
    };
    // For ct_fact_table, SQL Server compares CONVERT(VARCHAR(64), ct_fact_table), DB2 compares
    // TRIM(CHAR(ct_fact_table)), and Teradata and Oracle take the column as it is. CHAR gives
    // fixed-length text on DB2, so the padding must be trimmed before names are compared.
    return InEach(sql(L"CONVERT(VARCHAR(64), " + column + L")"), sql(L"TRIM(CHAR(" + column + L"))"), sql(column),
                  sql(column));
}

TEST(LineageSql, SourcesOfObjectsByType)
{
    const std::wstring dim = ColumnSources(L"dc", L"dim", L"dt");
    // ListSources takes type, object key, group, project, warehouse connection key and whether
    // join columns are included. A 0 for key, group or project narrows nothing. If group or
    // project is set, both conditions are written: group 3 with project 0 gives (opm_project_key =
    // 0 OR 0 = 0), which is true for every row. Leaving join columns out adds WHERE 1 = 1 even for
    // hubs, which get no join-flag condition after it.
    const std::vector<StatementCase<GetTableSources>> cases = {
        {"dimensions, nothing narrowed",
         [](auto& dao) { dao.ListSources(6, 0, 0, 0, -1, true); },
         {WithSourceMappings(L"dim", L"dt", L"WHERE 1 = 1\n", dim)}},
        {"one dimension of a group, join columns left out",
         [](auto& dao) { dao.ListSources(6, 7, 3, 0, -1, false); },
         {WithSourceMappings(L"dim", L"dt", L"WHERE 1 = 1\nAND smt_parent_obj_key = 7\n",
                             dim + kByProject +
                                 L"AND (pgm_group_key = 3 OR 3 = 0)\nAND (opm_project_key = 0 OR 0 = 0)\n"
                                 L"AND dt_obj_key = 7\nAND COALESCE(UPPER(dc_join_flag), 'N') <> 'Y'\n")}},
        {"hubs have no join flag",
         [](auto& dao) { dao.ListSources(28, 0, 0, 0, -1, false); },
         {WithSourceMappings(L"normal", L"nt", L"WHERE 1 = 1\n",
                             ColumnSources(L"nc", L"normal", L"nt") + L"WHERE 1 = 1\n")}},
        {"dimension views take no source mappings",
         [](auto& dao) { dao.ListSources(12, 0, 0, 0, -1, false); },
         {ColumnSources(L"dc", L"dim", L"dt") + L"WHERE 1 = 1\n"}},
        {"load tables without a filter",
         [](auto& dao) { dao.ListSources(8, 0, 0, 0, 4, true); },
         {kLoadSources + L"AND (lt_connect_key = 4 OR lt_connect_key IN (SELECT DISTINCT dt_connect_key FROM "
                         L"$vq_dbc_target))"}},
        {"one load table of a project",
         [](auto& dao) { dao.ListSources(8, 9, 0, 5, 4, false); },
         {kLoadSources + kByProject +
          L"AND (pgm_group_key = 0 OR 0 = 0)\nAND (opm_project_key = 5 OR 5 = 0)\nAND lt_obj_key = 9\n"
          L"AND (lt_connect_key = 4 OR lt_connect_key IN (SELECT DISTINCT dt_connect_key FROM $vq_dbc_target))"}},
        {"exports have no update procedure",
         [](auto& dao) { dao.ListSources(13, 0, 0, 0, -1, false); },
         {ColumnSources(L"ec", L"export", L"et", false) + L"WHERE 1 = 1\n"}},
        {"one retro table",
         [](auto& dao) { dao.ListSources(21, 4, 0, 0, -1, false); },
         {ColumnSources(L"rc", L"retro", L"rt") +
          L"WHERE 1 = 1\nAND rt_obj_key = 4\nAND COALESCE(UPPER(rc_join_flag), 'N') <> 'Y'\n"}},
        {"join indexes",
         [](auto& dao) { dao.ListSources(20, 0, 0, 0, -1, true); },
         {ColumnSources(L"jc", L"join", L"jt")}},
        {"cubes",
         [](auto& dao) { dao.ListSources(15, 0, 0, 0, -1, true); },
         {},
         HeaderSources(L"CAST(NULL AS CHAR)", L"ct", L"vq_cube_tab", L"ct_fact_table", L"")},
        {"one OLAP cube",
         [](auto& dao) { dao.ListSources(23, 2, 0, 0, -1, true); },
         {},
         HeaderSources(L"'OLAP Process'", L"om", L"vq_olap_mgp", L"om_source_table",
                       L"WHERE 1 = 1\nAND om_obj_key = 2\n")},
        {"OLAP dimensions of a group and project",
         [](auto& dao) { dao.ListSources(24, 0, 1, -1, -1, true); },
         {},
         HeaderSources(L"'OLAP Process'", L"od", L"vq_olap_dim", L"od_source_table",
                       kByProject + L"AND (pgm_group_key = 1 OR 1 = 0)\nAND (opm_project_key = -1 OR -1 = 0)\n")},
        {"one source mapping",
         [](auto& dao) { dao.ListSources(69, 5, 0, 0, -1, false); },
         {kMappingSources + L"WHERE 1 = 1\nAND smc_source_mapping_key = 5\n"}},
        {"a type without sources sends nothing",
         [](auto& dao) {
             // An unknown type is not an error here: it gives an empty row set, and BuildQuery
             // gives an empty text.
             auto rows = dao.ListSources(99, 0, 0, 0, -1, true);
             EXPECT_TRUE(rows->AtEnd());
             EXPECT_TRUE(rows->WasEmpty());
             EXPECT_EQ(dao.BuildQuery(0, 14, 0, 0, -1, false), L"");
         },
         {}},
        {"refusals send nothing",
         [](auto& dao) {
             const std::string noTable = "Object type does not correspond to a table in the MetaData repository";
             // The object key makes the difference for type 15: with key 0 the cube query above is
             // sent, while with key 3 the call is refused.
             EXPECT_EQ(ErrorOf([&] { dao.ListSources(15, 3, 0, 0, -1, true); }), noTable);
             EXPECT_EQ(ErrorOf([&] { dao.ListSources(40, 2, 0, 0, -1, true); }), noTable);
             // Load tables are the one type here that needs the connection key, because their
             // query compares lt_connect_key with it. The other cases pass -1 without being
             // refused.
             EXPECT_EQ(ErrorOf([&] { dao.ListSources(8, 0, 0, 0, -1, true); }),
                       "Load table type requires a valid DW connection key");
         },
         {}},
    };
    ExpectStatementsInEachForm<GetTableSources>(
        cases, [](RecordedFactory& r) { r.Answer<GetTableSourcesRow>(L"SELECT DISTINCT", {}); },
        [](RecordedFactory& r) {
            // The cases call BuildQuery as well, so they run on the concrete class and the pointer
            // from the factory has to be cast to it.
            return std::dynamic_pointer_cast<GetTableSources>(r.factory.CreateGetTableSources({}));
        });
}

// The sources of one source mapping, or of all: no terminator in any form.
TEST(LineageSql, SourcesOfSourceMappingsHaveNoTerminator)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The five values are object key, type, table name, update name and derived key. The last
        // one, 5, is the key of the mapping asked for below.
        r.Answer<GetTableSourcesRow>(L"SELECT DISTINCT", {{L"3", L"6", L"Customer", L"upd", L"5"}});
        auto sources = r.factory.CreateGetTableSources({});
        auto rows = sources->ListSourceMappingSources(5);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(rows->Current().table_name), L"Customer");
        EXPECT_EQ(rows->Current().derived_obj_key.Value(), 5);
        // The first row set is given up before the same object sends its next query.
        rows.reset();
        // Key 0 stands for all mappings: the key condition disappears, and WHERE 1 = 1 remains.
        sources->ListSourceMappingSources(0);
        // Sql brings the text into its form with the terminator at the end, and as many characters
        // as the terminator has are cut off again. A terminator of one character removes one, and
        // an empty one removes nothing.
        const auto prefixed = [&](const std::wstring& text) {
            std::wstring sql = r.Sql(text);
            return sql.substr(0, sql.size() - std::wstring(form.terminator).size());
        };
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{
                                          prefixed(kMappingSources + L"WHERE 1 = 1\nAND smc_source_mapping_key = 5\n"),
                                          prefixed(kMappingSources + L"WHERE 1 = 1\n")}));
    }
}

// A repository of RDBMS type 0 is refused before the load-table test.
TEST(LineageSql, SourcesOnALocalRepositoryAreRefused)
{
    RecordedFactory r(Testing::SqlServerForm);
    // The settings are made by hand because type 0 is needed, while the source name and the
    // connection come from the recording. A statement sent in spite of the refusal would therefore
    // show up in the last check.
    const Rdbms::RepositorySettings local(0, r.sql.Dsn(), L"u", L"p", L"dbo.", L"dbo.", L";", 1, 1);
    GetTableSources sources(local, r.connection->CreateStatement());
    EXPECT_EQ(ErrorOf([&] { sources.ListSources(6, 0, 0, 0, -1, true); }), "Can't handle DB type Local");
    // Type 8 with connection -1 would also fail the load-table test. Getting the Local message
    // shows that the RDBMS type is looked at first.
    EXPECT_EQ(ErrorOf([&] { sources.ListSources(8, 0, 0, 0, -1, true); }), "Can't handle DB type Local");
    EXPECT_TRUE(r.sql.Statements().empty());
}

TEST(LineageSql, EncloseEscapesNothing)
{
    // The second text is put whole on both sides and not split into an opening and a closing half,
    // so [] around name gives []name[]. The quote in it's stays single: doubling quotes is a
    // separate step.
    EXPECT_EQ(Enclose(L"", L"'"), L"''");
    EXPECT_EQ(Enclose(L"it's", L"'"), L"'it's'");
    EXPECT_EQ(Enclose(L"name", L"[]"), L"[]name[]");
}

// --- Derived columns -----------------------------------------------------------

const std::wstring kDirect = L"CAST(NULL AS INTEGER) source_key, CAST(NULL AS VARCHAR(64)) source_name, ";

// The merge-stage filter of each RDBMS, before its source condition.
std::map<int, std::wstring> MergeStageFilters()
{
    // This common head ends in INNER JOIN, and each RDBMS goes on with a small derived table named
    // filter that supplies the option texts. A stage table is found when its st_gen_spec contains
    // one of them after sbtype=, for example sbtype=merge.
    const std::wstring from =
        L"SELECT st_obj_key FROM $vq_stage_col\nJOIN $vq_stage_tab ON sc_obj_key = st_obj_key\nINNER JOIN ";
    // The forms differ in how they make rows without a table: DB2 selects from sysibm.sysdummy1,
    // Oracle from dual, and SQL Server needs no FROM. On Teradata a FULL JOIN on 1=0 matches
    // nothing, so it returns ('merge', null) and (null, '2'), and COALESCE makes one value of each
    // row. SQL Server joins text with +, the others with ||. SQL Server and Teradata cast
    // st_gen_spec to VARCHAR(4000) before LOWER.
    return {
        {kLineageDb2, from + L"(SELECT 'merge' value_option FROM sysibm.sysdummy1 UNION ALL SELECT '5' value_option "
                             L"FROM sysibm.sysdummy1) filter\nON LOWER(st_gen_spec) LIKE ('%sbtype=' || "
                             L"filter.value_option || '%')"},
        {kLineageOracle, from + L"(SELECT 'merge' value_option FROM dual UNION ALL SELECT '5' value_option FROM dual) "
                                L"filter\nON LOWER(st_gen_spec) LIKE ('%sbtype=' || filter.value_option || '%')"},
        {kLineageSqlServer, from + L"(SELECT 'merge' value_option UNION ALL SELECT '5' value_option) filter\nON "
                                   L"LOWER(CAST(st_gen_spec AS VARCHAR(4000))) LIKE ('%sbtype=' + "
                                   L"filter.value_option + '%')"},
        {kLineageTeradata, from + L"(SELECT COALESCE(value1, value2) value_option FROM (SELECT 'merge' value1) "
                                  L"filter1 FULL JOIN (SELECT '2' value2) filter2 ON 1=0) filter\nON "
                                  L"LOWER(CAST(st_gen_spec AS VARCHAR(4000))) LIKE ('%sbtype=' || "
                                  L"filter.value_option || '%')"},
    };
}

// The whole statement of GetDerivedColumns in one RDBMS form; table and
// column as written between the quotes (empty table: no source condition).
std::wstring DerivedColumns(int rdbms, const std::wstring& table, const std::wstring& column, const std::wstring& dwKey,
                            const std::wstring& group, const std::wstring& project)
{
    // The table alone decides. If it is empty, the column is not used either, even when one is
    // given.
    const bool bySource = !table.empty();
    // Added after each part except the last, so a new part has to go before the OLAP dimension
    // part or take over its role as the end.
    const std::wstring u = L"\n\nUNION ALL\n";
    // The load part. NOT IN keeps a load table from being listed as derived from itself when its
    // source bears its own name. The last condition compares connections: a source object with a
    // target must be loaded through that target's connection, and one without a target through
    // dwKey. With dwKey 4 and no target, lt_connect_key must be 4. WHERE is always written, as two
    // conditions remain without a source.
    std::wstring parts =
        L"SELECT lc_obj_key obj_key, lc_col_name col_name, " + kDirect +
        L"lc_src_table src_table, lc_src_column src_column FROM $vq_load_col\nJOIN $vq_load_tab ON lc_obj_key = "
        L"lt_obj_key\nLEFT JOIN $vq_obj_object ON UPPER(oo_name) = UPPER(lc_src_table)\nLEFT JOIN $vq_dbc_target ON "
        L"dt_target_key = oo_target_key\nWHERE" +
        (bySource ? L" UPPER(lc_src_table) = UPPER('" + table + L"')\nAND UPPER(lc_src_column) = UPPER('" + column +
                        L"')\nAND"
                  : L"") +
        L" lc_obj_key NOT IN (SELECT oo_obj_key FROM $vq_obj_object WHERE UPPER(oo_name) = UPPER(lc_src_table))\nAND " +
        (rdbms == kLineageOracle ? L"NVL" : L"COALESCE") + L"(dt_connect_key, " + dwKey + L") = lt_connect_key" + u;
    // The merge-stage part. Its source column is the stage column's own name, so a merge column
    // counts as derived from the column of the same name in the source table. The table condition
    // goes inside the subquery that picks the stage tables, and the column condition goes outside
    // it.
    parts += L"SELECT sc_obj_key obj_key, sc_col_name col_name, " + kDirect +
             L"sc_src_table src_table, sc_col_name src_column FROM $vq_stage_col\nWHERE sc_obj_key IN (\n" +
             MergeStageFilters().at(rdbms) +
             (bySource ? L"\nWHERE UPPER(sc_src_table) = UPPER('" + table + L"')" : L"") + L"\n)" +
             (bySource ? L"\nAND UPPER(sc_col_name) = UPPER('" + column + L"')" : L"") + u;
    // The order matters twice: it is the order of the parts in the statement, and the
    // source-mapping loop below takes the first seven entries by position. A kind added before
    // normal would push normal out of that range.
    const std::vector<std::pair<std::wstring, std::wstring>> kinds = {
        {L"dc", L"dim"}, {L"sc", L"stage"},  {L"fc", L"fact"},  {L"ac", L"agg"},  {L"vc", L"view"},
        {L"oc", L"ods"}, {L"nc", L"normal"}, {L"rc", L"retro"}, {L"jc", L"join"}, {L"ec", L"export"}};
    // The direct sources, one part for each kind. These parts have no other condition, so the
    // source condition opens with WHERE and disappears entirely when no table is given.
    for (const auto& [cp, stem] : kinds) {
        parts += L"SELECT " + cp + L"_obj_key obj_key, " + cp + L"_col_name col_name, " + kDirect + cp +
                 L"_src_table src_table, " + cp + L"_src_column src_column FROM $vq_" + stem + L"_col" +
                 (bySource ? L"\nWHERE UPPER(" + cp + L"_src_table) = UPPER('" + table + L"')\nAND UPPER(" + cp +
                                 L"_src_column) = UPPER('" + column + L"')"
                           : L"") +
                 u;
    }
    // The kinds of the list that take source mappings: not views, retro
    // tables, join indexes and exports.
    for (const auto& [cp, stem] :
         std::vector<std::pair<std::wstring, std::wstring>>(kinds.begin(), kinds.begin() + 7)) {
        if (stem == L"view")
            continue;
        // Here the source table and column come from the mapping and not from the derived column,
        // which is found through smc_parent_col_key. These parts alone fill source_key and
        // source_name; the others select nulls for them through kDirect.
        parts += L"SELECT " + cp + L"_obj_key obj_key, " + cp +
                 L"_col_name col_name, smt_source_mapping_key source_key, smt_table_name source_name, smc_src_table "
                 L"src_table, smc_src_column src_column FROM $vq_" +
                 stem + L"_col\nJOIN $vq_source_mapping_tab ON " + cp +
                 L"_obj_key = smt_parent_obj_key\nJOIN $vq_source_mapping_col ON smt_source_mapping_key = "
                 L"smc_source_mapping_key\nWHERE " +
                 cp + L"_col_key = smc_parent_col_key" +
                 (bySource ? L"\nAND UPPER(smc_src_table) = UPPER('" + table +
                                 L"')\nAND UPPER(smc_src_column) = UPPER('" + column + L"')"
                           : L"") +
                 u;
    }
    // The measures of OLAP cubes. The source table stands in the header and the source column in
    // the measure, so the source condition spans both tables. It begins with AND because the join
    // itself already uses WHERE.
    parts += L"SELECT omm_obj_key obj_key, CAST(omm_name AS VARCHAR(64)) col_name, " + kDirect +
             L"om_source_table src_table, omm_source_column src_column FROM $vq_olap_mgp, $vq_olap_mgp_mea\nWHERE "
             L"om_obj_key = omm_obj_key" +
             (bySource ? L"\nAND UPPER(om_source_table) = UPPER('" + table +
                             L"')\nAND UPPER(omm_source_column) = UPPER('" + column + L"')"
                       : L"") +
             u;
    // The attributes of OLAP dimensions, the last part, so no UNION ALL follows it.
    parts += L"SELECT odas_obj_key obj_key, oda_att_name col_name, " + kDirect +
             L"odas_table src_table, odas_column src_column FROM $vq_olap_dim_att_src, $vq_olap_dim_att\nWHERE "
             L"odas_src_key = oda_name_column_key" +
             (bySource ? L"\nAND UPPER(odas_table) = UPPER('" + table + L"')\nAND UPPER(odas_column) = UPPER('" +
                             column + L"')"
                       : L"");
    // The outer query names the derived object and drops rows where an object is its own source.
    // An object in several projects or groups is multiplied by the two LEFT JOINs, and DISTINCT
    // brings it back to one row for each column and source. The group and project conditions are
    // always written; with 0 they hold for every row.
    return L"SELECT DISTINCT oo_obj_key obj_key, oo_type_key obj_type, oo_name table_name, col_name, source_key, "
           L"source_name, src_table, src_column FROM $vq_obj_object\nJOIN\n(\n" +
           parts +
           L"\n) all_columns ON oo_obj_key = obj_key\nLEFT JOIN $vq_obj_pro_map ON oo_obj_key = opm_obj_key\nLEFT "
           L"JOIN $vq_pro_gro_map ON opm_project_key = pgm_project_key\nWHERE UPPER(oo_name) <> UPPER(src_table)\n"
           L"AND (pgm_group_key = " +
           group + L" OR " + group + L" = 0)\nAND (opm_project_key = " + project + L" OR " + project + L" = 0)";
}

std::map<int, std::vector<std::wstring>> DerivedColumnsInEach(const std::wstring& table, const std::wstring& column,
                                                              const std::wstring& dwKey, const std::wstring& group,
                                                              const std::wstring& project)
{
    // The texts differ in two places only: NVL or COALESCE in the load part, and the merge-stage
    // filter.
    std::map<int, std::vector<std::wstring>> byRdbms;
    for (int rdbms : {kLineageSqlServer, kLineageDb2, kLineageTeradata, kLineageOracle})
        byRdbms[rdbms] = {DerivedColumns(rdbms, table, column, dwKey, group, project)};
    return byRdbms;
}

TEST(LineageSql, DerivedColumnsOfASourceColumn)
{
    // GetDerivedColumns takes source table, source column, warehouse connection key, group and
    // project. The expected names are given with their quotes already doubled, because
    // DerivedColumns puts them between quotes unchanged. In the second case the word ignored must
    // not show up in any form's statement.
    const std::vector<StatementCase<IGetDerivedKeyAndColumn>> cases = {
        {"one source column of a group",
         [](auto& dao) { dao.GetDerivedColumns(L"O'Src", L"Co'l", 4, 2, 0); },
         {},
         DerivedColumnsInEach(L"O''Src", L"Co''l", L"4", L"2", L"0")},
        {"every source of a project",
         [](auto& dao) { dao.GetDerivedColumns(L"", L"ignored", -1, 0, 7); },
         {},
         DerivedColumnsInEach(L"", L"", L"-1", L"0", L"7")},
    };
    ExpectStatementsInEachForm<IGetDerivedKeyAndColumn>(
        cases, [](RecordedFactory& r) { r.Answer<GetDerivedKeyAndColumnRow>(L"SELECT DISTINCT", {}); },
        [](RecordedFactory& r) { return r.factory.CreateGetDerivedKeyAndColumn({}); });
}

TEST(LineageSql, DerivedColumnsComeFromTheClassOfEachRdbms)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        auto dao = r.factory.CreateGetDerivedKeyAndColumn({});
        // Each class is tested together with its RDBMS type, so a wrong pairing fails even if the
        // object is one of the four classes. A dynamic_cast to another class gives null and makes
        // its line false; a form of a fifth type would fail as well.
        const bool matches =
            (form.rdbmsType == kLineageSqlServer && dynamic_cast<GetDerivedKeyAndColumnSqlServer*>(dao.get())) ||
            (form.rdbmsType == kLineageDb2 && dynamic_cast<GetDerivedKeyAndColumnDb2*>(dao.get())) ||
            (form.rdbmsType == kLineageTeradata && dynamic_cast<GetDerivedKeyAndColumnTeradata*>(dao.get())) ||
            (form.rdbmsType == kLineageOracle && dynamic_cast<GetDerivedKeyAndColumnOracle*>(dao.get()));
        EXPECT_TRUE(matches);
    }
}

// --- Auto-add joins --------------------------------------------------------------

TEST(LineageSql, AutoAddJoinsWithTheirEscapeClause)
{
    // Seven kinds of tables are brought together under the names xkey, update_key and gen_spec. In
    // LIKE an underscore matches any one character, so the escape is needed to find auto_add
    // without also finding autoXadd. The parentheses around the two LIKE tests keep the group and
    // project conditions valid for both. The blanks before some line ends belong to the exact
    // text.
    const std::wstring head =
        L"SELECT obj_objects.oo_obj_key obj_key, obj_objects.oo_type_key obj_type, obj_objects.oo_name obj_name, "
        L"gen_spec, update_objects.oo_name update_name FROM $vq_obj_object obj_objects JOIN (\n"
        L"SELECT st_obj_key AS xkey, st_update_key update_key, st_gen_spec AS gen_spec FROM $vq_stage_tab \n"
        L"UNION ALL \nSELECT at_obj_key AS xkey, at_update_key update_key, at_gen_spec AS gen_spec FROM $vq_agg_tab \n"
        L"UNION ALL \nSELECT dt_obj_key AS xkey, dt_update_key update_key, dt_gen_spec AS gen_spec FROM $vq_dim_tab \n"
        L"UNION ALL \nSELECT ft_obj_key AS xkey, ft_update_key update_key, ft_gen_spec AS gen_spec FROM $vq_fact_tab "
        L"\nUNION ALL \nSELECT nt_obj_key AS xkey, nt_update_key update_key, nt_gen_spec AS gen_spec FROM "
        L"$vq_normal_tab \nUNION ALL \nSELECT ot_obj_key AS xkey, ot_update_key update_key, ot_gen_spec AS gen_spec "
        L"FROM $vq_ods_tab \nUNION ALL \nSELECT vt_obj_key AS xkey, vt_update_key update_key, vt_gen_spec AS gen_spec "
        L"FROM $vq_view_tab \n) pair ON obj_objects.oo_obj_key = xkey \nLEFT JOIN $vq_obj_pro_map ON "
        L"obj_objects.oo_obj_key = opm_obj_key \nLEFT JOIN $vq_pro_gro_map ON opm_project_key = pgm_project_key\n"
        L"LEFT JOIN $vq_obj_object update_objects ON update_objects.oo_obj_key = update_key\n"
        L"WHERE (gen_spec LIKE '%autoadd%' OR gen_spec LIKE '%auto\\_add%' ESCAPE '\\')\n";
    // Collect takes group and project, and both conditions are written whatever the values. Only 0
    // opens a condition: project -2 gives (opm_project_key = -2 OR -2 = 0), which selects that key
    // alone.
    const std::vector<StatementCase<ICollectAutoAddJoins>> cases = {
        {"a group",
         [](auto& dao) { dao.Collect(3, 0); },
         {head + L"AND (pgm_group_key = 3 OR 3 = 0)\nAND (opm_project_key = 0 OR 0 = 0)"}},
        {"a project",
         [](auto& dao) { dao.Collect(0, -2); },
         {head + L"AND (pgm_group_key = 0 OR 0 = 0)\nAND (opm_project_key = -2 OR -2 = 0)"}},
    };
    ExpectStatementsInEachForm<ICollectAutoAddJoins>(
        cases, [](RecordedFactory& r) { r.Answer<CollectAutoAddJoinsRow>(L"SELECT obj_objects", {}); },
        [](RecordedFactory& r) { return r.factory.CreateCollectAutoAddJoins({}); });
}

// --- Source column, source tables and columns -------------------------------------

// The OLAP statements of one RDBMS form, their name column compared as it can.
std::map<int, std::vector<std::wstring>> OlapNameInEach(const std::wstring& before, const std::wstring& column,
                                                        const std::wstring& after)
{
    // Works like HeaderSources, but for the name column in a filter: SQL Server casts it to
    // VARCHAR(4000) and DB2 uses CHAR, here without TRIM. Teradata and Oracle share the plain
    // text.
    return InEach(before + L"UPPER(CAST(" + column + L" AS VARCHAR(4000)))" + after,
                  before + L"UPPER(CHAR(" + column + L"))" + after, before + L"UPPER(" + column + L")" + after,
                  before + L"UPPER(" + column + L")" + after);
}

TEST(LineageSql, SourceColumnOfEachKind)
{
    // Every kind selects seven values in the same order: source table, source column, transform
    // code, connection key, mapping name, object type and load type. A kind without one of them
    // puts -1, '' or NULL in its place; the load query, for example, has a real connection and
    // load type but -1 as object type. The LEFT OUTER JOIN to the mappings keeps columns of
    // objects that have none.
    const std::vector<StatementCase<IGetSourceColumnJoin>> cases = {
        {"a dimension",
         [](auto& dao) { dao.GetSourceColumn(6, L"Dim'X", L"Col'A"); },
         {L"SELECT dc_src_table, dc_src_column, dc_transform_code, -1, smt_table_name, oo_type_key, NULL\nFROM "
          L"$vq_obj_object\nJOIN $vq_dim_tab ON oo_obj_key = dt_obj_key\nJOIN $vq_dim_col ON dt_obj_key = "
          L"dc_obj_key\nLEFT OUTER JOIN $vq_source_mapping_tab ON dc_obj_key = smt_parent_obj_key\nWHERE "
          L"UPPER(dt_table_name) = UPPER('Dim''X')\n  AND UPPER(dc_col_name) = UPPER('Col''A')\nORDER BY dc_order"}},
        {"a custom table",
         [](auto& dao) { dao.GetSourceColumn(32, L"C", L"c"); },
         {L"SELECT nc_src_table, nc_src_column, nc_transform_code, -1, smt_table_name, oo_type_key, NULL\nFROM "
          L"$vq_obj_object\nJOIN $vq_normal_tab ON oo_obj_key = nt_obj_key\nJOIN $vq_normal_col ON nt_obj_key = "
          L"nc_obj_key\nLEFT OUTER JOIN $vq_source_mapping_tab ON nc_obj_key = smt_parent_obj_key\nWHERE "
          L"UPPER(nt_table_name) = UPPER('C')\n  AND UPPER(nc_col_name) = UPPER('c')\nORDER BY nc_order"}},
        {"a load table",
         [](auto& dao) { dao.GetSourceColumn(8, L"Lo'ad", L"c"); },
         {L"SELECT lc_src_table, lc_src_column, lc_transform_code, lt_connect_key, '', -1, lt_type\nFROM "
          L"$vq_load_col\nJOIN $vq_load_tab\n  ON lt_obj_key = lc_obj_key\nWHERE UPPER(lt_table_name) = "
          L"UPPER('Lo''ad')\n  AND UPPER(lc_col_name) = UPPER('c')\nORDER BY lc_order"}},
        {"an OLAP cube",
         [](auto& dao) { dao.GetSourceColumn(23, L"Cu'be", L"Me'a"); },
         {},
         OlapNameInEach(L"SELECT om_source_table, omm_source_column, '', -1, '', -1, NULL\nFROM $vq_olap_mgp\n"
                        L"JOIN $vq_olap_mgp_mea\n  ON om_obj_key = omm_obj_key\nJOIN $vq_obj_object\n  ON om_obj_key "
                        L"= oo_obj_key\nWHERE UPPER(oo_name) = UPPER('Cu''be')\n  AND ",
                        L"omm_name", L" = UPPER('Me''a')\nORDER BY omm_order")},
        {"an OLAP dimension",
         [](auto& dao) { dao.GetSourceColumn(24, L"Dim", L"Att"); },
         {},
         OlapNameInEach(L"SELECT odas_table, odas_column, '', -1, '', -1, NULL\nFROM $vq_olap_dim_att_src\nJOIN "
                        L"$vq_olap_dim_att\n  ON odas_src_key = oda_name_column_key\nJOIN $vq_obj_object\n  ON "
                        L"odas_obj_key = oo_obj_key\nWHERE UPPER(oo_name) = UPPER('Dim')\n  AND ",
                        L"oda_att_name", L" = UPPER('Att')\nORDER BY odas_order")},
        {"a source mapping",
         [](auto& dao) { dao.GetSourceColumn(69, L"M'ap", L"S'rc"); },
         {L"SELECT smc_src_table, smc_src_column, smc_transform_code, -1, '', -1, NULL\nFROM "
          L"$vq_source_mapping_tab\nJOIN $vq_source_mapping_col\n  ON smc_source_mapping_key = "
          L"smt_source_mapping_key\nWHERE UPPER(smt_table_name) = UPPER('M''ap')\n  AND UPPER(smc_src_column) = "
          L"UPPER('S''rc')\nORDER BY smt_table_name"}},
        {"refusals send nothing",
         [](auto& dao) {
             // The name is given with a quote to show that messages carry it as it came, T'x,
             // while the statements above carry it doubled.
             const auto refusal = [&](int type) { return ErrorOf([&] { dao.GetSourceColumn(type, L"T'x", L"C"); }); };
             // Two kinds of refusal are told apart. Types 1, 15 and 33 are known but have no
             // source column to look up, so they are invalid in this context.
             EXPECT_EQ(refusal(1),
                       "Cannot handle Source Table \"T'x\" for Source Column \"C\" because its type is "
                       "invalid in this context. (1)");
             EXPECT_EQ(refusal(15),
                       "Cannot handle Source Table \"T'x\" for Source Column \"C\" because its type is "
                       "invalid in this context. (15)");
             EXPECT_EQ(refusal(33),
                       "Cannot handle Source Table \"T'x\" for Source Column \"C\" because its type is "
                       "invalid in this context. (33)");
             // The numbers 70, 0 and -3 belong to no known type, and the message says unknown
             // instead.
             EXPECT_EQ(refusal(70),
                       "Cannot handle Source Table \"T'x\" for Source Column \"C\" because its type is "
                       "unknown. (70)");
             EXPECT_EQ(refusal(0),
                       "Cannot handle Source Table \"T'x\" for Source Column \"C\" because its type is "
                       "unknown. (0)");
             EXPECT_EQ(refusal(-3),
                       "Cannot handle Source Table \"T'x\" for Source Column \"C\" because its type is "
                       "unknown. (-3)");
         },
         {}},
    };
    // Seven columns are announced without a row, because the queries share that shape while their
    // column names differ.
    ExpectStatementsInEachForm<IGetSourceColumnJoin>(
        cases, [](RecordedFactory& r) { r.Answer(L"SELECT", 7); },
        [](RecordedFactory& r) { return r.factory.CreateGetSourceColumnJoin({}); });
}

// A row comes back in the seven columns, whatever the type's prefix.
TEST(LineageSql, SourceColumnRowsBindTheirSevenColumns)
{
    RecordedFactory r(Testing::TeradataForm);
    // The answer is found by the cube table's name. Its numbers are given as text, and the last
    // value, the load type, is null as the OLAP statements select it.
    r.Answer(L"vq_olap_mgp", 7, {{L"Sales", L"amount", L"", L"-1", L"", L"-1", std::nullopt}});
    auto rows = r.factory.CreateGetSourceColumnJoin({})->GetSourceColumn(23, L"Cube", L"Amount");
    ASSERT_FALSE(rows->AtEnd());
    const GetSourceColumnRow& row = rows->Current();
    EXPECT_EQ(Rdbms::ToWString(row.src_table), L"Sales");
    EXPECT_EQ(Rdbms::ToWString(row.src_column), L"amount");
    // A kind without a connection or object type answers -1 and not null, so these values can be
    // read without a null test. The load type is a real null and has to be tested first.
    EXPECT_EQ(row.connect_key.Value(), -1);
    EXPECT_EQ(row.oo_type_key.Value(), -1);
    EXPECT_TRUE(row.lt_type.IsNull());
}

TEST(LineageSql, SourceTablesOfAnObject)
{
    // The order is object key and then type, the reverse of ListSources. The join runs over the
    // object's columns and there is no DISTINCT, so a source table used by three columns comes
    // back three times. The key -1 is written like any other.
    const std::vector<StatementCase<IGetSourceTableJoin>> cases = {
        {"a dimension",
         [](auto& dao) { dao.GetSourceTables(7, 6); },
         {L"SELECT oo_obj_key, oo_type_key\nFROM $vq_obj_object\nJOIN $vq_dim_col ON UPPER(oo_name) = "
          L"UPPER(dc_src_table)\nWHERE dc_obj_key = 7"}},
        {"a retro copy",
         [](auto& dao) { dao.GetSourceTables(-1, 22); },
         {L"SELECT oo_obj_key, oo_type_key\nFROM $vq_obj_object\nJOIN $vq_retro_col ON UPPER(oo_name) = "
          L"UPPER(rc_src_table)\nWHERE rc_obj_key = -1"}},
        {"refusals send nothing",
         [](auto& dao) {
             // The name between the quotes is empty in each message, as the call is given a key
             // and a type but no table name. Types 8, 69 and 23 are known but not accepted here,
             // although GetSourceColumn takes them; 34 is unknown.
             const auto refusal = [&](int type) { return ErrorOf([&] { dao.GetSourceTables(7, type); }); };
             EXPECT_EQ(refusal(8), "Cannot find Source Table \"\" because given type is invalid in this context. (8)");
             EXPECT_EQ(refusal(69),
                       "Cannot find Source Table \"\" because given type is invalid in this context. (69)");
             EXPECT_EQ(refusal(23),
                       "Cannot find Source Table \"\" because given type is invalid in this context. (23)");
             EXPECT_EQ(refusal(34), "Cannot find Source Table \"\" because given type is unknown. (34)");
         },
         {}},
    };
    ExpectStatementsInEachForm<IGetSourceTableJoin>(
        cases, [](RecordedFactory& r) { r.Answer<GetSourceTableRow>(L"SELECT oo_obj_key", {}); },
        [](RecordedFactory& r) { return r.factory.CreateGetSourceTableJoin({}); });
}

TEST(LineageSql, ColumnsOfAnObject)
{
    // GetColumns takes type and object name. For both OLAP kinds the name is compared with
    // oo_name, not with a column of the OLAP tables, so no form needs a cast of its own. A source
    // mapping lists its source columns, ordered by the mapping's table name instead of a column
    // order.
    const std::vector<StatementCase<IGetColumnsJoin>> cases = {
        {"a load table",
         [](auto& dao) { dao.GetColumns(8, L"Lo'ad"); },
         {L"SELECT lc_col_name\nFROM $vq_load_col\nJOIN $vq_load_tab\n  ON lc_obj_key = lt_obj_key\nWHERE "
          L"UPPER(lt_table_name) = UPPER('Lo''ad')\nORDER BY lc_order"}},
        {"an aggregate",
         [](auto& dao) { dao.GetColumns(9, L"Agg"); },
         {L"SELECT ac_col_name\nFROM $vq_agg_col\nJOIN $vq_agg_tab\n  ON ac_obj_key = at_obj_key\nWHERE "
          L"UPPER(at_table_name) = UPPER('Agg')\nORDER BY ac_order"}},
        {"an OLAP cube",
         [](auto& dao) { dao.GetColumns(23, L"Cube"); },
         {L"SELECT omm_name\nFROM $vq_olap_mgp_mea\nJOIN $vq_obj_object\n  ON omm_obj_key = oo_obj_key\nWHERE "
          L"UPPER(oo_name) = UPPER('Cube')\nORDER BY omm_order"}},
        {"an OLAP dimension",
         [](auto& dao) { dao.GetColumns(24, L"Dim"); },
         {L"SELECT oda_att_name\nFROM $vq_olap_dim_att\nJOIN $vq_obj_object\n  ON oda_obj_key = oo_obj_key\nWHERE "
          L"UPPER(oo_name) = UPPER('Dim')\nORDER BY oda_order"}},
        {"a source mapping",
         [](auto& dao) { dao.GetColumns(69, L"M'ap"); },
         {L"SELECT smc_src_column\nFROM $vq_source_mapping_col\nJOIN $vq_source_mapping_tab\n  ON "
          L"smc_source_mapping_key = smt_source_mapping_key\nWHERE UPPER(smt_table_name) = UPPER('M''ap')\nORDER BY "
          L"smt_table_name"}},
        {"refusals send nothing",
         [](auto& dao) {
             // Unlike the two lookups above, this one has a single message for all refused types,
             // known ones such as 15 as well as 70.
             for (int type : {3, 1, 15, 70}) {
                 // Written with try and catch instead of ErrorOf because the return code and the
                 // records of the exception are checked too, not just its text.
                 try {
                     dao.GetColumns(type, L"x");
                     // Reached only if the call does not throw; without it a missing refusal would
                     // go unnoticed.
                     ADD_FAILURE() << type;
                 } catch (const Rdbms::ExceptionBase& e) {
                     // The code 100 comes with no driver records, which fits an error raised
                     // before anything was sent.
                     EXPECT_EQ(e.ReturnCode(), 100);
                     EXPECT_TRUE(e.Records().empty());
                     // what() puts the return code in front of the message, so the full text is
                     // compared, with the refused type at its end.
                     EXPECT_EQ(std::string(e.what()),
                               "ReturnCode = 100, Message = Cannot fetch columns for unknown "
                               "object type. (" +
                                   std::to_string(type) + ")");
                 }
             }
         },
         {}},
    };
    // A single column is announced, as every kind returns nothing but the column name.
    ExpectStatementsInEachForm<IGetColumnsJoin>(
        cases, [](RecordedFactory& r) { r.Answer(L"SELECT", 1); },
        [](RecordedFactory& r) { return r.factory.CreateGetColumnsJoin({}); });
}

}  // namespace
}  // namespace Orvalin::Dao

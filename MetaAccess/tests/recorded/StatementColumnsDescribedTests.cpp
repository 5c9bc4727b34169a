// Every repository column a statement of the metadata access names is a
// column of one of the tables that statement names, as the table
// descriptions (DaoLib/Schema/tables) describe them: the stand makes its
// repositories from those descriptions, so a column missing there fails on
// the stand and in a repository the program creates. The reads run through
// the recording driver for every object type they serve and down each of
// their branches; the columns NullMissingMetaColumns blanks never reach a
// statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "tests/stand/RecordedSql.h"
#include "tests/stand/StatementColumns.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;

// Words of the statements that look like column names but are not:
// functions and the names a statement gives its own derived columns.
const std::set<std::wstring> kNotColumns = {L"current_timestamp", L"db_name", L"tj_part_group_key",
                                            L"tj_relationship_key"};

class StatementColumns : public ::testing::Test {
protected:
    void TearDown() override { ResetMetaSessionGlobals(); }
};

// The statements of every read, for the object types each one serves.
std::vector<std::wstring> StatementsOfEveryRead()
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // An object of each type, with its settings and artificial key; object 1
    // is also the table whose storage takes every branch.
    for (int type = 1; type <= 33; ++type) {
        sql.When(
            L"vq_obj_object LEFT JOIN dbo.vq_dbc_target ON dt_target_key = oo_target_key LEFT JOIN "
            L"dbo.vq_dbc_connect ON dc_obj_key = dt_connect_key WHERE oo_obj_key = " +
            std::to_wstring(100 + type) + L" ");
        sql.Column(L"oo_obj_key", "integer").Column(L"oo_name", "varchar").Column(L"oo_type_key", "integer");
        sql.Column(L"target", "integer").Column(L"dc_obj_key", "integer").Column(L"dc_db_type_ind", "integer");
        for (const wchar_t* text :
             {L"database", L"schema", L"connection database", L"attributes", L"connection", L"target"})
            sql.Column(text, "varchar");
        sql.Row({std::to_wstring(100 + type), L"t", std::to_wstring(type), L"7", L"3", L"2", L"DW", L"dbo", L"db", L"",
                 L"Warehouse", L"dw"});
    }
    // The same objects read at once.
    sql.When(L"WHERE oo_obj_key IN (");
    sql.Column(L"oo_obj_key", "integer").Column(L"oo_name", "varchar").Column(L"oo_type_key", "integer");
    sql.Column(L"target", "integer").Column(L"dc_obj_key", "integer").Column(L"dc_db_type_ind", "integer");
    for (const wchar_t* text :
         {L"database", L"schema", L"connection database", L"attributes", L"connection", L"target"})
        sql.Column(text, "varchar");
    for (int type = 1; type <= 33; ++type)
        sql.Row({std::to_wstring(100 + type), L"t", std::to_wstring(type), L"7", L"3", L"2", L"DW", L"dbo", L"db", L"",
                 L"Warehouse", L"dw"});
    sql.When(L"^SELECT [a-z]+_obj_key, [a-z]+_col_name, [a-z]+_data_type FROM ", RecordedSql::Match::Regex)
        .Column(L"key", "integer")
        .Column(L"n", "varchar")
        .Column(L"t", "varchar");
    sql.When(L"^SELECT [a-z]+_obj_key, [a-z]+_short_name, ", RecordedSql::Match::Regex).Column(L"key", "integer");
    for (int i = 1; i <= 28; ++i)
        sql.Column(L"c" + std::to_wstring(i), i >= 7 && i <= 11 ? "integer" : "varchar");
    sql.When(L"_short_name, ");
    for (int i = 1; i <= 28; ++i)
        sql.Column(L"c" + std::to_wstring(i), i >= 7 && i <= 11 ? "integer" : "varchar");
    std::vector<std::optional<std::wstring>> settings(28, L"x");
    for (int i = 6; i <= 10; ++i)
        settings[static_cast<std::size_t>(i)] = L"0";
    sql.Row(settings);
    sql.When(L"_artificial_key_ind = 'Y'").Column(L"n", "varchar").Column(L"t", "varchar").Column(L"s", "varchar");
    sql.Row({L"k", L"integer", L""});
    sql.When(L"smt_source_mapping_key = 5").Column(L"p", "integer");
    for (int i = 2; i <= 6; ++i)
        sql.Column(L"c" + std::to_wstring(i), i >= 5 ? "integer" : "varchar");
    sql.Row({L"106", L"sm", L"sm", L"", L"0", L"0"});
    sql.When(L"ih_obj_key =  1 ").Column(L"k", "integer");
    for (int i = 2; i <= 6; ++i)
        sql.Column(L"c" + std::to_wstring(i), "varchar");
    sql.Row({L"77", L"ix", L"Y", L"Y", L"Y", L""});
    sql.When(L"primary_index_unique FROM   dbo.").Column(L"code", "varchar").Row({L"H"});
    sql.When(L"_type_ind FROM dbo.");
    for (int i = 1; i <= 13; ++i)
        sql.Column(L"c" + std::to_wstring(i), i <= 6 ? "integer" : "varchar");
    sql.Row({L"1", L"1", L"1", L"1", L"1", L"1", L"", L"Y", L"Y", L"", L"IsPartitioned;", L"", L"P"});
    sql.Otherwise();
    for (int i = 1; i <= 40; ++i)
        sql.Column(L"c" + std::to_wstring(i), "varchar");
    InitialiseMetaSessionValues({2, sql.Dsn(), L"kel_user", L"pw", L"metadb", L"dbo.", L"kel_user", 1});

    CVqlMetaCom meta;
    int result = 0;
    std::vector<int> tableTypes;
    for (int type = 1; type <= 33; ++type)
        if (HasObjectTableMetadata(type))
            tableTypes.push_back(type);

    // Objects, views, procedure usage, connections and targets.
    for (int type = 1; type <= 33; ++type) {
        if (!HasObjectTableMetadata(type) && type != 1 && type != 10 && type != 15 && type != 23)
            continue;
        structVqlObject object;
        object.objKey = 100 + type;
        meta.GetObject(result, object, false, false);
    }
    structVqlObject mapping;
    mapping.objKey = 5;
    mapping.objType = SourceMappingObjectTypeKey;
    meta.GetObject(result, mapping, false, false);
    for (const int type : {12, 18}) {
        structVqlObject view;
        view.objKey = 1;
        view.objType = type;
        structVqlViewInfo info;
        meta.GetViewInfo(view, info, true);
    }
    std::vector<ObjectProcedureUse> uses;
    meta.GetObjectKeys(1, uses);
    structVqlTarget target;
    target.targetKey = 1;
    meta.GetTarget(target);
    structVqlConnection connection;
    meta.GetConnection(connection);
    std::vector<ConnectionTargetEntry> entries;
    meta.ListConnectionsAndTargets(entries);
    meta.ListDatabaseConnectionTargets(entries, true, true);
    std::int32_t secretId = 0;
    CString secret;
    meta.GetSharedSecret(secretId, secret);

    // Procedures, code lines and templates.
    structVqlProcedure procedure;
    procedure.procKey = 1;
    meta.GetProcedureInfo(procedure);
    meta.GetVqlProcedureCode(1);
    for (const int kind : {CVqlMetaCom::ProcedureCode, CVqlMetaCom::ScriptCode, CVqlMetaCom::TemplateCode})
        meta.SaveCodeLines(1, L"a\nb", kind);
    meta.SaveTemplateLines(1, L"a");
    std::vector<std::unique_ptr<IVqlTemplateCom>> templates;
    meta.FindTemplates(L"%", {}, templates);
    TemplateHeader header;
    meta.ReadTemplateHeader(1, header);
    CString code;
    meta.ReadTemplateCode(1, code);
    std::map<OperationType, std::int32_t> links;
    meta.ReadTemplateLinks(1, 6, links);
    meta.WriteTemplateLinks(1, 6, links);

    // Columns, relationships, attributes and timestamps.
    for (const int type : tableTypes) {
        structVqlObject object;
        const auto columns = structVqlColumns::Create();
        columns->objKey = 1;
        columns->objType = type;
        meta.GetColumnInfo(object, *columns);
        object.objKey = 1;
        object.objType = type;
        meta.UpdateMetaTimestamps(object);
    }
    structVqlObject parent;
    parent.parentObjKey = 1;
    parent.parentObjType = 6;
    const auto mappingColumns = structVqlColumns::Create();
    mappingColumns->objKey = 5;
    mappingColumns->objType = SourceMappingObjectTypeKey;
    meta.GetColumnInfo(parent, *mappingColumns);
    std::vector<TableRelationship> relationships;
    meta.GetTableRelationships(1, relationships);
    for (int request = 2; request <= 23; ++request) {
        CString text;
        int found = 0;
        meta.GetTableAttributes(1, request, text, found);
    }
    int value = 0;
    meta.GetSourceMappingAttribute(1, value);
    for (const int type : {10, 15, 23}) {
        structVqlObject object;
        object.objKey = 1;
        object.objType = type;
        meta.UpdateMetaTimestamps(object);
    }

    // Storage of every table-like type on every database type, with and
    // without an index of its own.
    for (int type = 1; type <= 33; ++type) {
        for (const int database : {2, 3, 4, 5, 6, 7, 8, 11}) {
            for (const int key : {1, 2}) {
                structVqlTableStorage storage;
                storage.objectKey = key;
                storage.objectType = type;
                storage.databaseType = database;
                meta.GetTableStorage(storage, false);
            }
        }
    }

    // Token substitution, schedulers, object-type spaces and UI
    // configurations.
    int found = 0;
    meta.LookupParameterValue(L"p", found);
    meta.LookupExtendedPropertyValue(L"v", L"o", found);
    std::vector<SchedulerStatus> schedulers;
    meta.GetSchedulerStatus(schedulers);
    meta.GetObjectTypeSpaces();
    meta.InsertUiConfig(L"n", L"t", L"d", L"{}");
    meta.FindUiConfigKey(L"n");
    meta.CountUiConfigs(L"n");
    int key = 0;
    meta.FindScriptKey(L"s", key);

    // The snapshot of the deployment's table, view and index loops: objects
    // of every type they deploy.
    std::vector<int> keys;
    for (int type = 1; type <= 33; ++type)
        if (type == 2 || (type >= 5 && type <= 10) || type == 12 || type == 18 || (type >= 20 && type <= 22) ||
            (type >= 26 && type <= 32))
            keys.push_back(100 + type);
    EXPECT_TRUE(meta.TakeObjectSnapshot(keys)) << Utf16ToUtf8(meta.lastError);
    meta.DropObjectSnapshot();
    return sql.Statements();
}

TEST_F(StatementColumns, EveryColumnAStatementNamesIsDescribed)
{
    const std::vector<std::wstring> statements = StatementsOfEveryRead();
    ASSERT_GT(statements.size(), 500u);
    for (const wchar_t* table :
         {L"vq_obj_object", L"vq_dbc_connect", L"vq_pro_header", L"vq_tem_header", L"vq_table_joins", L"vq_index_col",
          L"vq_olap_cube", L"vq_source_mapping_col", L"vq_wrk_scheduler", L"vq_ui_config", L"dss_parameter"}) {
        const auto names = [table](const std::wstring& statement) {
            return statement.find(table) != std::wstring::npos;
        };
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), names)) << "no statement reads " << table;
    }
    for (const std::wstring& statement : statements)
        EXPECT_EQ(statement.find(L"vq_Z"), std::wstring::npos)
            << "an unresolved placeholder in " << Utf16ToUtf8(statement);
    const auto faults = Stand::UndescribedNames(
        Stand::ReadDescribedSchema(std::filesystem::path(KEL_SOURCE_DIR) / "DaoLib/Schema/tables"), statements,
        kNotColumns);
    for (const auto& [what, statement] : faults)
        ADD_FAILURE() << Utf16ToUtf8(what) << " has no description; named by: " << Utf16ToUtf8(statement);
}

}  // namespace
}  // namespace Orvalin

// The connection, target and object reads of CVqlMetaCom on repositories the
// real program makes, in the three forms of the stand: the data warehouse
// connection and the lists right after "repository create", a connection and
// target that "connection add" (logins stored scrambled) and "target add"
// wrote, and objects on targets of several database types, with the stand's
// plain PostgreSQL data source as a Greenplum target and its Teradata data
// source as a Teradata one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "MetaAccess/VqlMetaCom.h"
#include "TargetAccess/tests/support/LinkedTargetOperations.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

namespace Orvalin {
namespace {

using Dao::Testing::StandForm;
using testing::HasSubstr;

std::vector<CString> EntryNames(const std::vector<ConnectionTargetEntry>& entries)
{
    std::vector<CString> names;
    for (const ConnectionTargetEntry& entry : entries)
        names.push_back(entry.connectionTargetName);
    return names;
}

// The object read by key: the result code and the record.
std::pair<int, structVqlObject> ReadObject(CVqlMetaCom& meta, int key, int type = 0)
{
    structVqlObject object;
    object.objKey = key;
    object.objType = type;
    int result = -1;
    meta.GetObject(result, object, false, false);
    return {result, object};
}

TEST(MetaReadStand, ConnectionsTargetsAndObjectsOfACreatedRepository)
{
    const Stand::StandInfo& stand = Stand::Stand();
    const std::string user = Utf16ToUtf8(stand.user);
    const std::string password = Utf16ToUtf8(stand.password);
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        const auto repository =
            KelCli::ConnectToMetadataRepository(form.dsn, stand.user, stand.password, form.database, 1);
        CVqlMetaCom meta;

        // The new repository's own connections.
        structVqlConnection warehouse;
        ASSERT_TRUE(meta.GetConnection(warehouse)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(warehouse.name, L"DataWarehouse");
        EXPECT_TRUE(warehouse.attributeValues.isDataWarehouse);
        EXPECT_EQ(warehouse.attributeValues.notes,
                  L"This connection points back to the data warehouse and is used during drag and drop operations.");
        EXPECT_EQ(warehouse.odbcSource, form.dsn);
        EXPECT_EQ(warehouse.credentials.odbcUser, stand.user);
        EXPECT_EQ(warehouse.credentials.odbcPassword, stand.password);
        EXPECT_EQ(warehouse.databaseType, GetMetaRepositoryRdbmsType());
        EXPECT_TRUE(warehouse.targetKeys.empty());

        std::vector<ConnectionTargetEntry> entries;
        ASSERT_TRUE(meta.ListConnectionsAndTargets(entries)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(EntryNames(entries), (std::vector<CString>{L"DataWarehouse:<NoTarget>", L"Tutorial (OLTP):<NoTarget>",
                                                             L"Windows:<NoTarget>"}));
        EXPECT_TRUE(entries[0].isDataWarehouse);
        EXPECT_FALSE(entries[1].isDataWarehouse);
        ASSERT_TRUE(meta.ListDatabaseConnectionTargets(entries, false, true));
        EXPECT_EQ(EntryNames(entries),
                  (std::vector<CString>{L"DataWarehouse:<NoTarget>", L"Tutorial (OLTP):<NoTarget>"}));
        ASSERT_TRUE(meta.ListDatabaseConnectionTargets(entries, true, false));
        EXPECT_TRUE(entries.empty()) << "no connection has a target yet";

        std::int32_t secretId = -1;
        CString secret;
        EXPECT_FALSE(meta.GetSharedSecret(secretId, secret));
        EXPECT_EQ(meta.lastError, L"No shared secret found");

        // A connection and target of the connection commands, with the
        // logins stored scrambled and a note that mentions the mark.
        const std::string added = KelCommandTest::RunBatchOnStand(
            form, {"connection add --name \"Sales GP\" --con-type Database --odbc-source KelStandPostgres "
                   "--db-type Greenplum --odbc-source-arch 64 --extract-user-id " +
                       user + " --ext-user-sec-mode Encrypted --extract-pwd " + password +
                       " --ext-pwd-sec-mode Encrypted --jdbc-user-id ju --jdbc-user-sec-mode Encrypted "
                       "--notes \"DataWarehouse; is elsewhere\"",
                   "target add --con-name \"Sales GP\" --name Load --database gpdb --temp-db tmp --owner dbo"});
        ASSERT_THAT(added, HasSubstr("A new target named \"Load\" was added")) << added;
        structVqlConnection sales;
        sales.name = L"sales gp";
        ASSERT_TRUE(meta.GetConnection(sales)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(sales.name, L"Sales GP");
        EXPECT_EQ(sales.databaseType, 7);
        EXPECT_EQ(sales.credentials.extUserSecMode, 1);
        EXPECT_NE(sales.credentials.extractUserId, stand.user) << "stored scrambled";
        EXPECT_EQ(sales.credentials.odbcUser, stand.user);
        EXPECT_EQ(sales.credentials.odbcPassword, stand.password);
        EXPECT_EQ(sales.credentials.jdbcUserPlain, L"ju");
        EXPECT_FALSE(sales.attributeValues.isDataWarehouse);
        EXPECT_EQ(sales.attributeValues.notes, L"DataWarehouse; is elsewhere");
        ASSERT_EQ(sales.targetKeys.size(), 1u);
        structVqlTarget load;
        load.targetKey = *sales.targetKeys.begin();
        ASSERT_TRUE(meta.GetTarget(load)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(load.name, L"Load");
        EXPECT_EQ(load.database, L"gpdb");
        EXPECT_EQ(load.targetAttributes.owner, L"dbo");
        EXPECT_EQ(load.targetAttributes.tempDb, L"tmp");
        EXPECT_EQ(load.connection.name, L"Sales GP");
        EXPECT_EQ(load.connection.credentials.odbcPassword, stand.password);
        ASSERT_TRUE(meta.ListDatabaseConnectionTargets(entries, false, false));
        EXPECT_EQ(EntryNames(entries), std::vector<CString>{L"Sales GP:Load"});
        EXPECT_TRUE(entries[0].isForeignDatabase);

        // The Greenplum connection answers its server and database itself.
        TargetAccess::Testing::LinkedTargetOperations targets(meta);
        CString server, port, database, odbcUser, odbcPassword;
        EXPECT_TRUE(targets.operations.GetServerAndDatabase(sales, server, port, database, odbcUser, odbcPassword))
            << Utf16ToUtf8(targets.operations.GetLastError());
        EXPECT_FALSE(server.empty());
        EXPECT_EQ(database, created.Database());
        EXPECT_EQ(odbcPassword, stand.password);
        EXPECT_FALSE(targets.operations.GetServerAndDatabase(structVqlConnection{}, server, port, database, odbcUser,
                                                             odbcPassword));
        EXPECT_EQ(targets.operations.GetLastError(), L"No ODBC source string set");

        // Objects on targets of several database types; those on Greenplum
        // and Teradata ask their targets.
        const CString p = MetaSchemaPrefix();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES (900, 'SqlSrv', 'D', 2), "
                      L"(901, 'Ora', 'D', 5), (904, 'Db2', 'D', 3)");
        Stand::AddTargetConnections(form.dsn, p,
                                    {Stand::StandLoginConnection(902, L"Gp", 7, Stand::kPostgresDsn),
                                     Stand::StandLoginConnection(903, L"Td", 4, Stand::kTeradataDsn)});
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema, "
                      L"dt_tgt_attributes) VALUES (950, 900, 'a', 'DW', 'dbo', NULL), (951, 904, 'b', 'DW', NULL, "
                      L"NULL), (952, 901, 'c', 'ORCL', 'S', NULL), (953, 900, 'd', 'DW', 'dbo', 'TGTENCAP=\"\";'), "
                      L"(954, 902, 'e', 'D', NULL, NULL), (955, 903, 'f', NULL, NULL, NULL), (956, 900, 'g', "
                      L"'Sales Mart', 'Stage 2', 'TGTENCAP=\"\";'), (957, 900, 'h', 'DW', 'Stage 2', NULL), (958, 900, "
                      L"'i', 'DW', '[Stage 2]', NULL)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (1001, 'T1', 6, 950), "
                      L"(1002, 'T2', 6, 951), (1003, 'T3', 6, 952), (1004, 'T4', 6, 953), (1005, 'P5', 1, 954), "
                      L"(1006, 'T6', 6, 955), (1007, 'T7', 6, 954), (1008, 'V8', 12, 950), (1009, 'T9', 6, 956), "
                      L"(1010, 'T10', 6, 957), (1011, 'T11', 6, 958)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dim_tab (dt_obj_key, dt_short_name, dt_type_ind, dt_build_key, dt_view_where, "
                      L"dt_attributes) VALUES (1001, 't1', 'D', 77, NULL, NULL), (1002, 't2', 'D', NULL, NULL, "
                      L"NULL), (1003, 't3', 'D', NULL, NULL, NULL), (1004, 't4', 'D', NULL, NULL, NULL), (1006, "
                      L"'t6', 'D', NULL, NULL, NULL), (1007, 't7', 'D', NULL, NULL, NULL), (1008, 'v8', 'V', NULL, "
                      L"'WHERE 1 = 1', 'Distinct~;'), (1009, 't9', 'D', NULL, NULL, NULL), (1010, 't10', 'D', NULL, "
                      L"NULL, NULL), (1011, 't11', 'D', NULL, NULL, NULL)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name, "
                      L"smt_update_key) VALUES (2001, 1001, 'sm_t1', 77), (2002, 9999, 'sm_gone', NULL)");

        const struct {
            int key;
            CString qualifiedName;
        } names[] = {
            {1001, L"DW.dbo.T1"},
            {1002, L"DW..T2"},
            {1003, L"S.T3"},
            {1004, L"\"DW\".\"dbo\".T4"},
            {1005, L"D..P5"},
            {1006, L"kel_login.T6"},
            // Names with a space: quoted by the program for the target
            // whose encapsulation says so, or delimited in the row itself.
            {1009, L"\"Sales Mart\".\"Stage 2\".T9"},
            {1011, L"DW.[Stage 2].T11"},
        };
        for (const auto& expected : names) {
            const auto [result, object] = ReadObject(meta, expected.key);
            EXPECT_EQ(result, CVqlMetaCom::ObjectRead) << expected.key << " " << Utf16ToUtf8(meta.lastError);
            EXPECT_EQ(object.qualifiedName, expected.qualifiedName) << expected.key;
        }
        // As it stands, a schema with a space is two words of the DDL.
        const auto [refused, stageObject] = ReadObject(meta, 1010);
        EXPECT_EQ(refused, CVqlMetaCom::ObjectNameRefused);
        EXPECT_EQ(meta.lastError,
                  L"The object T10 is not sent to its target: the schema (dt_schema) of the target h "
                  L"of the connection SqlSrv, \"Stage 2\", is not one SQL Server name.");
        EXPECT_TRUE(stageObject.qualifiedName.empty());
        EXPECT_EQ(ReadObject(meta, 1003).second.terminator, L"") << "Oracle";
        EXPECT_EQ(ReadObject(meta, 1006).second.database, L"kel_login") << "the Teradata user's default database";
        // Greenplum's default schema is the target session's.
        const CString currentSchema = Stand::OdbcConnection(Stand::kPostgresDsn, stand.user, stand.password)
                                          .Scalar(L"SELECT current_schema")
                                          .value_or(L"");
        EXPECT_EQ(ReadObject(meta, 1007).second.qualifiedName, L"D." + currentSchema + L".T7");
        EXPECT_EQ(meta.GetObjectSchema(ReadObject(meta, 1001).second), L"dbo");

        const auto [missing, none] = ReadObject(meta, 42);
        EXPECT_EQ(missing, CVqlMetaCom::ObjectNotFound);
        EXPECT_EQ(meta.lastError, L"Referenced object (key - 42) could not be found.");
        structVqlObjectLookup badLookup;
        badLookup.bySourceMapping = 2;
        structVqlObject unused;
        int result = -1;
        EXPECT_EQ(meta.GetObject(result, unused, badLookup), CVqlMetaCom::ObjectReadFailed);
        EXPECT_EQ(meta.lastError, L"Invalid Object Lookup Type for GetObject");

        const auto [mapped, mapping] = ReadObject(meta, 2001, 69);
        EXPECT_EQ(mapped, CVqlMetaCom::ObjectRead) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(mapping.objType, 69);
        EXPECT_EQ(mapping.name, L"sm_t1");
        EXPECT_EQ(mapping.parentName, L"T1");
        EXPECT_EQ(mapping.parentObjKey, 1001);
        EXPECT_EQ(mapping.updateKey, 77);
        const auto [orphaned, orphan] = ReadObject(meta, 2002, 69);
        EXPECT_EQ(orphaned, CVqlMetaCom::ObjectNotFound);
        EXPECT_EQ(orphan.objType, 69);
        EXPECT_EQ(orphan.name, L"sm_gone");
        EXPECT_EQ(orphan.parentObjKey, 9999);

        structVqlViewInfo view;
        ASSERT_TRUE(meta.GetViewInfo(ReadObject(meta, 1008).second, view, false)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(view.viewWhere, L"WHERE 1 = 1");
        EXPECT_EQ(view.isDistinct, 1);
        EXPECT_EQ(view.canReplace, 1) << "on SQL Server";

        std::vector<ObjectProcedureUse> uses;
        ASSERT_TRUE(meta.GetObjectKeys(77, uses)) << Utf16ToUtf8(meta.lastError);
        std::sort(uses.begin(), uses.end(),
                  [](const ObjectProcedureUse& a, const ObjectProcedureUse& b) { return a.objKey < b.objKey; });
        EXPECT_EQ(uses, (std::vector<ObjectProcedureUse>{{6, 1001, L"T1", true, false, false, false},
                                                         {69, 2001, L"sm_t1", false, true, false, false}}));
        uses.clear();
        ASSERT_TRUE(meta.GetObjectKeys(78, uses));
        EXPECT_TRUE(uses.empty());

        check.Execute(L"INSERT INTO " + p +
                      L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 3, 'sh')");
        ASSERT_TRUE(meta.GetSharedSecret(secretId, secret)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(secretId, 3);
        EXPECT_EQ(secret, L"sh");
    }
}

}  // namespace
}  // namespace Orvalin

// The deployer data access on the repository test stand, in each RDBMS form:
// the meta version, the user login, job keys, an inserted connection that the
// target choice leaves out, application statements, a connection record by
// key, name or data warehouse mark, the second connection, and the
// alteration of a table on a plain PostgreSQL target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "Deployment/ObjectNameSnapshot.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestSql.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs DeployerDataAccess against real repositories and compares its answers with rows the tests
// write and read over a connection of their own. DeployerStand joins a stand repository with a
// connected data access; tests that loop over StandForms build one for each form, while those
// written with the dbo prefix use the first form. AlterTableStand adds a PostgreSQL table reached
// through a connection registered in the repository, so that statements travel from the data
// access to a second database. Rows are set up before the call that reads them, and tables outside
// DeployerStand's list are emptied by the test that needs them.
const testing::Environment* const FreshRepository = Dao::Testing::FreshRepositoryForProgram();

// A repository of one form with the deployer data access over it, connected
// as the engine connects it.
class DeployerStand : public StandRepository {
public:
    // The base is built first with the tables these tests use, so repository is ready when access
    // takes its pointer. Access is also destroyed before the base, so the pointer stays valid for
    // its whole life.
    explicit DeployerStand(const StandForm& form)
        : StandRepository(form, {L"vq_meta_tables", L"vq_meta", L"vq_user_adm", L"vq_wrk_sequence", L"vq_obj_object",
                                 L"vq_dbc_connect", L"vq_dbc_target"}),
          access(repository.get())
    {
        access.ConnectMetaRepository(L"", L"", L"", 0);
    }

    // Reads through check and not through access, so a test sees what is stored independently of
    // the code under test. A null becomes "(null)", which fails a comparison with a readable
    // value.
    std::wstring Scalar(const std::wstring& sql) const { return check.Scalar(sql).value_or(L"(null)"); }

    DeployerDataAccess access;
};

TEST(DeployerDataAccessStand, TheMetaVersionIsReadFromItsRow)
{
    // A version without a value means that no row is written to vq_meta_tables at all.
    struct Case {
        std::optional<int> version;
        std::wstring text;
        Deployment::MetaVersionCheck check;
    };
    // The check goes by the stored number and not by its text: 12345 passes because it is above
    // 8006, although its text is "0.12". 8005 fails by one. Without a row the actual version is 0
    // and the last field is false, which tells a missing version from an old one.
    const Case cases[] = {
        {8006, L"8.6", {true, 8006, 8006}},
        {8005, L"8.5", {false, 8006, 8005}},
        {12345, L"0.12", {true, 8006, 12345}},
        {std::nullopt, L"Unable to ascertain meta version", {false, 8006, 0, false}},
    };
    for (const StandForm& form : StandForms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(form.name + " " + Utf16ToUtf8(c.text));
            // Built anew for each case, because the last case counts on finding no version row
            // from the cases before it.
            DeployerStand stand(form);
            if (c.version)
                stand.check.Execute(L"INSERT INTO " + stand.prefix +
                                    L"vq_meta_tables (mt_name, mt_schema, mt_table, mt_version) VALUES ('vq_meta', "
                                    L"'dbo', 'vq_meta', " +
                                    std::to_wstring(*c.version) + L")");
            // The text is present even when there is no row; the caller then gets the sentence
            // instead of a number.
            EXPECT_EQ(stand.access.GetMetaVersionText(), std::optional<CString>(c.text));
            EXPECT_EQ(stand.access.CheckMetaVersion(), c.check);
        }
    }
}

TEST(DeployerDataAccessStand, TheUserLoginIsRegisteredOnlyInARepositoryAndKeepsItsRow)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeployerStand stand(form);
        // With vq_meta empty the database is not accepted as a repository, and the refusal must
        // leave no trace: no login row and a user key of 0.
        EXPECT_FALSE(stand.access.ValidateMetaRepository()) << "an empty vq_meta";
        EXPECT_EQ(stand.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_user_adm"), L"0");
        EXPECT_EQ(stand.access.GetUserKey(), 0);

        // One row in vq_meta is enough for the same database to be accepted.
        stand.check.Execute(L"INSERT INTO " + stand.prefix + L"vq_meta (meta_name) VALUES ('Meta')");
        // An assertion that ends the test, since the key read next has no meaning if validation
        // failed.
        ASSERT_TRUE(stand.access.ValidateMetaRepository());
        const int key = stand.access.GetUserKey();
        EXPECT_GT(key, 0);
        EXPECT_EQ(stand.Scalar(L"SELECT ua_version FROM " + stand.prefix + L"vq_user_adm WHERE ua_user_key = " +
                               std::to_wstring(key)),
                  L"8.6.1.0");
        // A second validation finds the login already registered. The count stays 1 and the key
        // stays the same, so keys held from the first validation remain usable.
        ASSERT_TRUE(stand.access.ValidateMetaRepository());
        EXPECT_EQ(stand.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_user_adm"), L"1");
        EXPECT_EQ(stand.access.GetUserKey(), key) << "the same row again";
    }
}

TEST(DeployerDataAccessStand, JobKeysAreReadInEachForm)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeployerStand stand(form);
        int drawn = 0;
        // On Teradata the call itself draws a key, so two calls must give neighbouring numbers. If
        // the first gives 41, the second gives 42, and drawn is raised to 42 to match the last key
        // drawn.
        if (stand.access.IsTeradata()) {
            drawn = stand.access.NextJobSequenceTeradata();
            EXPECT_EQ(stand.access.NextJobSequenceTeradata(), drawn + 1);
            ++drawn;
        } else {
            // In the other forms a key comes from inserting a row. The insert goes through access,
            // the same object that is then asked for the current key.
            const auto inserted = stand.access.ExecuteMetaSql(L"INSERT INTO " + stand.prefix +
                                                              L"vq_wrk_sequence (vq_date) VALUES (CURRENT_TIMESTAMP)");
            ASSERT_TRUE(inserted.Succeeded) << Utf16ToUtf8(inserted.Error);
            drawn = stand.access.IsOracle() ? stand.access.CurrentJobSequenceOracle()
                                            : stand.access.CurrentJobSequenceSqlServer();
        }
        EXPECT_GT(drawn, 0);
        // Holds the key against the table itself: the largest stored sequence must be the one
        // drawn last, also on Teradata, where the test inserts no row of its own.
        EXPECT_EQ(stand.Scalar(L"SELECT MAX(vq_sequence) FROM " + stand.prefix + L"vq_wrk_sequence"),
                  std::to_wstring(drawn));
    }
}

TEST(DeployerDataAccessStand, AnApplicationStatementThatFailsGivesItsDiagnostics)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeployerStand stand(form);
        // A failing statement comes back as a result and not as an exception. Only the start of
        // its error is compared, as the rest depends on the database's driver.
        const Deployment::MetaSqlResult failed = stand.access.ExecuteMetaSql(L"INSERT INTO no_such_table VALUES (1)");
        EXPECT_FALSE(failed.Succeeded);
        EXPECT_THAT(failed.Error, StartsWith(L"ReturnCode = "));
        // Comparing the whole result also shows that a success carries an empty error text.
        const Deployment::MetaSqlResult done =
            stand.access.ExecuteMetaSql(L"DELETE FROM " + stand.prefix + L"vq_wrk_sequence");
        EXPECT_EQ(done, (Deployment::MetaSqlResult{true, L""}));
    }
}

// One read of many names, past the size of one statement's list, answers
// every name as the reads of one name do, in each form: a name in another
// case, the first of two objects of a name, a quote; and with a name beyond
// ASCII among them, which the repository's upper case meets.
TEST(DeployerDataAccessStand, ManyNamesReadAtOnceAnswerAsOneNameAtATime)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeployerStand stand(form);
        const auto objects = stand.access.GetObjObjectTable();
        // Fact_Sales and FACT_SALES differ only in case and have different types, so a lookup that
        // picked the wrong one of the two would show in the key and the type.
        for (const auto& [name, type] : std::vector<std::pair<std::wstring, int>>{
                 {L"Fact_Sales", 5}, {L"FACT_SALES", 6}, {L"dim_product", 6}, {L"O'Brien", 1}, {L"proc_\u00e4", 1}})
            ASSERT_GT(objects->Insert(name, type, 0, 0, L"", L"Y", 0), 0);
        // The list repeats fact_sales and holds dim_product in two cases, so duplicates reach the
        // read as well.
        std::vector<CString> plain = {L"fact_sales", L"DIM_PRODUCT", L"o'brien", L"dim_product", L"fact_sales"};
        // Brings the list to 510 names, 5 given and 505 absent, which forces the read to be split.
        for (int i = 0; i < 505; ++i)
            plain.push_back(L"absent_" + std::to_wstring(i));
        std::vector<CString> mixed = plain;
        mixed.push_back(L"PROC_\u00c4");
        for (const std::vector<CString>* names : {&plain, &mixed}) {
            const auto rows = stand.access.FindObjectsNamed(*names);
            ASSERT_TRUE(rows);
            if (names == &plain) {
                EXPECT_EQ(rows->size(), 4u);
            }
            // Answers from its own read of all the names, so each answer can be set against a
            // separate lookup of one name.
            Deployment::ObjectNames read(stand.access, *names);
            // The names found, one of the first list's absent ones and the
            // second list's, beyond ASCII.
            for (const CString& name :
                 {(*names)[0], (*names)[1], (*names)[2], (*names)[3], (*names)[5], names->back()}) {
                SCOPED_TRACE(Utf16ToUtf8(name));
                // The expected value is the answer of the single lookup and not a constant, so the
                // test fixes no result of its own for the name beyond ASCII.
                EXPECT_EQ(read.Exists(name), stand.access.ObjectExists(name));
                const int key = read.Key(name);
                EXPECT_EQ(key, stand.access.GetObjectKey(name));
                // For an absent name, the key that stands for "not found" goes through both type
                // lookups too, so the misses have to agree as well.
                EXPECT_EQ(read.TypeKey(key), stand.access.GetObjectTypeKey(key));
            }
        }
    }
}

// A phase reads its objects at once; what it writes of them on the way (the
// keys of one table, another's name) is what the next read of each gives.
TEST(DeployerDataAccessStand, ObjectsReadAtOnceAreReadAgainOnceThePhaseChangesThem)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeployerStand stand(form);
        // vq_fact_tab is not among the tables DeployerStand names, so the test empties it before
        // writing its own rows.
        stand.check.Execute(L"DELETE FROM " + stand.prefix + L"vq_fact_tab");
        const auto objects = stand.access.GetObjObjectTable();
        std::vector<int> keys;
        for (const wchar_t* name : {L"fact_sales", L"fact_stock"}) {
            keys.push_back(objects->Insert(name, 5, 0, 0, L"", L"Y", 0));
            ASSERT_GT(keys.back(), 0);
            // Each object needs its row here, since the build key 3 and the update key 4 are read
            // from this table and not from vq_obj_object.
            stand.check.Execute(L"INSERT INTO " + stand.prefix +
                                L"vq_fact_tab (ft_obj_key, ft_short_name, ft_build_key, ft_update_key) VALUES (" +
                                std::to_wstring(keys.back()) + L", 'fs', 3, 4)");
        }
        // Fills a new object from its key alone. GetObject returns 0 on success. The check is an
        // EXPECT because the lambda returns a value, which the ending ASSERT forms do not allow.
        const auto read = [&](int key) {
            structVqlObject object;
            object.objKey = key;
            EXPECT_EQ(stand.access.GetObject(object, true, false), 0) << Utf16ToUtf8(stand.access.GetLastErrorText());
            return object;
        };
        // Both objects are read in one go; the two reads that follow give the stored values 3 and
        // fact_stock.
        stand.access.SnapshotObjects(keys, true);
        EXPECT_EQ(read(keys[0]).buildKey, 3);
        EXPECT_EQ(read(keys[1]).name, L"fact_stock");

        // Writes past the snapshot through a table object obtained from the same access. The next
        // read must give 7 and 8; a snapshot left as it was would still answer 3 and 4.
        stand.access.GetObjTableTable(false)->UpdateBuildKeyUpdateKeyByObjKey(keys[0], L"vq_fact_tab", L"ft", 7, 8);
        const structVqlObject changed = read(keys[0]);
        EXPECT_EQ(changed.buildKey, 7);
        EXPECT_EQ(changed.updateKey, 8);

        // Taken again, so that the rename below also meets a current snapshot.
        stand.access.SnapshotObjects(keys, true);
        // This table object was obtained before either snapshot, yet its write must still be
        // noticed.
        ASSERT_TRUE(objects->UpdateByObjKey(keys[1], L"fact_stock_2", 5, 0, 0, L"", L"Y", 0));
        EXPECT_EQ(read(keys[1]).name, L"fact_stock_2");
        // The other object keeps its changed build key; renaming one must not bring back older
        // values of the other.
        EXPECT_EQ(read(keys[0]).buildKey, 7);
        // Ends the snapshot explicitly, once the last read that may use it is done.
        stand.access.DropObjectSnapshot();
    }
}

TEST(DeployerDataAccessStand, AConnectionTheDeploymentInsertedIsNeverChosenAsTarget)
{
    DeployerStand stand(StandForms().front());
    Dao::IDbcConnectTable::OptionalColumns columns;
    columns.dc_type = L"D";
    columns.dc_db_type_ind = 2;
    // One call writes two rows under the same key: an object of type 11 and the connection itself,
    // both checked below. Access also has to remember that the key is its own insertion.
    const int fresh = stand.access.InsertConnection(L"Fresh", columns);
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(stand.Scalar(L"SELECT oo_type_key FROM dbo.vq_obj_object WHERE oo_obj_key = " + std::to_wstring(fresh)),
              L"11");
    EXPECT_EQ(stand.Scalar(L"SELECT dc_name FROM dbo.vq_dbc_connect WHERE dc_obj_key = " + std::to_wstring(fresh)),
              L"Fresh");
    stand.check.Execute(L"INSERT INTO dbo.vq_dbc_target (dt_name, dt_connect_key) VALUES ('Dw', " +
                        std::to_wstring(fresh) + L")");
    // The only target named Dw, found whatever its case, belongs to the inserted connection, so
    // there is nothing to choose.
    EXPECT_EQ(stand.access.FindTargetKey(L"dw", 0, false), std::nullopt);

    Stand::TargetConnection existing;
    existing.key = 900;
    existing.name = L"Existing";
    existing.databaseType = 2;
    // Added beside access, not through it, so this connection counts as one that existed before
    // the deployment.
    Stand::AddTargetConnections(Stand::kSqlServerDsn, L"dbo.", {existing});
    stand.check.Execute(L"INSERT INTO dbo.vq_dbc_target (dt_name, dt_connect_key) VALUES ('DW', 900)");
    // The inserts give no dt_target_key, so the test reads both keys back instead of assuming
    // their values.
    const std::wstring existingTarget =
        stand.Scalar(L"SELECT dt_target_key FROM dbo.vq_dbc_target WHERE dt_connect_key = 900");
    const std::wstring freshTarget =
        stand.Scalar(L"SELECT dt_target_key FROM dbo.vq_dbc_target WHERE dt_connect_key = " + std::to_wstring(fresh));
    // Two targets now match the name, and the one on the existing connection is taken.
    EXPECT_EQ(stand.access.FindTargetKey(L"dw", 0, false), std::stoi(existingTarget));
    // Naming the connection lifts the exclusion: asked for by its own name, the inserted
    // connection's target is returned.
    EXPECT_EQ(stand.access.FindConnectionTargetKey(L"FRESH", L"dw", -1, false), std::stoi(freshTarget))
        << "an exact match of connection and target stands";
    // No connection is called Gone, so the search falls back to the target name together with
    // database type 2. The inserted connection has that type too and is still passed over. With -1
    // for the type there is no fallback, as the next line shows.
    EXPECT_EQ(stand.access.FindConnectionTargetKey(L"Gone", L"dw", 2, false), std::stoi(existingTarget));
    EXPECT_EQ(stand.access.FindConnectionTargetKey(L"Gone", L"dw", -1, false), std::nullopt);
}

// A connection record by key, by name whatever its case, or, with neither,
// the data warehouse connection: the one whose attributes carry the mark as
// an item of their own, not a longer item that ends in it.
TEST(DeployerDataAccessStand, AConnectionIsFoundByKeyByNameOrAsTheDataWarehouse)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeployerStand stand(form);
        // Decoy's attributes end in the same letters as the mark, so a plain search for the text
        // would wrongly accept it. Warehouse carries the mark between separators, after other
        // items.
        for (const wchar_t* row : {L"31, 'Sales', 'Notes~ 0003;abc;'", L"32, 'Decoy', 'NotDataWarehouse;'",
                                   L"33, 'Warehouse', 'Notes~ 0001;x;DataWarehouse;'"})
            stand.check.Execute(L"INSERT INTO " + stand.prefix +
                                L"vq_dbc_connect (dc_obj_key, dc_name, dc_attributes) VALUES (" + row + L")");
        // Both targets hang on connection 33, leaving 31 without one, so the target set is checked
        // full as well as empty.
        for (const wchar_t* target : {L"'Dw'", L"'Stage'"})
            stand.check.Execute(L"INSERT INTO " + stand.prefix + L"vq_dbc_target (dt_name, dt_connect_key) VALUES (" +
                                target + L", 33)");
        std::set<std::int32_t> warehouseTargets;
        for (const auto& key : stand.check.Query(L"SELECT dt_target_key FROM " + stand.prefix +
                                                 L"vq_dbc_target WHERE dt_connect_key = 33"))
            warehouseTargets.insert(std::stoi(key.at(0).value()));
        // The later comparison of target sets means little unless there really are two keys here.
        ASSERT_EQ(warehouseTargets.size(), 2u);

        struct Case {
            std::int32_t key;
            const wchar_t* name;
            std::optional<std::int32_t> found;  // empty: none
        };
        // A positive key decides even when a name is given, so 31 with Warehouse gives Sales. With
        // 0 or -1 the name is used, and with 0 and no name the data warehouse. A key or name that
        // matches nothing ends the search: neither 99 nor Nobody falls through to connection 33.
        const Case cases[] = {
            {31, L"", 31}, {31, L"Warehouse", 31}, {0, L"sAlEs", 31},  {-1, L"warehouse", 33},
            {0, L"", 33},  {99, L"", {}},          {0, L"Nobody", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.key) + " " + Utf16ToUtf8(c.name));
            structVqlConnection connection;
            connection.objKey = c.key;
            connection.name = c.name;
            // A leftover value the call has to replace. For connection 31 the set must end up
            // empty, so 7 may not survive.
            connection.targetKeys = {7};
            EXPECT_EQ(stand.access.GetConnectionInfo(connection, structVqlObject()), c.found.has_value());
            if (c.found) {
                EXPECT_EQ(connection.objKey, *c.found);
                EXPECT_EQ(connection.name, *c.found == 31 ? L"Sales" : L"Warehouse");
                EXPECT_EQ(connection.attributeValues.isDataWarehouse, *c.found == 33);
                EXPECT_EQ(connection.targetKeys, *c.found == 33 ? warehouseTargets : std::set<std::int32_t>())
                    << "the connection's targets";
            } else {
                // A miss is told by the false return together with this text.
                EXPECT_EQ(stand.access.GetLastErrorText(), L"The specified connection could not be found.");
            }
        }
    }
}

TEST(DeployerDataAccessStand, TheSecondConnectionReadsWhileARowSetOfTheFirstIsOpen)
{
    DeployerStand stand(StandForms().front());
    const auto objects = stand.access.GetObjObjectTable();
    const int first = objects->Insert(L"load_a", 8, 0, 0, L"", L"Y", 0);
    objects->Insert(L"load_b", 8, 0, 0, L"", L"Y", 0);
    // This table is outside DeployerStand's list, so rows of other tests are removed before the
    // column list is compared as a whole.
    stand.check.Execute(L"DELETE FROM dbo.vq_load_col");
    stand.check.Execute(L"INSERT INTO dbo.vq_load_col (lc_obj_key, lc_col_key, lc_col_name) VALUES (" +
                        std::to_wstring(first) + L", 1, 'code')");

    // Stays open during the whole loop. A connection with an open row set can refuse a further
    // statement, which is why the inner reads ask for the second connection.
    const auto open = stand.access.GetObjObjectTable()->GetByTypeKey(8);
    ASSERT_FALSE(open->AtEnd());
    std::vector<std::wstring> columns;
    for (; !open->AtEnd(); open->MoveNext()) {
        // The argument true selects the second connection. Passing false would send this read over
        // the connection the outer row set still occupies.
        const auto rows = stand.access.GetObjColumnsTable(true)->GetByObjKey(open->Current().oo_obj_key.Value(),
                                                                             L"vq_load_col", L"lc", true);
        for (; !rows->AtEnd(); rows->MoveNext())
            columns.push_back(Rdbms::ToWString(rows->Current().col_name));
    }
    // load_a gives its one column and load_b gives none, so the loop also has to get through an
    // empty inner row set.
    EXPECT_THAT(columns, ElementsAre(L"code"));
    EXPECT_NE(stand.access.GetObjColumnsTable(true), stand.access.GetObjColumnsTable(true)) << "a new object each";
}

// A plain PostgreSQL database as a connection's target.
class AlterTableStand : public ::testing::Test {
protected:
    // Registers a PostgreSQL connection in the SQL Server repository and creates the table it is
    // to alter. Stand and target are members with their own initialisers, so both are connected
    // before this body runs.
    AlterTableStand() : stand(StandForms().front())
    {
        const Stand::StandInfo& info = Stand::Stand();
        Stand::TargetConnection connection;
        connection.key = 700;
        connection.name = L"Postgres";
        connection.databaseType = 10;
        connection.dsn = Stand::kPostgresDsn;
        connection.user = info.user;
        connection.password = info.password;
        Stand::AddTargetConnections(Stand::kSqlServerDsn, L"dbo.", {connection});
        // A table left by a run that ended early would make the CREATE fail, so it is dropped
        // first.
        target.Execute(L"DROP TABLE IF EXISTS alter_t");
        target.Execute(L"CREATE TABLE alter_t (a int)");
        // The key must equal that of the registered connection, as this is how the data access
        // finds the database to alter.
        table.connectionKey = 700;
        table.dbType = 10;
        table.name = L"alter_t";
    }
    // The framework builds a fixture for each test, so the table is dropped after each one and the
    // next starts with column a alone.
    ~AlterTableStand() override { target.Execute(L"DROP TABLE IF EXISTS alter_t"); }

    // Runs the alteration and returns its reports; the statements handed to the second callback go
    // to statements and the overall answer to altered. All three describe the latest call only.
    std::vector<std::wstring> Alter(const CString& ddl, bool execute)
    {
        std::vector<std::wstring> reports;
        // One test calls Alter twice, and the statements of its first call would otherwise still
        // be in the list.
        statements.clear();
        altered = stand.access.ExecuteAlterTableDdl(
            table, L"alter_t", KelTest::TestSql(ddl), execute, false,
            [&](const CString& label, const CString& message) {
                EXPECT_EQ(label, L"alter_t");
                reports.push_back(message);
            },
            [&](const CString& statement) { statements.push_back(statement); });
        return reports;
    }

    // Gives the column names in table order, such as "a,c,d". The aggregate is null when no column
    // is found, which becomes an empty text.
    std::wstring Columns() const
    {
        return target
            .Scalar(
                L"SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns "
                L"WHERE table_name = 'alter_t'")
            .value_or(L"");
    }

    DeployerStand stand;
    Stand::OdbcConnection target{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    structVqlObject table;
    // Holds failed statements too, because the callback gets a statement whatever its outcome.
    std::vector<std::wstring> statements;
    // What the last alteration answered: whether every statement succeeded.
    bool altered = false;
};

TEST_F(AlterTableStand, StatementsRunInOrderAndAFailureDoesNotStopTheNext)
{
    // The text splits at {VQ_EOS} into three statements. Line breaks and blanks around them are
    // removed, and the separator at the end adds no empty fourth one.
    const std::vector<std::wstring> reports = Alter(
        L"ALTER TABLE alter_t ADD c int{VQ_EOS}\n  ALTER TABLE alter_t ADD "
        L"c int {VQ_EOS}ALTER TABLE alter_t ADD d int{VQ_EOS}",
        true);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], L"Table Altered - ALTER TABLE alter_t ADD c int");
    EXPECT_THAT(reports[1], StartsWith(L"** NOTE ** Alter Table failed - "));
    // PostgreSQL puts the column's name in its message, which shows that the refusal concerns the
    // repeated c.
    EXPECT_THAT(reports[1], HasSubstr(L"\"c\""));
    EXPECT_EQ(reports[2], L"Table Altered - ALTER TABLE alter_t ADD d int");
    EXPECT_FALSE(altered) << "one of the statements failed";
    EXPECT_THAT(statements, ElementsAre(L"ALTER TABLE alter_t ADD c int", L"ALTER TABLE alter_t ADD c int",
                                        L"ALTER TABLE alter_t ADD d int"));
    // Column d is there although the statement before it failed, so the earlier and later changes
    // both remain.
    EXPECT_EQ(Columns(), L"a,c,d");
}

TEST_F(AlterTableStand, WithoutExecutingEveryStatementIsReportedAndNothingRuns)
{
    // No table t exists, yet the report says altered: without execution the statement is not sent,
    // so its errors stay unseen. The text also shows that a single statement needs no separator.
    const std::vector<std::wstring> reports = Alter(L"ALTER TABLE t ADD c int", false);
    EXPECT_THAT(reports, ElementsAre(L"Table Altered - ALTER TABLE t ADD c int"));
    EXPECT_THAT(statements, ElementsAre(L"ALTER TABLE t ADD c int"));
    EXPECT_EQ(Alter(L"ALTER TABLE alter_t ADD c int", false).size(), 1u);
    EXPECT_TRUE(altered);
    // The second call names the existing table, so an alteration that was really sent would show
    // up here as a column c.
    EXPECT_EQ(Columns(), L"a");
}

TEST_F(AlterTableStand, SeparatorsAloneRunNothing)
{
    // Pieces that hold nothing but white space are skipped before either callback is reached.
    EXPECT_TRUE(Alter(L" {VQ_EOS}\n{VQ_EOS}\t ", true).empty());
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(Columns(), L"a");
}

TEST_F(AlterTableStand, NoTargetConnectionEndsAtOnceWithoutAReport)
{
    // No connection with key 701 is registered, so there is no database to send to. The callbacks
    // stay silent and the false answer is the only sign.
    table.connectionKey = 701;
    EXPECT_TRUE(Alter(L"ALTER TABLE alter_t ADD c int", true).empty());
    EXPECT_TRUE(statements.empty());
    EXPECT_FALSE(altered);
}

TEST_F(AlterTableStand, TheTargetOperationsReportToTheLogThroughTheDataAccess)
{
    // Raised to the highest level so that the most detailed lines are logged too; two of the
    // expected lines are at that level.
    SetLogLevel(MaxLogLevel);
    std::vector<CapturedLogRecord> records;
    // Starts as true, so the false checked below has to come from the call.
    bool ran = true;
    {
        // Captures while this block lasts, so the records are copied out before it ends.
        LogCapture capture;
        TargetAccess::TaskRunContext result;
        ran = stand.access.ExecuteSqlBlockOnObjectConnection(table, TargetSql(L"SELECT 1 FROM no_such_table"), result,
                                                             false);
        structVqlObject missing = table;
        // The copy is marked as existing although the database has no such table. CountRows then
        // answers -1, which keeps a failure apart from an empty table's 0.
        missing.qualifiedName = L"no_such_table";
        missing.existsInTarget = 1;
        EXPECT_EQ(stand.access.CountRows(missing), -1);
        records = capture.Records();
    }
    // Put back before the checks, so that later tests log at the usual level even if a check
    // fails.
    SetLogLevel(DefaultLogLevel);
    EXPECT_FALSE(ran);
    std::vector<std::pair<int, std::string>> lines;
    // Keeps the lines that begin with the prefix; rfind from position 0 matches nowhere else. The
    // severity is turned into its distance from MaxLogLevel, so 0 is the most detailed level and 1
    // the one next to it.
    for (const CapturedLogRecord& record : records)
        if (record.text.rfind("TargetOperations: ", 0) == 0)
            lines.emplace_back(static_cast<int>(MaxLogLevel) - static_cast<int>(record.severity), record.text);
    using Line = std::pair<int, std::string>;
    EXPECT_THAT(lines,
                ::testing::Contains(
                    Line{0, "TargetOperations: Beginning long task \"Connecting to KelStandPostgres (64-bit) ...\""}));
    EXPECT_THAT(lines, ::testing::Contains(Line{0, "TargetOperations: Long task ended"}));
    // The failure is logged with the statement as its message, one step less detailed than the
    // progress lines about the long task.
    EXPECT_THAT(lines, ::testing::Contains(Line{
                           1,
                           "TargetOperations: nStatus=[5], nObject=[0], sObject=[alter_t], sAction=[Update], "
                           "sMsg=[SELECT 1 FROM no_such_table], sSummary=[SQL Statement FAILED.], nSequence=[0]"}));
    // Only the beginning is compared, as the line goes on with the text of the statement.
    EXPECT_THAT(lines, ::testing::Contains(::testing::Pair(
                           1, ::testing::StartsWith("TargetOperations: last SQL executed begins \"SELECT"))));
}

}  // namespace
}  // namespace Orvalin::KelCli

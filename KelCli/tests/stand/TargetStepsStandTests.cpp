// Tables, views and indexes of a deployment on a real target: a ParAccel
// connection over a PostgreSQL database of the stand's cluster, with the
// repository of the stand's SQL Server form. The table, view and index
// loops create, leave, alter, recreate and move what the repository
// describes; with changes not applied only the DDL file receives them. Also
// the removal of a deleted object's scheduler tasks in each form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/DeploymentOptions.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/RecordedSql.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/TestSql.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using ::testing::Contains;
using Testing::DeploymentStand;
using ::testing::HasSubstr;
using ::testing::Not;

// Drives the deployment controller against real and recorded targets and compares what it did with
// what the repository describes. The fixture writes the description of a table, an index and a
// view as repository rows, runs the deployment loops, and then looks at the target over a
// connection of its own. It also reads the messages given to the view and the lines of the trace.
// Tests that deploy more than once call Again() between runs, which sets the options and moves the
// point from which messages are read. The last two tests build their own stand, because they need
// other repository forms.
const testing::Environment* const TargetFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// The controller of the stand with its run's options open to the test.
class TargetStepsController : public Deployment::DeployerController {
public:
    using DeployerController::DeployerController;
    using DeployerController::DropTableOrJoinIndex;
    using DeployerController::m_counters;
    using DeployerController::m_options;
};

// A fact table with an artificial key and commented columns, an index on it
// and a view over it, all described in the repository and targeted at the
// schema "sales" of a PostgreSQL database, as the objects of an application.
class TargetSteps : public ::testing::Test {
protected:
    // Leaves a repository that describes three objects and a target database that holds only two
    // empty schemas. The options are set to apply changes without a DDL file, so a test that wants
    // anything else changes controller.m_options before its run.
    TargetSteps()
        : stand(StandForms().front(), L""),
          controller(&stand.model, &stand.access, &stand.trace, &stand.types, L"", &stand.cancel, L""),
          target(std::make_unique<Stand::PostgresTarget>()),
          direct(target->Dsn(), Stand::Stand().user, Stand::Stand().password)
    {
        controller.SetView(&stand.view);
        stand.model.Reset(true, 1);
        stand.access.ConnectMetaRepository(L"", L"", L"", 0);
        // Each test inserts the same fixed keys, so rows left by an earlier one have to go before
        // the inserts below.
        for (const wchar_t* table : {L"vq_dbc_target", L"vq_fact_tab", L"vq_fact_col", L"vq_view_tab", L"vq_view_col",
                                     L"vq_index_header", L"vq_index_col", L"vq_wrk_dependency"})
            Put(L"DELETE FROM $" + std::wstring(table));
        // Only this connection is removed, by its key; the table's other rows are left as they
        // are.
        Put(L"DELETE FROM $vq_dbc_connect WHERE dc_obj_key = 700");
        Stand::AddTargetConnections(StandForms().front().dsn, stand.prefix,
                                    {Stand::StandLoginConnection(700, L"Warehouse", 10, target->Dsn())});
        // The target rows below merely name these schemas, so they must exist before a deployment.
        // A plain CREATE SCHEMA fails on a name already there, so this relies on each new
        // PostgresTarget starting without them.
        direct.Execute(L"CREATE SCHEMA sales");
        direct.Execute(L"CREATE SCHEMA moved");
        Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (901, 700, "
            L"'Sales', 'sales'), (902, 700, 'Moved', 'moved')");
        // The type keys 5, 10 and 18 mark the table, the index and the view. The same numbers are
        // given to the model below and select the entry of ObjectKindOptions that applies.
        Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (500, 'fact_sales', "
            L"5, 901), (600, 'fact_sales_ix', 10, 901), (800, 'v_sales', 18, 901)");
        // The short name gives the sequence its name, so 'fsl' leads to fsl_seq, and the
        // description becomes the comment on the table.
        Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_table_name, ft_short_name, ft_description) VALUES (500, "
            L"'fact_sales', 'fsl', 'Sales by region')");
        // The first column is the artificial key. Only region has a comment, so the creation test
        // can ask for the comment of column 2.
        Column(1, L"fact_sales_key", L"integer", L"Y", L"");
        Column(2, L"region", L"varchar(20)", L"N", L"Where it was sold");
        Column(3, L"amount", L"numeric(10,2)", L"N", L"");
        Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active, ih_index_type) VALUES "
            L"(500, 600, 'fact_sales_ix', 'Y', 'C')");
        Put(L"INSERT INTO $vq_index_col (ic_obj_key, ic_index_key, ic_column_no, ic_column) VALUES (500, 600, 1, "
            L"'region')");
        Put(L"INSERT INTO $vq_view_tab (vt_obj_key, vt_table_name) VALUES (800, 'v_sales')");
        // The view takes region and amount from fact_sales but not the key, so a table with just
        // those two columns is enough to create it.
        Put(L"INSERT INTO $vq_view_col (vc_obj_key, vc_col_key, vc_col_name, vc_order, vc_src_table, vc_src_column) "
            L"VALUES (800, 8001, 'region', 1, 'fact_sales', 'region'), (800, 8002, 'amount', 2, 'fact_sales', "
            L"'amount')");
        // The rows above already carry their final repository keys, so each application key is
        // mapped to itself.
        for (const auto& [key, type, name] : {std::tuple{500, 5, L"fact_sales"}, std::tuple{800, 18, L"v_sales"},
                                              std::tuple{600, 10, L"fact_sales_ix"}}) {
            stand.model.AddApplicationObject(key, type, name);
            stand.model.SetNewKeyByKey(key, key);
        }
        Deployment::DeploymentOptions& options = controller.m_options;
        Deployment::InitialiseDeploymentOptions(options, 2, false);
        options.ApplyChanges.Value = true;
        options.LogDdl.Value = false;
    }

    // GoogleTest destroys the fixture after a failed assertion too, so these rows go in any case.
    // Connections that a test adds for itself, such as 701 and 710, are not covered here and are
    // removed by that test.
    ~TargetSteps() override
    {
        Put(L"DELETE FROM $vq_dbc_connect WHERE dc_obj_key = 700");
        for (const wchar_t* table : {L"vq_dbc_target", L"vq_fact_tab", L"vq_fact_col", L"vq_view_tab", L"vq_view_col",
                                     L"vq_index_header", L"vq_index_col"})
            Put(L"DELETE FROM $" + std::wstring(table));
    }

    // Replaces each $ with the table prefix of the stand, so a statement can be written once
    // without knowing it. The text must therefore hold no $ of its own: a value such as $OBJECT$
    // would be changed as well and has to go through stand.Execute directly.
    void Put(const std::wstring& sql) const
    {
        std::wstring text = sql;
        for (std::size_t at = text.find(L'$'); at != std::wstring::npos; at = text.find(L'$', at + 1))
            text.replace(at, 1, stand.prefix);
        stand.Execute(text);
    }

    // Adds one column to the description of fact_sales, with a key of 5000 plus its position, so
    // position 4 becomes 5004. Each column is nullable, which is why an added one is later
    // expected with NULL in its DDL. The texts are put between quotes unchanged and must hold no
    // single quote.
    void Column(int order, const std::wstring& name, const std::wstring& type, const std::wstring& artificial,
                const std::wstring& comment) const
    {
        // The comment travels in fc_src_strategy; an empty one is written as NULL rather than as
        // empty text.
        Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, fc_order, "
            L"fc_artificial_key_ind, fc_src_strategy) VALUES (500, " +
            std::to_wstring(5000 + order) + L", '" + name + L"', '" + type + L"', 'Y', " + std::to_wstring(order) +
            L", '" + artificial + L"', " + (comment.empty() ? L"NULL" : L"'" + comment + L"'") + L")");
    }

    // Tables come before indexes because CREATE INDEX needs its table to be there.
    void Run()
    {
        controller.DeployTablesAndViews();
        controller.DeployIndexes();
    }

    // Asks over a connection separate from the controller's, so it sees only what the controller
    // has committed. A null or absent value comes back as "(null)".
    std::wstring OnTarget(const std::wstring& sql) const { return direct.Scalar(sql).value_or(L"(null)"); }

    // Gives the column names in table order, joined by commas. string_agg over no rows is null, so
    // "(null)" means that the schema has no such table.
    std::wstring Columns(const std::wstring& schema = L"sales") const
    {
        return OnTarget(
            L"SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM "
            L"information_schema.columns WHERE table_schema = '" +
            schema + L"' AND table_name = 'fact_sales'");
    }

    // Returns the messages since the last call of Again(), each as "object | text". Entries that
    // do not have exactly two parts are passed over.
    std::vector<std::wstring> Information() const
    {
        std::vector<std::wstring> texts;
        const auto& lists = stand.view.InformationLists();
        for (std::size_t i = m_seen; i < lists.size(); ++i)
            if (const auto& entry = lists[i]; entry.size() == 2)
                texts.push_back(entry[0] + L" | " + entry[1]);
        return texts;
    }

    // Matches part of a line, so a test can look for text whose end varies, such as an elapsed
    // time.
    bool Traced(const std::wstring& text) const
    {
        return std::any_of(stand.trace.lines.begin(), stand.trace.lines.end(),
                           [&](const CString& line) { return line.find(text) != CString::npos; });
    }

    // A new run over the same application: the options of the table type
    // changed as the test says, the view and the trace emptied.
    void Again(int exists, bool columnDrop = false)
    {
        stand.trace.lines.clear();
        // The view's lists are not cleared; the messages already there are skipped by starting
        // Information() after them.
        m_seen = stand.view.InformationLists().size();
        controller.m_options.ObjectKindOptions[5].Exists->Value = exists;
        controller.m_options.ObjectKindOptions[5].ColumnDrop->Value = columnDrop;
        // Indexes and views that exist are left alone whatever the caller chose for the table, so
        // a test sees the effect of the table's option only.
        controller.m_options.ObjectKindOptions[5].IndexExists->Value = Deployment::TableViewNothing;
        controller.m_options.ObjectKindOptions[18].Exists->Value = Deployment::TableViewNothing;
        // A later deployment finds the objects as the repository has them now.
        for (const std::wstring name : {L"fact_sales", L"v_sales"}) {
            structVqlObject record;
            record.objKey = name == L"fact_sales" ? 500 : 800;
            // The record is read from the repository at this moment, and its target key is then
            // noted as the place where the object stands. A test that wants a table moved must
            // change oo_target_key after this call, not before it.
            stand.access.GetObject(record, true, false);
            record.existsInTarget = 1;
            stand.model.SetExistingTableState(name, record.targetKey, 1);
            stand.model.SetExistingObject(name, record);
        }
    }

    // The order of these four members matters. The controller is built with pointers into stand,
    // and direct is opened on the data source of target. They are destroyed in reverse, so the
    // direct connection is closed before its database object goes.
    DeploymentStand stand;
    TargetStepsController controller;
    std::unique_ptr<Stand::PostgresTarget> target;
    Stand::OdbcConnection direct;

    // Number of messages present before one alter step, used by the Custom table test. It is
    // protected because TEST_F derives a class from the fixture, which could not reach a private
    // member.
    std::size_t m_seenAlter = 0;

private:
    // Index of the first entry in the view's information lists that belongs to the current run;
    // zero until Again() is called.
    std::size_t m_seen = 0;
};

TEST_F(TargetSteps, TheTableItsCommentsSequenceIndexAndViewAreCreated)
{
    Run();
    EXPECT_EQ(Columns(), L"fact_sales_key,region,amount");
    // Column 2 is region, the one column described with a comment.
    EXPECT_EQ(OnTarget(L"SELECT obj_description('sales.fact_sales'::regclass, 'pg_class') || '|' || "
                       L"col_description('sales.fact_sales'::regclass, 2)"),
              L"Sales by region|Where it was sold");
    // A first nextval of 1 shows that the sequence exists and that the deployment itself took no
    // number from it.
    EXPECT_EQ(OnTarget(L"SELECT nextval('sales.fsl_seq')"), L"1");
    EXPECT_EQ(OnTarget(L"SELECT indexname FROM pg_indexes WHERE schemaname = 'sales'"), L"fact_sales_ix");
    EXPECT_EQ(OnTarget(L"SELECT table_schema || '.' || table_name FROM information_schema.views WHERE table_schema = "
                       L"'sales'"),
              L"sales.v_sales");
    const std::vector<std::wstring> information = Information();
    EXPECT_THAT(information, Contains(L"fact_sales | Table  sales.fact_sales created."));
    EXPECT_THAT(information, Contains(L"fact_sales | Table  sales.fact_sales comments added."));
    EXPECT_THAT(information, Contains(L"fact_sales | Sequence fsl_seq created."));
    EXPECT_THAT(information, Contains(L"v_sales | View  sales.v_sales created."));
    EXPECT_THAT(information, Contains(L"fact_sales_ix | Index  fact_sales_ix created."));
    // The run makes a table, a sequence, a view and an index, yet the counter is expected at 2, so
    // not everything created is counted.
    EXPECT_EQ(controller.m_counters.ItemsCreated, 2);
    EXPECT_TRUE(
        Traced(L"Deployment is marked as APPLY. About to execute DDL statements on targets for tables + "
               L"views."));
    EXPECT_TRUE(Traced(L"CREATE INDEX loop ended. Elapsed time "));
}

TEST_F(TargetSteps, AnExistingTableIsLeftAlteredOrRecreatedByItsOption)
{
    Run();
    // This row tells later whether the table was kept or made anew: it must outlast both ALTER
    // runs and be gone after RECREATE.
    direct.Execute(L"INSERT INTO sales.fact_sales VALUES (1, 'North', 2.5)");

    // NOTHING: told and left.
    Again(Deployment::TableViewNothing);
    // With this option on, the message about an existing table includes its number of rows. It is
    // turned off again below so the later runs go without it.
    controller.m_options.RowCountsOnLoad.Value = true;
    Run();
    EXPECT_THAT(Information(),
                Contains(L"fact_sales | The table sales.fact_sales already exists and contains 1 rows of data."));
    EXPECT_THAT(Information(), Contains(L"v_sales | The view sales.v_sales already exists."));
    EXPECT_TRUE(Traced(L"Ignoring the table fact_sales because the object type 5 is disabled via options"));
    controller.m_options.RowCountsOnLoad.Value = false;

    // ALTER: an added column is added; a dropped one is refused while drops
    // are off.
    Column(4, L"channel", L"varchar(10)", L"N", L"");
    Put(L"DELETE FROM $vq_fact_col WHERE fc_col_name = 'amount'");
    // The view must stop naming amount too, or its creation after the RECREATE step would ask for
    // a column that the new table does not have.
    Put(L"DELETE FROM $vq_view_col WHERE vc_col_name = 'amount'");
    Again(Deployment::TableViewAlter);
    Run();
    // PostgreSQL puts an added column last, and amount is still there because its drop was
    // refused.
    EXPECT_EQ(Columns(), L"fact_sales_key,region,amount,channel");
    EXPECT_THAT(Information(), Contains(L"fact_sales - channel | Table Altered - ALTER TABLE sales.fact_sales ADD "
                                        L"channel varchar(10) NULL"));
    const std::wstring dropNote =
        L"fact_sales - amount | ** NOTE ** this object requires a column drop which is disabled.";
    EXPECT_THAT(Information(), Contains(dropNote));

    // With drops allowed the drop is accepted; a ParAccel target's
    // comparison gives it no statement, so the column and its data stay.
    Again(Deployment::TableViewAlter, true);
    Run();
    EXPECT_THAT(Information(), Not(Contains(dropNote)));
    EXPECT_EQ(Columns(), L"fact_sales_key,region,amount,channel");
    EXPECT_EQ(OnTarget(L"SELECT COUNT(*) FROM sales.fact_sales"), L"1");

    // RECREATE: dropped (once the view that depends on it is gone, as
    // PostgreSQL wants) and created empty; the view is made again.
    direct.Execute(L"DROP VIEW sales.v_sales");
    Again(Deployment::TableViewRecreate);
    Run();
    // Only now is amount gone, since the new table is built from the repository: positions 1, 2
    // and 4.
    EXPECT_EQ(Columns(), L"fact_sales_key,region,channel");
    EXPECT_EQ(OnTarget(L"SELECT COUNT(*) FROM sales.fact_sales"), L"0");
    EXPECT_THAT(Information(), Contains(L"fact_sales | Table  sales.fact_sales dropped."));
    EXPECT_THAT(Information(), Contains(L"fact_sales | Table  sales.fact_sales created."));
    // Again() had recorded the view as existing and to be left alone. It is still created, because
    // the DROP VIEW above really took it off the target.
    EXPECT_THAT(Information(), Contains(L"v_sales | View  sales.v_sales created."));
}

// A ParAccel target's location is not compared (its table is made anew at
// the new place); a Greenplum connection over the same database moves it.
TEST_F(TargetSteps, ATableWhoseTargetChangedIsMovedToItsNewSchema)
{
    // The second connection leads to the same database, so the schemas and the direct connection
    // of the fixture serve it as well; only the kind of database differs.
    Stand::AddTargetConnections(StandForms().front().dsn, stand.prefix,
                                {Stand::StandLoginConnection(701, L"Greenplum", 7, target->Dsn())});
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (903, 701, "
        L"'Sales GP', 'sales'), (904, 701, 'Moved GP', 'moved')");
    Put(L"UPDATE $vq_obj_object SET oo_target_key = 903 WHERE oo_obj_key = 500");
    // The table is made by hand with the columns the repository describes, so its place is the
    // only difference the run has to deal with.
    direct.Execute(
        L"CREATE TABLE sales.fact_sales (fact_sales_key integer, region varchar(20), amount "
        L"numeric(10,2))");
    direct.Execute(L"INSERT INTO sales.fact_sales VALUES (1, 'North', 2.5)");
    // The order is what sets up the move. Again() reads target 903 and records the table as
    // standing in sales; the update after it points the object to 904, so the run finds a table
    // whose recorded and described places differ.
    Again(Deployment::TableViewAlter);
    Put(L"UPDATE $vq_obj_object SET oo_target_key = 904 WHERE oo_obj_key = 500");
    controller.DeployTablesAndViews();
    EXPECT_EQ(Columns(L"moved"), L"fact_sales_key,region,amount");
    // Together with the row count below, this shows that the table was moved with its data and not
    // copied or created empty.
    EXPECT_EQ(Columns(L"sales"), L"(null)");
    EXPECT_EQ(OnTarget(L"SELECT COUNT(*) FROM moved.fact_sales"), L"1");
    EXPECT_THAT(Information(), Contains(L"fact_sales | The table sales.fact_sales already exists and contains 1 rows "
                                        L"of data and REQUIRES MOVING."));
    EXPECT_THAT(Information(), Contains(L"fact_sales | Moved to schema 'moved' OK."));
    EXPECT_TRUE(Traced(L"Attempting to move table fact_sales"));
    // The fixture's destructor removes connection 700 only.
    Put(L"DELETE FROM $vq_dbc_connect WHERE dc_obj_key = 701");
}

TEST_F(TargetSteps, WithoutApplyingOnlyTheDdlFileReceivesTheStatements)
{
    const std::filesystem::path file = std::filesystem::path(KelTest::ScratchFolder()) / "target_steps_stand.sql";
    // These two options are the reverse of what the fixture sets: nothing is sent to the target,
    // and the statements are written to the DDL file.
    controller.m_options.ApplyChanges.Value = false;
    controller.m_options.LogDdl.Value = true;
    controller.DdlFile().Open(file.wstring(), true);
    Run();
    // The file is closed before it is read, so that all of its text has been written out.
    controller.DdlFile().Close();
    // information_schema.tables lists views as well, so a count of zero covers both the table and
    // the view.
    EXPECT_EQ(OnTarget(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'sales'"), L"0");
    EXPECT_EQ(OnTarget(L"SELECT COUNT(*) FROM information_schema.sequences WHERE sequence_schema = 'sales'"), L"0");
    std::ifstream in(file);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    // Carriage returns are dropped so that the check for the closing blank line holds for either
    // style of line ending.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    for (const char* statement :
         {"CREATE TABLE sales.fact_sales", "COMMENT ON TABLE sales.fact_sales IS 'Sales by region'",
          "COMMENT ON COLUMN sales.fact_sales.region IS 'Where it was sold'", "CREATE SEQUENCE",
          "CREATE INDEX fact_sales_ix ON sales.fact_sales (region)", "VIEW sales.v_sales"})
        EXPECT_THAT(text, HasSubstr(statement));
    // Each statement ends in a blank line, as the DDL file keeps them.
    EXPECT_THAT(text, Not(HasSubstr("{VQ_EOS}")));
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // Messages of creation belong to applied changes only, so none may appear although the
    // statements were written.
    EXPECT_THAT(Information(), Not(Contains(HasSubstr(L"created."))));
    std::filesystem::remove(file);
}

TEST_F(TargetSteps, AViewWhoseTableIsMissingIsCreatedOnRetry)
{
    // With new tables left alone, fact_sales is never created, so the view over it fails and is
    // kept for a later try.
    controller.m_options.ObjectKindOptions[5].New->Value = Deployment::TableViewNothing;
    Run();
    EXPECT_THAT(stand.model.GetViewRetries(), ::testing::SizeIs(1));
    EXPECT_THAT(Information(), Not(Contains(HasSubstr(L"retry failed.")))) << "the last retry is still to come";
    // The table is supplied by hand between the failed run and the retry, with just the two
    // columns that the view selects.
    direct.Execute(L"CREATE TABLE sales.fact_sales (region varchar(20), amount numeric(10,2))");
    controller.RetryViewCreation(controller.m_options);
    EXPECT_THAT(Information(), Contains(L"sales.v_sales | View (re) created on retry"));
    EXPECT_THAT(Information(), Not(Contains(HasSubstr(L"retry failed."))));
    EXPECT_EQ(OnTarget(L"SELECT COUNT(*) FROM information_schema.views WHERE table_name = 'v_sales'"), L"1");
}

// A dimension on a Custom connection over a SQLite file: validated against
// a temporary table built from its create DDL, and altered by the block its
// Alter DDL template gives through the stand-in template engine.
TEST_F(TargetSteps, ACustomTableIsAlteredThroughItsTemplate)
{
    Stand::SqliteTarget sqlite;
    Stand::AddTargetConnections(StandForms().front().dsn, stand.prefix,
                                {Stand::StandLoginConnection(710, L"Lite", 13, sqlite.Dsn())});
    // The fixture does not clear these tables, so rows with the keys of this test are removed
    // before they are inserted.
    Put(L"DELETE FROM $vq_dim_tab WHERE dt_obj_key = 520");
    Put(L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 520");
    Put(L"DELETE FROM $vq_tem_header WHERE th_obj_key = 9101");
    // This target has no schema, so the table is addressed as plain cust in the messages and
    // statements below.
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (911, 710, 'Lite')");
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (520, 'cust', 6, 911)");
    Put(L"INSERT INTO $vq_dim_tab (dt_obj_key, dt_table_name) VALUES (520, 'cust')");
    // This goes past Put() because the DDL has to be stored with $OBJECT$ intact, and Put() would
    // replace both of its $ signs with the prefix.
    stand.Execute(L"INSERT INTO " + stand.prefix +
                  L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (520, 'D', 'CREATE TABLE $OBJECT$ "
                  L"(a int NOT NULL, b varchar(20), c date)')");
    // The SQLite file is reached through the target pool, as the steps reach it.
    const auto onLite = [&](const std::wstring& sql) {
        TargetAccess::TargetOperations& targets = *stand.access.TargetOperationsObject();
        TargetAccess::TargetOperations::PooledConnection pooled;
        // EXPECT is used since the ASSERT macros return without a value and cannot stand in a
        // lambda that returns bool.
        EXPECT_TRUE(targets.Acquire(710, pooled));
        const bool ran =
            TargetAccess::OdbcSucceeded(TargetAccess::ExecuteText(pooled.statement, KelTest::TestSql(sql)));
        // The slot is given back whether or not the statement succeeded; the result is taken
        // first, while the connection is still held.
        targets.ReleaseConnection(pooled.slot);
        return ran;
    };
    // Compared with the stored DDL, this table lacks column c and has old in addition, so the
    // comparison must find one column to add and one to drop.
    ASSERT_TRUE(onLite(L"CREATE TABLE cust (a int NOT NULL, b varchar(20), old int)"));
    // Runs one alter step and returns only the messages it produced, by cutting off those that
    // were there before. Two steps in the same test can thus be checked apart without calling
    // Again().
    const auto alter = [&] {
        m_seenAlter = Information().size();
        controller.AppAlterTable(controller.m_options, 520, L"cust", 6, false, false, false);
        const std::vector<std::wstring> all = Information();
        return std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(m_seenAlter), all.end());
    };

    // Without a template the step ends with the note.
    EXPECT_THAT(alter(), Contains(L"cust | ** NOTE ** Validate Table failed - No Alter DDL template defined for "
                                  L"object 'cust'"));

    Orvalin::Testing::ServiceScript script;
    // The answer is tied to the template name "cust alter", which has to match th_name in the row
    // inserted below.
    script.OnEvaluate("cust alter", 200, "OK", "text/plain", "ALTER TABLE cust ADD c date");
    Orvalin::Testing::StandInOperatorSettings engine(script);
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9101, 'cust alter', '6')");
    // This row ties object 520 to template 9101; without it and the template row, the first alter
    // step ended with its note.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (520, 'L', '9', 9101)");
    const std::vector<std::wstring> told = alter();
    // The surplus column is only reported. The template's statement adds c and leaves old in
    // place.
    EXPECT_THAT(told, Contains(L"cust.old | ** NOTE ** this object requires a column drop which is disabled."));
    EXPECT_THAT(told, Contains(L"cust | Table Altered - ALTER TABLE cust ADD c date"));
    // The query fails unless c exists, so it proves that the statement reached the SQLite file and
    // was not merely reported.
    EXPECT_TRUE(onLite(L"SELECT c FROM cust"));
    Put(L"DELETE FROM $vq_dbc_connect WHERE dc_obj_key = 710");
    Put(L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 520");
    Put(L"DELETE FROM $vq_tem_header WHERE th_obj_key = 9101");
}

// A Teradata join index of the application, sales.sales_ji over fact_sales,
// on a recorded Teradata target. Each value its rows give, set to a text
// that would add a statement as it stands or behind a parameter token, is
// refused by its field before anything of the index is sent; as the rows
// were, the index is made on its own target's connection (the repository's
// database would refuse the statement) and dropped there.
TEST(JoinIndexStand, ItsFieldsAreTakenAndItIsMadeAndDroppedOnItsOwnTarget)
{
    // Join indexes are described in a repository of the Teradata form.
    DeploymentStand stand(StandForms()[2], L"");
    // The fixture cannot be used here, as it is bound to the first form. The same controller type
    // is taken because it opens the options and DropTableOrJoinIndex to the test.
    TargetStepsController controller(&stand.model, &stand.access, &stand.trace, &stand.types, L"", &stand.cancel, L"");
    controller.SetView(&stand.view);
    stand.model.Reset(true, 1);
    stand.access.ConnectMetaRepository(L"", L"", L"", 0);
    Deployment::InitialiseDeploymentOptions(controller.m_options, 2, false);
    controller.m_options.ApplyChanges.Value = true;
    controller.m_options.LogDdl.Value = false;
    const auto Put = [&](const std::wstring& sql) { stand.Execute(ReplaceAll(sql, L"$", stand.prefix)); };
    for (const wchar_t* table : {L"vq_dbc_target", L"vq_join_tab", L"vq_join_col", L"vq_index_header"})
        Put(L"DELETE FROM $" + std::wstring(table));
    // Does the work of m_seen in the fixture: messages before this index belong to earlier rounds.
    std::size_t seen = 0;
    const auto Information = [&] {
        std::vector<std::wstring> texts;
        const auto& lists = stand.view.InformationLists();
        for (std::size_t i = seen; i < lists.size(); ++i)
            if (const auto& entry = lists[i]; entry.size() == 2)
                texts.push_back(entry[0] + L" | " + entry[1]);
        return texts;
    };

    // Records the statements sent to it, so the test can check both what arrived and that nothing
    // did.
    Stand::RecordedSql teradata(Stand::RecordedRdbms::Teradata);
    Stand::AddTargetConnections(StandForms()[2].dsn, stand.prefix,
                                {Stand::StandLoginConnection(730, L"Td", 4, teradata.Dsn())});
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database) VALUES (903, 730, 'Td', "
        L"'dw')");
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (20, 'sales_ji', 20, "
        L"903)");
    Put(L"INSERT INTO $vq_join_tab (jt_obj_key, jt_table_name) VALUES (20, 'sales_ji')");
    Put(L"INSERT INTO $vq_join_col (jc_obj_key, jc_col_key, jc_col_name, jc_src_table, jc_src_column, jc_order, "
        L"jc_group_flag) VALUES (20, 2001, 'region', 'fact_sales', 'region', 1, 'Y'), (20, 2002, 'total', "
        L"'fact_sales', 'amount', 2, NULL)");
    // Column 1 is grouped and column 2 is summed, which gives the select list "fact_sales.region,
    // SUM(" expected at the end.
    Put(L"UPDATE $vq_join_col SET jc_sum_flag = 'Y' WHERE jc_col_key = 2002");
    // The token $PHX$ refers to this parameter. The row must exist beforehand because each round
    // only updates its value.
    Put(L"INSERT INTO $dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('HX', '')");
    struct JoinCase {
        // The rest of an UPDATE after the table prefix; %V is replaced by the quoted value under
        // test.
        const wchar_t* set;
        // The same UPDATE with the original value, so that each round starts from intact rows and
        // changes a single field.
        const wchar_t* restore;
        const wchar_t* value;  // %X: the payload or the token
        const wchar_t* payload;
        // Text by which the refusal must name the field, so a refusal caused by another field does
        // not pass.
        const wchar_t* label;
    };
    const JoinCase cases[] = {
        {L"vq_join_col SET jc_col_name = %V WHERE jc_col_key = 2002",
         L"vq_join_col SET jc_col_name = 'total' WHERE jc_col_key = 2002", L"total%X",
         L" FROM dw.fact_sales; DROP TABLE dw.v; SELECT 1", L"the name (jc_col_name) of its column 2"},
        {L"vq_join_col SET jc_src_table = %V WHERE jc_col_key = 2001",
         L"vq_join_col SET jc_src_table = 'fact_sales' WHERE jc_col_key = 2001", L"fact_sales%X",
         L".region) x; DROP TABLE dw.v; SELECT (fact_sales", L"the source table (jc_src_table) of its column 1"},
        {L"vq_join_col SET jc_src_column = %V WHERE jc_col_key = 2002",
         L"vq_join_col SET jc_src_column = 'amount' WHERE jc_col_key = 2002", L"amount%X",
         L") x; DROP TABLE dw.v; SELECT SUM(amount", L"the source column (jc_src_column) of its column 2"},
        {L"vq_obj_object SET oo_name = %V WHERE oo_obj_key = 20",
         L"vq_obj_object SET oo_name = 'sales_ji' WHERE oo_obj_key = 20", L"sales_ji%X",
         L" AS SELECT 1; DROP TABLE dw.v; CREATE JOIN INDEX j2", L"oo_name"},
        {L"vq_dbc_target SET dt_database = %V WHERE dt_target_key = 903",
         L"vq_dbc_target SET dt_database = 'dw' WHERE dt_target_key = 903", L"dw%X", L"; DROP TABLE dw.v; --",
         L"dt_database"},
    };
    // Looks through everything recorded since the start of the test, not just the current round.
    // Statements of other kinds are left out, so they do not disturb the checks.
    const auto joinIndexStatements = [&] {
        std::vector<std::wstring> found;
        for (const std::wstring& statement : teradata.Statements())
            if (statement.find(L"JOIN INDEX") != std::wstring::npos ||
                statement.find(L"DROP TABLE") != std::wstring::npos)
                found.push_back(statement);
        return found;
    };
    // Each field is tried twice: with the payload written into it directly, and with a token whose
    // parameter holds that payload. The word "plain" is never used as text; only a first character
    // of $ selects the token.
    for (const JoinCase& c : cases)
        for (const wchar_t* form : {L"plain", L"$PHX$"}) {
            const std::wstring at = c.value;
            const std::size_t x = at.find(L"%X");
            // Puts the payload or the token where %X stands. For "total%X", x is 5, so the token
            // form gives "total$PHX$".
            const std::wstring value =
                at.substr(0, x) + (form[0] == L'$' ? std::wstring(form) : std::wstring(c.payload)) + at.substr(x + 2);
            SCOPED_TRACE(Utf16ToUtf8(value));
            Put(L"UPDATE $dss_parameter SET dss_parameter_value = '" + ReplaceAll(c.payload, L"'", L"''") + L"'");
            // Sent without Put, which would replace the $ signs of the token with the prefix.
            // Single quotes are doubled so that the value is stored exactly as built.
            stand.Execute(L"UPDATE " + stand.prefix +
                          ReplaceAll(c.set, L"%V", L"'" + ReplaceAll(value, L"'", L"''") + L"'"));
            seen = stand.view.InformationLists().size();
            controller.CreateTeradataJoinIndex(controller.m_options, 20, L"sales_ji");
            // The row is restored before the checks, so a failed expectation in this round leaves
            // no altered field for the next.
            Put(L"UPDATE $" + std::wstring(c.restore));
            // The join index's own rows are refused as its statement is
            // built; its name and its target's, as its record is read.
            const std::vector<std::wstring> information = Information();
            // This has to stop the test when it fails, because the first message is read directly
            // after it.
            ASSERT_EQ(information.size(), 1u);
            std::wstring refusal = information[0];
            // Names refused while a record is read are kept by the access object and not in the
            // message. Appending them lets the same two checks serve both ways of refusal.
            for (const Deployment::RefusedTargetName& refused : stand.access.TakeRefusedTargetNames())
                refusal += L" " + refused.Refusal;
            EXPECT_THAT(refusal, HasSubstr(L" is not sent to its target: "));
            EXPECT_THAT(refusal, HasSubstr(c.label));
            EXPECT_THAT(joinIndexStatements(), ::testing::IsEmpty());
        }
    // No refused round may have marked the join index as created.
    EXPECT_EQ(
        stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_join_tab WHERE jt_dbcreated_dt IS NOT NULL"),
        L"0");

    // With the original rows back, the same call must now succeed, which shows that the refusals
    // came from the changed values alone.
    seen = stand.view.InformationLists().size();
    controller.CreateTeradataJoinIndex(controller.m_options, 20, L"sales_ji");
    EXPECT_THAT(Information(), ::testing::ElementsAre(L"sales_ji | Join Index created"));
    structVqlObject join;
    join.objKey = 20;
    // The drop works on a record, so the object is read from the repository again to fill in its
    // name and target.
    ASSERT_EQ(stand.access.GetObject(join, true, false), 0);
    controller.DropTableOrJoinIndex(controller.m_options, join);
    // Exactly two statements in this order, which also confirms that none of the refused rounds
    // sent one. The drop names the database dw while the create uses the bare name.
    EXPECT_THAT(joinIndexStatements(),
                ::testing::ElementsAre(
                    ::testing::StartsWith(L"CREATE JOIN INDEX sales_ji \nAS \nSELECT fact_sales.region\n, SUM("),
                    L"DROP JOIN INDEX dw.sales_ji"));
    // The creation mark is checked after the drop, so it is set by the create and not cleared by
    // the drop.
    EXPECT_EQ(
        stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_join_tab WHERE jt_dbcreated_dt IS NOT NULL"),
        L"1");
    for (const wchar_t* table : {L"vq_dbc_target", L"vq_join_tab", L"vq_join_col"})
        Put(L"DELETE FROM $" + std::wstring(table));
}

// The tasks of a deleted object leave their jobs with their dependencies; a
// job task of another job that shares the object's key stays.
TEST(DeleteObjectTasksStand, TheObjectsTasksGoAndAJobTaskThatSharesItsKeyStays)
{
    // The whole scene is built anew for each form, with a stand and a controller of its own.
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const auto put = [&](const std::wstring& sql) { stand.Execute(sql); };
        const std::wstring p = stand.prefix;
        put(L"DELETE FROM " + p + L"vq_wrk_dependency");
        const int table = stand.InsertObject(L"stage_old", 7);
        const int other = stand.InsertObject(L"stage_keep", 7);
        stand.InsertJob(41, L"load_old", false);
        stand.InsertJob(42, L"nightly", false);
        // Writes one task row whose name is made from its keys, so job 41 and task 1 give 't41_1'.
        const auto task = [&](int job, int key, int object, const wchar_t* type) {
            put(L"INSERT INTO " + p +
                L"vq_wrk_task_ctrl (wtc_job_key, wtc_task_key, wtc_obj_key, wtc_name, wtc_type) "
                L"VALUES (" +
                std::to_wstring(job) + L", " + std::to_wstring(key) + L", " + std::to_wstring(object) + L", 't" +
                std::to_wstring(job) + L"_" + std::to_wstring(key) + L"', '" + type + L"')");
        };
        // Job 42 runs another job (its task of type J names a job by a key
        // that happens to be the table's object key).
        task(41, 1, table, L"T");
        task(41, 2, other, L"T");
        task(42, 3, table, L"J");
        task(42, 4, other, L"T");
        // Each job has one dependency. That of job 41 starts at the task to be deleted; that of
        // job 42 starts at the job task that must stay.
        put(L"INSERT INTO " + p +
            L"vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) VALUES "
            L"(41, 1, 2), (42, 3, 4)");
        stand.access.ConnectMetaRepository(L"", L"", L"", 0);
        stand.controller.SetView(&stand.view);
        struct Tasks : public Deployment::DeployerController {
            using DeployerController::DeleteObjectTasks;
            using DeployerController::DeployerController;
        };
        Tasks controller(&stand.model, &stand.access, &stand.trace, &stand.types, L"", &stand.cancel, L"");
        controller.SetView(&stand.view);
        // The name is given in capitals though the object was inserted as stage_old, so the lookup
        // must not depend on case.
        controller.DeleteObjectTasks(L"STAGE_OLD");
        // Of four tasks only 41/1 goes. Task 42/3 holds the same object key but is of type J, so
        // matching on the key alone would leave two.
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_wrk_task_ctrl"), L"3");
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p +
                                     L"vq_wrk_task_ctrl WHERE wtc_job_key = 41 AND wtc_task_key = 1"),
                  L"0");
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p +
                                     L"vq_wrk_task_ctrl WHERE wtc_job_key = 42 AND wtc_task_key = 3"),
                  L"1");
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_wrk_dependency"), L"1");
        // The remaining dependency must be that of job 42; the count alone would not tell which of
        // the two was deleted.
        EXPECT_EQ(stand.check.Scalar(L"SELECT wdp_job_key FROM " + p + L"vq_wrk_dependency"), L"42");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

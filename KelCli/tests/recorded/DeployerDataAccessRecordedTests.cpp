// The deployer data access on a repository served by a recorded data source
// in each RDBMS form, Db2 included: the statements of the job keys, the
// file-group test, the user login, the application record, the data
// warehouse and job look-ups, and the alteration of a table with Db2's
// reorganisation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/SchedulerRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedDeployer.h"
#include "MetaAccess/VqlRecords.h"
#include "tests/support/TestSql.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::Db2Form;
using Dao::Testing::ErrorOf;
using Dao::Testing::OracleForm;
using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;
using Dao::Testing::SqlServerForm;
using Dao::Testing::TeradataForm;
using DeployerRecording::Deployer;
using DeployerRecording::RecordedRepository;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Teradata with the database the stand's Teradata form uses.
const RdbmsForm KelrepoTeradataForm{Stand::RecordedRdbms::Teradata, 4, L"kelrepo.", L";", "Teradata"};

// Each draw gets a deployer of its own, because a key read back depends on the session that made
// it. The Next calls must send the insert and then the read, while the Current calls send the read
// alone.
TEST(DeployerDataAccessRecorded, JobKeysAreDrawnInTheFormOfEachRdbms)
{
    // form is a reference, so a case may only name a form that outlives the table; the forms used
    // here are constants, not temporaries.
    struct Case {
        const RdbmsForm& form;
        std::function<int(DeployerDataAccess&)> draw;
        std::vector<std::wstring> statements;
    };
    // Teradata and Db2 stand here twice, with two statements for Next and one for Current. A
    // Current call that also inserted would use up a key, and the comparison of the whole list
    // would catch it.
    const Case cases[] = {
        {SqlServerForm,
         [](DeployerDataAccess& a) { return a.CurrentJobSequenceSqlServer(); },
         {L"SELECT IDENT_CURRENT('vq_wrk_sequence');"}},
        {OracleForm,
         [](DeployerDataAccess& a) { return a.CurrentJobSequenceOracle(); },
         {L"SELECT vq_job_seq.currval FROM dual"}},
        {KelrepoTeradataForm,
         [](DeployerDataAccess& a) { return a.NextJobSequenceTeradata(); },
         {L"INSERT INTO kelrepo.vq_wrk_sequence (vq_sequence, vq_date, vq_session) VALUES (NULL, CURRENT_TIMESTAMP, "
          L"SESSION);",
          L"SELECT MAX(vq_sequence) FROM kelrepo.vq_wrk_sequence WHERE vq_session = SESSION;"}},
        {KelrepoTeradataForm,
         [](DeployerDataAccess& a) { return a.CurrentJobSequenceTeradata(); },
         {L"SELECT MAX(vq_sequence) FROM kelrepo.vq_wrk_sequence WHERE vq_session = SESSION;"}},
        {Db2Form,
         [](DeployerDataAccess& a) { return a.NextJobSequenceDb2(); },
         {L"INSERT INTO DB2ADMIN.vq_wrk_sequence (vq_date) VALUES (CURRENT TIMESTAMP);",
          L"SELECT identity_val_local() FROM sysibm.sysdummy1;"}},
        {Db2Form,
         [](DeployerDataAccess& a) { return a.CurrentJobSequenceDb2(); },
         {L"SELECT identity_val_local() FROM sysibm.sysdummy1;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.statements.front()));
        Deployer d(c.form);
        // The pattern matches the reading statement of every case and none of the inserts, so 41
        // can only have come from the read.
        d.repository.r.AnswerInteger(L"SELECT", {L"41"});
        // Whatever building the deployer logged is dropped here, since the list is compared
        // exactly below.
        d.sql().ClearLog();
        EXPECT_EQ(c.draw(d.access), 41);
        EXPECT_EQ(d.sql().Statements(), c.statements);
    }
}

TEST(DeployerDataAccessRecorded, AJobKeyReadIsZeroWithoutARowAndFailsOnNull)
{
    // An empty answer gives 0, a null value is an error and not 0, and of two values, 7 and 8, the
    // first is taken. A caller therefore sees 0 when no key was found and must not take it for a
    // drawn one.
    const Dao::Testing::IntegerAnswerCase cases[] = {
        {{}, "0"},
        {{std::nullopt}, "Can't access null object"},
        {{L"7", L"8"}, "7"},
    };
    for (const auto& c : cases) {
        Deployer d(SqlServerForm);
        d.repository.r.AnswerInteger(L"IDENT_CURRENT", c.answer);
        // OutcomeOf turns both a returned number and an error into text, which lets one expected
        // column hold "0", "7" and the message.
        EXPECT_EQ(Dao::Testing::OutcomeOf([&] { return d.access.CurrentJobSequenceSqlServer(); }), c.expected);
    }
}

TEST(DeployerDataAccessRecorded, OnlyASqlServerRepositoryIsAskedForFileGroups)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        Deployer d(form);
        // The count of 2 is scripted for every form, so a false result off SQL Server comes from
        // the form and not from a lack of file groups.
        d.repository.r.AnswerInteger(L"sysfilegroups", {L"2"});
        d.sql().ClearLog();
        const bool isSqlServer = form.rdbmsType == 2;
        EXPECT_EQ(d.access.HasUserFileGroups(), isSqlServer);
        // Off SQL Server the answer must be given without any query: sysfilegroups is a SQL Server
        // catalogue view, and asking another RDBMS for it would fail.
        if (isSqlServer)
            EXPECT_THAT(d.sql().Statements(),
                        ElementsAre(L"SELECT COUNT(1) FROM sysfilegroups WHERE GROUPNAME NOT LIKE 'PRIMARY'"));
        else
            EXPECT_TRUE(d.sql().Statements().empty());
    }
    // With the right form but a count of 0 the result is false, so the count decides once the form
    // has let the query through.
    Deployer none(SqlServerForm);
    none.repository.r.AnswerInteger(L"sysfilegroups", {L"0"});
    EXPECT_FALSE(none.access.HasUserFileGroups());
}

// Three situations are run in each form, each on a fresh deployer: no vq_meta row, a user who is
// found, and a user who is not. The user key left behind tells them apart: 0, 7 and 12.
TEST(DeployerDataAccessRecorded, TheUserLoginIsUpdatedOrInsertedOnlyInARepository)
{
    for (const RdbmsForm& form : {SqlServerForm, OracleForm, TeradataForm}) {
        SCOPED_TRACE(form.name);
        {
            Deployer d(form);
            // Without a vq_meta row the check ends after its first statement, so no user row is
            // read or written and the key stays 0.
            d.repository.r.Answer<Dao::MetaTableRow>(L"vq_meta", {});
            d.sql().ClearLog();
            EXPECT_FALSE(d.access.ValidateMetaRepository());
            const auto statements = d.sql().Statements();
            // This has to be an ASSERT, because the next line indexes the list and would read past
            // its end if nothing had been sent.
            ASSERT_EQ(statements.size(), 1u);
            EXPECT_THAT(statements[0], HasSubstr(L"vq_meta"));
            EXPECT_EQ(d.access.GetUserKey(), 0);
        }
        {
            Deployer d(form);
            d.repository.r.Answer<Dao::MetaTableRow>(L"vq_meta", {{L"Meta"}});
            // A row found with key 7 leads to an update. The three statements are then the vq_meta
            // read, the look-up of the user and the UPDATE, in that order.
            d.repository.r.AnswerNamed<Dao::UserAdmTableRow>(L"SELECT ua_user_key", {{{L"ua_user_key", L"7"}}});
            d.repository.r.ChangesTouchARow();
            d.sql().ClearLog();
            EXPECT_TRUE(d.access.ValidateMetaRepository());
            const auto statements = d.sql().Statements();
            ASSERT_EQ(statements.size(), 3u);
            // Oracle treats a zero-length string as null, and an equality with null is never true
            // there. The look-up must use IS NULL on Oracle, or a user without a name would be
            // inserted again on every run.
            EXPECT_THAT(statements[1],
                        HasSubstr(form.rdbmsType == OracleForm.rdbmsType ? L"WHERE ua_name IS NULL"
                                                                         : L"WHERE UPPER(ua_name) = UPPER('')"));
            EXPECT_THAT(statements[2], StartsWith(L"UPDATE " + std::wstring(form.prefix) + L"vq_user_adm"));
            EXPECT_THAT(statements[2], HasSubstr(L"'8.6.1.0'"));
            EXPECT_EQ(d.access.GetUserKey(), 7);
        }
        {
            Deployer d(form);
            d.repository.r.Answer<Dao::MetaTableRow>(L"vq_meta", {{L"Meta"}});
            // Teradata reads the new key back by name and initials.
            d.repository.r.AnswerInteger(L"AND UPPER(ua_initials)", {L"12"});
            // The answers go from the narrow pattern to the wide one. The look-up of the user
            // finds no row, which leads to the insert, and the key is then read as an integer and
            // comes out as 12.
            d.repository.r.Answer<Dao::UserAdmTableRow>(L"SELECT ua_user_key", {});
            d.repository.r.AnswerInteger(L"SELECT", {L"12"});
            d.repository.r.ChangesTouchARow();
            d.sql().ClearLog();
            EXPECT_TRUE(d.access.ValidateMetaRepository());
            const auto statements = d.sql().Statements();
            // Only a lower bound is set, since the forms differ in how they read the new key back
            // after the insert. The insert itself must still be the third statement.
            ASSERT_GE(statements.size(), 3u);
            EXPECT_THAT(statements[2], StartsWith(L"INSERT INTO " + std::wstring(form.prefix) + L"vq_user_adm"));
            EXPECT_THAT(statements[2], HasSubstr(L"'8.6.1.0'"));
            EXPECT_EQ(d.access.GetUserKey(), 12);
        }
    }
}

// The calls run in a fixed order on one deployer: an update too early, the insert, the update that
// counts, and one update too many. Only the two in the middle may send anything.
TEST(DeployerDataAccessRecorded, TheApplicationRecordIsUpdatedOnceAfterItsInsert)
{
    for (const RdbmsForm& form : {SqlServerForm, OracleForm, TeradataForm}) {
        SCOPED_TRACE(form.name);
        Deployer d(form);
        // The wide pattern answers an integer read in any of the three forms, so the test does not
        // depend on how each one obtains the key of the record.
        d.repository.r.AnswerInteger(L"SELECT", {L"5"});
        d.repository.r.ChangesTouchARow();
        d.sql().ClearLog();
        d.access.UpdateAppRecord(L"Complete", 1, 2, 3, 4, 5, 6);
        EXPECT_TRUE(d.sql().Statements().empty()) << "nothing before an insert";

        d.access.InsertAppRecord(L"42", L"1.0", L"Sales", L"The sales mart");
        auto statements = d.sql().Statements();
        ASSERT_FALSE(statements.empty());
        // The insert is searched for and not taken by position, because other statements may be
        // sent before it.
        const auto insert = std::find_if(statements.begin(), statements.end(), [](const std::wstring& s) {
            return s.find(L"INSERT INTO") != std::wstring::npos;
        });
        // The iterator is dereferenced below, which is not allowed for end(), so the test has to
        // stop here if no insert was sent.
        ASSERT_NE(insert, statements.end());
        EXPECT_THAT(*insert, HasSubstr(L"vq_app"));
        // The record starts as a partial install and turns to Complete only through the later
        // update, so a deployment that breaks off in between stays marked as partial.
        EXPECT_THAT(*insert, HasSubstr(L"'Partial Install'"));
        EXPECT_THAT(*insert, HasSubstr(L"'The sales mart'"));

        d.sql().ClearLog();
        d.access.UpdateAppRecord(L"Complete", 1, 2, 3, 4, 5, 6);
        statements = d.sql().Statements();
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_THAT(statements[0], StartsWith(L"UPDATE " + std::wstring(form.prefix) + L"vq_app"));
        EXPECT_THAT(statements[0], HasSubstr(L"'Complete'"));
        EXPECT_THAT(statements[0], HasSubstr(L"= 5"));

        d.sql().ClearLog();
        // The first update closes the record. A later one sends nothing and therefore cannot
        // replace the Complete state with its own text and zero counts.
        d.access.UpdateAppRecord(L"Again", 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(d.sql().Statements().empty()) << "nothing for a second update";
    }
}

// Once the deployment holds its turn, its statements and requests of rows
// hold the writers' share as the form holds it (SQL Server's sessions hold
// theirs; a read needs none), and the markers of units sent in part are
// read and carry the application record's key; before, nothing of it.
TEST(DeployerDataAccessRecorded, InItsTurnRequestsOfRowsHoldTheWritersShareAndUnitMarkersAreKept)
{
    // Two changes and one read are enough to show the rule: the changes must hold the share, alone
    // or in a batch, and the read must go out without it.
    const std::wstring insert = L"INSERT INTO t (a) VALUES (1)";
    const std::wstring remove = L"DELETE FROM t WHERE a = 2";
    const std::wstring read = L"SELECT a FROM t";
    struct Case {
        const RdbmsForm& form;
        std::vector<std::wstring> sent;
    };
    // The number of requests differs by form. Teradata sends four, as its lock is a modifier in
    // front of the change itself. Oracle sends five, with a separate lock before the single insert
    // and one inside the block of the batch. Db2 sends six, since its lock stands outside the
    // atomic block. SQL Server also sends five, but takes the share once, before the first change.
    // The marker query comes last in each list.
    const Case cases[] = {
        {SqlServerForm,
         {DeployerRecording::SqlServerShareTaken, insert, read,
          L"SET XACT_ABORT ON;\nBEGIN TRANSACTION;\n" + insert + L";\n" + remove +
              L";\nCOMMIT TRANSACTION;\nSET XACT_ABORT OFF;",
          L"SELECT ao_app_key, ao_object, ao_action\nFROM dbo.vq_app_obj\nWHERE ao_action LIKE 'Incomplete %'\nORDER "
          L"BY ao_object, ao_action;"}},
        {OracleForm,
         {L"LOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE NOWAIT", insert, read,
          L"BEGIN\nLOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE NOWAIT;\n" + insert + L";\n" + remove +
              L";\nEND;",
          L"SELECT ao_app_key, ao_object, ao_action\nFROM Scott.vq_app_obj\nWHERE ao_action LIKE 'Incomplete "
          L"%'\nORDER BY ao_object, ao_action"}},
        {TeradataForm,
         {L"LOCKING TABLE DW.vq_deploy_writers FOR ACCESS NOWAIT\n" + insert, read,
          L"LOCKING TABLE DW.vq_deploy_writers FOR ACCESS NOWAIT\n" + insert + L";\n" + remove,
          L"SELECT ao_app_key, ao_object, ao_action\nFROM DW.vq_app_obj\nWHERE ao_action LIKE 'Incomplete %'\nORDER "
          L"BY ao_object, ao_action;"}},
        {Db2Form,
         {L"LOCK TABLE DB2ADMIN.vq_deploy_writers IN SHARE MODE;", insert, read,
          L"LOCK TABLE DB2ADMIN.vq_deploy_writers IN SHARE MODE;",
          L"BEGIN ATOMIC\n" + insert + L";\n" + remove + L";\nEND",
          L"SELECT ao_app_key, ao_object, ao_action\nFROM DB2ADMIN.vq_app_obj\nWHERE ao_action LIKE 'Incomplete "
          L"%'\nORDER BY ao_object, ao_action;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        Deployer d(c.form);
        // bt120 is marked under two application keys, 3 and 4. The list below must name it once,
        // and must give the action without its leading word, so "Incomplete object" becomes
        // object.
        d.repository.r.Answer<Dao::ApplicationObjectTableRow>(L"vq_app_obj", {{L"3", L"bt120", L"Incomplete object"},
                                                                              {L"4", L"bt120", L"Incomplete object"},
                                                                              {L"4", L"load_all", L"Incomplete job"}});
        d.sql().ClearLog();
        // The marker rows are already scripted at this point, so the empty list comes from the
        // turn not having begun. The log checked below holds the insert alone, which shows that
        // the table was not even queried.
        EXPECT_TRUE(d.access.ListUnitMarkers().empty());
        EXPECT_EQ(d.access.UnitMarkerKey(), std::nullopt);
        EXPECT_TRUE(d.access.ExecuteMetaSql(insert).Succeeded);
        EXPECT_EQ(d.sql().Statements(), std::vector<std::wstring>{insert}) << "before its turn, as it is";

        // The turn object is made before BeginTurn and stays in scope until the case ends, so it
        // covers every request that follows.
        const DeployerRecording::Turn turn(d.repository);
        d.access.BeginTurn();
        // The log is cleared after BeginTurn, yet the lists for SQL Server, Oracle and Db2 open
        // with the share. It is taken by the first change and not by BeginTurn.
        d.sql().ClearLog();
        EXPECT_TRUE(d.access.ExecuteMetaSql(insert).Succeeded);
        EXPECT_TRUE(d.access.ExecuteMetaSql(read).Succeeded);
        EXPECT_TRUE(d.access.ExecuteMetaBatch({insert, remove}));
        EXPECT_EQ(d.access.ListUnitMarkers(),
                  (std::vector<Deployment::UnitMarker>{{L"object", L"bt120"}, {L"job", L"load_all"}}));
        EXPECT_EQ(d.sql().Statements(), c.sent);
        EXPECT_EQ(d.access.UnitMarkerKey(), std::nullopt) << "no application record yet";
    }
}

TEST(DeployerDataAccessRecorded, TheDataWarehouseConnectionGivesItsDatabaseId)
{
    struct Case {
        std::vector<std::map<std::wstring, std::optional<std::wstring>>> rows;
        std::string expected;
    };
    // In the second case the query returns a row, but the word stands inside the value of Notes
    // and does not count as the mark, so the result is the same as with no row. In the third the
    // mark is genuine and only the ID is absent, which has a message of its own.
    const Case cases[] = {
        {{}, "No connection is marked as the DataWarehouse connection"},
        {{{{L"dc_attributes", L"Notes~=0014;DataWarehouse;;"}, {L"dc_database_id", L"DW1"}}},
         "No connection is marked as the DataWarehouse connection"},
        {{{{L"dc_attributes", L"DataWarehouse;"}}}, "The DataWarehouse connection does not have a database ID set"},
        {{{{L"dc_attributes", L"DataWarehouse;"}, {L"dc_database_id", L"DW1"}}}, "DW1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Deployer d(SqlServerForm);
        d.repository.r.AnswerNamed<Dao::DbcConnectTableRow>(L"DataWarehouse;", c.rows);
        std::string outcome;
        const std::string error = ErrorOf([&] { outcome = Utf16ToUtf8(d.access.GetDataWarehouseDatabaseId()); });
        // outcome is filled only if the call returns. ErrorOf gives "no error" in that case, so
        // the comparison takes the ID on success and the message otherwise.
        EXPECT_EQ(error == "no error" ? outcome : error, c.expected);
    }
}

// The two look-ups treat a missing job differently: GetJobKey fails with the name in its message,
// while JobExists returns false. Code that may meet an unknown job should ask JobExists first.
TEST(DeployerDataAccessRecorded, AJobIsFoundByNameOrNamedInTheError)
{
    Deployer d(SqlServerForm);
    d.repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"vq_wrk_job_ctrl", {});
    EXPECT_EQ(ErrorOf([&] { d.access.GetJobKey(L"J"); }), "No job exists named \"J\"");
    EXPECT_FALSE(d.access.JobExists(L"J"));

    Deployer found(SqlServerForm);
    found.repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"vq_wrk_job_ctrl", {{L"31", L"J"}});
    EXPECT_EQ(found.access.GetJobKey(L"J"), 31);
    // The answer is matched on the table name, so it is given for j as well. The job named J is
    // accepted, which means the result is not compared again with regard to letter case.
    EXPECT_TRUE(found.access.JobExists(L"j"));
}

// The alteration of a table whose target is the repository's own database
// (connection key 0), here the recorded data source itself.
class AlterTableRecorded : public ::testing::Test {
protected:
    // Alter sets values shared by the whole process. TearDown also runs after a failed ASSERT, so
    // they never reach the next test.
    void TearDown() override { ResetMetaSessionGlobals(); }

    // Holds what the two callbacks received, which is not what the target received: a statement
    // that is retried stands in statements once but reaches the target twice.
    struct Outcome {
        std::vector<std::wstring> reports;
        std::vector<std::wstring> statements;
    };

    static Outcome Alter(Deployer& d, const RdbmsForm& form, const CString& ddl, bool execute, bool reorganise)
    {
        // The session is given the Dsn of the recorded source before the connection is made, so
        // that the alteration ends up in the log the tests read.
        InitialiseMetaSessionValues({form.rdbmsType, d.sql().Dsn(), L"kel", L"pw", L"DW", form.prefix, L"kel", 1});
        d.access.ConnectMetaRepository(L"", L"", L"", 0);
        structVqlObject table;
        table.connectionKey = 0;
        // This value is the same in every test, including the one on SQL Server, so the differing
        // outcomes do not stem from it.
        table.dbType = 3;
        table.schema = L"S";
        table.name = L"T";
        table.secondQualifiedName = L"S.T";
        table.terminator = L";";
        Outcome outcome;
        d.sql().ClearLog();
        d.access.ExecuteAlterTableDdl(
            table, L"S.T", KelTest::TestSql(ddl), execute, reorganise,
            [&](const CString& label, const CString& message) {
                // Every report must carry the label of the table; checking it here covers all the
                // tests that use Alter.
                EXPECT_EQ(label, L"S.T");
                outcome.reports.push_back(message);
            },
            [&](const CString& statement) { outcome.statements.push_back(statement); });
        return outcome;
    }

    // The statements that reached the target, without those of connecting.
    static std::vector<std::wstring> Sent(Deployer& d)
    {
        // The reorganisation query and call both contain REORG, so they are kept beside the ALTER
        // statements and in the order they were sent.
        std::vector<std::wstring> sent;
        for (const std::wstring& s : d.sql().Statements())
            if (s.find(L"ALTER") != std::wstring::npos || s.find(L"REORG") != std::wstring::npos)
                sent.push_back(s);
        return sent;
    }
};

// Divides the DDL text into statements. Blanks around a piece are trimmed, and a separator at the
// very end does not produce an empty statement.
const CString Separator = L"{VQ_EOS}";
const std::wstring PendingQuery = L"SELECT REORG_PENDING FROM TABLE(SYSPROC.ADMIN_GET_TAB_INFO('S','T'));";
const std::wstring ReorgCall = L"CALL SYSPROC.ADMIN_CMD('REORG TABLE S.T') ;";

TEST_F(AlterTableRecorded, ADb2TableWaitingForReorganisationIsReorganisedAndTriedOnce)
{
    Deployer d(Db2Form);
    // The error is given once, so the first ADD c fails and the same statement succeeds after the
    // reorganisation.
    d.sql().When(L"ADD c").Times(1).Error("57016", L"table is in reorg pending state", -668);
    // The state is Y at every query. It is asked after the failure and again after the last
    // statement, which is why a second reorganisation closes the run.
    d.sql().When(L"REORG_PENDING").Column(L"REORG_PENDING", "char").Row({L"Y"});
    const Outcome outcome = Alter(
        d, Db2Form, L"ALTER TABLE S.T ADD c int" + Separator + L" ALTER TABLE S.T ADD d int " + Separator, true, true);
    ASSERT_EQ(outcome.reports.size(), 4u);
    EXPECT_THAT(outcome.reports[0],
                StartsWith(L"** NOTE ** Alter Table failed - Table Reorg required before Alter - "));
    EXPECT_THAT(outcome.reports[0], HasSubstr(L"reorg pending state"));
    EXPECT_EQ(outcome.reports[1], L"Table Altered after Reorg - ALTER TABLE S.T ADD c int");
    EXPECT_EQ(outcome.reports[2], L"Table Altered - ALTER TABLE S.T ADD d int");
    EXPECT_EQ(outcome.reports[3], L"Table Reorged after Alter");
    EXPECT_THAT(outcome.statements, ElementsAre(L"ALTER TABLE S.T ADD c int", L"ALTER TABLE S.T ADD d int"));
    // The order is the point: the failed ALTER, the query, the reorganisation, the retry, and only
    // then the next statement. No query follows the retry, since the closing check is made once
    // for the whole run.
    EXPECT_THAT(Sent(d),
                ElementsAre(L"ALTER TABLE S.T ADD c int", PendingQuery, ReorgCall, L"ALTER TABLE S.T ADD c int",
                            L"ALTER TABLE S.T ADD d int", PendingQuery, ReorgCall));
}

TEST_F(AlterTableRecorded, AFailedRetryIsReportedOnceAndTheNextStatementStillRuns)
{
    Deployer d(Db2Form);
    // Without a limit on its uses, this error also meets the retry.
    d.sql().When(L"ADD c").Error("57016", L"still pending", -668);
    // The first query is answered Y and uses that answer up, so the closing query gets N. No
    // closing reorganisation is reported, which leaves three reports and not four.
    d.sql().When(L"REORG_PENDING").Times(1).Column(L"REORG_PENDING", "char").Row({L"Y"});
    d.sql().When(L"REORG_PENDING").Column(L"REORG_PENDING", "char").Row({L"N"});
    const Outcome outcome =
        Alter(d, Db2Form, L"ALTER TABLE S.T ADD c int" + Separator + L"ALTER TABLE S.T ADD d int", true, true);
    ASSERT_EQ(outcome.reports.size(), 3u);
    EXPECT_THAT(outcome.reports[0],
                StartsWith(L"** NOTE ** Alter Table failed - Table Reorg required before Alter - "));
    // The retry has a note of its own, with the error of the second attempt. There is no third
    // attempt, and ADD d runs all the same.
    EXPECT_THAT(outcome.reports[1], StartsWith(L"** NOTE ** Table Reorged - Alter Table failed on retry - "));
    EXPECT_THAT(outcome.reports[1], HasSubstr(L"still pending"));
    EXPECT_EQ(outcome.reports[2], L"Table Altered - ALTER TABLE S.T ADD d int");
}

TEST_F(AlterTableRecorded, WithoutReorganisingTheNoteIsGivenAndNothingIsReorganised)
{
    Deployer d(Db2Form);
    d.sql().When(L"ADD c").Error("57016", L"reorg pending", -668);
    d.sql().When(L"REORG_PENDING").Column(L"REORG_PENDING", "char").Row({L"Y"});
    const Outcome outcome =
        Alter(d, Db2Form, L"ALTER TABLE S.T ADD c int" + Separator + L"ALTER TABLE S.T ADD d int", true, false);
    ASSERT_EQ(outcome.reports.size(), 2u);
    EXPECT_THAT(outcome.reports[0],
                StartsWith(L"** NOTE ** Alter Table failed - Table Reorg required before Alter - "));
    EXPECT_EQ(outcome.reports[1], L"Table Altered - ALTER TABLE S.T ADD d int");
    // The query is still sent, because its result chooses the wording of the note. What the last
    // flag withholds is the reorganisation, the retry and the closing check.
    EXPECT_THAT(Sent(d), ElementsAre(L"ALTER TABLE S.T ADD c int", PendingQuery, L"ALTER TABLE S.T ADD d int"));
}

TEST_F(AlterTableRecorded, OffDb2AFailureIsNotedWithoutAskingForReorganisation)
{
    Deployer d(SqlServerForm);
    d.sql().When(L"ADD c").Error("42S21", L"column exists", 2705);
    const Outcome outcome =
        Alter(d, SqlServerForm, L"ALTER TABLE S.T ADD c int" + Separator + L"ALTER TABLE S.T ADD d int", true, false);
    ASSERT_EQ(outcome.reports.size(), 2u);
    EXPECT_THAT(outcome.reports[0], StartsWith(L"** NOTE ** Alter Table failed - "));
    EXPECT_THAT(outcome.reports[0], HasSubstr(L"column exists"));
    // The general note must not mention a reorganisation, and the statements below show that the
    // state was never queried.
    EXPECT_THAT(outcome.reports[0], ::testing::Not(HasSubstr(L"Reorg")));
    EXPECT_THAT(Sent(d), ElementsAre(L"ALTER TABLE S.T ADD c int", L"ALTER TABLE S.T ADD d int"));
}

}  // namespace
}  // namespace Orvalin::KelCli

// The deployment engine's mapping of an application's connections,
// schedulers and targets, its references to application objects and its
// renames of existing jobs and parameters: over a recorded repository (the
// connection, target, job and parameter tables answer through the real
// driver) with a scripted view, the lists of connections and targets given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/SchedulerRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli::ConnectionResolutionTesting {
namespace {

using Dao::Testing::RdbmsForm;
using Deployment::ChosenItemAnswer;
using Deployment::ConnectionDetailsAnswer;
using Deployment::DeploymentError;
using Deployment::DetailsResult;
using Deployment::KeyAndName;
using Deployment::NameAnswer;
using Deployment::PromptResult;
using Deployment::RenameAnswer;
using Deployment::TargetDetailsAnswer;
using Deployment::YesNoResult;
using RecordedTesting::RecordedRepository;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tests that pin SQL text loop over these four forms and compare with the form's own prefix,
// terminator and rdbmsType. The loops set SCOPED_TRACE to the form's name, so a failure tells
// which database it belongs to.
const RdbmsForm* const AllForms[] = {&Dao::Testing::SqlServerForm, &Dao::Testing::OracleForm,
                                     &Dao::Testing::TeradataForm, &Dao::Testing::Db2Form};

// Answers every connection, scheduler and target question as the test sets
// it and notes each question.
class AnsweringView : public Deployment::Testing::ScriptedView {
public:
    // Kept in the order of asking and compared whole, so an extra question fails a test just as an
    // unasked one does. An empty list is how a test proves that a mapping was made without the
    // user.
    std::vector<std::wstring> questions;
    YesNoResult clearConnection = YesNoResult::Yes;
    // The choices start out as Cancelled, so a test that forgets to script an answer runs into the
    // cancel path instead of quietly taking a key. clearConnection differs: it starts as Yes.
    ChosenItemAnswer existingConnection{PromptResult::Cancelled, std::nullopt};
    ChosenItemAnswer configuredConnection{PromptResult::Cancelled, std::nullopt};
    // Shared by both connection choosers and overwritten by each call, so a test has to check it
    // before the next question is asked.
    std::vector<KeyAndName> offeredConnections;
    // Left as constructed, this answer is taken by the controller as a cancelled dialog; the
    // cancelled case in TargetQuestionsAndTheirFailures depends on that.
    TargetDetailsAnswer newTarget;
    ChosenItemAnswer existingTarget{PromptResult::Cancelled, std::nullopt};
    NameAnswer scheduler{Deployment::AnswerCode(PromptResult::Cancelled), L""};
    ConnectionDetailsAnswer newConnection;
    // Handed out from the front, one for each question about a taken name, so the order here is
    // the order of the answers.
    std::vector<std::wstring> freeNames;
    // Old database name to new one. The look-up is exact, case included, and a name without an
    // entry gets a default answer, which the controller takes as a cancel.
    std::map<std::wstring, std::wstring> databases;

    YesNoResult AskContinueClearConnection(const CString& question) override
    {
        questions.push_back(L"clear: " + question);
        return clearConnection;
    }
    ChosenItemAnswer ChooseExistingConnection(const std::vector<KeyAndName>& connections) override
    {
        questions.push_back(L"existing connection");
        offeredConnections = connections;
        return existingConnection;
    }
    ChosenItemAnswer ChooseConfigSourceConnection(const std::vector<KeyAndName>& connections) override
    {
        questions.push_back(L"configured connection");
        offeredConnections = connections;
        return configuredConnection;
    }
    TargetDetailsAnswer RequestNewTargetDetails(const Deployment::TargetLineRecord& target,
                                                const std::vector<ConnectionTargetEntry>&) override
    {
        questions.push_back(L"new target: " + target.TargetName);
        return newTarget;
    }
    ChosenItemAnswer ChooseExistingTarget(const std::vector<ConnectionTargetEntry>&) override
    {
        questions.push_back(L"existing target");
        return existingTarget;
    }
    NameAnswer ChooseExistingScheduler(const CString& job, const CString& name,
                                       const std::vector<SchedulerStatus>&) override
    {
        questions.push_back(L"scheduler: " + job + L"/" + name);
        return scheduler;
    }
    ConnectionDetailsAnswer RequestNewConnectionDetails(const std::vector<ConnectionTargetEntry>&, const CString& name,
                                                        const CString& type, const CString& rdbms) override
    {
        questions.push_back(L"new connection: " + name + L" (" + type + L", " + rdbms + L")");
        return newConnection;
    }
    NameAnswer RequestNewObjectName(const CString& taken) override
    {
        questions.push_back(L"new name for: " + taken);
        if (freeNames.empty())
            return {};
        // Copied before the erase, because front() refers to the very element that the next line
        // removes.
        const std::wstring name = freeNames.front();
        freeNames.erase(freeNames.begin());
        return {Deployment::AnswerCode(PromptResult::Accepted), name};
    }
    RenameAnswer RequestDatabaseName(const CString& name) override
    {
        questions.push_back(L"database: " + name);
        const auto found = databases.find(name);
        if (found == databases.end())
            return {};
        // The answer carries the asked name back beside the new one.
        return {PromptResult::Accepted, name, found->second};
    }
};

// The deployer data access with the lists and look-ups that go through the
// repository access object given by the test.
class ListedAccess : public DeployerDataAccess {
public:
    using DeployerDataAccess::DeployerDataAccess;

    std::vector<ConnectionTargetEntry> connections;
    // A name entered here in lower case would never be found, because GetObjectKey raises its
    // argument to upper case first: "tpl_load" is answered by the entry TPL_LOAD.
    std::map<std::wstring, int> objectKeys;  // upper-case name -> key
    // Unlike objectKeys this is matched with its case. "Sales/Stage" answers a search within a
    // connection, "/Lone" a search by target name alone.
    std::map<std::wstring, int> targetKeys;  // "connection/target" or "/target" -> key
    // Shows which search the controller chose and with which flags. Execute empties it before each
    // statement; direct calls to ResolveTarget add to it.
    std::vector<std::wstring> lookups;
    std::vector<SchedulerStatus> schedulers;
    // One text per insert in the form name|type|attributes|database type, for example
    // "Lake_2|O|OdbcDsnArch~=2;64;|8".
    std::vector<std::wstring> insertedConnections;

    bool ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& entries) override
    {
        entries = connections;
        return true;
    }
    bool ListConnectionsAndTargetsOfType(std::vector<ConnectionTargetEntry>& entries, bool tableObject,
                                         bool keepEmpty) override
    {
        // Both flags are written into the note, since they are the controller's decision: a target
        // wanted by a table object gives "list tables with empty connections".
        lookups.push_back(std::wstring(L"list ") + (tableObject ? L"tables" : L"others") +
                          (keepEmpty ? L" with empty connections" : L""));
        entries = connections;
        return true;
    }
    std::optional<int> FindTargetKey(const CString& target, int type, bool tableObject) override
    {
        lookups.push_back(L"target " + target + L" " + std::to_wstring(type) + (tableObject ? L" tables" : L""));
        // The leading slash stands for a search without a connection, so an entry such as
        // "Sales/Stage" cannot answer it by accident.
        const auto found = targetKeys.find(L"/" + target);
        return found == targetKeys.end() ? std::nullopt : std::optional<int>(found->second);
    }
    std::optional<int> FindConnectionTargetKey(const CString& connection, const CString& target, int type,
                                               bool tableObject) override
    {
        lookups.push_back(L"connection target " + connection + L"/" + target + L" " + std::to_wstring(type) +
                          (tableObject ? L" tables" : L""));
        const auto found = targetKeys.find(connection + L"/" + target);
        return found == targetKeys.end() ? std::nullopt : std::optional<int>(found->second);
    }
    int GetObjectKey(const CString& name) override
    {
        // Works on a copy, so the caller's name keeps its spelling.
        std::wstring upper = name;
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        const auto found = objectKeys.find(upper);
        // -1 means not found. ObjectExists asks for a key above 0, so an entry holding 0 would
        // count as absent there too.
        return found == objectKeys.end() ? -1 : found->second;
    }
    bool ObjectExists(const CString& name) override { return GetObjectKey(name) > 0; }
    bool GetSchedulerStatus(std::vector<SchedulerStatus>& listed) override
    {
        listed = schedulers;
        return true;
    }
    int InsertConnection(const CString& name, const Dao::IDbcConnectTable::OptionalColumns& columns) override
    {
        // A column the controller left unset shows up as an empty text, or as -99 for the database
        // type, which keeps an unset type apart from a written 0 or -1.
        insertedConnections.push_back(name + L"|" + columns.dc_type.value_or(L"") + L"|" +
                                      columns.dc_attributes.value_or(L"") + L"|" +
                                      std::to_wstring(columns.dc_db_type_ind.value_or(-99)));
        // Counted after the push, so the first insert returns 501 and the second 502. The tests
        // recognise a created connection by these keys.
        return 500 + static_cast<int>(insertedConnections.size());
    }
};

// The steps under test within reach; the default configured connection made
// by the test's repository.
class ResolvingController : public Deployment::DeployerController {
public:
    using DeployerController::AppResolveConnection;
    using DeployerController::ChooseScheduler;
    using DeployerController::DeployerController;
    using DeployerController::ResolveApplicationConnection;
    using DeployerController::ResolveTarget;
    using DeployerController::RunStatementPass;

    // Hands out the live options, not a copy: a test changes them here after construction and
    // before the step it calls.
    Deployment::DeploymentOptions& Options() { return m_options; }
    // Set by Resolution's constructor. It must be set before a configured connection is resolved,
    // because CreateDefaultConfigConnection writes through it.
    ListedAccess* access = nullptr;
    // Tells a default that was made from one that was found, which the resulting key alone would
    // not show when a test chose that key itself.
    int defaultConnectionsMade = 0;

protected:
    void CreateDefaultConfigConnection() override
    {
        ++defaultConnectionsMade;
        // Entering the key in the look-up table is what makes the default findable by name
        // afterwards. Without it a second configured connection would find no default and the
        // count would not stay at 1.
        access->objectKeys[L"DEFAULTCONFIGCONNECTION"] = 900;
    }
};

// Handed to the model's Reset as the kind of application. With this kind the trace speaks of "the
// XML file"; the insert test resets with 1 and expects "the app_con_*.vqt file" instead.
constexpr int XmlApplication = 0;

// One complete run of the engine for a test: real model and controller over a recorded repository,
// with a listed access and a scripted view. A test fills in application lines and answers, calls a
// step, then reads the model, the questions, the log or the recorded SQL. Tests build a new one
// for each independent case, as mappings and log lines stay in it from call to call.
struct Resolution {
    explicit Resolution(const RdbmsForm& form = Dao::Testing::SqlServerForm)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        model.Reset(true, XmlApplication);
        controller.SetView(&view);
        // Needed besides the constructor argument, because the override of
        // CreateDefaultConfigConnection uses the members of ListedAccess itself.
        controller.access = &access;
        // The options follow the form's database, so they are set up here once and a test changes
        // single values afterwards.
        Deployment::InitialiseDeploymentOptions(controller.Options(), form.rdbmsType, false);
        // Points at the controller's own options, so a change made later through Options() also
        // holds for statements run by Execute.
        context.Options = &controller.Options();
    }

    // Adds a connection line of the application under its old key. The database type matters for
    // the search by name: see the expected SQL for 0 and for -1 in the look-up test.
    void Connection(int key, const std::wstring& letter, const std::wstring& name, int databaseType)
    {
        model.ConnectionLines[key] = {L"", key, letter, name, databaseType};
    }
    // Adds a target line. Without a connection key the target stands alone and is searched for by
    // name only. The default database type 2 is the one traced as "SQL Server".
    void Target(int key, const std::wstring& name, std::optional<int> connectionKey, int databaseType = 2)
    {
        Deployment::TargetLineRecord& target = model.TargetLines[key];
        target.TargetKey = key;
        target.TargetName = name;
        target.DatabaseType = databaseType;
        target.Database = L"sales_db";
        target.Schema = L"dbo";
        target.TargetAttributes = L"Owner~=3;dbo;";
        // Connection() has to be called first for this key, as at() throws std::out_of_range
        // otherwise. The target then points at the stored line and does not own it.
        if (connectionKey)
            target.Connection = &model.ConnectionLines.at(*connectionKey);
    }
    // Connection rows answered to the look-ups that contain `pattern`.
    void ConnectionRows(const std::wstring& pattern,
                        const std::vector<std::map<std::wstring, std::optional<std::wstring>>>& rows)
    {
        repository.r.AnswerNamed<Dao::DbcConnectTableRow>(pattern, rows);
    }
    // Every other look-up of connections, jobs and parameters finds nothing
    // (rules given before this call come first).
    void NothingElse()
    {
        // An empty list of rows is an answer too: the look-up runs and finds nothing. The patterns
        // are the beginnings of the statements, so they catch whatever a more specific rule has
        // not answered already.
        repository.r.AnswerNamed<Dao::DbcConnectTableRow>(L"SELECT dc_obj_key", {});
        repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"SELECT wjc_job_key", {});
        repository.r.Answer<Dao::DssParameterTableRow>(L"SELECT dss_parameter_name", {});
        repository.r.ChangesTouchARow();
    }
    // Compares whole lines. A part of a message does not match, and neither does one that differs
    // in a single space.
    bool Traced(const std::wstring& text) const
    {
        return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
    }
    int NewKey(int key) const
    {
        // A start value that no test expects, so a key which FindNewKey leaves unwritten shows as
        // a mismatch and cannot pass for a real 0.
        int newKey = -5;
        model.FindNewKey(key, &newKey);
        return newKey;
    }
    // Runs the statement's passes as the execution does.
    std::wstring Execute(const std::wstring& statement)
    {
        // Both records are emptied first, so what is read afterwards belongs to this statement.
        // The trace log, the questions and the model's mappings are kept, and several tests build
        // on that.
        access.lookups.clear();
        repository.r.sql.ClearLog();
        controller.ExecuteSqlOnRdbms(statement, context);
        const auto statements = repository.r.sql.Statements();
        // The passes may issue look-ups before the statement itself, so the last one recorded is
        // taken. "(dropped)" is returned only when no SQL at all was recorded.
        return statements.empty() ? L"(dropped)" : statements.back();
    }

    // Prints the recorded SQL when the test has failed. The check for uncaught exceptions is
    // needed as well: while an exception leaves the test body, this destructor runs before the
    // framework has recorded a failure. In the loops over the forms, a failure in one form makes
    // the later ones print too.
    ~Resolution()
    {
        if (::testing::Test::HasFailure() || std::uncaught_exceptions() > 0)
            for (const std::wstring& statement : repository.r.sql.Statements())
                std::wcerr << L"SQL: " << statement << L"\n";
    }

    // The order of the members matters. They are constructed from top to bottom and destroyed in
    // reverse, and the controller is given the addresses of the model, access, log, types and
    // cancel flag, as the access is of the repository. Moving the controller above them would let
    // it outlive what it points to.
    RecordedRepository repository;
    ListedAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    AnsweringView view;
    std::atomic<bool> cancel{false};
    ResolvingController controller;
    Deployment::DeploymentCounts counters;
    // Passed to each Execute. The constructor sets its options; the template test also sets
    // ObjectName, which then heads the messages shown to the user.
    Deployment::DeployerController::ExecuteContext context;
};

// Each statement from its FROM on (the column lists are the row types').
std::vector<std::wstring> FromClauses(const std::vector<std::wstring>& statements)
{
    std::vector<std::wstring> clauses;
    for (const std::wstring& statement : statements) {
        // rfind with position 0 tests for a leading SELECT. Updates and inserts stay whole, as
        // does a SELECT without a FROM; "SELECT a, b\nFROM t" becomes "FROM t".
        const std::size_t from = statement.rfind(L"SELECT ", 0) == 0 ? statement.find(L"FROM ") : std::wstring::npos;
        clauses.push_back(from == std::wstring::npos ? statement : statement.substr(from));
    }
    return clauses;
}

// The target key column and value an insert names: Oracle draws it from its
// sequence, Teradata lets the identity column make it.
std::wstring TargetKeyColumn(const RdbmsForm& form)
{
    // Has to agree with TargetKeyValue: for types 5 and 4 both add an entry in front, for the
    // others both add nothing. A change to one alone would leave the expected insert with unequal
    // numbers of columns and values.
    return form.rdbmsType == 5 || form.rdbmsType == 4 ? L"dt_target_key, " : L"";
}
std::wstring TargetKeyValue(const RdbmsForm& form)
{
    return form.rdbmsType == 5 ? L"vq_dbc_target_seq.nextval, " : form.rdbmsType == 4 ? L"NULL, " : L"";
}

// Runs the step and returns the message of a DeploymentError, or "(no error)", so that one
// comparison covers both whether it failed and why. Exceptions of other types pass through and
// fail the test. The code is written only when an error is caught, which is why callers start it
// at 0.
std::string ErrorOf(const std::function<void()>& step, int* code = nullptr)
{
    try {
        step();
    } catch (const DeploymentError& error) {
        if (code)
            *code = error.Code();
        return error.what();
    }
    return "(no error)";
}

// ------------------------------------------------------------ connections

TEST(ConnectionResolutionRecorded, AConnectionAbsentFromTheApplicationIsClearedOrEndsTheRun)
{
    Resolution cleared;
    // Key 7 has no connection line in the model, which is what leads to the question. The view's
    // standing answer is Yes.
    cleared.controller.AppResolveConnection(7);
    ASSERT_EQ(cleared.view.questions.size(), 1u);
    EXPECT_EQ(cleared.view.questions[0],
              L"clear: The application has been created without a connection that an "
              L"object is using. Clear the connection and proceed?");
    // Clearing is remembered as an ordinary entry of type 11 with an empty name and the new key 0.
    const auto entry = cleared.model.FindApplicationObject(7);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->TypeKey, 11);
    EXPECT_EQ(entry->Name, L"");
    EXPECT_EQ(entry->NewKey, 0);

    Resolution refused;
    refused.view.clearConnection = YesNoResult::No;
    int code = 0;
    EXPECT_EQ(
        ErrorOf([&] { refused.controller.AppResolveConnection(7); }, &code),
        "Deployment error: Import cancelled: An object is using a connection that is absent from the application");
    EXPECT_EQ(code, 1);
}

TEST(ConnectionResolutionRecorded, AConnectionOfTheSameNameIsLookedUpInEachFormWithoutAQuestion)
{
    for (const RdbmsForm* form : AllForms) {
        SCOPED_TRACE(form->name);
        Resolution run(*form);
        // The two connections take different searches. Sales, with database type 0, is expected to
        // be limited to the form's own rdbmsType and to the types D, O and M; O'Hare, with -1, is
        // searched for by name alone.
        run.Connection(3, L"O", L"Sales", 0);
        run.Connection(4, L"D", L"O'Hare", -1);
        run.ConnectionRows(L"UPPER('Sales')", {{{L"dc_obj_key", L"31"}, {L"dc_name", L"SALES"}, {L"dc_type", L"O"}}});
        // The pattern holds the doubled quote, so this row is found only if the name was escaped
        // on its way into the statement.
        run.ConnectionRows(L"UPPER('O''Hare')",
                           {{{L"dc_obj_key", L"32"}, {L"dc_name", L"o'hare"}, {L"dc_type", L"D"}}});
        // Drops whatever was recorded so far, so that the list compared below holds the two
        // look-ups and nothing else.
        run.repository.r.sql.ClearLog();
        run.controller.AppResolveConnection(3);
        run.controller.AppResolveConnection(4);
        EXPECT_TRUE(run.view.questions.empty());
        EXPECT_EQ(run.NewKey(3), 31);
        EXPECT_EQ(run.NewKey(4), 32);
        // The entry takes the spelling of the repository's row, not that of the application:
        // O'Hare becomes o'hare.
        EXPECT_EQ(run.model.FindApplicationObject(4)->Name, L"o'hare");
        const std::wstring p = form->prefix;
        const std::wstring t = form->terminator;
        EXPECT_THAT(
            FromClauses(run.repository.r.sql.Statements()),
            ElementsAre(L"FROM " + p + L"vq_dbc_connect\nWHERE UPPER(dc_name) = UPPER('Sales')\nAND dc_db_type_ind = " +
                            std::to_wstring(form->rdbmsType) +
                            L"\nAND (dc_type = 'D' OR dc_type = 'O' OR dc_type = 'M')" + t,
                        L"FROM " + p + L"vq_dbc_connect\nWHERE UPPER(dc_name) = UPPER('O''Hare')" + t));
    }
}

TEST(ConnectionResolutionRecorded, TheListsOfConnectionsOfferedAreReadInEachForm)
{
    for (const RdbmsForm* form : AllForms) {
        SCOPED_TRACE(form->name);
        Resolution run(*form);
        // With this off the controller goes straight to the question. No search by name appears
        // among the expected statements, although both connections have a name.
        run.controller.Options().UseExistingConnections.Value = false;
        run.Connection(3, L"O", L"Sales", 0);
        run.Connection(4, L"Z", L"Lake", 0);
        // The letter of the application's connection decides which list is offered: O gets the D,
        // M and O connections, Z the Z connections.
        run.ConnectionRows(L"dc_type IN ('D','M','O')", {{{L"dc_obj_key", L"31"}, {L"dc_name", L"Src"}},
                                                         {{L"dc_obj_key", L"32"}, {L"dc_name", L"Tgt"}}});
        run.ConnectionRows(L"dc_type IN ('Z')", {{{L"dc_obj_key", L"40"}, {L"dc_name", L"Conf"}}});
        run.view.existingConnection = {PromptResult::Accepted, KeyAndName{32, L"Tgt"}};
        run.view.configuredConnection = {PromptResult::Accepted, KeyAndName{40, L"Conf"}};
        run.repository.r.sql.ClearLog();
        run.controller.AppResolveConnection(3);
        // Checked between the two calls, because the second question replaces the offered list.
        EXPECT_EQ(run.view.offeredConnections, (std::vector<KeyAndName>{{31, L"Src"}, {32, L"Tgt"}}));
        run.controller.AppResolveConnection(4);
        EXPECT_EQ(run.view.offeredConnections, (std::vector<KeyAndName>{{40, L"Conf"}}));
        EXPECT_THAT(run.view.questions, ElementsAre(L"existing connection", L"configured connection"));
        EXPECT_EQ(run.NewKey(3), 32);
        EXPECT_EQ(run.NewKey(4), 40);
        const std::wstring p = form->prefix;
        const std::wstring t = form->terminator;
        // Three statements for two connections: the Z list is read once ordered by name and once
        // without an order. The one rule for dc_type IN ('Z') answers both.
        EXPECT_THAT(FromClauses(run.repository.r.sql.Statements()),
                    ElementsAre(L"FROM " + p + L"vq_dbc_connect\nWHERE dc_type IN ('D','M','O')" + t,
                                L"FROM " + p + L"vq_dbc_connect\nWHERE dc_type IN ('Z')\nORDER BY dc_name" + t,
                                L"FROM " + p + L"vq_dbc_connect\nWHERE dc_type IN ('Z')" + t));
    }
}

TEST(ConnectionResolutionRecorded, ConfiguredConnectionsFallBackOnOneDefaultConfiguredConnection)
{
    // The namesake in the destination is an ODBC connection.
    Resolution namesake;
    namesake.Connection(4, L"Z", L"Lake", -1);
    // The name matches but the type is O where the application has Z, so the row is not used. The
    // expected key is 900, that of the default, and not 31.
    namesake.ConnectionRows(L"UPPER('Lake')", {{{L"dc_obj_key", L"31"}, {L"dc_name", L"Lake"}, {L"dc_type", L"O"}}});
    namesake.controller.AppResolveConnection(4);
    EXPECT_EQ(namesake.NewKey(4), 900);
    EXPECT_EQ(namesake.model.FindApplicationObject(4)->Name, L"DefaultConfigConnection");
    EXPECT_EQ(namesake.controller.defaultConnectionsMade, 1);
    EXPECT_THAT(namesake.view.Progress(),
                ElementsAre(L"an object in the application is referring to a connection in Data warehouse but it not "
                            L"of type configured connection so creating a default configured connection and "
                            L"associating it to object"));

    // No configured connection at all, two configured connections in the
    // application: the default is made once.
    Resolution none;
    none.Connection(4, L"Z", L"Lake", -1);
    none.Connection(5, L"Z", L"Pond", -1);
    none.NothingElse();
    none.controller.AppResolveConnection(4);
    // The first call makes the default and enters its name in objectKeys; the second finds it
    // there. Hence one creation, but the same key 900 for both connections.
    none.controller.AppResolveConnection(5);
    EXPECT_EQ(none.controller.defaultConnectionsMade, 1);
    EXPECT_EQ(none.NewKey(4), 900);
    EXPECT_EQ(none.NewKey(5), 900);
    EXPECT_TRUE(none.view.questions.empty());
    // The progress message comes once for each connection, even though the default is made once.
    EXPECT_EQ(none.view.Progress().size(), 2u);

    // A cancelled choice of a configured connection takes the default too.
    Resolution cancelled;
    // A default that already exists under the key 77, so a fall-back must take it and make none.
    // The count of 0 further down confirms this.
    cancelled.access.objectKeys[L"DEFAULTCONFIGCONNECTION"] = 77;
    cancelled.Connection(4, L"Z", L"Lake", -1);
    // Given before NothingElse so that it wins for the list, while the search for the name Lake
    // still finds nothing. That combination is what brings up the question.
    cancelled.ConnectionRows(L"dc_type IN ('Z')", {{{L"dc_obj_key", L"40"}, {L"dc_name", L"Conf"}}});
    cancelled.NothingElse();
    cancelled.controller.AppResolveConnection(4);
    EXPECT_THAT(cancelled.view.questions, ElementsAre(L"configured connection"));
    EXPECT_EQ(cancelled.NewKey(4), 77);
    EXPECT_EQ(cancelled.controller.defaultConnectionsMade, 0);
}

TEST(ConnectionResolutionRecorded, AFoundKeyOfZeroCountsAsNotFoundAndACancelledChoiceEndsTheRun)
{
    Resolution run;
    run.Connection(3, L"D", L"Sales", 2);
    // A row is found, yet its key is 0. The controller must go on to ask rather than map to 0, and
    // the view's standing cancel then ends the run with code 1.
    run.ConnectionRows(L"UPPER('Sales')", {{{L"dc_obj_key", L"0"}, {L"dc_name", L"Sales"}, {L"dc_type", L"D"}}});
    run.NothingElse();
    int code = 0;
    EXPECT_EQ(ErrorOf([&] { run.controller.AppResolveConnection(3); }, &code),
              "Deployment error: Import cancelled: User cancelled prompt to choose an existing connection dialog");
    EXPECT_EQ(code, 1);
    EXPECT_THAT(run.view.questions, ElementsAre(L"existing connection"));

    Resolution twice;
    twice.Connection(3, L"D", L"Sales", -1);
    // Two connections of the same name, keys 5 and 6. The read of a single row refuses them, so
    // neither is picked; the try block is used because the error is checked as a
    // std::runtime_error and by part of its text.
    twice.ConnectionRows(L"UPPER('Sales')", {{{L"dc_obj_key", L"5"}}, {{L"dc_obj_key", L"6"}}});
    try {
        twice.controller.AppResolveConnection(3);
        // Reached only when no exception came, which would mean that one of the two rows was
        // silently chosen.
        ADD_FAILURE() << "two rows were taken";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("(RowSet had more than one row)"));
    }
}

// ------------------------------------------------------------ schedulers

TEST(ConnectionResolutionRecorded, AChosenSchedulerStandsForTheApplicationsFromThenOn)
{
    Resolution run;
    run.access.schedulers = {SchedulerStatus{L"Running", L"UNIX_PROD"}};
    run.view.scheduler = {Deployment::AnswerCode(PromptResult::Accepted), L"UNIX_PROD"};
    run.controller.ChooseScheduler(L"LOAD_SALES", L"UNIX_DEV");
    EXPECT_THAT(run.view.questions, ElementsAre(L"scheduler: LOAD_SALES/UNIX_DEV"));
    // An ASSERT and not an EXPECT, as the next line dereferences the pointer.
    ASSERT_NE(run.model.FindSchedulerMapping(L"UNIX_DEV"), nullptr);
    EXPECT_EQ(*run.model.FindSchedulerMapping(L"UNIX_DEV"), L"UNIX_PROD");

    // Another job and scheduler name, so the mapping kept for UNIX_DEV has no part in this
    // question.
    run.view.scheduler = {Deployment::AnswerCode(PromptResult::Cancelled), L""};
    EXPECT_EQ(ErrorOf([&] { run.controller.ChooseScheduler(L"J", L"S"); }),
              "Deployment error: Import cancelled: User cancelled prompt to choose an existing scheduler dialog");
}

// ------------------------------------------------------------ targets

TEST(ConnectionResolutionRecorded, TargetsAreFoundByNameWithTheirConnectionOrAlone)
{
    Resolution run;
    // The type of the object that uses the target decides the kind of search: type 28 is searched
    // for among tables, type 18 is not.
    run.model.AddApplicationObject(60, 28, L"hub_customer");
    run.model.AddApplicationObject(61, 18, L"view_customer");
    run.Connection(3, L"D", L"Sales", 0);
    run.Target(12, L"Stage", 3);
    run.Target(13, L"Lone", std::nullopt, 5);
    run.access.targetKeys[L"Sales/Stage"] = 120;
    run.access.targetKeys[L"/Lone"] = 130;
    run.controller.ResolveTarget(12, 60);
    run.controller.ResolveTarget(13, 61);
    // Reads as search, names, database type and table flag: target 12 goes through its connection
    // with type 2 for a table object, target 13 by name alone with type 5.
    EXPECT_THAT(run.access.lookups, ElementsAre(L"connection target Sales/Stage 2 tables", L"target Lone 5"));
    EXPECT_EQ(run.model.FindTargetKeyMapping(12), std::optional<int>(120));
    EXPECT_EQ(run.model.FindTargetKeyMapping(13), std::optional<int>(130));
    EXPECT_TRUE(run.view.questions.empty());
    // The trace is the support staff's view of the decision, so its wording is pinned along with
    // the keys.
    EXPECT_TRUE(run.Traced(L"The target key [12] is listed in the XML file."));
    EXPECT_TRUE(run.Traced(L"The target key [12] is within the connection [3][Sales]."));
    EXPECT_TRUE(run.Traced(L"The database type for target [12] is [SQL Server]"));
    EXPECT_TRUE(run.Traced(L"Even though the target key [13] is in the XML file, its connection is not."));
    EXPECT_TRUE(
        run.Traced(L"App_Map_Connections is enabled and App_Map_Targets is enabled. Using CVqlMetaCom to "
                   L"find a target with the name [Lone] (no connection info is present)"));
    EXPECT_TRUE(
        run.Traced(L"A target was found with the name [Lone] and the PK [130]. Saving the PK [130] with the "
                   L"old PK [13]."));
}

TEST(ConnectionResolutionRecorded, WithoutMappingTheUserIsAskedEvenWhenTheNameExists)
{
    Resolution run;
    // Turned off while a matching target exists below under the key 120. Had the name been
    // searched for, the mapping would be 120 and not the 121 that the user gives.
    run.controller.Options().MapTargets.Value = false;
    run.model.AddApplicationObject(60, 6, L"dim_customer");
    run.Connection(3, L"D", L"Sales", 2);
    run.Target(12, L"Stage", 3);
    run.access.targetKeys[L"Sales/Stage"] = 120;
    run.view.newTarget = {DetailsResult::UseExisting, 121, -1, L"", L"Stage", L""};
    run.controller.ResolveTarget(12, 60);
    EXPECT_THAT(run.view.questions, ElementsAre(L"new target: Stage"));
    // The list for the dialog is the one access made. It keeps connections without targets, and no
    // search by name is noted.
    EXPECT_THAT(run.access.lookups, ElementsAre(L"list tables with empty connections"));
    EXPECT_EQ(run.model.FindTargetKeyMapping(12), std::optional<int>(121));
    EXPECT_TRUE(
        run.Traced(L"App_Map_Connections is enabled. App_Map_Targets is disabled. Target info was supplied in "
                   L"the XML file, therefore asking the user what to do with it."));
}

TEST(ConnectionResolutionRecorded, ANewTargetIsInsertedIntoTheChosenConnectionInEachForm)
{
    for (const RdbmsForm* form : AllForms) {
        SCOPED_TRACE(form->name);
        Resolution run(*form);
        // Changes the kind of application before any object or target is added; the trace at the
        // end names the other source file for it.
        run.model.Reset(true, 1);
        run.controller.Options().MapTargets.Value = false;
        run.model.AddApplicationObject(60, 5, L"fact_sales");
        run.Target(12, L"Stage", std::nullopt);
        // AddNew with the connection key 8. The insert must take this key and the name Stage_New
        // from the answer, while database, schema and attributes come from the application's
        // target.
        run.view.newTarget = {DetailsResult::AddNew, -1, 8, L"Warehouse", L"", L"Stage_New"};
        // Answers the SELECT that fetches the key after the insert. The rule is anchored at the
        // start of the statement, so the INSERT itself does not match it.
        run.repository.r.sql.When(L"^SELECT ", Stand::RecordedSql::Match::Regex)
            .Column(L"value", "integer")
            .Row({L"88"});
        run.repository.r.sql.ClearLog();
        run.controller.ResolveTarget(12, 60);
        EXPECT_EQ(run.model.FindTargetKeyMapping(12), std::optional<int>(88));
        const auto statements = run.repository.r.sql.Statements();
        // The insert and the read of its key. Only the first is compared as text, since the way of
        // reading the key is not the subject here.
        ASSERT_EQ(statements.size(), 2u);
        EXPECT_EQ(statements[0], L"INSERT INTO " + std::wstring(form->prefix) + L"vq_dbc_target (" +
                                     TargetKeyColumn(*form) +
                                     L"dt_connect_key, dt_name, \n    dt_database, \n    dt_schema, \n    dt_work_url, "
                                     L"\n    dt_work_dir, \n    dt_tgt_attributes) VALUES (" +
                                     TargetKeyValue(*form) +
                                     L"8, 'Stage_New', \n    'sales_db', \n    'dbo', \n    '', \n    '', \n    "
                                     L"'Owner~=3;dbo;')" +
                                     form->terminator);
        EXPECT_TRUE(run.Traced(L"The target key [12] is listed in the app_con_*.vqt file."));
        EXPECT_TRUE(
            run.Traced(L"The RDBMS assigned the key [88] for the new target [Stage_New]. Saving the PK [88] "
                       L"with the old PK [12]."));
    }
}

TEST(ConnectionResolutionRecorded, TargetQuestionsAndTheirFailures)
{
    Resolution noConnection;
    noConnection.model.AddApplicationObject(60, 5, L"fact_sales");
    noConnection.Target(12, L"Stage", std::nullopt);
    // The connection key 0 stands for a connection that does not exist. The run has to end before
    // any SQL is issued, as the empty list of statements shows.
    noConnection.view.newTarget = {DetailsResult::AddNew, -1, 0, L"Nowhere", L"", L"Stage_New"};
    noConnection.repository.r.sql.ClearLog();
    EXPECT_EQ(ErrorOf([&] { noConnection.controller.ResolveTarget(12, 60); }),
              "Deployment error: Import cancelled: Cannot add a target named \"Stage_New\" to a connection named "
              "\"Nowhere\" because no such connection exists.");
    EXPECT_TRUE(noConnection.repository.r.sql.Statements().empty());

    Resolution cancelled;
    cancelled.model.AddApplicationObject(60, 5, L"fact_sales");
    // No answer is scripted for the new target, so the view returns its default, which counts as a
    // cancel.
    cancelled.Target(12, L"Stage", std::nullopt);
    EXPECT_EQ(ErrorOf([&] { cancelled.controller.ResolveTarget(12, 60); }),
              "Deployment error: Import cancelled: User cancelled prompt to create a new target dialog");

    Resolution absent;
    absent.model.AddApplicationObject(60, 5, L"fact_sales");
    // Target 14 has no line in the application. There are no details to create it from, so the
    // user is asked for an existing target instead of a new one.
    EXPECT_EQ(ErrorOf([&] { absent.controller.ResolveTarget(14, 60); }),
              "Deployment error: Import cancelled: User cancelled prompt to choose an existing target dialog");
    EXPECT_TRUE(
        absent.Traced(L"Due to the target key [14] being absent, there is no connection information for this "
                      L"target"));
    absent.view.existingTarget = {PromptResult::Accepted, KeyAndName{140, L"Chosen"}};
    // The same run again: the cancelled attempt left no mapping behind, so the question comes once
    // more and is now answered with 140.
    absent.controller.ResolveTarget(14, 60);
    EXPECT_EQ(absent.model.FindTargetKeyMapping(14), std::optional<int>(140));

    int code = 0;
    // Target 14 is mapped by now, yet object 61 is unknown to the model and the call still fails,
    // with code 8 in place of the 1 used for cancelled imports.
    EXPECT_EQ(ErrorOf([&] { absent.controller.ResolveTarget(14, 61); }, &code),
              "Deployment error: Invalid import data: A target is referencing an object that was not deployed (object "
              "key 61)");
    EXPECT_EQ(code, 8);
}

// ------------------------------------------------------------ references

TEST(ConnectionResolutionRecorded, AConnectionReferenceKeepsTheStatementOnlyForAConnectionThisRunCreated)
{
    Resolution run;
    // Object 3 has a new key that is also registered as a new connection; object 4 only has the
    // new key 18. That registration alone decides whether the statement is kept.
    run.model.AddApplicationObject(3, 11, L"Created").NewKey = 17;
    run.model.AddNewConnection(17, L"Created");
    run.model.AddApplicationObject(4, 11, L"Mapped").NewKey = 18;
    // The name is matched without regard to case, and the blanks between it and the comma go with
    // the token: "created  , lt_x" becomes "17, lt_x".
    EXPECT_EQ(run.Execute(L"update vq_load_tab set lt_connect_key = _VQ&CONN_OBJKEY_created  , lt_x = 1"),
              L"update vq_load_tab set lt_connect_key = 17, lt_x = 1");
    EXPECT_EQ(run.Execute(L"update vq_load_tab set lt_connect_key = _VQ&CONN_OBJKEY_Mapped, lt_x = 1"), L"(dropped)");
    EXPECT_EQ(run.Execute(L"update vq_load_tab set lt_connect_key = _VQ&CONN_OBJKEY_Unknown, lt_x = 1"), L"(dropped)");
    EXPECT_TRUE(run.Traced(L"Connection key could not be found."));
    // The name ends at a comma. With none after it the name cannot be read and the statement is
    // dropped, even though the connection is known.
    EXPECT_EQ(run.Execute(L"update vq_load_tab set lt_connect_key = _VQ&CONN_OBJKEY_Created"), L"(dropped)");
    EXPECT_TRUE(run.Traced(L"Connection name could not be parsed."));
}

TEST(ConnectionResolutionRecorded, EachTargetKeyIsAskedAboutOnceAndKeyZeroStaysZero)
{
    Resolution run;
    run.controller.Options().MapTargets.Value = false;
    run.model.AddApplicationObject(60, 5, L"fact_sales");
    run.Target(12, L"Stage", std::nullopt);
    run.view.newTarget = {DetailsResult::UseExisting, 121, -1, L"", L"Stage", L""};
    // The last number is the target and the one before it the object: object 60, target 12. In the
    // TGT tokens below the order is reversed.
    EXPECT_EQ(run.Execute(L"insert into vq_obj_table values (_VQ&SUB_1_60_12, 'a')"),
              L"insert into vq_obj_table values (121, 'a')");
    // The first statement stored the mapping 12 to 121, so this one is answered from the model;
    // the single question checked next proves it.
    EXPECT_EQ(run.Execute(L"insert into vq_obj_table values (_VQ&SUB_1_60_12, 'b')"),
              L"insert into vq_obj_table values (121, 'b')");
    EXPECT_THAT(run.view.questions, ElementsAre(L"new target: Stage"));
    // Key 0 stays 0, 12 takes its mapping, and 99, which was never mapped, becomes 0 without a
    // question.
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&TGT_0_60, _VQ&TGT_12_60, _VQ&TGT_99_60)"),
              L"insert into t values (0, 121, 0)");
    EXPECT_TRUE(run.Traced(L"Replaced _VQ&TGT_12_60 with 121"));
}

TEST(ConnectionResolutionRecorded, DatabaseProcedureScriptAndTableReferences)
{
    Resolution run;
    run.view.databases[L"old_db"] = L"new_db";
    // The token becomes a quoted literal, quotes included, as the statement itself has none around
    // it.
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_2_5_old_db, 1)"), L"insert into t values ('new_db', 1)");
    // Another number before the name but the same database, so the answer given to the first
    // statement is used again.
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_2_6_old_db, 2)"), L"insert into t values ('new_db', 2)");
    EXPECT_THAT(run.view.questions, ElementsAre(L"database: old_db"));
    // An answer holding a quote stays one text literal.
    run.view.databases[L"quoted"] = L"o'db";
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_2_5_quoted, 3)"), L"insert into t values ('o''db', 3)");
    // No entry for "other" in the view, so the default answer comes back and ends the run as a
    // cancel.
    EXPECT_EQ(ErrorOf([&] { run.Execute(L"insert into t values (_VQ&SUB_2_5_other, 1)"); }),
              "Deployment error: Import cancelled: User cancelled the prompt for database name dialog");

    // A procedure reference closed by ")" is left, and so is what follows it.
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_P_5, _VQ&SUB_S_6, 1)"), L"insert into t values (-1, -1, 1)");
    EXPECT_EQ(run.Execute(L"insert into t values (1, _VQ&SUB_P_5) where x in (_VQ&SUB_S_6)"),
              L"insert into t values (1, _VQ&SUB_P_5) where x in (_VQ&SUB_S_6)");

    run.access.objectKeys[L"FACT_SALES"] = 44;
    // The token carries only the old key 9; the table's name is taken from the quoted text later
    // in the statement and looked up, giving 44.
    EXPECT_EQ(run.Execute(L"insert into vq_index_header values (_VQ&SUB_T_9, 1, 2, 'fact_sales', 'x')"),
              L"insert into vq_index_header values (44, 1, 2, 'fact_sales', 'x')");
    // With the table emptied, the 44 expected next can come only from what was remembered for key
    // 9. It is kept by key and not by name, as the name is now 'gone'. Key 10 has nothing
    // remembered and becomes 0.
    run.access.objectKeys.clear();
    EXPECT_EQ(run.Execute(L"insert into vq_index_header values (_VQ&SUB_T_9, 1, 2, 'gone', 'x')"),
              L"insert into vq_index_header values (44, 1, 2, 'gone', 'x')");
    EXPECT_EQ(run.Execute(L"insert into vq_index_header values (_VQ&SUB_T_10, 'gone')"),
              L"insert into vq_index_header values (0, 'gone')");
}

TEST(ConnectionResolutionRecorded, WithoutConnectionsInTheRepositoryEveryConnectionReferenceIsZeroAndNotedOnce)
{
    Resolution run;
    // The number answered here decides the path. With 0 the references become zero without a
    // look-up or question; the second run below answers 3 and its reference is resolved.
    run.repository.r.AnswerInteger(L"oo_type_key = 11", {L"0"});
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_C_5, 1)"), L"insert into t values (0, 1)");
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_C_6)"), L"insert into t values (0)");
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_C_0, 1)"), L"insert into t values (0, 1)");
    // Three statements were run but the note is shown once. The ASSERT protects the index on the
    // next line.
    ASSERT_EQ(run.view.information.size(), 1u);
    EXPECT_EQ(run.view.information[0],
              std::vector<CString>{L"Some of the imported objects have connections that were unknown and therefore "
                                   L"not resolved.\n\nOnce the application has been loaded the connections for load "
                                   L"objects and scripts will need to be set."});
    EXPECT_TRUE(run.view.questions.empty());

    Resolution resolved;
    resolved.repository.r.AnswerInteger(L"oo_type_key = 11", {L"3"});
    resolved.Connection(5, L"O", L"Sales", -1);
    resolved.ConnectionRows(L"UPPER('Sales')", {{{L"dc_obj_key", L"31"}, {L"dc_name", L"Sales"}, {L"dc_type", L"O"}}});
    // Both occurrences of the same reference in one statement are replaced.
    EXPECT_EQ(resolved.Execute(L"insert into t values (_VQ&SUB_C_5, _VQ&SUB_C_5)"), L"insert into t values (31, 31)");
    EXPECT_TRUE(resolved.view.information.empty());
}

TEST(ConnectionResolutionRecorded, TemplateReferencesTakeTheDestinationKeyOrDropTheAssociation)
{
    Resolution run;
    run.context.ObjectName = L"load_sales";
    // Three cases for the statement below: template 4 has a name and a key, 5 has a name but no
    // object in the destination, and 6 has no name at all. The results are 404, NULL and NULL,
    // with a separate message for each of the last two.
    run.model.AddTemplateName(4, L"tpl_load");
    run.model.AddTemplateName(5, L"tpl_gone");
    run.access.objectKeys[L"TPL_LOAD"] = 404;
    EXPECT_EQ(run.Execute(L"insert into t values (_VQ&SUB_TKEY_4, _VQ&SUB_TKEY_5, _VQ&SUB_TKEY_6)"),
              L"insert into t values (404, NULL, NULL)");
    EXPECT_THAT(run.view.information,
                ElementsAre(std::vector<CString>{L"load_sales",
                                                 L"Template 'tpl_gone' could not be found in the "
                                                 L"destination, the association has been dropped"},
                            std::vector<CString>{L"load_sales", L"Template name could not be found."}));
}

TEST(ConnectionResolutionRecorded, HierarchyColumnsTakeTheKeyOfTheColumnOfTheDeployedObject)
{
    Resolution run;
    // The token names the old key 60; the column must be searched for under the new key 600.
    run.model.AddApplicationObject(60, 6, L"dim_customer").NewKey = 600;
    // A full row of 49 columns with the first three filled and the rest null. The third, 601, is
    // the key expected in the statement.
    std::vector<std::optional<std::wstring>> column(49);
    column[0] = L"600";
    column[1] = L"6";
    column[2] = L"601";
    // The specific rule has to come first, as the general one after it also matches this look-up
    // and answers with no rows.
    run.repository.r.Answer(L"UPPER('cust_code')", 49, {column});
    run.repository.r.Answer(L"_col_name", 49);
    // cust_code gives 601, the unknown column of object 60 gives 0, and so does the column of
    // object 61, which the model does not know.
    EXPECT_EQ(run.Execute(L"insert into vq_hie_link values (_VQ&HIE#60#cust_code#, _VQ&HIE#60#other#, _VQ&HIE#61#x#)"),
              L"insert into vq_hie_link values (601, 0, 0)");
    // Without the closing # the token is not recognised and stays as it is. It also adds no line
    // to the log, which is why the count below is 3 and not 4.
    EXPECT_EQ(run.Execute(L"insert into vq_hie_link values (_VQ&HIE#60#cust_code)"),
              L"insert into vq_hie_link values (_VQ&HIE#60#cust_code)");
    // The five diagnostic lines of each token go to the log whatever the
    // trace flag says.
    EXPECT_EQ(std::count_if(run.log.lines.begin(), run.log.lines.end(),
                            [](const CString& line) { return line.rfind(L"Hierarchy column token: ", 0) == 0; }),
              3);
}

TEST(ConnectionResolutionRecorded, SourceMappingParentsWithoutARememberedInsertBecomeZero)
{
    Resolution run;
    // The parent's name stands between the # signs. No insert for parent_tab was seen earlier in
    // this run, so its key becomes 0 and the statement still runs.
    EXPECT_EQ(run.Execute(L"insert into vq_source_mapping values (_VQ&SUB_M_3_#parent_tab#, 1)"),
              L"insert into vq_source_mapping values (0, 1)");
    EXPECT_TRUE(run.Traced(L"Source mapping parent parent_tab could not be mapped."));
    EXPECT_THROW(run.Execute(L"insert into vq_source_mapping values (_VQ&SUB_M_3_parent, 1)"), std::out_of_range);
}

// ------------------------------------------------------------ the first pass

TEST(ConnectionResolutionRecorded, TheFirstPassMapsOrCreatesTheApplicationsConnections)
{
    Resolution run;
    run.access.connections = {ConnectionTargetEntry{31, 2, 2, 0, false, false, L"Sales", L"<NoTarget>"}};
    run.model.AddApplicationObject(3, 11, L"Sales");
    run.model.AddApplicationObject(4, 11, L"Lake");
    const std::wstring head = L"_VQ&SQL_ _VQ&CONNECTION_ ";
    // The second argument is the position of the connection token. The head is 25 characters long
    // and its last 16 are "_VQ&CONNECTION_ ", so 25 - 16 = 9 is where that token starts. The name
    // sales finds the listed Sales whatever its case.
    run.controller.ResolveApplicationConnection(head + L"sales,O,IP,,,,,,,,,,,,,,,,,,,,,2", head.size() - 16);
    EXPECT_EQ(run.model.FindApplicationObject(3)->NewKey, 31);
    EXPECT_TRUE(
        run.Traced(L"App_Map_Connections is enabled and the connection [sales] was found in the repo. The "
                   L"existing key of [31] will be used."));

    // Created under a name the user gives, since the name is taken.
    run.access.objectKeys[L"LAKE"] = 7;
    run.view.freeNames = {L"Lake_2"};
    run.controller.ResolveApplicationConnection(head + L"Lake,O,IP,,,lake,LakeDsn,,,,,,,,,,,,,OdbcDsnArch~=2;64;,,,,8",
                                                head.size() - 16);
    EXPECT_THAT(run.view.questions, ElementsAre(L"new name for: Lake"));
    // Name from the user; type, attributes and database type from the fields of the application's
    // line.
    EXPECT_THAT(run.access.insertedConnections, ElementsAre(L"Lake_2|O|OdbcDsnArch~=2;64;|8"));
    // The entry of the original name Lake gets the new key, so references to Lake lead to the
    // connection created as Lake_2.
    EXPECT_EQ(run.model.FindApplicationObject(4)->NewKey, 501);
    EXPECT_TRUE(run.model.IsNewConnectionKey(501));

    // Asked when neither mapping nor creating is allowed.
    Resolution asked;
    // Both ways of deciding alone are turned off, which leaves the question. The view is told the
    // type in words: D is shown as Database and 5 as Oracle.
    asked.controller.Options().CreateNewConnections.Value = false;
    asked.controller.Options().UseExistingConnections.Value = false;
    asked.model.AddApplicationObject(3, 11, L"Src");
    asked.view.newConnection = {DetailsResult::UseExisting, 42, L""};
    asked.controller.ResolveApplicationConnection(head + L"Src,D,IP,,,,,,,,,,,,,,,,,,,,,5", head.size() - 16);
    EXPECT_THAT(asked.view.questions, ElementsAre(L"new connection: Src (Database, Oracle)"));
    EXPECT_EQ(asked.model.FindApplicationObject(3)->NewKey, 42);
    asked.view.newConnection = {DetailsResult::Cancelled, 0, L""};
    EXPECT_EQ(ErrorOf([&] {
                  asked.controller.ResolveApplicationConnection(head + L"Src,D,IP,,,,,,,,,,,,,,,,,,,,,5",
                                                                head.size() - 16);
              }),
              "Deployment error: Import cancelled: User cancelled prompt for create new connection dialog");
}

// ------------------------------------------------------------ renames

TEST(ConnectionResolutionRecorded, AnExistingJobMovesToTheFirstFreeNameWithItsDependenciesInOneTransaction)
{
    for (const RdbmsForm* form : AllForms) {
        SCOPED_TRACE(form->name);
        const std::wstring p = form->prefix;
        const std::wstring t = form->terminator;
        Resolution run(*form);
        // The closing quote in the pattern keeps LOAD_SALES from also answering for LOAD_SALES_1.
        // With three names taken, the search stops at LOAD_SALES_3.
        run.repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"UPPER('LOAD_SALES')", {{L"1"}});
        run.repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"UPPER('LOAD_SALES_1')", {{L"2"}});
        run.repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"UPPER('LOAD_SALES_2')", {{L"3"}});
        run.NothingElse();
        run.repository.r.sql.ClearLog();
        EXPECT_EQ(run.controller.RenameExistingJob(L"LOAD_SALES"), L"LOAD_SALES_3");
        const auto job = [&](const std::wstring& name) {
            return L"FROM " + p + L"vq_wrk_job_ctrl\nWHERE UPPER(wjc_name) = UPPER('" + name + L"')" + t;
        };
        // Four look-ups, then the job and the dependencies that name it as a child. Both updates
        // search for the old name, so neither depends on the other having run.
        EXPECT_THAT(FromClauses(run.repository.r.sql.Statements()),
                    ElementsAre(job(L"LOAD_SALES"), job(L"LOAD_SALES_1"), job(L"LOAD_SALES_2"), job(L"LOAD_SALES_3"),
                                L"UPDATE " + p +
                                    L"vq_wrk_job_ctrl SET     wjc_name = 'LOAD_SALES_3' WHERE UPPER(wjc_name) = "
                                    L"UPPER('LOAD_SALES')" +
                                    t,
                                L"UPDATE " + p +
                                    L"vq_wrk_job_dependency SET     wjd_child_job_name = 'LOAD_SALES_3' WHERE "
                                    L"UPPER(wjd_child_job_name) = UPPER('LOAD_SALES')" +
                                    t));
        std::vector<std::string> kinds;
        for (const auto& entry : run.repository.r.sql.Log())
            if (entry.kind == "commit" || entry.kind == "rollback" || entry.kind == "autocommit")
                kinds.push_back(entry.kind);
        // Autocommit is switched, one commit is made and autocommit is switched again. The exact
        // list rules out a rollback or a commit between the two updates.
        EXPECT_THAT(kinds, ElementsAre("autocommit", "commit", "autocommit"));
    }
}

TEST(ConnectionResolutionRecorded, JobAndParameterRenames)
{
    Resolution job;
    job.repository.r.Answer<Dao::WrkJobCtrlTableRow>(L"UPPER('LOAD_SALES')", {{L"1"}});
    job.NothingElse();
    EXPECT_EQ(job.controller.RenameExistingJob(L"LOAD_SALES"), L"LOAD_SALES_1");
    // No job has this name, so it comes back unchanged and without a suffix.
    EXPECT_EQ(job.controller.RenameExistingJob(L"LOAD_ORDERS"), L"LOAD_ORDERS");

    for (const RdbmsForm* form : AllForms) {
        SCOPED_TRACE(form->name);
        Resolution run(*form);
        run.repository.r.Answer<Dao::DssParameterTableRow>(L"UPPER('Batch_Date')", {{L"batch_date"}});
        run.NothingElse();
        run.repository.r.sql.ClearLog();
        // The stored name is batch_date, but the suffix is added to the spelling that was passed
        // in.
        EXPECT_EQ(run.controller.RenameExistingParameter(L"Batch_Date"), L"Batch_Date_1");
        EXPECT_EQ(run.controller.RenameExistingParameter(L"Unknown"), L"Unknown");
        const std::wstring p = form->prefix;
        const std::wstring t = form->terminator;
        const auto parameter = [&](const std::wstring& name) {
            return L"FROM " + p + L"dss_parameter\nWHERE UPPER(dss_parameter_name) = UPPER('" + name + L"')" + t;
        };
        // A parameter needs one update, as opposed to the two for a job. The unused name Unknown
        // costs a single look-up and no change.
        EXPECT_THAT(FromClauses(run.repository.r.sql.Statements()),
                    ElementsAre(parameter(L"Batch_Date"), parameter(L"Batch_Date_1"),
                                L"UPDATE " + p +
                                    L"dss_parameter SET     dss_parameter_name = 'Batch_Date_1' WHERE "
                                    L"UPPER(dss_parameter_name) = UPPER('Batch_Date')" +
                                    t,
                                parameter(L"Unknown")));
    }
}

TEST(ConnectionResolutionRecorded, ACancelledSourceMappingNameQuestionCarriesResultOne)
{
    Resolution run;
    // No answer is scripted for this question, so it counts as cancelled: the result is 1 and both
    // names are unset. A caller has to look at the result before it reads either name.
    const auto answer = run.controller.ResolveDuplicateNames({true, L"map"}, {false, L"m"});
    EXPECT_EQ(answer.Result, 1);
    EXPECT_FALSE(answer.Name.has_value());
    EXPECT_FALSE(answer.ShortName.has_value());
}

}  // namespace
}  // namespace Orvalin::KelCli::ConnectionResolutionTesting

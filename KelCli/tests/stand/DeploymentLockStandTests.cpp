// Deployments into one repository run one at a time, on the stand in each
// RDBMS form, in repositories the real `repository create` made: the
// statements of an application key their rows by the repository's latest
// key, so a deployment that ran while another stood still would attach its
// rows to the other's objects. Deployments started while one runs wait for
// it, saying so, and leave what deployments one after the other leave; a
// waiting one can be cancelled and has written nothing; a deployment killed
// while it holds the repository holds up the next one only until the
// requests it left running have ended; a second interrupt of a unit that
// waits ends it at once, and the next deployment counts what that left
// incomplete; a wait has a limit; a repository without the lock's table is
// refused until upgraded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelCli/Commands/Deployment/DeploymentTurn.h"
#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"
#include "tests/support/RememberedProcess.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using KelCommandTest::TypedSession;
using ::testing::HasSubstr;
using ::testing::Not;

const char* const WaitingText = "Waiting for another deployment into the metadata repository to end";
const char* const WaitingForRequestsText =
    "Waiting for the metadata repository to finish the requests of a deployment that has ended";

using KelTest::WaitUntil;

// Whether the program says it waits, for another deployment or as the text
// says (false when it ended first, or `instead` held first).
bool SaysItWaits(
    TypedSession& session, const char* text = WaitingText, const std::function<bool()>& instead = [] { return false; })
{
    bool said = false;
    WaitUntil([&] { return said || session.HasEnded() || instead() || (said = session.WaitFor(text, 100)); });
    return said;
}

// The schema of the form's repository tables in the stand database.
std::wstring SchemaOf(const StandForm& form)
{
    if (form.teradata)
        return form.database;
    return form.name == "Oracle" ? Stand::Stand().user : L"dbo";
}

// The prefix a statement on the form's data source gives a repository table.
std::wstring PrefixOf(const StandForm& form)
{
    return form.teradata ? form.database + L"." : L"";
}

// Where an application writes the table lock_gate, if anywhere: after its
// first table's object row, or after that table's own row (before its
// columns).
enum class GatePlace { None, AfterObject, AfterTable };

// A file-set application of three fact tables of three columns each,
// "<name>_t<n>" and "<name>_t<n>_c<m>" (the column key (firstKey + n) * 10
// + m), written as the modelling product writes it for the form, its rows
// keyed by the form's key expressions. A gated one writes the table
// lock_gate within its first table's rows: there it waits while the test
// holds the gate. A later version may delete some of the tables (its delete
// file names them, its data leaves them out).
class LockApplication {
public:
    LockApplication(const StandForm& form, const std::string& name, int firstKey, GatePlace gate, int version = 1,
                    const std::vector<int>& deleted = {})
        : m_name(name),
          m_version(version),
          m_folder(std::filesystem::path(KelTest::ScratchFolder()) / ("lock_" + name + "_" + std::to_string(version)))
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const bool oracle = form.name == "Oracle";
        const std::wstring next = form.teradata ? L"_VQ&OBJKEY_NEXT_, "
                                  : oracle      ? L"vq_obj_object_seq.nextval, "
                                                : L"IDENT_CURRENT('vq_obj_object')+1, ";
        const std::wstring current = form.teradata ? L"_VQ&OBJKEY_CURRENT_, "
                                     : oracle      ? L"vq_obj_object_seq.currval, "
                                                   : L"IDENT_CURRENT('vq_obj_object'), ";
        const std::wstring letter = form.teradata ? L"T" : oracle ? L"O" : L"S";
        const std::wstring number = Utf8ToUtf16(Upper());
        Write("id", {number, std::to_wstring(version), L"8610", L"Lock " + number, L"One at a time", letter, L"8.6.1.0",
                     L"8006001000"});
        std::vector<std::wstring> objects;
        std::vector<std::wstring> data;
        std::vector<std::wstring> deletes;
        for (int t = 1; t <= 3; ++t) {
            const std::wstring table = Utf8ToUtf16(name) + L"_t" + std::to_wstring(t);
            if (std::find(deleted.begin(), deleted.end(), t) != deleted.end()) {
                deletes.push_back(L"5;" + table);
                continue;
            }
            objects.push_back(L"5;" + std::to_wstring(firstKey + t) + L";" + table);
            // On SQL Server the keys are given under IDENTITY_INSERT.
            if (letter == L"S")
                data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object ON;");
            data.push_back(
                L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) VALUES "
                L"(" +
                next + L"'" + table + L"', 5, 'Y');");
            if (letter == L"S")
                data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_obj_object OFF;");
            const std::wstring gated = L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_lock_gate (x) VALUES (1) /* held */;";
            if (gate == GatePlace::AfterObject && t == 1)
                data.push_back(gated);
            data.push_back(L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_fact_tab (ft_obj_key, ft_table_name) VALUES (" +
                           current + L"'" + table + L"');");
            if (gate == GatePlace::AfterTable && t == 1)
                data.push_back(gated);
            if (letter == L"S")
                data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_fact_col ON;");
            for (int c = 1; c <= 3; ++c)
                data.push_back(
                    L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, "
                    L"fc_data_type, "
                    L"fc_order) VALUES (" +
                    current + std::to_wstring((firstKey + t) * 10 + c) + L", '" + table + L"_c" + std::to_wstring(c) +
                    L"', 'integer', " + std::to_wstring(c) + L");");
            if (letter == L"S")
                data.push_back(L"_VQ&SQL_ SET IDENTITY_INSERT vq_fact_col OFF;");
        }
        Write("obj", objects);
        Write("data", data);
        Write("del", deletes);
        for (const char* kind : {"ext", "con"})
            Write(kind, {});
    }
    ~LockApplication() { std::filesystem::remove_all(m_folder); }

    // `deployment deploy` of the application on the stand in the form,
    // metadata only, through the ODBC architecture given.
    std::vector<std::string> Arguments(const StandForm& form, const std::string& architecture = "64") const
    {
        std::vector<std::string> arguments{
            "deployment",         "deploy", "--app-dir",           m_folder.string() + "/",
            "--app-number",       Upper(),  "--app-version",       std::to_string(m_version),
            "--options-location", "xml",    "--options-file-name", Testing::MetadataOnlyOptions().string()};
        for (std::string& option : KelCommandTest::StandLogin(form))
            arguments.push_back(option == "64" ? architecture : option);
        return arguments;
    }

    // The same deployment as the command's options describe it.
    DeploymentOptionsDescription Description() const
    {
        DeploymentOptionsDescription options;
        options.AppNumber = Utf8ToUtf16(Upper());
        options.AppVersion = std::to_wstring(m_version);
        options.AppDirectory = m_folder.wstring() + L"/";
        options.OptionsLocation = OptionsLocationValue::Xml;
        options.OptionsFileName = Testing::MetadataOnlyOptions().wstring();
        return options;
    }

private:
    std::string Upper() const
    {
        std::string upper = m_name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }

    void Write(const std::string& kind, const std::vector<std::wstring>& lines) const
    {
        Testing::WriteApplicationFile(
            m_folder / ("app_" + kind + "_" + Upper() + "_" + std::to_string(m_version) + ".vqt"), lines);
    }

    std::string m_name;
    int m_version;
    std::filesystem::path m_folder;
};

// The locks of this test's own database in pg_locks, which lists those of
// every database of the cluster. The tests' databases are copies of one
// template, so that a repository table has the same oid in each of them: a
// wait for the table in another test's database would otherwise count too.
const std::wstring ThisDatabase = L"database = (SELECT oid FROM pg_database WHERE datname = current_database())";

// The table lock_gate of the form's schema, which a gated application writes:
// held, it stops that application there. Or a repository table of the form,
// held as a tool's or an administrator's open transaction holds it.
class Gate {
public:
    explicit Gate(const StandForm& form, const std::wstring& table = L"")
        : m_table(SchemaOf(form) + L"." + (table.empty() ? L"lock_gate" : table)), m_made(table.empty())
    {
        if (m_made)
            m_holder.Execute(L"CREATE TABLE " + m_table + L" (x integer)");
        SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    }
    ~Gate()
    {
        Release();
        SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        if (m_made)
            m_holder.Execute(L"DROP TABLE " + m_table);
    }

    void Hold() { m_holder.Execute(L"LOCK TABLE " + m_table + L" IN SHARE MODE"); }
    void Release() { SQLEndTran(SQL_HANDLE_DBC, m_holder.Handle(), SQL_ROLLBACK); }
    // How many sessions wait at the gate.
    int Waiting() const
    {
        return std::stoi(m_watch
                             .Scalar(L"SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND " + ThisDatabase +
                                     L" AND relation = '" + m_table + L"'::regclass")
                             .value_or(L"0"));
    }
    bool Waited() const { return Waiting() > 0; }

private:
    std::wstring m_table;
    bool m_made;
    Stand::OdbcConnection m_holder{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    Stand::OdbcConnection m_watch{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
};

// What the deployments left in the repository, by name: each object of the
// applications with its table row and the columns keyed to it, the
// applications' records and their objects, and the audit rows.
std::vector<std::wstring> RepositoryRows(const StandForm& form)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    const std::wstring p = PrefixOf(form);
    std::vector<std::wstring> rows;
    for (const std::wstring& query :
         {L"SELECT o.oo_name, t.ft_table_name, c.fc_col_name, c.fc_order FROM " + p + L"vq_obj_object o LEFT JOIN " +
              p + L"vq_fact_tab t ON t.ft_obj_key = o.oo_obj_key LEFT JOIN " + p +
              L"vq_fact_col c ON c.fc_obj_key = o.oo_obj_key WHERE o.oo_name LIKE 'lk%' ORDER BY 1, 2, 3",
          L"SELECT fc_col_name FROM " + p + L"vq_fact_col WHERE fc_col_name LIKE 'lk%' AND fc_obj_key NOT IN (SELECT " +
              L"oo_obj_key FROM " + p + L"vq_obj_object WHERE oo_name LIKE 'lk%') ORDER BY 1",
          L"SELECT a.ap_identifier, a.ap_version, a.ap_status, ao.ao_object, ao.ao_action FROM " + p +
              L"vq_app a LEFT JOIN " + p + L"vq_app_obj ao ON ao.ao_app_key = a.ap_app_key ORDER BY 1, 2, 4, 5",
          L"SELECT kaal_name, kaal_result_code, kaal_result_message FROM " + p +
              L"vq_kel_api_audit_log ORDER BY 1, 3"}) {
        rows.push_back(L"-- " + query.substr(0, 40));
        for (const Stand::Row& row : check.Query(query)) {
            std::wstring line;
            for (const auto& value : row)
                line += value.value_or(L"NULL") + L"|";
            rows.push_back(line);
        }
    }
    return rows;
}

void ExpectSucceeded(TypedSession& session)
{
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), HasSubstr("\nDeploying the application succeeded\n"));
}

void ExpectCancelled(TypedSession& session)
{
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
    EXPECT_THAT(session.Seen(), Not(HasSubstr("Deploying the application")));
}

TEST(DeploymentLockStand, DeploymentsAtOnceRunOneAfterTheOtherAndLeaveWhatDeploymentsInTurnLeave)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        const LockApplication first(form, "lka", 100, GatePlace::AfterObject);
        const LockApplication second(form, "lkb", 200, GatePlace::None);
        const LockApplication third(form, "lkc", 300, GatePlace::None);

        std::vector<std::wstring> inTurn;
        {
            const Stand::CreatedRepository created(form.dsn);
            const Gate gate(form);
            for (const LockApplication* application : {&first, &second}) {
                TypedSession session(application->Arguments(form));
                ExpectSucceeded(session);
            }
            inTurn = RepositoryRows(form);
        }

        const Stand::CreatedRepository created(form.dsn);
        Gate gate(form);
        gate.Hold();
        TypedSession running(first.Arguments(form));
        ASSERT_TRUE(WaitUntil([&] { return running.HasEnded() || gate.Waited(); }) && !running.HasEnded())
            << running.Seen();
        // Through the shared-memory server, whose connections the lock's
        // session is one more of.
        TypedSession waiting(second.Arguments(form, "32"));
        EXPECT_TRUE(SaysItWaits(waiting)) << waiting.Seen();
        {
            TypedSession typed(third.Arguments(form));
            TypedSession interrupted(third.Arguments(form));
            TypedSession terminated(third.Arguments(form));
            for (TypedSession* session : {&typed, &interrupted, &terminated})
                ASSERT_TRUE(SaysItWaits(*session)) << session->Seen();
            typed.Type("cancel");
            interrupted.Signal(SIGINT);
            terminated.Signal(SIGTERM);
            for (TypedSession* session : {&typed, &interrupted, &terminated})
                ExpectCancelled(*session);
        }
        gate.Release();
        ExpectSucceeded(running);
        ExpectSucceeded(waiting);
        // The cancelled ones wrote nothing: not even an audit row.
        EXPECT_EQ(RepositoryRows(form), inTurn);
    }
}

// Each object of the applications with its table row and columns, as
// "<object>|<table row>|<column>|": a row or column under another object
// than its own, or an object without its rows, shows.
std::vector<std::wstring> ObjectsWithTheirRows(const StandForm& form)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    const std::wstring p = PrefixOf(form);
    std::vector<std::wstring> rows;
    for (const Stand::Row& row :
         check.Query(L"SELECT o.oo_name, t.ft_table_name, c.fc_col_name FROM " + p + L"vq_obj_object o LEFT JOIN " + p +
                     L"vq_fact_tab t ON t.ft_obj_key = o.oo_obj_key LEFT JOIN " + p +
                     L"vq_fact_col c ON c.fc_obj_key = o.oo_obj_key WHERE o.oo_name LIKE 'lk%' ORDER BY 1, 2, 3"))
        rows.push_back(row.at(0).value_or(L"NULL") + L"|" + row.at(1).value_or(L"NULL") + L"|" +
                       row.at(2).value_or(L"NULL") + L"|");
    return rows;
}

// The rows of whole objects of an application: "<name>_t<n>" with its table
// row and its three columns, for each n given.
std::vector<std::wstring> WholeObjects(const std::wstring& name, std::initializer_list<int> tables)
{
    std::vector<std::wstring> rows;
    for (const int t : tables)
        for (int c = 1; c <= 3; ++c) {
            const std::wstring table = name + L"_t" + std::to_wstring(t);
            rows.push_back(table + L"|" + table + L"|" + table + L"_c" + std::to_wstring(c) + L"|");
        }
    return rows;
}

// The rows of the first list, then those of the second.
std::vector<std::wstring> Joined(std::vector<std::wstring> first, const std::vector<std::wstring>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The deployment started, and killed outright once it waits as `waits`
// tells, held up by another session.
void KillOnceItWaits(const std::vector<std::string>& arguments, const std::function<bool()>& waits)
{
    TypedSession killed(arguments);
    ASSERT_TRUE(WaitUntil([&] { return killed.HasEnded() || waits(); }) && !killed.HasEnded()) << killed.Seen();
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.WaitForEnd(), -1);
    EXPECT_EQ(killed.TermSignal(), SIGKILL);
}

// A deployment killed while its request waits on a lock another session
// holds on a repository table: its own lock goes with it at once, but the
// request runs on in the server. The next deployment takes the lock and
// then waits, saying so, until that request has ended, so that the request
// lands under the keys of its own deployment (SQL Server's rows read the
// latest object key when they run); then it runs. Without that wait the
// next deployment would start at once, and the killed one's rows would land
// under its latest object.
TEST(DeploymentLockStand, ADeploymentWaitsForTheRequestsThatAKilledOneLeftRunning)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        // Its object's row goes ahead of the rest of its unit (the identity
        // setting, the gate): its rows then wait, to read the latest key
        // when they run.
        const LockApplication killed(form, "lkk", 400, GatePlace::AfterObject);
        const LockApplication next(form, "lkn", 500, GatePlace::None);
        const Stand::CreatedRepository created(form.dsn);
        const Gate gate(form);
        Gate tables(form, L"vq_fact_tab");
        tables.Hold();
        ASSERT_NO_FATAL_FAILURE(KillOnceItWaits(killed.Arguments(form, "32"), [&] { return tables.Waited(); }));

        // Without the wait, the next deployment would go on to the held table
        // and wait there beside the killed one's request, its own object
        // written: letting go then shows where that request lands.
        TypedSession waiting(next.Arguments(form));
        const bool said = SaysItWaits(waiting, WaitingForRequestsText, [&] { return tables.Waiting() > 1; });
        tables.Release();
        EXPECT_TRUE(said) << waiting.Seen();
        ExpectSucceeded(waiting);
        // The request landed under its own object: whole, or (where the
        // unit's rows go in several requests, Teradata's) what of the unit
        // had gone, which the next deployment then reports as incomplete.
        std::vector<std::wstring> rows = ObjectsWithTheirRows(form);
        const auto killedEnd = std::partition_point(rows.begin(), rows.end(),
                                                    [](const std::wstring& row) { return row.starts_with(L"lkk_"); });
        const std::vector<std::wstring> killedRows(rows.begin(), killedEnd);
        EXPECT_EQ(std::vector<std::wstring>(killedEnd, rows.end()), WholeObjects(L"lkn", {1, 2, 3}));
        const std::vector<std::wstring> whole = WholeObjects(L"lkk", {1});
        if (killedRows == whole) {
            EXPECT_THAT(waiting.Seen(), Not(HasSubstr("Left incomplete")));
            continue;
        }
        EXPECT_THAT(killedRows,
                    ::testing::AnyOf(::testing::ElementsAre(L"lkk_t1|NULL|NULL|"),
                                     ::testing::ElementsAre(L"lkk_t1|lkk_t1|NULL|"), ::testing::IsSubsetOf(whole)));
        EXPECT_THAT(waiting.Seen(), HasSubstr("deployment that ended part-way: 1 (the object lkk_t1)"));
    }
}

// The markers of units left incomplete, as "<object>|<action>|".
std::vector<std::wstring> UnitMarkers(const StandForm& form)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    std::vector<std::wstring> markers;
    for (const Stand::Row& row : check.Query(L"SELECT ao_object, ao_action FROM " + PrefixOf(form) +
                                             L"vq_app_obj WHERE ao_action LIKE 'Incomplete%' ORDER BY 1, 2"))
        markers.push_back(row.at(0).value_or(L"NULL") + L"|" + row.at(1).value_or(L"NULL") + L"|");
    return markers;
}

// A column key of a form's repository taken by another session's row, not
// committed: an insert of that key waits until the session lets it go (its
// row rolled back), then goes on.
class HeldColumnKey {
public:
    HeldColumnKey(const StandForm& form, int key)
    {
        SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        m_holder.Execute(L"INSERT INTO " + SchemaOf(form) +
                         L".vq_fact_col (fc_obj_key, fc_col_key, fc_col_name) OVERRIDING SYSTEM VALUE VALUES (0, " +
                         std::to_wstring(key) + L", 'held')");
    }
    ~HeldColumnKey()
    {
        Release();
        SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    HeldColumnKey(const HeldColumnKey&) = delete;
    HeldColumnKey& operator=(const HeldColumnKey&) = delete;

    void Release() { SQLEndTran(SQL_HANDLE_DBC, m_holder.Handle(), SQL_ROLLBACK); }
    // Whether a session of the repository's database waits for a lock.
    bool Waited() const
    {
        return m_watch
                   .Scalar(
                       L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                       L"wait_event_type = 'Lock'")
                   .value_or(L"0") != L"0";
    }

private:
    Stand::OdbcConnection m_holder{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    Stand::OdbcConnection m_watch{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
};

// A deployment killed while the request of the last part of a unit waits for
// the key of the unit's last row, which another session holds: the request
// lands whole once the key is let go, after the program has ended, and with
// it the delete of the unit's marker. The next deployment finds the object
// whole and says nothing is incomplete. (On SQL Server the unit's last rows
// are followed by a session setting, which goes alone; on Teradata, whose
// rows here go one a request, the last row goes alone.)
TEST(DeploymentLockStand, ARequestThatCompletesItsUnitAfterAKillTakesItsMarkerWithIt)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        const LockApplication killed(form, "lkw", 950, GatePlace::None);
        const LockApplication next(form, "lkx", 960, GatePlace::None);
        const Stand::CreatedRepository created(form.dsn);
        HeldColumnKey lastColumn(form, 9513);
        ASSERT_NO_FATAL_FAILURE(KillOnceItWaits(killed.Arguments(form), [&] { return lastColumn.Waited(); }));

        TypedSession waiting(next.Arguments(form));
        const bool said = SaysItWaits(waiting, WaitingForRequestsText);
        lastColumn.Release();
        EXPECT_TRUE(said) << waiting.Seen();
        ExpectSucceeded(waiting);
        EXPECT_THAT(waiting.Seen(), Not(HasSubstr("Left incomplete")));
        EXPECT_THAT(UnitMarkers(form), ::testing::IsEmpty());
        EXPECT_EQ(ObjectsWithTheirRows(form), Joined(WholeObjects(L"lkw", {1}), WholeObjects(L"lkx", {1, 2, 3})));
    }
}

// An object a deployment that ended part-way left incomplete, which a later
// version of its application deletes: its marker goes with it, and no
// deployment asks for it to be deployed again.
TEST(DeploymentLockStand, AnIncompleteObjectThatIsDeletedTakesItsMarkerWithIt)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        const LockApplication first(form, "lkd", 970, GatePlace::AfterTable);
        const LockApplication second(form, "lkd", 970, GatePlace::None, 2, {1});
        const Stand::CreatedRepository created(form.dsn);
        Gate gate(form);
        gate.Hold();
        ASSERT_NO_FATAL_FAILURE(KillOnceItWaits(first.Arguments(form), [&] { return gate.Waited(); }));
        gate.Release();
        ASSERT_EQ(UnitMarkers(form), std::vector<std::wstring>{L"lkd_t1|Incomplete object|"});

        TypedSession deleting(second.Arguments(form));
        ExpectSucceeded(deleting);
        EXPECT_THAT(deleting.Seen(), Not(HasSubstr("Left incomplete")));
        EXPECT_THAT(UnitMarkers(form), ::testing::IsEmpty());
        EXPECT_EQ(ObjectsWithTheirRows(form), WholeObjects(L"lkd", {2, 3}));
    }
}

const char* const ShareWaitText =
    "Waiting for another session of the metadata repository to let go of vq_deploy_writers: ";

// Another session that asks for the writers' resource exclusively, and waits
// for it (up to two minutes) while sessions or requests of a deployment
// hold their shares: SQL Server's application lock of the session, the other
// forms' table lock in an open transaction.
class WritersTaken {
public:
    explicit WritersTaken(const StandForm& form)
        : m_sqlServer(!form.teradata && form.name != "Oracle"), m_table(SchemaOf(form) + L".vq_deploy_writers")
    {
        if (!m_sqlServer) {
            m_holder.Execute(L"SET lock_timeout = '120s'");
            SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                               0);
        }
        m_thread = std::thread([this] {
            try {
                if (m_sqlServer) {
                    m_held = m_holder.Scalar(
                                 L"SELECT public.sp_getapplock('vq_deploy_writers', 'Exclusive', "
                                 L"'Session', 120000)") == L"0";
                    return;
                }
                m_holder.Execute(L"LOCK TABLE " + m_table + L" IN EXCLUSIVE MODE");
                m_held = true;
            } catch (const std::exception&) {
            }
        });
    }
    ~WritersTaken() { Release(); }
    WritersTaken(const WritersTaken&) = delete;
    WritersTaken& operator=(const WritersTaken&) = delete;

    bool Held() const { return m_held; }
    // Whether it waits for the resource.
    bool Waiting() const
    {
        const std::wstring which =
            m_sqlServer ? std::wstring(L"locktype = 'advisory'") : L"relation = '" + m_table + L"'::regclass";
        return m_watch.Scalar(L"SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND " + ThisDatabase + L" AND " + which)
                   .value_or(L"0") != L"0";
    }
    // Lets go, once it has had the resource or given up.
    void Release()
    {
        if (!m_thread.joinable())
            return;
        m_thread.join();
        if (m_sqlServer) {
            if (m_held)
                m_holder.Scalar(L"SELECT public.sp_releaseapplock('vq_deploy_writers', 'Session')");
        } else {
            SQLEndTran(SQL_HANDLE_DBC, m_holder.Handle(), SQL_ROLLBACK);
            SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                               0);
        }
    }

private:
    bool m_sqlServer;
    std::wstring m_table;
    Stand::OdbcConnection m_holder{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    Stand::OdbcConnection m_watch{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    std::atomic<bool> m_held{false};
    std::thread m_thread;
};

// One interrupt while a unit that has sent part of itself waits on another
// session's lock: the program finishes the unit before it ends, and says so
// within about a second (the cancel's grace), with what a second interrupt
// would do. The second ends it at once, the unit incomplete; the
// deployments after it say so until one deploys that object again. The
// wait is the unit's next request behind another session's row lock, or its
// share of vq_deploy_writers, which another session took exclusively once
// the unit had begun: Oracle's request waits for it in the server,
// Teradata's is sent again after pauses, and the notice comes in a pause as
// in a request. (A SQL Server deployment's session holds its share from its
// first statement: no other session takes it meanwhile.)
TEST(DeploymentLockStand, ASecondInterruptIsAnInformedChoiceAndWhatItLeavesIncompleteIsCounted)
{
    const std::string notice =
        "Waiting for the repository to finish the object lki_t1 before cancelling; press Ctrl-C again to end at "
        "once, which may leave lki_t1 incomplete";
    // The cancel's grace (about a second), and ample time on a busy machine
    // for the program to show what it says; without the notice it says
    // nothing at all for as long as the wait lasts.
    constexpr int noticeWithinMs = 15000;
    struct Case {
        const char* name;
        bool share;
    };
    const Case cases[] = {{"behind a row lock", false}, {"for its share of vq_deploy_writers", true}};
    for (const StandForm& form : StandForms())
        for (const Case& c : cases) {
            if (c.share && form.name == "SQL Server")
                continue;
            SCOPED_TRACE(form.name + ", " + c.name);
            const LockApplication interrupted(form, "lki", 700, GatePlace::AfterObject);
            const LockApplication next(form, "lkj", 800, GatePlace::None);
            const Stand::CreatedRepository created(form.dsn);
            Gate gate(form);
            gate.Hold();
            TypedSession session(interrupted.Arguments(form));
            ASSERT_TRUE(WaitUntil([&] { return session.HasEnded() || gate.Waited(); }) && !session.HasEnded())
                << session.Seen();
            std::optional<WritersTaken> other;
            if (c.share) {
                // The other session waits for the gated request's share,
                // takes the resource once that request has gone, and keeps
                // it while the unit's next request asks for its own.
                other.emplace(form);
                EXPECT_TRUE(WaitUntil([&] { return other->Waiting(); })) << "the other waits for the gated request";
                gate.Release();
                EXPECT_TRUE(WaitUntil([&] { return other->Held(); }));
                EXPECT_TRUE(session.WaitFor(ShareWaitText)) << session.Seen();
            }
            session.Signal(SIGINT);
            const auto signalled = std::chrono::steady_clock::now();
            EXPECT_TRUE(session.WaitFor(notice, noticeWithinMs)) << "not told within " << noticeWithinMs << " ms:\n"
                                                                 << session.Seen();
            EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(noticeWithinMs));
            session.Signal(SIGINT);
            EXPECT_EQ(session.WaitForEnd(), -1) << session.Seen();
            EXPECT_EQ(session.TermSignal(), SIGINT);
            gate.Release();
            if (other) {
                other->Release();
                // What the next deployment says of it is as behind the row lock.
                EXPECT_EQ(UnitMarkers(form), std::vector<std::wstring>{L"lki_t1|Incomplete object|"});
                EXPECT_THAT(ObjectsWithTheirRows(form), ::testing::Contains(L"lki_t1|NULL|NULL|"));
                continue;
            }

            const std::string left =
                "Left incomplete in the metadata repository by a deployment that ended part-way: 1 "
                "(the object lki_t1). Deploying it again completes it.";
            TypedSession after(next.Arguments(form));
            ExpectSucceeded(after);
            EXPECT_THAT(after.Seen(), HasSubstr(left));
            EXPECT_THAT(ObjectsWithTheirRows(form), ::testing::Contains(L"lki_t1|NULL|NULL|"));

            TypedSession again(interrupted.Arguments(form));
            ExpectSucceeded(again);
            EXPECT_THAT(again.Seen(), Not(HasSubstr("Left incomplete")));
            EXPECT_EQ(ObjectsWithTheirRows(form),
                      Joined(WholeObjects(L"lki", {1, 2, 3}), WholeObjects(L"lkj", {1, 2, 3})));
        }
}

// The program's shared-memory server: its child of that name; 0 for none.
pid_t SharedMemoryServerOf(pid_t program)
{
    std::error_code error;
    for (std::filesystem::directory_iterator task("/proc/" + std::to_string(program) + "/task", error), last;
         !error && task != last; task.increment(error)) {
        std::ifstream children(task->path() / "children");
        for (pid_t child = 0; children >> child;) {
            std::ifstream name("/proc/" + std::to_string(child) + "/comm");
            std::string comm;
            if (std::getline(name, comm) && comm.starts_with("VqOdbcShmServer"))
                return child;
        }
    }
    return 0;
}

// Whether the process is stopped by a signal.
bool StoppedProcess(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// A deployment on the 32-bit architecture whose shared-memory server the
// stand driver holds (stopped) at a chosen call, after a chosen statement;
// the held server is killed when it goes, should the program have left it.
struct HeldServerDeployment {
    HeldServerDeployment(const StandForm& form, const LockApplication& application, const std::string& call,
                         const std::string& after)
        : session(application.Arguments(form, "32"), {{"KEL_STAND_HOLD_AT", call},
                                                      {"KEL_STAND_HOLD_AFTER", after},
                                                      {"KEL_STAND_HOLD_ONCE", (holds.path / "held").string()}})
    {}
    ~HeldServerDeployment()
    {
        // Only while the number is still the server's: once the program has
        // reaped it, the number may be another test's stopped server.
        if (server > 0 && StoppedProcess(server))
            KelTest::SignalRemembered(serverProcess, SIGKILL);
    }
    HeldServerDeployment(const HeldServerDeployment&) = delete;
    HeldServerDeployment& operator=(const HeldServerDeployment&) = delete;

    // Waits until the server is held; false when the program ended first.
    bool Held()
    {
        return WaitUntil([&] {
                   if (server == 0) {
                       server = SharedMemoryServerOf(session.Pid());
                       serverProcess = KelTest::Remember(server);
                   }
                   return session.HasEnded() || (server > 0 && StoppedProcess(server));
               }) &&
               !session.HasEnded();
    }

    KelCommandTest::BatchFolder holds;
    TypedSession session;
    pid_t server = 0;
    KelTest::RememberedProcess serverProcess;
};

// A deployment's server held at each call the deployment makes into it
// (the server stopped, as a debugger or a driver that never returns holds
// it), outside the units of the application's rows and inside one that has
// sent part of itself (its object's row, with the unit's marker, has gone;
// held at the request of that part itself too, once the server has written
// it), then one interrupt. Outside a unit the deployment ends as cancelled,
// the held server ended, nothing of the application's rows written. Inside,
// the unit is not cut: the program says within about a second that it waits
// for the object, and a second interrupt ends it at once, as the README
// says. Never silent, never a failure of a handle.
TEST(DeploymentLockStand, AServerHeldAtEachCallOutsideOrInsideAUnitEndsAsCancelledOrSaysItWaitsForTheUnit)
{
    const std::vector<StandForm> forms = StandForms();
    const auto oracle = std::find_if(forms.begin(), forms.end(), [](const StandForm& f) { return f.name == "Oracle"; });
    ASSERT_NE(oracle, forms.end());
    const StandForm form = *oracle;
    const char* const calls[] = {"SQLAllocHandle", "SQLExecDirectW", "SQLBindCol",        "SQLFetch",
                                 "SQLFreeHandle",  "SQLEndTran",     "SQLSetConnectAttrW"};
    const std::string notice =
        "Waiting for the repository to finish the object lkh_t1 before cancelling; press Ctrl-C again to end at "
        "once, which may leave lkh_t1 incomplete";
    // Bounds of a busy machine; the waits they bound are otherwise endless.
    constexpr int withinMs = 15000;
    for (const bool inside : {false, true})
        for (const char* call : calls) {
            SCOPED_TRACE(std::string(call) + (inside ? ", inside a unit partly written" : ", outside the units"));
            const LockApplication application(form, "lkh", 660, GatePlace::AfterObject);
            const Stand::CreatedRepository created(form.dsn);
            const Gate gate(form);
            // Outside: after the application's record, before the first
            // unit; inside: once the first part of lkh_t1 has run.
            HeldServerDeployment deployment(form, application, call,
                                            inside ? "'lkh_t1', 5, 'Y'" : "vq_app (ap_app_key");
            TypedSession& session = deployment.session;
            ASSERT_TRUE(deployment.Held()) << "never held:\n" << session.Seen();
            const std::size_t before = session.Consumed();
            session.Signal(SIGINT);
            const auto signalled = std::chrono::steady_clock::now();
            if (!inside) {
                EXPECT_TRUE(session.WaitFor("Operation has been cancelled", withinMs)) << session.Seen();
                const auto took = std::chrono::steady_clock::now() - signalled;
                EXPECT_LT(took, std::chrono::milliseconds(withinMs));
                std::cout << call << " outside: cancelled after "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
                EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
                EXPECT_TRUE(WaitUntil([&] {
                    return !std::filesystem::exists("/proc/" + std::to_string(deployment.server));
                })) << "the held server is left, or not reaped";
                EXPECT_THAT(ObjectsWithTheirRows(form), Not(::testing::Contains(HasSubstr(L"lkh_"))));
            } else {
                EXPECT_TRUE(session.WaitFor(notice, withinMs)) << session.Seen();
                const auto took = std::chrono::steady_clock::now() - signalled;
                EXPECT_LT(took, std::chrono::milliseconds(withinMs));
                std::cout << call << " inside: told after "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
                EXPECT_FALSE(session.HasEnded()) << "the unit was cut:\n" << session.Seen();
                EXPECT_TRUE(StoppedProcess(deployment.server)) << "the server of the unit was ended";
                EXPECT_THAT(session.Since(before), Not(HasSubstr("Operation has been cancelled")));
                session.Signal(SIGINT);
                EXPECT_EQ(session.WaitForEnd(), -1) << session.Seen();
                EXPECT_EQ(session.TermSignal(), SIGINT);
            }
            EXPECT_THAT(session.Since(before), Not(HasSubstr("SQL Statement handle")));
            EXPECT_THAT(session.Since(before), Not(HasSubstr("ReturnCode = -2")));
        }
}

// Two connections of this process to a repository the real `repository
// create` made, the first holding the deployment's turn, the second to wait
// for it.
struct HeldTurn {
    explicit HeldTurn(const StandForm& form)
        : created(form.dsn),
          holding(Connect(form)),
          waiting(Connect(form)),
          held(TakeDeploymentTurn(*holding, L"Holder", cancel, nullptr))
    {}

    static std::unique_ptr<MetadataRepository> Connect(const StandForm& form)
    {
        const Stand::StandInfo& stand = Stand::Stand();
        return ConnectToMetadataRepository(form.dsn, stand.user, stand.password, form.database, 1);
    }

    const Stand::CreatedRepository created;
    const std::atomic<bool> cancel{false};
    const std::unique_ptr<MetadataRepository> holding;
    const std::unique_ptr<MetadataRepository> waiting;
    std::unique_ptr<DeploymentLock> held;
};

// In the program itself: a wait ends with the refusal once its limit has
// passed, and the lock is taken as soon as its holder gives it back.
TEST(DeploymentLockStand, AWaitIsRefusedAfterItsLimitAndTheLockFollowsItsHolder)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        HeldTurn turn(form);
        ASSERT_TRUE(turn.held && turn.held->Held());
        const DeploymentTurnWait briefly{std::chrono::seconds(1), std::chrono::milliseconds(100)};
        EXPECT_EQ(Orvalin::Testing::ErrorOf(
                      [&] { TakeDeploymentTurn(*turn.waiting, L"Waiter (64bit)", turn.cancel, nullptr, briefly); }),
                  "The metadata repository at the DSN Waiter (64bit) is still taken by another deployment after 1 "
                  "second: this deployment did not start and changed nothing. Deploy again when the other one has "
                  "ended.");
        turn.held.reset();
        const auto taken = TakeDeploymentTurn(*turn.waiting, L"Waiter (64bit)", turn.cancel, nullptr, briefly);
        EXPECT_TRUE(taken && taken->Held());
    }
}

// A repository of an earlier release has no lock table, or not the writers'
// one: where the form locks those tables, a deployment is refused, having
// written nothing but its failing audit row, until "repository upgrade" has
// added it. SQL Server's locks need no table.
TEST(DeploymentLockStand, ARepositoryWithoutTheLockTableIsRefusedUntilUpgraded)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        const LockApplication application(form, "lku", 600, GatePlace::None);
        const Stand::CreatedRepository created(form.dsn);
        const Stand::StandInfo& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        const std::string dropped = form.name == "Oracle" ? "vq_deploy_writers" : "vq_deploy_lock";
        check.Execute(L"DROP TABLE " + PrefixOf(form) + Utf8ToUtf16(dropped));
        const std::vector<std::wstring> before = RepositoryRows(form);
        TypedSession refused(application.Arguments(form));
        EXPECT_EQ(refused.WaitForEnd(), 0) << refused.Seen();
        if (form.name == "SQL Server") {
            EXPECT_THAT(refused.Seen(), HasSubstr("\nDeploying the application succeeded\n"));
            continue;
        }
        // The refusal says what the missing table is for.
        const std::string purpose =
            dropped == "vq_deploy_writers"
                ? "which keeps a request that a deployment left running from landing amid the rows of the next one"
                : "which keeps deployments into it one at a time";
        const std::string refusal = "The metadata repository at the DSN " + KelCommandTest::StandDescription(form) +
                                    " has no table " + dropped + ", " + purpose +
                                    ". Run \"repository upgrade\" to add it, then deploy again.";
        EXPECT_THAT(refused.Seen(), HasSubstr("An error occurred. Deploying the application failed: " + refusal));
        std::vector<std::wstring> audited = before;
        audited.push_back(L"DeploymentAppDeployCommand|1|Deploying the application failed: " + Utf8ToUtf16(refusal) +
                          L"|");
        EXPECT_EQ(RepositoryRows(form), audited);
        if (!form.teradata)
            continue;
        std::vector<std::string> upgrade{"repository", "upgrade"};
        for (std::string& option : KelCommandTest::StandLogin(form))
            upgrade.push_back(std::move(option));
        TypedSession upgraded(upgrade);
        EXPECT_EQ(upgraded.WaitForEnd(), 0) << upgraded.Seen();
        TypedSession deployed(application.Arguments(form));
        ExpectSucceeded(deployed);
    }
}

// Another session's share of the writers' resource, held as a deployment's
// writing session holds it: SQL Server's application lock of the session,
// the other forms' lock of the table vq_deploy_writers in an open
// transaction. Held exclusively, it stands for a session that takes the
// resource while this deployment's sessions ask for their shares.
class WritersHeld {
public:
    WritersHeld(const StandForm& form, bool exclusive) : m_sqlServer(!form.teradata && form.name != "Oracle")
    {
        if (m_sqlServer) {
            EXPECT_EQ(m_holder.Scalar(std::wstring(L"SELECT public.sp_getapplock('vq_deploy_writers', '") +
                                      (exclusive ? L"Exclusive" : L"Shared") + L"', 'Session', 0)"),
                      L"0");
            return;
        }
        SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        m_holder.Execute(L"LOCK TABLE " + SchemaOf(form) + L".vq_deploy_writers IN " +
                         (exclusive ? L"EXCLUSIVE" : L"SHARE") + L" MODE");
    }
    ~WritersHeld() { Release(); }

    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        if (m_sqlServer) {
            m_holder.Scalar(L"SELECT public.sp_releaseapplock('vq_deploy_writers', 'Session')");
            return;
        }
        SQLEndTran(SQL_HANDLE_DBC, m_holder.Handle(), SQL_ROLLBACK);
        SQLSetConnectAttrW(m_holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }

    // How many sessions of the repository's database wait for an application
    // lock.
    int SessionsWaiting() const
    {
        return std::stoi(m_watch
                             .Scalar(L"SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND " +
                                     ThisDatabase)
                             .value_or(L"0"));
    }

private:
    bool m_sqlServer;
    bool m_released = false;
    Stand::OdbcConnection m_holder{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
    Stand::OdbcConnection m_watch{Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password};
};

// The wait for another deployment and the wait for the requests an ended one
// left running share one limit, counted from the first request for the lock:
// after 9 minutes of the first, the second has only the minute that is left.
// The clock is the test's: each reading is 30 seconds later.
TEST(DeploymentLockStand, TheWaitsForTheRepositoryShareOneLimit)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        HeldTurn turn(form);
        ASSERT_TRUE(turn.held && turn.held->Held());
        const WritersHeld writers(form, false);
        const auto start = std::chrono::steady_clock::time_point{};
        auto now = start;
        std::chrono::steady_clock::duration lockWait{};
        const DeploymentTurnWait wait{std::chrono::minutes(10), std::chrono::milliseconds(1), [&] {
                                          now += std::chrono::seconds(30);
                                          // The other deployment ends after 9 minutes.
                                          if (turn.held && now - start >= std::chrono::minutes(9)) {
                                              turn.held.reset();
                                              lockWait = now - start;
                                          }
                                          return now;
                                      }};
        EXPECT_EQ(Orvalin::Testing::ErrorOf(
                      [&] { TakeDeploymentTurn(*turn.waiting, L"Waiter (64bit)", turn.cancel, nullptr, wait); }),
                  "The metadata repository at the DSN Waiter (64bit) still runs requests of a deployment that has "
                  "ended after 10 minutes: this deployment did not start and changed nothing. Deploy again when the "
                  "other one has ended.");
        EXPECT_EQ(lockWait, std::chrono::minutes(9));
        EXPECT_LE(now - start, std::chrono::minutes(10) + std::chrono::seconds(30)) << "one limit, not two";
    }
}

// What a command shows on the console while it runs: the texts its human
// output sends, collected as they come.
class Console {
public:
    Console() : m_output(CreateHumanOutput(m_queue)), m_progress(TimedProgressSequence::Create(*m_output, L"Deploy"))
    {
        m_reader = std::thread([this] {
            while (!m_stop)
                if (std::optional<std::string> text = m_queue.TryPop(20)) {
                    const std::lock_guard lock(m_mutex);
                    m_lines.push_back(std::move(*text));
                }
        });
    }
    ~Console()
    {
        m_stop = true;
        m_reader.join();
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ProgressSequence* Progress() const { return m_progress.get(); }
    // Waits until every line written so far has been taken from the queue:
    // a line written just before a wait ended may still be on its way.
    void Settle()
    {
        const std::string marker = "\x01settled " + std::to_string(++m_markers);
        m_queue.Push(marker);
        ASSERT_TRUE(WaitUntil([&] { return Count(marker) == 1; })) << "the console's reader stopped";
    }
    // How many lines shown so far hold the text.
    int Count(const std::string& text) const
    {
        const std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

private:
    TextQueue m_queue;
    std::unique_ptr<IOutput> m_output;
    std::unique_ptr<ProgressSequence> m_progress;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::atomic<bool> m_stop{false};
    int m_markers = 0;
    std::thread m_reader;
};

// Whether the console shows the wait for the share again and again (three
// times: shown while it lasts) before `ended` holds, however long the
// machine takes to show them (within the tests' patience); the caller lets
// the wait go after, whatever was seen.
bool ShowsTheWait(const Console& console, const std::atomic<bool>& ended)
{
    return WaitUntil([&] { return ended || console.Count(ShareWaitText) >= 3; }) && !ended;
}

// A session of the deployment that finds the writers' resource held by
// another session waits for it within what the deployment's limit leaves
// (the limit counted from the first request for the lock, not from the
// session's), shown on the console while it lasts, and then writes; held past
// the limit, its statement is not sent, nor any later one of the deployment,
// and the deployment learns why. SQL Server's session takes its share before
// its first statement, and waits in the server; Oracle's and Teradata's
// requests each take theirs, so the resource is taken after the session's
// first row: Oracle waits in the server, Teradata asks again.
TEST(DeploymentLockStand, ASessionWaitsForItsShareWithinTheLimitOrItsStatementsStop)
{
    const Stand::StandInfo& stand = Stand::Stand();
    const std::atomic<bool> cancel{false};
    struct Case {
        const char* name;
        std::chrono::steady_clock::duration limit;
        // Of the limit, taken before the session asks for its share.
        std::chrono::steady_clock::duration spent;
        bool letGo;
        const char* limitText;
    };
    const Case cases[] = {
        {"let go", std::chrono::minutes(10), {}, true, ""},
        // Six seconds, so that a busy machine's set-up before the session
        // asks (a connection, the other session's lock) still leaves a wait.
        {"held", std::chrono::seconds(6), {}, false, "6 seconds"},
        {"held past the limit's rest", std::chrono::minutes(10), std::chrono::minutes(10) - std::chrono::seconds(6),
         false, "10 minutes"},
    };
    for (const StandForm& form : StandForms())
        for (const Case& c : cases) {
            SCOPED_TRACE(form.name + ", " + c.name);
            const bool sqlServer = form.name == "SQL Server";
            const Stand::CreatedRepository created(form.dsn);
            const auto repository = ConnectToMetadataRepository(form.dsn, stand.user, stand.password, form.database, 1);
            const std::wstring table = SchemaOf(form) + L".dss_parameter";
            const auto insert = [&](const wchar_t* name) {
                return Orvalin::Testing::ErrorOf([&] {
                    repository->GetConnection()->CreateStatement()->ExecDirect(
                        L"INSERT INTO " + table + L" (dss_parameter_name) VALUES ('" + name + L"')");
                });
            };
            // The turn's first look at the clock is its start; every later one
            // comes `spent` after it, and the clock stands still until the
            // writer asks for its share: what the set-up before it takes on a
            // busy machine (a connection, the other session's lock) is no part
            // of the wait, which lasts the limit's rest from the writer's ask.
            std::mutex clockMutex;
            std::optional<std::chrono::steady_clock::time_point> start;
            std::optional<std::chrono::steady_clock::time_point> asked;
            const DeploymentTurnWait wait{
                c.limit, std::chrono::milliseconds(100), [&] {
                    const std::lock_guard<std::mutex> lock(clockMutex);
                    const auto now = std::chrono::steady_clock::now();
                    if (!start) {
                        start = now;
                        return now;
                    }
                    return *start + c.spent + (asked ? now - *asked : std::chrono::steady_clock::duration::zero());
                }};
            Console console;
            const auto turn = TakeDeploymentTurn(*repository, L"Waiter (64bit)", cancel, console.Progress(), wait);
            if (!sqlServer) {
                EXPECT_EQ(insert(L"first"), "no error");
            }
            WritersHeld other(form, true);
            std::string error = "no error";
            std::atomic<bool> ended{false};
            std::thread writer([&] {
                {
                    const std::lock_guard<std::mutex> lock(clockMutex);
                    asked = std::chrono::steady_clock::now();
                }
                error = insert(L"written");
                ended = true;
            });
            if (c.letGo) {
                // Shown while it lasts: again and again, the writer not through.
                EXPECT_TRUE(ShowsTheWait(console, ended))
                    << (ended ? "the session wrote without waiting for its share" : "the wait was not shown");
                other.Release();
            } else {
                // A session that the limit does not end is let go once the
                // tests' patience is spent, so that it ends and is seen to have
                // written.
                if (!WaitUntil([&] { return ended.load(); }))
                    other.Release();
            }
            writer.join();
            // The wait has ended: it is shown no more.
            console.Settle();
            const int shown = console.Count(ShareWaitText);
            EXPECT_GE(shown, 1) << "the wait was shown";
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(console.Count(ShareWaitText), shown) << "shown after it ended";
            Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
            const auto written = [&](const wchar_t* name) {
                return check.Scalar(L"SELECT COUNT(*) FROM " + table + L" WHERE dss_parameter_name = '" + name + L"'");
            };
            if (c.letGo) {
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(turn->Refusal(), std::nullopt);
                EXPECT_EQ(written(L"written"), L"1");
                continue;
            }
            EXPECT_EQ(error, "Operation has been cancelled");
            EXPECT_EQ(
                turn->Refusal(),
                std::string("A session of the deployment could not take its share of vq_deploy_writers, which keeps "
                            "a request that outlives this deployment from landing amid the rows of the next one: "
                            "another session held it exclusively for the whole of the deployment's limit of ") +
                    c.limitText + ". Nothing more was sent to the repository.");
            other.Release();
            EXPECT_EQ(insert(L"after"), "Operation has been cancelled") << "nothing more is sent";
            EXPECT_EQ(written(L"written"), L"0");
            EXPECT_EQ(written(L"after"), L"0");
            EXPECT_EQ(written(L"first"), sqlServer ? L"0" : L"1");
        }
}

// A deployment in which another session asks for the writers' resource
// exclusively after the deployment began to write (held up at the gate
// within its first object's rows). In Oracle and Teradata the other gets it
// as soon as that request ends, and the deployment's next request waits for
// its share, shown on the console while it lasts: let go, the deployment
// goes on and leaves every row; kept past the deployment's limit (ten
// minutes, which the test's clock spends but for three seconds once the
// test lets it on past the gate), the deployment ends within it, says why, and
// leaves what it had written before, nothing landing later. A SQL Server
// deployment's session holds its share from its first statement to its
// end: the other waits for the deployment, which runs on.
TEST(DeploymentLockStand, ADeploymentWhoseShareIsTakenAfterItBeganToWriteWaitsWithinItsLimit)
{
    const Stand::StandInfo& stand = Stand::Stand();
    const std::string refusal =
        "A session of the deployment could not take its share of vq_deploy_writers, which keeps a request that "
        "outlives this deployment from landing amid the rows of the next one: another session held it exclusively "
        "for the whole of the deployment's limit of 10 minutes. Nothing more was sent to the repository.";
    constexpr auto limit = std::chrono::minutes(10);
    constexpr auto left = std::chrono::seconds(5);
    struct Case {
        const char* name;
        bool letGo;
    };
    const Case cases[] = {{"let go once the wait shows", true}, {"kept past the limit", false}};
    for (const StandForm& form : StandForms())
        for (const Case& c : cases) {
            const bool sqlServer = form.name == "SQL Server";
            if (sqlServer && !c.letGo)
                continue;
            SCOPED_TRACE(form.name + ", " + c.name);
            const LockApplication application(form, "lkh", 700, GatePlace::AfterObject);
            const Stand::CreatedRepository created(form.dsn);
            Gate gate(form);
            gate.Hold();
            const auto repository = ConnectToMetadataRepository(form.dsn, stand.user, stand.password, form.database, 1);
            const LoginArguments login = Testing::DeploymentStand::LoginOf(form);
            const std::atomic<bool> cancel{false};
            const Console console;
            std::atomic<std::chrono::steady_clock::rep> skipped{0};
            const DeploymentTurnWait wait{
                limit, std::chrono::milliseconds(100),
                [&] { return std::chrono::steady_clock::now() + std::chrono::steady_clock::duration(skipped.load()); }};
            DeploymentAppOperations operations(*repository, login, cancel, console.Progress(), wait);
            std::optional<DeploymentAppOperations::Results> results;
            std::string error = "no error";
            std::atomic<bool> ended{false};
            const auto began = std::chrono::steady_clock::now();
            std::thread deployment([&] {
                error = Orvalin::Testing::ErrorOf([&] { results = operations.Deploy(application.Description()); });
                ended = true;
            });
            std::optional<WritersTaken> other;
            const auto endRun = [&] {
                gate.Release();
                if (other)
                    other->Release();
                deployment.join();
            };
            if (!WaitUntil([&] { return ended || gate.Waited(); }) || ended) {
                ADD_FAILURE() << "the deployment did not reach the gate: " << error;
                endRun();
                continue;
            }
            other.emplace(form);
            EXPECT_TRUE(WaitUntil([&] { return other->Waiting(); })) << "the other waits for the gated request";
            // From here, what the limit leaves is short: the deployment waits
            // for nothing else from here.
            const auto skippedAt = std::chrono::steady_clock::now();
            if (!c.letGo)
                skipped = (began + limit - left - skippedAt).count();
            gate.Release();
            if (sqlServer) {
                EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
                endRun();
                EXPECT_TRUE(other->Held()) << "the other has it once the deployment has ended";
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(results ? results->Failure() : std::nullopt, std::nullopt);
                EXPECT_EQ(console.Count(ShareWaitText), 0);
                EXPECT_EQ(ObjectsWithTheirRows(form), WholeObjects(L"lkh", {1, 2, 3}));
                continue;
            }
            EXPECT_TRUE(WaitUntil([&] { return ended || other->Held(); }));
            EXPECT_FALSE(ended) << "the deployment went on without its share: " << error;
            // Nothing of the deployment can land while the other holds it.
            const std::vector<std::wstring> written = RepositoryRows(form);
            if (c.letGo) {
                EXPECT_TRUE(ShowsTheWait(console, ended))
                    << (ended ? "the deployment did not wait for its share" : "the wait was not shown");
                EXPECT_EQ(RepositoryRows(form), written);
                other->Release();
                endRun();
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(results ? results->Failure() : std::nullopt, std::nullopt);
                EXPECT_EQ(ObjectsWithTheirRows(form), WholeObjects(L"lkh", {1, 2, 3}));
                continue;
            }
            // The deployment ends by itself once its limit is spent, however
            // long the machine takes; one that waits on is let go once the
            // tests' patience is spent (the limit's rest is seconds), so that it
            // ends.
            const bool endedByItself = WaitUntil([&] { return ended.load(); });
            EXPECT_GE(console.Count(ShareWaitText), 1) << "the wait was shown";
            EXPECT_TRUE(endedByItself) << "ended within the limit, not let go";
            endRun();
            EXPECT_EQ(error, "no error");
            EXPECT_TRUE(results && results->Failure()) << "the deployment failed";
            if (results && results->Failure()) {
                EXPECT_THAT(Utf16ToUtf8(*results->Failure()), HasSubstr(refusal));
            }
            EXPECT_EQ(RepositoryRows(form), written) << "nothing more was written";
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(RepositoryRows(form), written) << "nothing landed after the deployment ended";
        }
}

// SQL Server: where the server refuses a session its share of the writers'
// resource for another reason than another session's hold (here it chooses
// the session as a deadlock victim), the deployment stops there and fails,
// naming the cause, having written nothing but its audit row.
TEST(DeploymentLockStand, ADeploymentWhoseShareIsRefusedFailsAndSaysWhy)
{
    const StandForm form = StandForms().front();
    ASSERT_EQ(form.name, "SQL Server");
    const LockApplication application(form, "lkr", 900, GatePlace::None);
    const Stand::CreatedRepository created(form.dsn);
    Stand::OdbcConnection server(Stand::kPostgresDsn, Stand::Stand().user, Stand::Stand().password);
    server.Execute(L"ALTER FUNCTION public.sp_getapplock(text, text, text, integer) RENAME TO kel_test_getapplock");
    server.Execute(
        L"CREATE FUNCTION public.sp_getapplock(resource text, lock_mode text, lock_owner text DEFAULT "
        L"'Transaction', lock_timeout integer DEFAULT -1) RETURNS integer LANGUAGE sql VOLATILE AS $$ SELECT CASE WHEN "
        L"resource = 'vq_deploy_writers' AND lower(lock_mode) = 'shared' THEN -3 ELSE "
        L"public.kel_test_getapplock(resource, lock_mode, lock_owner, lock_timeout) END $$");
    const std::vector<std::wstring> before = RepositoryRows(form);
    TypedSession refused(application.Arguments(form));
    EXPECT_EQ(refused.WaitForEnd(), 0) << refused.Seen();
    const std::string failure =
        "Deploying the application failed: A session of the deployment could not take its share of "
        "vq_deploy_writers, which keeps a request that outlives this deployment from landing amid the rows of the "
        "next one: sp_getapplock answered -3: the session was chosen as a deadlock victim. Nothing more was sent to "
        "the repository.";
    EXPECT_THAT(refused.Seen(), HasSubstr("An error occurred. " + failure));
    EXPECT_THAT(refused.Seen(), Not(HasSubstr("Deploying the application succeeded")));
    std::vector<std::wstring> audited = before;
    audited.push_back(L"DeploymentAppDeployCommand|1|" + Utf8ToUtf16(failure) + L"|");
    EXPECT_EQ(RepositoryRows(form), audited);
}

}  // namespace
}  // namespace Orvalin::KelCli

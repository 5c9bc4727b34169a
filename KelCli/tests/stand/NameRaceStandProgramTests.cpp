// Two users who write the same name at the same instant, through the real
// program on the repository test stand: two interactive sessions type the
// same command while the test holds what the name is looked up in (the
// table, or for the scheduler the lock of its configurations' folder), so that
// both stand at the look-up together, and are let go at once. Each trial
// must end as two of the commands in turn end: for an add, one row of the
// name, one session told it was added and the other refused by name; for
// an import or a duplicate that replaces what it finds, both told so and
// the rows one of them alone leaves; and a file that the one that won wrote
// is left as it wrote it. Every verb that writes names is a row of one
// table, run in each repository form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/Patience.h"
#include "tests/support/TestIsolation.h"

namespace {

namespace fs = std::filesystem;
using Orvalin::Dao::Testing::StandForm;
using Orvalin::Stand::OdbcConnection;

constexpr const char* RacePrompt = "\nKelCli>";
constexpr int RaceTrials = 20;
// The other forms' locks, and the verbs whose turn is one of those already
// raced many times, are seen working on fewer trials.
constexpr int FewerTrials = 2;

std::wstring RaceSchema(const StandForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    if (form.dsn == Orvalin::Stand::kOracleDsn)
        return stand.user;
    return form.teradata ? stand.teradataDatabase : L"dbo";
}

OdbcConnection RacePostgres()
{
    const auto& stand = Orvalin::Stand::Stand();
    return OdbcConnection(Orvalin::Stand::kPostgresDsn, stand.user, stand.password);
}

// How two of the command at once must end: as two in turn do.
enum class InTurn {
    // The second is refused by name: "... already exists".
    SecondRefused,
    // The second replaces what the first wrote, as the verb replaces what
    // it finds.
    BothSucceed,
    // Session 1 deletes what session 0 changes: the delete succeeds, before
    // or after the change, and leaves nothing of the name.
    DeleteLeavesNothing,
    // Session 1 deletes what session 0 changes or adds a row to: each
    // succeeds or is refused in its words (`refusals`), one at least
    // succeeds, and no row is left of what is gone (`orphans`).
    DeleteBesideChange,
    // Both delete the name: one says it was deleted, the other that there is
    // none of the name (`refusals`), and nothing of it is left.
    OneDeleted,
};

// The scratch folder of a race: the files its commands read, and the data
// and machine folders of the scheduler's configurations and services.
struct RaceFolder {
    RaceFolder() : path(Of())
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The folder of the race that runs, for what comes before a trial.
    static fs::path Of() { return fs::path(KelTest::ScratchFolder()) / ("race-" + std::to_string(::getpid())); }
    static std::string WriteIn(const std::string& name, const std::string& text)
    {
        std::ofstream(Of() / name, std::ios::binary) << text;
        return (Of() / name).string();
    }
    ~RaceFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    std::map<std::string, std::string> Environment() const
    {
        return {{"KEL_PROGRAM_DATA", (path / "data").string()},
                {"KEL_REGISTRY_MACHINE_ROOT", (path / "machine").string()},
                {"KEL_SERVICE_MANAGER", "local"}};
    }
    fs::path SchedulerFolder() const { return path / "data" / "Orvalin" / "Scheduler"; }
    fs::path path;
};

// One verb that writes a name. `verb` is its group and verb as the
// catalogue has them, and `turn` the names it says it writes (none: those
// of `table`); the name is looked up in `table` (none: the scheduler's
// configurations), the first of the tables the test holds (`barrier`, none:
// the table alone), and counted by `column`; `line` is the command line of
// the name typed by session 0 or 1, writing what it reads into the folder;
// what comes before the first trial, and before each (typed by session 0);
// `rows` the rows of the name that one of them alone leaves (empty: either
// outcome's); `orphans` counts the rows that belong to nothing ("$" the
// form's schema), none of which may be left; `later` the lines that show,
// list or delete the name afterwards, each of which must be answered in
// the program's words, with no row of the name read twice.
struct NamedWrite {
    std::string verb;
    const wchar_t* table = nullptr;
    const wchar_t* column = nullptr;
    std::function<std::string(const RaceFolder& folder, const std::string& name, int session)> line = {};
    std::vector<std::string> setUp = {};
    InTurn inTurn = InTurn::SecondRefused;
    std::wstring rows = L"1";
    int trialsOnSqlServer = RaceTrials;
    std::function<std::vector<std::string>(const std::string& name)> trialSetUp = {};
    // The refusal of the second, in place of "already exists" and the name
    // (a data type mapping set's does not name it).
    const char* refusal = nullptr;
    const wchar_t* turn = nullptr;
    std::vector<const wchar_t*> barrier = {};
    std::vector<std::string> refusals = {};
    std::wstring orphans = {};
    std::function<std::vector<std::string>(const RaceFolder& folder, const std::string& name)> later = {};
    // Session 1 is seen waiting before session 0 types its line, so that it
    // comes first to the turn.
    bool sessionOneFirst = false;
};

// The number of the test's own database's sessions that wait for a lock.
int WaitingSessions(OdbcConnection& db)
{
    return std::stoi(Orvalin::Utf16ToUtf8(*db.Scalar(
        L"SELECT COUNT(DISTINCT pid) FROM pg_locks WHERE NOT granted AND database = (SELECT oid FROM pg_database "
        L"WHERE datname = current_database())")));
}

// Whether the process has the file open: a scheduler command at its turn
// has the lock file of the configurations' folder open.
bool HoldsFileOpen(pid_t pid, const fs::path& file)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == file)
            return true;
    }
    return false;
}

// What the test holds while both sessions come to the look-up: the table
// in a transaction of its own, or the lock of the scheduler's folder.
class RaceBarrier {
public:
    RaceBarrier(const NamedWrite& write, const std::wstring& schema, const RaceFolder& folder)
        : m_lock(folder.SchedulerFolder() / ".lock")
    {
        for (const wchar_t* table : write.barrier.empty() ? std::vector<const wchar_t*>{write.table} : write.barrier)
            if (table != nullptr)
                m_table += (m_table.empty() ? L"" : L", ") + schema + L"." + table;
        ::SQLSetConnectAttrW(m_barrier.Handle(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0);
    }
    void Hold()
    {
        if (!m_table.empty()) {
            m_barrier.Execute(L"LOCK TABLE " + m_table + L" IN ACCESS EXCLUSIVE MODE");
            return;
        }
        m_fd = ::open(m_lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_fd, 0) << m_lock;
        ASSERT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    // Whether both sessions came to wait for it; a session that answered
    // without waiting (its prompt, taken, is marked in `answered`) ends the
    // wait.
    bool BothWait(KelCommandTest::TypedSession (&sessions)[2], bool (&answered)[2])
    {
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        const auto waiting = [&] {
            return m_table.empty()
                       ? HoldsFileOpen(sessions[0].Pid(), m_lock) && HoldsFileOpen(sessions[1].Pid(), m_lock)
                       : WaitingSessions(m_check) == 2;
        };
        while (!waiting() && !answered[0] && !answered[1] && std::chrono::steady_clock::now() < deadline) {
            for (int session = 0; session < 2; ++session)
                answered[session] = sessions[session].WaitFor(RacePrompt, 5);
        }
        return waiting();
    }

    void LetGo()
    {
        if (!m_table.empty()) {
            ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, m_barrier.Handle(), SQL_ROLLBACK), SQL_SUCCESS);
            return;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    ~RaceBarrier()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OdbcConnection& Check() { return m_check; }

private:
    std::wstring m_table;
    fs::path m_lock;
    OdbcConnection m_barrier = RacePostgres();
    OdbcConnection m_check = RacePostgres();
    int m_fd = -1;
};

bool Succeeded(const std::string& answer)
{
    return answer.find("Completed successfully.") != std::string::npos &&
           answer.find("An error occurred.") == std::string::npos;
}

void RaceNamedWrites(const StandForm& form, const NamedWrite& write, int trials)
{
    SCOPED_TRACE(form.name + " " + write.verb);
    Orvalin::Stand::CreatedRepository created(form.dsn);
    const RaceFolder folder;
    const std::wstring table = write.table ? RaceSchema(form) + L"." + write.table : L"";
    const auto inSchema = [&](const std::wstring& sql) {
        std::wstring out;
        for (const wchar_t c : sql)
            out += c == L'$' ? RaceSchema(form) + L"." : std::wstring(1, c);
        return out;
    };
    KelCommandTest::TypedSession sessions[] = {
        KelCommandTest::TypedSession(KelCommandTest::InteractiveOnStand(form), folder.Environment()),
        KelCommandTest::TypedSession(KelCommandTest::InteractiveOnStand(form), folder.Environment())};
    for (auto& session : sessions)
        ASSERT_TRUE(session.WaitFor(RacePrompt)) << session.Seen();
    for (const std::string& line : write.setUp) {
        sessions[0].Type(line);
        ASSERT_TRUE(sessions[0].WaitFor("Completed successfully.") && sessions[0].WaitFor(RacePrompt))
            << sessions[0].Seen();
    }
    RaceBarrier barrier(write, RaceSchema(form), folder);
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string name = "Twin" + std::to_string(trial);
        if (write.trialSetUp) {
            for (const std::string& line : write.trialSetUp(name)) {
                sessions[0].Type(line);
                ASSERT_TRUE(sessions[0].WaitFor("Completed successfully.") && sessions[0].WaitFor(RacePrompt))
                    << sessions[0].Seen();
            }
        }
        const std::string lines[] = {write.line(folder, name, 0), write.line(folder, name, 1)};
        // Both sessions come to the look-up while it is held, and are let
        // go together.
        barrier.Hold();
        const std::size_t from[] = {sessions[0].Seen().size(), sessions[1].Seen().size()};
        if (write.sessionOneFirst) {
            sessions[1].Type(lines[1]);
            EXPECT_TRUE(KelTest::WaitUntil([&] { return WaitingSessions(barrier.Check()) == 1; }))
                << "session 1 never waited";
            sessions[0].Type(lines[0]);
        } else {
            sessions[0].Type(lines[0]);
            sessions[1].Type(lines[1]);
        }
        bool answered[] = {false, false};
        const bool bothWaited = barrier.BothWait(sessions, answered);
        barrier.LetGo();
        EXPECT_TRUE(bothWaited) << "the two sessions never stood at the look-up together";
        for (int session = 0; session < 2; ++session)
            ASSERT_TRUE(answered[session] || sessions[session].WaitFor(RacePrompt)) << sessions[session].Seen();
        const std::string said[] = {sessions[0].Since(from[0]), sessions[1].Since(from[1])};
        int succeeded = 0;
        int refused = 0;
        int winner = 0;
        const auto refusedInWords = [&](const std::string& answer) {
            if (answer.find("An error occurred.") == std::string::npos)
                return false;
            if (!write.refusals.empty())
                return std::any_of(write.refusals.begin(), write.refusals.end(),
                                   [&](const std::string& words) { return answer.find(words) != std::string::npos; });
            return write.refusal
                       ? answer.find(write.refusal) != std::string::npos
                       : answer.find("already exists") != std::string::npos && answer.find(name) != std::string::npos;
        };
        for (int session = 0; session < 2; ++session) {
            if (Succeeded(said[session])) {
                ++succeeded;
                winner = session;
            } else if (refusedInWords(said[session])) {
                ++refused;
            }
        }
        const std::string both = said[0] + "\n---\n" + said[1];
        const fs::path file = folder.SchedulerFolder() / ("VqlSched_" + name + ".ini");
        if (write.inTurn == InTurn::SecondRefused || write.inTurn == InTurn::OneDeleted) {
            EXPECT_EQ(succeeded, 1) << both;
            EXPECT_EQ(refused, 1) << both;
        } else if (write.inTurn == InTurn::BothSucceed) {
            EXPECT_EQ(succeeded, 2) << both;
        } else if (write.inTurn == InTurn::DeleteBesideChange) {
            EXPECT_GE(succeeded, 1) << both;
            EXPECT_EQ(succeeded + refused, 2) << both;
        } else {
            EXPECT_TRUE(Succeeded(said[1])) << both;
            std::error_code error;
            EXPECT_FALSE(fs::exists(file, error)) << both;
            const std::size_t at = sessions[0].Seen().size();
            sessions[0].Type("scheduler show --name " + name);
            ASSERT_TRUE(sessions[0].WaitFor(RacePrompt)) << sessions[0].Seen();
            EXPECT_THAT(sessions[0].Since(at), ::testing::HasSubstr("Configuration file missing for " + name));
        }
        if (!write.orphans.empty()) {
            EXPECT_EQ(barrier.Check().Scalar(inSchema(write.orphans)), L"0") << "rows of nothing\n" << both;
        }
        if (write.later) {
            // The name afterwards, as a user goes on with it.
            for (const std::string& line : write.later(folder, name)) {
                const std::size_t at = sessions[0].Seen().size();
                sessions[0].Type(line);
                ASSERT_TRUE(sessions[0].WaitFor(RacePrompt)) << sessions[0].Seen();
                const std::string answer = sessions[0].Since(at);
                EXPECT_TRUE(Succeeded(answer) || answer.find("An error occurred.") != std::string::npos) << answer;
                for (const char* raw : {"more than one row", "State=", "ReturnCode"})
                    EXPECT_EQ(answer.find(raw), std::string::npos) << line << ":\n" << answer;
            }
        }
        if (write.inTurn == InTurn::DeleteLeavesNothing) {
            // Checked above.
        } else if (write.table && !write.rows.empty()) {
            EXPECT_EQ(barrier.Check().Scalar(L"SELECT COUNT(*) FROM " + table + L" WHERE " + write.column + L" = '" +
                                             Orvalin::Utf8ToUtf16(name) + L"'"),
                      write.rows)
                << both;
        } else if (write.table) {
            // Either outcome's rows.
        } else if (succeeded == 1) {
            // The file the one that won wrote, byte for byte as it writes it
            // alone.
            std::error_code error;
            const bool present = fs::exists(file, error);
            EXPECT_TRUE(present) << both;
            if (present) {
                std::ifstream in(file, std::ios::binary);
                const std::string raced((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                const std::size_t at = sessions[winner].Seen().size();
                sessions[winner].Type("scheduler delete --name " + name);
                ASSERT_TRUE(sessions[winner].WaitFor(RacePrompt)) << sessions[winner].Seen();
                sessions[winner].Type(lines[winner]);
                ASSERT_TRUE(sessions[winner].WaitFor(RacePrompt)) << sessions[winner].Seen();
                ASSERT_TRUE(Succeeded(sessions[winner].Since(at))) << sessions[winner].Since(at);
                std::ifstream again(file, std::ios::binary);
                EXPECT_EQ(raced,
                          std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()));
            }
        }
        if (::testing::Test::HasFailure())
            break;
    }
    for (auto& session : sessions) {
        session.Type("exit");
        EXPECT_EQ(session.WaitForEnd(), 0);
    }
}

// A host script language or extended property definition transfer file of
// one definition.
std::string HostLanguageTransferFile(const std::string& name)
{
    return "{\"fileFormat\": 1, \"definitions\": [{\"command\": \"run\", \"description\": \"d\", "
           "\"fileExtension\": \"x\", \"name\": \"" +
           name + "\"}]}";
}

std::string ExtPropTransferFile(const std::string& name)
{
    return "{\"fileFormat\": 1, \"definitions\": [{\"description\": \"d\", \"displayName\": \"" + name +
           "\", \"masked\": false, \"scopes\": [], \"variableName\": \"" + name + "\"}]}";
}

// A folder of its own holding one routine file of the name.
std::string RoutineFolder(const RaceFolder& folder, const std::string& name, const std::string& extension,
                          const std::string& text)
{
    fs::create_directories(folder.path / name);
    folder.Write(name + "/" + name + extension, text);
    return (folder.path / name).string();
}

// A database function set file of one function.
std::string FunctionSetFile(const std::string& name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database_function_set xmlns=\"urn:orvalin:kel:files\" "
           "name=\"" +
           name +
           "\"><database>Oracle</database><meta_version>1</meta_version><functional_groups><functional_group "
           "name=\"G\"><functions><function name=\"F\"><description/><syntax/><model>F()</model>"
           "<default_column_start>0</default_column_start><default_column_end>0</default_column_end></function>"
           "</functions></functional_group></functional_groups></database_function_set>";
}

// The rows of the function set that the duplicates copy.
constexpr const char* DuplicatedSet = "Default Teradata Functions";

// Before a trial of `name`: two copies of the set, A<name> and B<name>.
std::vector<std::string> TwoCopiesOfTheSet(const std::string& name)
{
    const std::string duplicate = "dfs duplicate --existing-name \"" + std::string(DuplicatedSet) + "\" --new-name ";
    return {duplicate + "A" + name, duplicate + "B" + name};
}

// An extended property definition file of one definition of the name in
// two scopes, renamed to `rename` (none: kept) by a modify.
std::string ExtPropDefinitionFile(const std::string& name, const std::string& rename)
{
    return R"({"Extended Property Definitions":[{"Key":1,"Display Name":"D","Variable Name":")" + name +
           R"(","Variable Rename":")" + rename +
           R"(","Description":"d","Is Masked":false,"Order":1,"Scopes":["Windows","Fact Table"]}]})";
}

// A host script language definition file of one definition, renamed to
// `rename` (none: kept) by a modify.
std::string HostLanguageDefinitionFile(const std::string& name, const std::string& rename)
{
    return R"({"Host Script Language Definitions":[{"Key":1,"Name":")" + name + R"(","Rename":")" + rename +
           R"(","Description":"d","File Extension":"x","Command":"run"}]})";
}

std::string UIConfigFile(const std::string& name)
{
    return R"({"uiConfigName":")" + name +
           R"(","uiConfigType":"ColumnProperties","uiConfigDescription":"","uiConfigFields":[]})";
}

// The standard mapping set the data type mapping rows copy.
std::string DtmImport(const std::string& name)
{
    const std::string folder = std::string(KEL_DEFINITION_FILES_FOLDER) + "/Data Type Mappings";
    return "dtm import -n " + name + " -f \"" + folder + "/Standard DB2 to DB2.xml\" -d \"" + folder + "\"";
}

std::string DtmFolder()
{
    return std::string(KEL_DEFINITION_FILES_FOLDER) + "/Data Type Mappings";
}

// The rows that belong to a connection, a mapping set or a definition gone.
constexpr const wchar_t* OrphanTargets =
    L"SELECT COUNT(*) FROM $vq_dbc_target WHERE dt_connect_key NOT IN (SELECT dc_obj_key FROM $vq_dbc_connect)";
constexpr const wchar_t* OrphanMappingTypes =
    L"SELECT COUNT(*) FROM $vq_meta_wizard_type WHERE mwt_wizard_set_key NOT IN (SELECT mws_wizard_set_key FROM "
    L"$vq_meta_wizard_set)";
constexpr const wchar_t* OrphanScopes =
    L"SELECT COUNT(*) FROM $vq_ext_prop_def_scope WHERE epds_def_key NOT IN (SELECT epd_key FROM $vq_ext_prop_def)";

// Every verb that writes names, as its race runs.
const std::vector<NamedWrite>& NamedWrites()
{
    static const std::vector<NamedWrite> writes{
        {.verb = "connection add",
         .table = L"vq_obj_object",
         .column = L"oo_name",
         .line = [](const RaceFolder&, const std::string& name,
                    int) { return "connection add --name " + name + " --con-type Windows --work-dir /tmp"; }},
        {.verb = "target add",
         .table = L"vq_dbc_target",
         .column = L"dt_name",
         .line = [](const RaceFolder&, const std::string& name,
                    int) { return "target add --con-name Host --name " + name; },
         .setUp = {"connection add --name Host --con-type Windows --work-dir /tmp"},
         .turn = L"vq_obj_object"},
        {.verb = "procedure import-file",
         .table = L"vq_pro_header",
         .column = L"ph_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "procedure import-file -f " + folder.Write("twin.sql", "SELECT 1;\n") + " -n " + name;
             }},
        {.verb = "script import-file",
         .table = L"vq_scr_header",
         .column = L"sh_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "script import-file -f " + folder.Write("twin.ps1", "Write-Output 1\n") + " -n " + name;
             }},
        {.verb = "template import-file",
         .table = L"vq_tem_header",
         .column = L"th_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "template import-file -f " + folder.Write("twin.peb", "{# a template #}\n") + " -n " + name;
             }},
        {.verb = "dfs duplicate",
         .table = L"vq_meta_db_functions",
         .column = L"mdf_set_name",
         .line =
             [](const RaceFolder&, const std::string& name, int) {
                 return "dfs duplicate --existing-name \"" + std::string(DuplicatedSet) + "\" --new-name " + name;
             },
         .inTurn = InTurn::BothSucceed,
         .rows = L"27",
         .trialsOnSqlServer = FewerTrials},
        {.verb = "script-lang-definition import",
         .table = L"vq_script_language",
         .column = L"sl_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "script-lang-definition import -f " +
                        folder.Write(name + ".json", HostLanguageTransferFile(name));
             },
         .inTurn = InTurn::BothSucceed,
         .trialsOnSqlServer = FewerTrials},
        {.verb = "ext-prop-definition import",
         .table = L"vq_ext_prop_def",
         .column = L"epd_variable_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "ext-prop-definition import -f " + folder.Write(name + ".json", ExtPropTransferFile(name));
             },
         .inTurn = InTurn::BothSucceed,
         .trialsOnSqlServer = FewerTrials},
        {.verb = "dfs import",
         .table = L"vq_meta_db_functions",
         .column = L"mdf_set_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "dfs import -f " + folder.Write(name + ".xml", FunctionSetFile(name)) + " -d \"" +
                        std::string(KEL_DFS_INSTALLED_FOLDER) + "\"";
             },
         .trialsOnSqlServer = FewerTrials},
        {.verb = "dtm import",
         .table = L"vq_meta_wizard_set",
         .column = L"mws_name",
         .line = [](const RaceFolder&, const std::string& name, int) { return DtmImport(name); },
         .trialsOnSqlServer = FewerTrials,
         .refusal = "A data type mapping set already exists with that name."},
        // Two sets of the files modified to one new name.
        {.verb = "dfs modify",
         .table = L"vq_meta_db_functions",
         .column = L"mdf_set_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int session) {
                 const std::string old = (session ? "B" : "A") + name;
                 return "dfs modify -n " + name + " -f " + folder.Write(old + ".xml", FunctionSetFile(old));
             },
         .trialsOnSqlServer = FewerTrials,
         .trialSetUp = TwoCopiesOfTheSet},
        // A folder of one file, the routine's name.
        {.verb = "procedure import-directory",
         .table = L"vq_pro_header",
         .column = L"ph_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "procedure import-directory -d " + RoutineFolder(folder, name, ".sql", "SELECT 1;\n");
             },
         .trialsOnSqlServer = FewerTrials},
        {.verb = "script import-directory",
         .table = L"vq_scr_header",
         .column = L"sh_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "script import-directory -d " + RoutineFolder(folder, name, ".ps1", "Write-Output 1\n");
             },
         .trialsOnSqlServer = FewerTrials},
        {.verb = "template import-directory",
         .table = L"vq_tem_header",
         .column = L"th_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "template import-directory -d " + RoutineFolder(folder, name, ".peb", "{# a template #}\n");
             },
         .trialsOnSqlServer = FewerTrials},
        // Two names renamed to one.
        {.verb = "connection rename",
         .table = L"vq_obj_object",
         .column = L"oo_name",
         .line =
             [](const RaceFolder&, const std::string& name, int session) {
                 return "connection rename --old-name " + std::string(session ? "B" : "A") + name + " --new-name " +
                        name;
             },
         .trialsOnSqlServer = FewerTrials,
         .trialSetUp =
             [](const std::string& name) {
                 return std::vector<std::string>{
                     "connection add --name A" + name + " --con-type Windows --work-dir /tmp",
                     "connection add --name B" + name + " --con-type Windows --work-dir /tmp"};
             }},
        {.verb = "target rename",
         .table = L"vq_dbc_target",
         .column = L"dt_name",
         .line =
             [](const RaceFolder&, const std::string& name, int session) {
                 return "target rename --con-name Host --old-name " + std::string(session ? "B" : "A") + name +
                        " --new-name " + name;
             },
         .setUp = {"connection add --name Host --con-type Windows --work-dir /tmp"},
         .trialsOnSqlServer = FewerTrials,
         .trialSetUp =
             [](const std::string& name) {
                 return std::vector<std::string>{"target add --con-name Host --name A" + name,
                                                 "target add --con-name Host --name B" + name};
             },
         .turn = L"vq_obj_object"},
        {.verb = "dfs rename",
         .table = L"vq_meta_db_functions",
         .column = L"mdf_set_name",
         .line =
             [](const RaceFolder&, const std::string& name, int session) {
                 return "dfs rename --old-name " + std::string(session ? "B" : "A") + name + " --new-name " + name;
             },
         .rows = L"27",
         .trialsOnSqlServer = FewerTrials,
         .trialSetUp = TwoCopiesOfTheSet},
        // Each session names its own scheduler, so that the file shows whose
        // it is.
        {.verb = "scheduler add",
         .line =
             [](const RaceFolder&, const std::string& name, int session) {
                 return "scheduler add --service-name " + name + " --sched-name WIN000" + std::to_string(session + 1) +
                        " --exe-path-name /bin/true --startup-mode Disabled";
             },
         .setUp = {"scheduler add --service-name Ready --sched-name WIN0009 --exe-path-name /bin/true "
                   "--startup-mode Disabled"},
         .trialsOnSqlServer = FewerTrials},
        // A modify beside a delete of the scheduler: no file outlives the
        // delete. The delete's row is this one.
        {.verb = "scheduler modify",
         .line =
             [](const RaceFolder&, const std::string& name, int session) {
                 return session ? "scheduler delete --name " + name
                                : "scheduler modify --service-name " + name + " --max-jobs 3";
             },
         .setUp = {"scheduler add --service-name Ready --sched-name WIN0009 --exe-path-name /bin/true "
                   "--startup-mode Disabled"},
         .inTurn = InTurn::DeleteLeavesNothing,
         .rows = L"0",
         .trialsOnSqlServer = FewerTrials,
         .trialSetUp =
             [](const std::string& name) {
                 return std::vector<std::string>{"scheduler add --service-name " + name +
                                                 " --sched-name WIN0001 --exe-path-name /bin/true --startup-mode "
                                                 "Disabled"};
             }},
        // Two adds of a definition the table holds no key of.
        {.verb = "script-lang-definition add",
         .table = L"vq_script_language",
         .column = L"sl_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int) {
                 return "script-lang-definition add -f " +
                        folder.Write(name + ".json", HostLanguageDefinitionFile(name, ""));
             },
         .later =
             [](const RaceFolder&, const std::string& name) {
                 return std::vector<std::string>{"script-lang-definition show -n " + name};
             }},
        // A modify beside a delete: the modify replaces the set's mapping
        // types, the delete removes them with the set.
        {.verb = "dtm modify",
         .table = L"vq_meta_wizard_set",
         .column = L"mws_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int session) {
                 return session ? "dtm delete -n " + name
                                : "dtm modify -n " + name + " -f \"" + (folder.path / (name + ".xml")).string() + "\"";
             },
         .inTurn = InTurn::DeleteBesideChange,
         .rows = L"0",
         .trialSetUp =
             [](const std::string& name) {
                 return std::vector<std::string>{
                     DtmImport(name),
                     "dtm export -n " + name + " -f \"" + (RaceFolder::Of() / (name + ".xml")).string() + "\""};
             },
         .refusals = {"No DTM set exists with that name"},
         .orphans = OrphanMappingTypes,
         .later =
             [](const RaceFolder&, const std::string& name) {
                 return std::vector<std::string>{"dtm show -n " + name + " -d \"" + DtmFolder() + "\"", "dtm list-all",
                                                 "dtm delete -n " + name};
             }},
        // A modify that renames beside a delete of the old name: one of them
        // finds the name gone.
        {.verb = "ext-prop-definition modify",
         .table = L"vq_ext_prop_def",
         .column = L"epd_variable_name",
         .line =
             [](const RaceFolder& folder, const std::string& name, int session) {
                 return session ? "ext-prop-definition delete -n " + name
                                : "ext-prop-definition modify -f " +
                                      folder.Write(name + "-renamed.json", ExtPropDefinitionFile(name, name + "R"));
             },
         .inTurn = InTurn::DeleteBesideChange,
         .rows = L"0",
         .trialSetUp =
             [](const std::string& name) {
                 return std::vector<std::string>{"ext-prop-definition add -f " +
                                                 RaceFolder::WriteIn(name + ".json", ExtPropDefinitionFile(name, ""))};
             },
         .refusals = {"No Extended Property Definition exists named"},
         .orphans = OrphanScopes,
         .later =
             [](const RaceFolder&, const std::string& name) {
                 return std::vector<std::string>{"ext-prop-definition show -n " + name + "R",
                                                 "ext-prop-definition list-all",
                                                 "ext-prop-definition delete -n " + name + "R"};
             }},
        // A delete of a connection beside an add of a target to it: no target
        // is left of the connection.
        {.verb = "connection delete",
         .table = L"vq_obj_object",
         .column = L"oo_name",
         .line =
             [](const RaceFolder&, const std::string& name, int session) {
                 return session ? "connection delete --name " + name
                                : "target add --con-name " + name + " --name T" + name;
             },
         .inTurn = InTurn::DeleteBesideChange,
         .rows = L"0",
         .trialSetUp =
             [](const std::string& name) {
                 return std::vector<std::string>{"connection add --name " + name +
                                                 " --con-type Windows --work-dir /tmp"};
             },
         .turn = L"vq_obj_object",
         // The delete stands at its delete of the connection's targets,
         // in its turn, when the add comes: the add finds the connection
         // gone, and adds no target to it.
         .barrier = {L"vq_dbc_target"},
         .refusals = {"No connection exists named"},
         .orphans = OrphanTargets,
         .later =
             [](const RaceFolder&, const std::string& name) {
                 return std::vector<std::string>{"connection show --name " + name, "connection list-all",
                                                 "target list-all --con-name " + name};
             },
         .sessionOneFirst = true},
    };
    return writes;
}

// Two deletes of one name at once, in each group that deletes names: one
// deletes it, the other finds it gone, in the form's words.
struct TwoDeletes {
    std::string verb;
    const wchar_t* table;
    const wchar_t* column;
    std::string line;
    std::function<std::vector<std::string>(const std::string& name)> trialSetUp;
    std::vector<std::string> refusals;
    const wchar_t* turn = nullptr;
    std::vector<std::string> setUp = {};
};

const std::vector<NamedWrite>& TwoDeletesOfAName()
{
    static const std::vector<NamedWrite> writes = [] {
        const std::vector<TwoDeletes> deletes{
            {"connection delete",
             L"vq_obj_object",
             L"oo_name",
             "connection delete --name ",
             [](const std::string& name) {
                 return std::vector<std::string>{"connection add --name " + name +
                                                 " --con-type Windows --work-dir /tmp"};
             },
             // Or found gone before its turn, by the look at its use.
             {"No object exists named", "No connection exists named"}},
            {"target delete",
             L"vq_dbc_target",
             L"dt_name",
             "target delete --con-name Host -n ",
             [](const std::string& name) {
                 return std::vector<std::string>{"target add --con-name Host --name " + name};
             },
             {"No target exists named"},
             L"vq_obj_object",
             {"connection add --name Host --con-type Windows --work-dir /tmp"}},
            {"dfs delete",
             L"vq_meta_db_functions",
             L"mdf_set_name",
             "dfs delete -n ",
             [](const std::string& name) {
                 return std::vector<std::string>{"dfs duplicate --existing-name \"" + std::string(DuplicatedSet) +
                                                 "\" --new-name " + name};
             },
             {"No database function set exists named"}},
            {"dtm delete",
             L"vq_meta_wizard_set",
             L"mws_name",
             "dtm delete -n ",
             [](const std::string& name) { return std::vector<std::string>{DtmImport(name)}; },
             {"No data type mapping set exists named"}},
            {"ext-prop-definition delete",
             L"vq_ext_prop_def",
             L"epd_variable_name",
             "ext-prop-definition delete -n ",
             [](const std::string& name) {
                 return std::vector<std::string>{"ext-prop-definition add -f " +
                                                 RaceFolder::WriteIn(name + ".json", ExtPropDefinitionFile(name, ""))};
             },
             {"No Extended Property Definition exists named"}},
            {"script-lang-definition delete",
             L"vq_script_language",
             L"sl_name",
             "script-lang-definition delete -n ",
             [](const std::string& name) {
                 return std::vector<std::string>{
                     "script-lang-definition add -f " +
                     RaceFolder::WriteIn(name + ".json", HostLanguageDefinitionFile(name, ""))};
             },
             {"No Host Script Language Definition exists named"}},
            {"parameter delete",
             L"dss_parameter",
             L"dss_parameter_name",
             "parameter delete -n ",
             [](const std::string& name) { return std::vector<std::string>{"parameter add -n " + name}; },
             {"No parameter exists named"}},
            {"ui-config delete",
             L"vq_ui_config",
             L"uc_name",
             "ui-config delete -n ",
             [](const std::string& name) {
                 return std::vector<std::string>{"ui-config import-file -f " +
                                                 RaceFolder::WriteIn(name + ".ui.json", UIConfigFile(name))};
             },
             {"The UIConfig does not exist."}},
        };
        std::vector<NamedWrite> writes;
        for (const TwoDeletes& d : deletes) {
            const std::string line = d.line;
            // Afterwards the name is shown, and its group listed.
            std::string show = line;
            show.replace(show.find(" delete "), 8, " show ");
            if (d.verb == "dtm delete")
                show = "dtm show -d \"" + DtmFolder() + "\" -n ";
            const std::string list = d.verb.substr(0, d.verb.find(' ')) + " list-all" +
                                     (d.verb == "target delete" ? " --con-name Host" : "");
            writes.push_back({.verb = d.verb,
                              .table = d.table,
                              .column = d.column,
                              .line = [line](const RaceFolder&, const std::string& name, int) { return line + name; },
                              .setUp = d.setUp,
                              .inTurn = InTurn::OneDeleted,
                              .rows = L"0",
                              .trialsOnSqlServer = FewerTrials,
                              .trialSetUp = d.trialSetUp,
                              .turn = d.turn,
                              .refusals = d.refusals,
                              .later =
                                  [show, list](const RaceFolder&, const std::string& name) {
                                      return std::vector<std::string>{show + name, list};
                                  }});
        }
        return writes;
    }();
    return writes;
}

void RaceEveryNamedWrite(const std::wstring& dsn)
{
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        if (form.dsn != dsn)
            continue;
        for (const auto* table : {&NamedWrites(), &TwoDeletesOfAName()}) {
            for (const NamedWrite& write : *table) {
                RaceNamedWrites(form, write,
                                dsn == Orvalin::Stand::kSqlServerDsn ? write.trialsOnSqlServer : FewerTrials);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

// The verbs that write names in their turn and are not raced here, each
// beside a raced verb of its turn: the modifies of connections, targets,
// parameters and script languages, the default templates of a connection,
// the values of extended properties, the adds of definitions and
// parameters, a parameter's rename (RefusalInWordsStandProgram collides
// those with another writer's row), the import of a UI configuration
// (whose turn its recorded statements show), a routine's generation, and
// the scheduler's delete (raced beside its modify).
const std::vector<std::string> TurnOfARacedVerb{
    "connection clear-default-template",
    "connection modify",
    "connection set-default-template",
    "ext-prop-definition add",
    "ext-prop-value clear",
    "ext-prop-value modify",
    "object generate-routine",
    "parameter add",
    "parameter modify",
    "parameter rename",
    "script-lang-definition modify",
    "target modify",
    "ui-config import-file",
    "scheduler delete",
};

// The catalogue's verbs that say they write names, and this table: a verb
// that writes names is raced, and a raced verb says which names it writes,
// so that the program holds it to their turn.
TEST(NameRaceStandProgram, EveryVerbThatWritesNamesIsRacedOrSharesTheTurnOfOneThatIs)
{
    std::map<std::string, const wchar_t*> declared;
    for (const Orvalin::KelCli::CommandRow& row : Orvalin::KelCli::CommandVerbs()) {
        if (row.Names != nullptr)
            declared[Orvalin::Utf16ToUtf8(row.Group) + " " + Orvalin::Utf16ToUtf8(row.Word)] = row.Names;
    }
    std::set<std::string> raced;
    for (const auto* table : {&NamedWrites(), &TwoDeletesOfAName()}) {
        for (const NamedWrite& write : *table) {
            const auto found = declared.find(write.verb);
            ASSERT_NE(found, declared.end()) << write.verb << " says no names in the catalogue";
            const wchar_t* turn = write.turn ? write.turn : write.table ? write.table : L"scheduler configurations";
            EXPECT_EQ(std::wstring(found->second), turn) << write.verb;
            raced.insert(write.verb);
        }
    }
    for (const std::string& verb : raced)
        declared.erase(verb);
    for (const std::string& verb : TurnOfARacedVerb)
        EXPECT_EQ(declared.erase(verb), 1u) << verb << " says no names in the catalogue, or is raced";
    for (const auto& [verb, names] : declared)
        ADD_FAILURE() << verb << " writes names and is not raced: give it a row of NamedWrites";
}

TEST(NameRaceStandProgram, TwoIdenticalWritesOfANameOnASqlServerRepositoryEndAsTwoInTurn)
{
    RaceEveryNamedWrite(Orvalin::Stand::kSqlServerDsn);
}

TEST(NameRaceStandProgram, TwoIdenticalWritesOfANameOnAnOracleRepositoryEndAsTwoInTurn)
{
    RaceEveryNamedWrite(Orvalin::Stand::kOracleDsn);
}

TEST(NameRaceStandProgram, TwoIdenticalWritesOfANameOnATeradataRepositoryEndAsTwoInTurn)
{
    RaceEveryNamedWrite(Orvalin::Stand::kTeradataDsn);
}

}  // namespace

namespace {

// A modify that renames a definition onto a name another definition has,
// alone: refused by that name, both definitions as they were; a rename of
// its own name's letters goes through.
TEST(NameRaceStandProgram, ARenameOntoANameThatExistsIsRefusedEvenAlone)
{
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Orvalin::Stand::CreatedRepository created(form.dsn);
        const RaceFolder folder;
        KelCommandTest::TypedSession session(KelCommandTest::InteractiveOnStand(form), folder.Environment());
        ASSERT_TRUE(session.WaitFor(RacePrompt)) << session.Seen();
        const auto say = [&](const std::string& line) {
            const std::size_t at = session.Seen().size();
            session.Type(line);
            EXPECT_TRUE(session.WaitFor(RacePrompt)) << session.Seen();
            return session.Since(at);
        };
        for (const std::string name : {"Alpha", "Beta"}) {
            ASSERT_TRUE(Succeeded(
                say("ext-prop-definition add -f " + folder.Write(name + ".json", ExtPropDefinitionFile(name, "")))));
            ASSERT_TRUE(Succeeded(say("script-lang-definition add -f " +
                                      folder.Write(name + ".sl.json", HostLanguageDefinitionFile(name, "")))));
        }
        const struct {
            std::string line;
            std::string refusal;
            std::wstring count;
        } renames[] = {
            {"ext-prop-definition modify -f " + folder.Write("onto.json", ExtPropDefinitionFile("Alpha", "Beta")),
             "An Extended Property Definition already exists named \"Beta\"",
             L"SELECT COUNT(*) FROM $vq_ext_prop_def WHERE epd_variable_name IN ('Alpha', 'Beta')"},
            {"script-lang-definition modify -f " +
                 folder.Write("onto.sl.json", HostLanguageDefinitionFile("Alpha", "Beta")),
             "A Host Script Language Definition already exists named \"Beta\"",
             L"SELECT COUNT(*) FROM $vq_script_language WHERE sl_name IN ('Alpha', 'Beta')"},
        };
        OdbcConnection db = RacePostgres();
        const auto inSchema = [&](std::wstring sql) {
            for (std::size_t at = sql.find(L'$'); at != std::wstring::npos; at = sql.find(L'$', at))
                sql.replace(at, 1, RaceSchema(form) + L".");
            return sql;
        };
        for (const auto& rename : renames) {
            SCOPED_TRACE(rename.line);
            const std::string answer = say(rename.line);
            EXPECT_THAT(answer, ::testing::HasSubstr("An error occurred."));
            EXPECT_THAT(answer, ::testing::HasSubstr(rename.refusal));
            EXPECT_EQ(db.Scalar(inSchema(rename.count)), L"2");
        }
        EXPECT_TRUE(Succeeded(say("ext-prop-definition show -n Beta")));
        EXPECT_TRUE(Succeeded(say("script-lang-definition show -n Alpha")));
        // Its own name in other letters is no other definition's.
        EXPECT_TRUE(Succeeded(
            say("ext-prop-definition modify -f " + folder.Write("own.json", ExtPropDefinitionFile("Alpha", "ALPHA")))));
        EXPECT_TRUE(Succeeded(say("script-lang-definition modify -f " +
                                  folder.Write("own.sl.json", HostLanguageDefinitionFile("Alpha", "ALPHA")))));
        session.Type("exit");
        EXPECT_EQ(session.WaitForEnd(), 0);
    }
}

// Two upgrades of one repository started together, in the form: the
// repository lacks names of its tables and columns, and the test holds
// their table while the upgrades start, so that they would add the missing
// names at one moment. The second waits for the first's turn and finds the
// work done: each name once, both told the upgrade succeeded, and the
// validation finds nothing to do.
void TwoUpgradesAtOnce(const StandForm& form)
{
    SCOPED_TRACE(form.name);
    Orvalin::Stand::CreatedRepository created(form.dsn);
    OdbcConnection db = RacePostgres();
    const std::wstring names = RaceSchema(form) + L".vq_meta_names";
    const std::wstring all = L"SELECT COUNT(*) FROM " + names;
    const auto whole = db.Scalar(all);
    // Names of the columns the program adds to a warehouse's tables, which
    // an upgrade adds where they are missing.
    db.Execute(L"DELETE FROM " + names +
               L" WHERE mn_object IN ('dss_source_system', 'dss_fact_table', 'dss_update_time', 'dss_create_time', "
               L"'dss_start_date')");
    ASSERT_NE(db.Scalar(all), whole);
    OdbcConnection barrier = RacePostgres();
    ::SQLSetConnectAttrW(barrier.Handle(), SQL_ATTR_AUTOCOMMIT,
                         reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0);
    barrier.Execute(L"LOCK TABLE " + names + L" IN ACCESS EXCLUSIVE MODE");
    std::vector<std::string> upgrade{"repository", "upgrade"};
    for (std::string& option : KelCommandTest::StandLogin(form))
        upgrade.push_back(std::move(option));
    KelCommandTest::TypedSession upgrades[] = {KelCommandTest::TypedSession(upgrade),
                                               KelCommandTest::TypedSession(upgrade)};
    // One of them waits at the names; the other, given time to come to them
    // too, waits for the first's turn.
    OdbcConnection check = RacePostgres();
    EXPECT_TRUE(KelTest::WaitUntil([&] { return WaitingSessions(check) >= 1; }));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, barrier.Handle(), SQL_ROLLBACK), SQL_SUCCESS);
    for (auto& session : upgrades) {
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
        EXPECT_TRUE(Succeeded(session.Seen())) << session.Seen();
    }
    EXPECT_EQ(db.Scalar(all), whole) << upgrades[0].Seen() << "\n---\n" << upgrades[1].Seen();
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM (SELECT mn_object FROM " + names +
                        L" GROUP BY mn_object HAVING COUNT(*) > 1) twice"),
              L"0");
    std::vector<std::string> validate{"repository", "validate"};
    for (std::string& option : KelCommandTest::StandLogin(form))
        validate.push_back(std::move(option));
    KelCommandTest::TypedSession validated(validate);
    EXPECT_EQ(validated.WaitForEnd(), 0) << validated.Seen();
    EXPECT_TRUE(Succeeded(validated.Seen())) << validated.Seen();
}

TEST(NameRaceStandProgram, TwoUpgradesAtOnceAddWhatTheRepositoryLacksOnceOnSqlServer)
{
    TwoUpgradesAtOnce(Orvalin::Dao::Testing::StandForms()[0]);
}

TEST(NameRaceStandProgram, TwoUpgradesAtOnceAddWhatTheRepositoryLacksOnceOnOracle)
{
    TwoUpgradesAtOnce(Orvalin::Dao::Testing::StandForms()[1]);
}

TEST(NameRaceStandProgram, TwoUpgradesAtOnceAddWhatTheRepositoryLacksOnceOnTeradata)
{
    TwoUpgradesAtOnce(Orvalin::Dao::Testing::StandForms()[2]);
}

}  // namespace

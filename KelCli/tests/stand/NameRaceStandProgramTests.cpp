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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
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
};

// The scratch folder of a race: the files its commands read, and the data
// and machine folders of the scheduler's configurations and services.
struct RaceFolder {
    RaceFolder() : path(fs::path(KelTest::ScratchFolder()) / ("race-" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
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
// catalogue has them; the name is looked up in `table` (none: the
// scheduler's configurations) and counted by `column`; `line` is the
// command line of the name typed by session 0 or 1, writing what it reads
// into the folder; what comes before the first trial, and before each
// (typed by session 0); `rows` the rows of the name that one of them alone
// leaves.
struct NamedWrite {
    std::string verb;
    const wchar_t* table;
    const wchar_t* column;
    std::function<std::string(const RaceFolder& folder, const std::string& name, int session)> line;
    std::vector<std::string> setUp;
    InTurn inTurn = InTurn::SecondRefused;
    std::wstring rows = L"1";
    int trialsOnSqlServer = RaceTrials;
    std::function<std::vector<std::string>(const std::string& name)> trialSetUp = {};
    // The refusal of the second, in place of "already exists" and the name
    // (a data type mapping set's does not name it).
    const char* refusal = nullptr;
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
    RaceBarrier(const NamedWrite& write, const std::wstring& table, const RaceFolder& folder)
        : m_table(write.table ? table : L""), m_lock(folder.SchedulerFolder() / ".lock")
    {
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
    RaceBarrier barrier(write, table, folder);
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
        sessions[0].Type(lines[0]);
        sessions[1].Type(lines[1]);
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
        for (int session = 0; session < 2; ++session) {
            if (Succeeded(said[session])) {
                ++succeeded;
                winner = session;
            } else if (said[session].find("An error occurred.") != std::string::npos &&
                       (write.refusal ? said[session].find(write.refusal) != std::string::npos
                                      : said[session].find("already exists") != std::string::npos &&
                                            said[session].find(name) != std::string::npos)) {
                ++refused;
            }
        }
        const std::string both = said[0] + "\n---\n" + said[1];
        const fs::path file = folder.SchedulerFolder() / ("VqlSched_" + name + ".ini");
        if (write.inTurn == InTurn::SecondRefused) {
            EXPECT_EQ(succeeded, 1) << both;
            EXPECT_EQ(refused, 1) << both;
        } else if (write.inTurn == InTurn::BothSucceed) {
            EXPECT_EQ(succeeded, 2) << both;
        } else {
            EXPECT_TRUE(Succeeded(said[1])) << both;
            std::error_code error;
            EXPECT_FALSE(fs::exists(file, error)) << both;
            const std::size_t at = sessions[0].Seen().size();
            sessions[0].Type("scheduler show --name " + name);
            ASSERT_TRUE(sessions[0].WaitFor(RacePrompt)) << sessions[0].Seen();
            EXPECT_THAT(sessions[0].Since(at), ::testing::HasSubstr("Configuration file missing for " + name));
        }
        if (write.inTurn == InTurn::DeleteLeavesNothing) {
            // Checked above.
        } else if (write.table) {
            EXPECT_EQ(barrier.Check().Scalar(L"SELECT COUNT(*) FROM " + table + L" WHERE " + write.column + L" = '" +
                                             Orvalin::Utf8ToUtf16(name) + L"'"),
                      write.rows);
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

// Every verb that writes names, as its race runs.
const std::vector<NamedWrite>& NamedWrites()
{
    static const std::vector<NamedWrite> writes{
        {"connection add", L"vq_obj_object", L"oo_name",
         [](const RaceFolder&, const std::string& name, int) {
             return "connection add --name " + name + " --con-type Windows --work-dir /tmp";
         }},
        {"target add",
         L"vq_dbc_target",
         L"dt_name",
         [](const RaceFolder&, const std::string& name, int) { return "target add --con-name Host --name " + name; },
         {"connection add --name Host --con-type Windows --work-dir /tmp"}},
        {"procedure import-file", L"vq_pro_header", L"ph_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "procedure import-file -f " + folder.Write("twin.sql", "SELECT 1;\n") + " -n " + name;
         }},
        {"script import-file", L"vq_scr_header", L"sh_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "script import-file -f " + folder.Write("twin.ps1", "Write-Output 1\n") + " -n " + name;
         }},
        {"template import-file", L"vq_tem_header", L"th_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "template import-file -f " + folder.Write("twin.peb", "{# a template #}\n") + " -n " + name;
         }},
        {"dfs duplicate",
         L"vq_meta_db_functions",
         L"mdf_set_name",
         [](const RaceFolder&, const std::string& name, int) {
             return "dfs duplicate --existing-name \"" + std::string(DuplicatedSet) + "\" --new-name " + name;
         },
         {},
         InTurn::BothSucceed,
         L"27",
         FewerTrials},
        {"script-lang-definition import",
         L"vq_script_language",
         L"sl_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "script-lang-definition import -f " + folder.Write(name + ".json", HostLanguageTransferFile(name));
         },
         {},
         InTurn::BothSucceed,
         L"1",
         FewerTrials},
        {"ext-prop-definition import",
         L"vq_ext_prop_def",
         L"epd_variable_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "ext-prop-definition import -f " + folder.Write(name + ".json", ExtPropTransferFile(name));
         },
         {},
         InTurn::BothSucceed,
         L"1",
         FewerTrials},
        {"dfs import",
         L"vq_meta_db_functions",
         L"mdf_set_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "dfs import -f " + folder.Write(name + ".xml", FunctionSetFile(name)) + " -d \"" +
                    std::string(KEL_DFS_INSTALLED_FOLDER) + "\"";
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials},
        {"dtm import",
         L"vq_meta_wizard_set",
         L"mws_name",
         [](const RaceFolder&, const std::string& name, int) {
             const std::string folder = std::string(KEL_DEFINITION_FILES_FOLDER) + "/Data Type Mappings";
             return "dtm import -n " + name + " -f \"" + folder + "/Standard DB2 to DB2.xml\" -d \"" + folder + "\"";
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials,
         {},
         "A data type mapping set already exists with that name."},
        // Two sets of the files modified to one new name.
        {"dfs modify",
         L"vq_meta_db_functions",
         L"mdf_set_name",
         [](const RaceFolder& folder, const std::string& name, int session) {
             const std::string old = (session ? "B" : "A") + name;
             return "dfs modify -n " + name + " -f " + folder.Write(old + ".xml", FunctionSetFile(old));
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials,
         TwoCopiesOfTheSet},
        // A folder of one file, the routine's name.
        {"procedure import-directory",
         L"vq_pro_header",
         L"ph_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "procedure import-directory -d " + RoutineFolder(folder, name, ".sql", "SELECT 1;\n");
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials},
        {"script import-directory",
         L"vq_scr_header",
         L"sh_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "script import-directory -d " + RoutineFolder(folder, name, ".ps1", "Write-Output 1\n");
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials},
        {"template import-directory",
         L"vq_tem_header",
         L"th_name",
         [](const RaceFolder& folder, const std::string& name, int) {
             return "template import-directory -d " + RoutineFolder(folder, name, ".peb", "{# a template #}\n");
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials},
        // Two names renamed to one.
        {"connection rename",
         L"vq_obj_object",
         L"oo_name",
         [](const RaceFolder&, const std::string& name, int session) {
             return "connection rename --old-name " + std::string(session ? "B" : "A") + name + " --new-name " + name;
         },
         {},
         InTurn::SecondRefused,
         L"1",
         FewerTrials,
         [](const std::string& name) {
             return std::vector<std::string>{"connection add --name A" + name + " --con-type Windows --work-dir /tmp",
                                             "connection add --name B" + name + " --con-type Windows --work-dir /tmp"};
         }},
        {"target rename",
         L"vq_dbc_target",
         L"dt_name",
         [](const RaceFolder&, const std::string& name, int session) {
             return "target rename --con-name Host --old-name " + std::string(session ? "B" : "A") + name +
                    " --new-name " + name;
         },
         {"connection add --name Host --con-type Windows --work-dir /tmp"},
         InTurn::SecondRefused,
         L"1",
         FewerTrials,
         [](const std::string& name) {
             return std::vector<std::string>{"target add --con-name Host --name A" + name,
                                             "target add --con-name Host --name B" + name};
         }},
        {"dfs rename",
         L"vq_meta_db_functions",
         L"mdf_set_name",
         [](const RaceFolder&, const std::string& name, int session) {
             return "dfs rename --old-name " + std::string(session ? "B" : "A") + name + " --new-name " + name;
         },
         {},
         InTurn::SecondRefused,
         L"27",
         FewerTrials,
         TwoCopiesOfTheSet},
        // Each session names its own scheduler, so that the file shows whose
        // it is.
        {"scheduler add",
         nullptr,
         nullptr,
         [](const RaceFolder&, const std::string& name, int session) {
             return "scheduler add --service-name " + name + " --sched-name WIN000" + std::to_string(session + 1) +
                    " --exe-path-name /bin/true --startup-mode Disabled";
         },
         {"scheduler add --service-name Ready --sched-name WIN0009 --exe-path-name /bin/true --startup-mode Disabled"},
         InTurn::SecondRefused,
         L"1",
         FewerTrials},
        // A modify beside a delete of the scheduler: no file outlives the
        // delete. The delete's row is this one.
        {"scheduler modify",
         nullptr,
         nullptr,
         [](const RaceFolder&, const std::string& name, int session) {
             return session ? "scheduler delete --name " + name
                            : "scheduler modify --service-name " + name + " --max-jobs 3";
         },
         {"scheduler add --service-name Ready --sched-name WIN0009 --exe-path-name /bin/true --startup-mode Disabled"},
         InTurn::DeleteLeavesNothing,
         L"0",
         FewerTrials,
         [](const std::string& name) {
             return std::vector<std::string>{"scheduler add --service-name " + name +
                                             " --sched-name WIN0001 --exe-path-name /bin/true --startup-mode Disabled"};
         }},
    };
    return writes;
}

void RaceEveryNamedWrite(const std::wstring& dsn)
{
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        if (form.dsn != dsn)
            continue;
        for (const NamedWrite& write : NamedWrites()) {
            RaceNamedWrites(form, write, dsn == Orvalin::Stand::kSqlServerDsn ? write.trialsOnSqlServer : FewerTrials);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The verbs that write names in their turn and are not raced here: the
// modify of a mapping set or a definition, the import of a UI configuration
// (whose turn its recorded statements show), and the adds of definitions,
// which look no name up (two adds of one name, at once or in turn, leave two
// rows).
const std::vector<std::string> TurnOfARacedVerb{
    "dtm modify",
    "ext-prop-definition add",
    "ext-prop-definition modify",
    "script-lang-definition add",
    "script-lang-definition modify",
    "ui-config import-file",
    // Raced beside the scheduler modify.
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
    for (const NamedWrite& write : NamedWrites()) {
        const auto found = declared.find(write.verb);
        ASSERT_NE(found, declared.end()) << write.verb << " says no names in the catalogue";
        EXPECT_EQ(std::wstring(found->second), write.table ? std::wstring(write.table) : L"scheduler configurations")
            << write.verb;
        declared.erase(found);
    }
    for (const std::string& verb : TurnOfARacedVerb)
        EXPECT_EQ(declared.erase(verb), 1u) << verb << " says no names in the catalogue";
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

// The deployer view: every question of the deployment engine answered from
// the deploy command's option values and login, each question and answer in
// the log at its level (0 fatal, 1 error, 2 warning, 5 trace).
#include <gtest/gtest.h>

#include <boost/program_options.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KelCli/Commands/Deployment/DeployerView.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/tests/LogCapture.h"

// A namespace of the file's own keeps the using-directive to this file when
// the tests are compiled in one batch with others.
namespace Orvalin::KelCli::DeployerViewTests {

using namespace Deployment;

// A log line with its level as the log level option counts it.
struct ViewLine {
    int level;
    std::string text;

    bool operator==(const ViewLine&) const = default;
};

void PrintTo(const ViewLine& line, std::ostream* out)
{
    *out << line.level << " " << line.text;
}

using ViewLines = std::vector<ViewLine>;
using OptionsSetup = std::function<void(DeploymentOptionsDescription&)>;

// What a progress reporter hands its output.
class ViewProgressOutput : public IOutput {
public:
    std::vector<std::wstring> texts;

    std::shared_ptr<IOutputBatch> CreateBatch() override { return nullptr; }
    void ProgressBegin(const std::wstring&) override {}
    void ProgressEnd(const std::wstring&, std::int64_t, const std::wstring&) override {}
    void ProgressUpdate(const std::wstring&, std::uint32_t, std::uint32_t, const std::wstring&) override {}
    void ProgressInformation(const std::wstring&, std::int64_t, const std::wstring& text) override
    {
        texts.push_back(text);
    }
};

ConnectionTargetEntry Entry(std::int32_t connectionKey, const wchar_t* connection, std::int32_t targetKey,
                            const wchar_t* target)
{
    ConnectionTargetEntry entry;
    entry.connectionKey = connectionKey;
    entry.targetKey = targetKey;
    entry.connectionName = connection;
    entry.targetName = target;
    entry.connectionTargetName = entry.connectionName + L":" + entry.targetName;
    return entry;
}

// Two targets of "Sales", one of "Ñandú" (a name outside ASCII), a
// connection without targets, and "SALES" again under another key: the
// first match wins.
const std::vector<ConnectionTargetEntry>& Entries()
{
    static const std::vector<ConnectionTargetEntry> entries{
        Entry(10, L"Sales", 101, L"Stage"),        Entry(10, L"Sales", 102, L"Mart"),
        Entry(20, L"\u00d1and\u00fa", 201, L"Dw"), Entry(30, L"Empty", 0, L"<NoTarget>"),
        Entry(40, L"SALES", 401, L"Other"),
    };
    return entries;
}

class DeployerViewTest : public ::testing::Test {
protected:
    DeployerViewTest() : m_progress(TimedProgressSequence::Create(m_output, L"DeploymentAppDeployCommand"))
    {
        SetLogLevel(MaxLogLevel);
    }
    ~DeployerViewTest() override { SetLogLevel(DefaultLogLevel); }

    // A view on the current values, with the log captured from now on.
    DeployerView& View(const OptionsSetup& setup = {})
    {
        m_options = {};
        if (setup)
            setup(m_options);
        m_capture.emplace();
        m_view = std::make_unique<DeployerView>(m_login, m_options, m_progress.get());
        return *m_view;
    }
    ViewLines Logged() const
    {
        ViewLines lines;
        for (const CapturedLogRecord& record : m_capture->Records())
            lines.push_back({static_cast<int>(MaxLogLevel) - static_cast<int>(record.severity), record.text});
        return lines;
    }

    LoginArguments m_login;
    DeploymentOptionsDescription m_options;
    ViewProgressOutput m_output;
    std::unique_ptr<TimedProgressSequence> m_progress;
    std::optional<LogCapture> m_capture;
    std::unique_ptr<DeployerView> m_view;
};

TEST_F(DeployerViewTest, NoticesAreKeptAndLogged)
{
    DeployerView& view = View();
    DeploymentSummary summary;
    summary.AppName = L"Sales";
    summary.Messages = {L"a - create"};
    summary.NewObjectCount = 3;
    view.SummaryStarting();
    view.SummaryFinished(summary);
    view.DeploymentStarted();
    view.DeploymentInformation({});
    view.DeploymentInformation({L"one", L"two"});
    view.DeploymentInformation({L"three"});
    view.FatalDeploymentError(L"first");
    view.FatalDeploymentError(L"Deployment error: second");
    view.DeploymentFinished({1, 2, 3, 4, 5, 6, 0});

    EXPECT_EQ(view.Summary(), summary);
    EXPECT_EQ(view.Counts(), (DeploymentCounts{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(view.FatalErrorText(), L"Deployment error: second");
    EXPECT_EQ(view.InformationLists(), (std::vector<std::vector<CString>>{{L"one", L"two"}, {L"three"}}));
    EXPECT_EQ(Logged(), (ViewLines{
                            {5, "Deployment summary starting"},
                            {5, "Deployment summary finished"},
                            {5, "Deployment started"},
                            {2, "Deployment Information=[one, two]"},
                            {2, "Deployment Information=[three]"},
                            {5, "Fatal deployment error: first"},
                            {5, "Fatal deployment error: Deployment error: second"},
                            {5,
                             "Deployment finished. Items added [1], Items replaced [2], Items created [3], "
                             "Items altered [4], Items compiled [5], Items deleted [6], Items tables joined [0]"},
                        }));
    EXPECT_EQ(view.CommonInitialisation(L"dbo"), std::nullopt);
}

TEST_F(DeployerViewTest, ProgressAtMostTenTimesASecond)
{
    constexpr std::int64_t ticksPerMs = 10'000;
    DeployerView& view = View();
    m_progress->SetLastReportTime(ProgressClockNow() - 1'000 * ticksPerMs);
    view.ProgressMessage(L"first");
    const std::int64_t first = ProgressClockNow();
    m_progress->SetLastReportTime(first - 50 * ticksPerMs);
    view.ProgressMessage(L"50 ms later");
    m_progress->SetLastReportTime(first - 150 * ticksPerMs);
    view.ProgressMessage(L"150 ms later");
    EXPECT_EQ(m_output.texts, (std::vector<std::wstring>{L"first", L"150 ms later"}));
    EXPECT_TRUE(Logged().empty());
}

TEST_F(DeployerViewTest, YesNoQuestionsFollowTheirOption)
{
    struct Case {
        YesNoResult (DeployerView::*ask)(const CString&);
        bool DeploymentOptionsDescription::*option;
        std::string question;
    };
    const std::vector<Case> cases{
        {&DeployerView::AskContinueVersionMismatch, &DeploymentOptionsDescription::ContinueVerMismatch,
         "Deployment is asking whether it's OK to continue even though there's a version mismatch. sQuestion=[Q?]"},
        {&DeployerView::AskContinueCheckedOut, &DeploymentOptionsDescription::ContinueCheckedOut,
         "Deployment is asking whether it's OK to continue even though there's checking out items. sQuestion=[Q?]"},
        {&DeployerView::AskContinueClearConnection, &DeploymentOptionsDescription::ContinueClearConnection,
         "Deployment is asking whether it's OK to continue and clear a connection. sQuestion=[Q?]"},
    };
    for (const Case& c : cases) {
        for (const bool set : {false, true}) {
            DeployerView& view = View([&](DeploymentOptionsDescription& o) { o.*c.option = set; });
            EXPECT_EQ((view.*c.ask)(L"Q?"), set ? YesNoResult::Yes : YesNoResult::No);
            EXPECT_EQ(
                Logged(),
                (ViewLines{{1, c.question},
                           {1, set ? "Answering 'Yes, continue deploying'" : "Answering 'No, abort the deployment'"}}));
        }
    }
}

TEST_F(DeployerViewTest, LoginAndDatabasesFromTheLoginArguments)
{
    struct Case {
        std::wstring dsn;
        std::int32_t architecture;
        std::string line;
    };
    const std::vector<Case> cases{
        {L"X", 1, "Responding with 'Accepted'. DSN=[X (64bit)], UserName=[u]"},
        {L"Sales DW", 0, "Responding with 'Accepted'. DSN=[Sales DW (32bit)], UserName=[u]"},
        {L"", 1, "Responding with 'Accepted'. DSN=[], UserName=[u]"},
    };
    for (const Case& c : cases) {
        m_login.Dsn = c.dsn;
        m_login.Architecture = c.architecture;
        m_login.UserName = L"u";
        m_login.Password = L"pa55word";
        DeployerView& view = View();
        EXPECT_EQ(view.RequestLoginCredentials(),
                  (LoginCredentialsAnswer{PromptResult::Accepted, c.dsn, L"u", L"pa55word", c.architecture}));
        EXPECT_EQ(Logged(), (ViewLines{{1, "Deployment is requesting login credentials. "}, {1, c.line}}));
    }

    m_login.Database = L"meta_db";
    m_login.IndexSpace = L"IDX";
    DeployerView& view = View();
    EXPECT_EQ(view.RequestTeradataDatabase(), (DatabaseAnswer{PromptResult::Accepted, L"meta_db", L"IDX"}));
    EXPECT_EQ(view.RequestDb2Database(), (DatabaseAnswer{PromptResult::Accepted, L"meta_db", L"IDX"}));
    EXPECT_EQ(Logged(), (ViewLines{
                            {1, "Deployment is requesting a Teradata database. "},
                            {1, "Responding with 'Accepted'. Database=[meta_db], IndexSpace=[IDX]"},
                            {1, "Deployment is requesting a DB2 database. "},
                            {1, "Responding with 'Accepted'. Database=[meta_db], IndexSpace=[IDX]"},
                        }));
}

TEST_F(DeployerViewTest, NamesFromTheAbortAndDestinationOptions)
{
    struct Case {
        std::string label;
        OptionsSetup setup;
        std::function<void(DeployerView&)> ask;
        ViewLines lines;
    };
    const std::vector<Case> cases{
        {"table space, both options",
         [](auto& o) {
             o.AbortIfTableSpaceNotFound = true;
             o.DestTableSpace = L"USERS";
         },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestTableSpace(L"OLD", true), (NameAnswer{AnswerCode(PromptResult::Cancelled), L""}));
         },
         {{1, "Deployment is requesting a TableSpace. sOldTableSpace=[OLD], bAutoMapTableSpace=[true]"},
          {1, "Responding with 'Cancelled' (--abort-if-table-space-not-found is true)"}}},
        {"table space, destination",
         [](auto& o) { o.DestTableSpace = L"USERS"; },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestTableSpace(L"OLD", false), (NameAnswer{AnswerCode(PromptResult::Accepted), L"USERS"}));
         },
         {{1, "Deployment is requesting a TableSpace. sOldTableSpace=[OLD], bAutoMapTableSpace=[false]"},
          {1, "Responding with 'Accepted'. TableSpace=[USERS]"}}},
        {"new object name",
         [](auto& o) { o.DestSmName = L"ignored"; },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestNewObjectName(L"taken"), (NameAnswer{AnswerCode(PromptResult::Cancelled), L""}));
         },
         {{1, "Deployment is requesting a name for a new object, Responding with 'Cancelled'."}}},
        {"source mapping, abort",
         [](auto& o) {
             o.AbortIfDuplicateSmName = true;
             o.DestSmName = L"New";
         },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestSourceMappingNames({true, L"Map"}, {true, L"M"}),
                       (SourceMappingNamesAnswer{PromptResult::Cancelled, std::nullopt, std::nullopt}));
         },
         {{1,
           "Deployment is requesting a name for a source mapping. tableName=[AlreadyInUse: true, Name: Map]"
           "shortName=[AlreadyInUse: true, Name: M]"},
          {1, "Responding with 'Cancelled' (--abort-if-duplicate-sm-name is true)"}}},
        {"source mapping, only the short name in use",
         [](auto& o) {
             o.DestSmName = L"NewName";
             o.DestSmShortName = L"NS";
         },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestSourceMappingNames({false, L"Map"}, {true, L"M"}),
                       (SourceMappingNamesAnswer{PromptResult::Accepted, std::nullopt, L"NS"}));
         },
         {{1,
           "Deployment is requesting a name for a source mapping. tableName=[AlreadyInUse: false, Name: Map]"
           "shortName=[AlreadyInUse: true, Name: M]"},
          {1, "Responding with 'Accepted'. SourceMappingShortName=NS."}}},
        {"source mapping, both in use, name given",
         [](auto& o) { o.DestSmName = L"NewName"; },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestSourceMappingNames({true, L"Map"}, {true, L"M"}),
                       (SourceMappingNamesAnswer{PromptResult::Accepted, L"NewName", L"M"}));
         },
         {{1,
           "Deployment is requesting a name for a source mapping. tableName=[AlreadyInUse: true, Name: Map]"
           "shortName=[AlreadyInUse: true, Name: M]"},
          {1, "Responding with 'Accepted'. SourceMappingName=NewName. SourceMappingShortName=M."}}},
        {"source mapping, none in use",
         {},
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestSourceMappingNames({false, L"Map"}, {false, L"M"}),
                       (SourceMappingNamesAnswer{PromptResult::Accepted, std::nullopt, std::nullopt}));
         },
         {{1,
           "Deployment is requesting a name for a source mapping. tableName=[AlreadyInUse: false, Name: Map]"
           "shortName=[AlreadyInUse: false, Name: M]"},
          {1, "Responding with 'Accepted'."}}},
        {"database, abort",
         [](auto& o) {
             o.AbortIfDbNameNotFound = true;
             o.DestDbName = L"dw";
         },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestDatabaseName(L"app"), (RenameAnswer{PromptResult::Cancelled, L"", L""}));
         },
         {{1, "Deployment is requesting a Database name. sOldDatabaseName=[app]"},
          {1, "Responding with 'Cancelled' (--abort-if-db-name-not-found is true)"}}},
        {"database, destination",
         [](auto& o) { o.DestDbName = L"dw"; },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestDatabaseName(L"app"), (RenameAnswer{PromptResult::Accepted, L"app", L"dw"}));
         },
         {{1, "Deployment is requesting a Database name. sOldDatabaseName=[app]"},
          {1, "Responding with 'Accepted'. sNewDatabaseName=[dw]"}}},
        {"schema, abort",
         [](auto& o) { o.AbortIfSchemaNameNotFound = true; },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestSchemaName(L"app"), (RenameAnswer{PromptResult::Cancelled, L"", L""}));
         },
         {{1, "Deployment is requesting a Schema name. sOldSchemaName=[app]"},
          {1, "Responding with 'Cancelled' (--abort-if-schema-name-not-found is true)"}}},
        {"schema, old name",
         [](auto& o) { o.DestDbName = L"not the schema's"; },
         [](DeployerView& v) {
             EXPECT_EQ(v.RequestSchemaName(L"app"), (RenameAnswer{PromptResult::Accepted, L"app", L"app"}));
         },
         {{1, "Deployment is requesting a Schema name. sOldSchemaName=[app]"},
          {1, "Responding with 'Accepted'. sNewSchemaName=[app]"}}},
        {"connection tests",
         {},
         [](DeployerView& v) {
             EXPECT_EQ(v.TestOracleTns(L"ORCL"), (NameAnswer{AnswerCode(TestResult::Skip), L"ORCL"}));
             EXPECT_EQ(v.TestTeradataTdpid(L"td1"), (NameAnswer{AnswerCode(TestResult::Skip), L"td1"}));
         },
         {{1, "Deployment is asking for a TNS name to be tested. sOracleTnsId=[ORCL]. Responding with 'Skip'"},
          {1, "Deployment is asking for a TDPID name to be tested. sTeradataTdpid=[td1]. Responding with 'Skip'"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.ask(View(c.setup));
        EXPECT_EQ(Logged(), c.lines);
    }
}

TEST_F(DeployerViewTest, NewConnections)
{
    const ViewLines listed{
        {1,
         "Deployment is requesting details for a new connection. sConnectionName=[App Con], "
         "sConnectionType=[ODBC], sRdbmsType=[SQL Server]"},
        {0, "There are 5 existing connections in the destination datawarehouse."},
        {0, "Connection[0] = Sales:Stage"},
        {0, "Connection[1] = Sales:Mart"},
        {0,
         "Connection[2] = \xc3\x91"
         "and\xc3\xba:Dw"},
        {0, "Connection[3] = Empty:<NoTarget>"},
        {0, "Connection[4] = SALES:Other"},
    };
    struct Case {
        std::string label;
        OptionsSetup setup;
        ConnectionDetailsAnswer answer;
        ViewLines lines;  // after the listing
        std::wstring fatalErrorText;
    };
    const std::vector<Case> cases{
        {"abort wins",
         [](auto& o) {
             o.AbortIfConnectionNameNotFound = true;
             o.DestConnectionName = L"Sales";
         },
         {DetailsResult::Cancelled, 0, L""},
         {{1, "Responding with 'Cancelled' (--abort-if-new-con-not-found is true)"}},
         L""},
        {"the first match, in any case",
         [](auto& o) { o.DestConnectionName = L"sALES"; },
         {DetailsResult::UseExisting, 10, L""},
         {{1, "Responding with 'UseExisting'. m_nConnectionKey=[10], m_sDestConnectionName=[sALES]"}},
         L""},
        {"case beyond ASCII",
         [](auto& o) { o.DestConnectionName = L"\u00f1AND\u00da"; },
         {DetailsResult::UseExisting, 20, L""},
         {{1,
           "Responding with 'UseExisting'. m_nConnectionKey=[20], m_sDestConnectionName=[\xc3\xb1"
           "AND\xc3\x9a]"}},
         L""},
        {"no such connection",
         [](auto& o) { o.DestConnectionName = L"Nope"; },
         {DetailsResult::Cancelled, 0, L""},
         {{5, "Fatal deployment error: No connection named Nope exists"},
          {1, "Responding with 'Cancelled' (No connection named Nope exists)"}},
         L"No connection named Nope exists"},
        {"added",
         {},
         {DetailsResult::AddNew, 0, L"App Con"},
         {{1, "Responding with 'AddNew'. sConnectionName=[App Con]"}},
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DeployerView& view = View(c.setup);
        EXPECT_EQ(view.RequestNewConnectionDetails(Entries(), L"App Con", L"ODBC", L"SQL Server"), c.answer);
        ViewLines expected = listed;
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(Logged(), expected);
        EXPECT_EQ(view.FatalErrorText(), c.fatalErrorText);
    }
}

// The answer a case of the chosen connections or targets expects.
template <typename Case>
ChosenItemAnswer Expected(const Case& c)
{
    return {c.result, c.name ? std::optional(KeyAndName{c.key, c.name}) : std::nullopt};
}

TEST_F(DeployerViewTest, ChosenConnections)
{
    const std::vector<KeyAndName> connections{{10, L"Sales"}, {11, L"Config"}, {12, L"SALES"}};
    const ViewLines listed{
        {1, "Deployment is asking for an existing connection to be chosen."},
        {0, "There are 3 existing connections in the destination datawarehouse."},
        {0, "Connection[0] = Sales (PK=10)"},
        {0, "Connection[1] = Config (PK=11)"},
        {0, "Connection[2] = SALES (PK=12)"},
    };
    struct Case {
        std::string label;
        bool configSource;
        OptionsSetup setup;
        // The answer's item, if any: an optional in a table of cases made
        // from a list is, to GCC, read unset on the list's way out.
        PromptResult result;
        std::int32_t key;
        const wchar_t* name;
        std::string line;
    };
    const std::vector<Case> cases{
        {"config source by name", true, [](auto& o) { o.DestConfigSourceConnection = L"config"; },
         PromptResult::Accepted, 11, L"Config", "Responding with 'Accepted'. ChosenConnection=[Config (PK=11)]"},
        {"config source ignores the abort option", true,
         [](auto& o) {
             o.AbortIfConnectionNameNotFound = true;
             o.DestConfigSourceConnection = L"SALES";
         },
         PromptResult::Accepted, 10, L"Sales", "Responding with 'Accepted'. ChosenConnection=[Sales (PK=10)]"},
        {"config source empty", true, [](auto& o) { o.DestConnectionName = L"Sales"; }, PromptResult::Cancelled, 0,
         nullptr, "Responding with 'Cancelled' (--dest-config-source-connection is empty)"},
        {"config source unknown", true, [](auto& o) { o.DestConfigSourceConnection = L"Nope"; },
         PromptResult::Cancelled, 0, nullptr,
         "Responding with 'Cancelled' (There is no connection named [Nope] available in the dest DW)"},
        {"existing, abort", false,
         [](auto& o) {
             o.AbortIfConnectionNameNotFound = true;
             o.DestConnectionName = L"Sales";
         },
         PromptResult::Cancelled, 0, nullptr, "Responding with 'Cancelled' (--abort-if-con-name-not-found is true)"},
        {"existing by name", false, [](auto& o) { o.DestConnectionName = L"sales"; }, PromptResult::Accepted, 10,
         L"Sales", "Responding with 'Accepted'. ChosenConnection=[Sales (PK=10)]"},
        {"existing empty", false, [](auto& o) { o.DestConfigSourceConnection = L"Config"; }, PromptResult::Cancelled, 0,
         nullptr, "Responding with 'Cancelled' (--dest-con-name is empty)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DeployerView& view = View(c.setup);
        EXPECT_EQ(c.configSource ? view.ChooseConfigSourceConnection(connections)
                                 : view.ChooseExistingConnection(connections),
                  Expected(c));
        ViewLines expected = listed;
        expected.push_back({1, c.line});
        EXPECT_EQ(Logged(), expected);
    }
}

TEST_F(DeployerViewTest, NewTargets)
{
    ConnectionLineRecord sales;
    sales.ConnectionName = L"Sales";
    ConnectionLineRecord unknown;
    unknown.ConnectionName = L"Unknown";
    const auto target = [](int type, ConnectionLineRecord* connection) {
        TargetLineRecord record;
        record.TargetName = L"mart";
        record.DatabaseType = type;
        record.Database = L"db";
        record.Schema = L"dbo";
        record.Connection = connection;
        return record;
    };
    struct Case {
        std::string label;
        TargetLineRecord target;
        OptionsSetup setup;
        TargetDetailsAnswer answer;
        ViewLines lines;
    };
    const std::string asked = "Deployment is requesting details for a new target. sName=[mart], nDatabaseTypeFromXML=[";
    const std::vector<Case> cases{
        {"the application's connection and target",
         target(2, &sales),
         {},
         {DetailsResult::UseExisting, 102, -1, L"", L"Mart", L""},
         {{1, asked + "SQL Server], sDatabaseName=[db], sSchemaName=[dbo]"},
          {1, "Responding with 'UseExisting'. m_sConnectionName=[Sales], m_sTargetName=[mart], m_nTargetKey=[102]"}}},
        {"destination options",
         target(99, nullptr),
         [](auto& o) {
             o.DestConnectionName = L"SALES";
             o.DestTargetName = L"other";
         },
         {DetailsResult::UseExisting, 401, -1, L"", L"Other", L""},
         {{1, asked + "None], sDatabaseName=[db], sSchemaName=[dbo]"},
          {1, "Responding with 'UseExisting'. m_sConnectionName=[SALES], m_sTargetName=[other], m_nTargetKey=[401]"}}},
        {"a new target on the last entry of the connection",
         target(5, &sales),
         [](auto& o) { o.DestTargetName = L"New"; },
         {DetailsResult::AddNew, -1, 40, L"Sales", L"", L"New"},
         {{1, asked + "Oracle], sDatabaseName=[db], sSchemaName=[dbo]"},
          {1, "Responding with 'AddNew'. sTargetName=[New] on connection [Sales]"}}},
        {"a connection without entries",
         target(-1, &unknown),
         {},
         {DetailsResult::AddNew, -1, 0, L"Unknown", L"", L"mart"},
         {{1, asked + "None], sDatabaseName=[db], sSchemaName=[dbo]"},
          {1, "Responding with 'AddNew'. sTargetName=[mart] on connection [Unknown]"}}},
        {"no connection at all",
         target(2, nullptr),
         [](auto& o) { o.DestTargetName = L"Mart"; },
         {DetailsResult::Cancelled, -1, -1, L"", L"", L""},
         {{1, asked + "SQL Server], sDatabaseName=[db], sSchemaName=[dbo]"},
          {1,
           "Responding with 'Cancelled' because the target's connection was not shipped in deployment "
           "application, and --dest-con-name is empty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(View(c.setup).RequestNewTargetDetails(c.target, Entries()), c.answer);
        EXPECT_EQ(Logged(), c.lines);
    }
}

TEST_F(DeployerViewTest, ChosenTargets)
{
    struct Case {
        std::string label;
        OptionsSetup setup;
        // The answer's item, if any: an optional in a table of cases made
        // from a list is, to GCC, read unset on the list's way out.
        PromptResult result;
        std::int32_t key;
        const wchar_t* name;
        std::string line;
    };
    const std::vector<Case> cases{
        {"abort",
         [](auto& o) {
             o.AbortIfTargetNameNotFound = true;
             o.DestConnectionName = L"Sales";
             o.DestTargetName = L"Mart";
         },
         PromptResult::Cancelled, 0, nullptr, "Responding with 'Cancelled' (--abort-if-tgt-name-not-found is true)"},
        {"no target name", [](auto& o) { o.DestConnectionName = L"Sales"; }, PromptResult::Cancelled, 0, nullptr,
         "Responding with 'Cancelled' (--dest-tgt-name is empty)"},
        {"no connection name", [](auto& o) { o.DestTargetName = L"Mart"; }, PromptResult::Cancelled, 0, nullptr,
         "Responding with 'Cancelled' (--dest-con-name is empty)"},
        {"found",
         [](auto& o) {
             o.DestConnectionName = L"sales";
             o.DestTargetName = L"MART";
         },
         PromptResult::Accepted, 102, L"Mart", "Responding with 'Accepted'. ChosenTarget=[Mart (PK=102)]"},
        {"a target of another connection",
         [](auto& o) {
             o.DestConnectionName = L"Sales";
             o.DestTargetName = L"Dw";
         },
         PromptResult::Cancelled, 0, nullptr,
         "Responding with 'Cancelled' (There is no connection named [Sales] with a target named [Dw] available in the "
         "dest DW)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(View(c.setup).ChooseExistingTarget(Entries()), Expected(c));
        EXPECT_EQ(Logged(), (ViewLines{{1, "Deployment is asking for an existing target to be chosen."}, {1, c.line}}));
    }
}

TEST_F(DeployerViewTest, ChosenSchedulers)
{
    std::vector<SchedulerStatus> schedulers(3);
    schedulers[0].name = L"Unix1";
    schedulers[0].status = L"Running";
    schedulers[1].name = L"Win";
    schedulers[1].status = L"STOPPED";
    schedulers[2].name = L"UNIX1";
    schedulers[2].status = L"NOT ACTIVE";
    const ViewLines listed{
        {1, "Deployment is asking for an existing scheduler to be chosen."},
        {0, "There are 3 existing schedulers in the destination datawarehouse."},
        {0, "Scheduler[0] = Unix1 (Running)"},
        {0, "Scheduler[1] = Win (STOPPED)"},
        {0, "Scheduler[2] = UNIX1 (NOT ACTIVE)"},
    };
    struct Case {
        std::string label;
        OptionsSetup setup;
        NameAnswer answer;
        std::string line;
    };
    const std::vector<Case> cases{
        {"abort",
         [](auto& o) {
             o.AbortIfSchedulerNameNotFound = true;
             o.DestSchedulerName = L"Win";
         },
         {AnswerCode(PromptResult::Cancelled), L""},
         "Responding with 'Cancelled' (--abort-if-sched-name-not-found is true)"},
        {"empty",
         {},
         {AnswerCode(PromptResult::Cancelled), L""},
         "Responding with 'Cancelled' (--dest-sched-name is empty)"},
        {"the first match as stored",
         [](auto& o) { o.DestSchedulerName = L"unix1"; },
         {AnswerCode(PromptResult::Accepted), L"Unix1"},
         "Responding with 'Accepted'. ChosenScheduler=[Unix1]"},
        {"unknown",
         [](auto& o) { o.DestSchedulerName = L"Nope"; },
         {AnswerCode(PromptResult::Cancelled), L""},
         "Responding with 'Cancelled' (There is no scheduler named [Nope] available in the dest DW)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(View(c.setup).ChooseExistingScheduler(L"job", L"AppScheduler", schedulers), c.answer);
        ViewLines expected = listed;
        expected.push_back({1, c.line});
        EXPECT_EQ(Logged(), expected);
    }
}

// "show" runs the view on fresh option values: every choice is refused and
// every name kept.
TEST_F(DeployerViewTest, UnderShowEveryQuestionGetsTheEmptyOptionsAnswer)
{
    TargetLineRecord target;
    target.TargetName = L"Stage";
    DeployerView& view = View();
    EXPECT_EQ(view.RequestTableSpace(L"TS", true).Name, L"TS");
    EXPECT_EQ(view.RequestDatabaseName(L"db"), (RenameAnswer{PromptResult::Accepted, L"db", L"db"}));
    EXPECT_EQ(view.RequestSchemaName(L"s"), (RenameAnswer{PromptResult::Accepted, L"s", L"s"}));
    EXPECT_EQ(view.RequestSourceMappingNames({true, L"Map"}, {true, L"M"}),
              (SourceMappingNamesAnswer{PromptResult::Accepted, L"Map", L"M"}));
    EXPECT_EQ(view.ChooseConfigSourceConnection({{1, L""}}).Result, PromptResult::Cancelled);
    EXPECT_EQ(view.ChooseExistingConnection({{1, L""}}).Result, PromptResult::Cancelled);
    EXPECT_EQ(view.ChooseExistingTarget(Entries()).Result, PromptResult::Cancelled);
    EXPECT_EQ(view.ChooseExistingScheduler(L"", L"", {}).Result, AnswerCode(PromptResult::Cancelled));
    EXPECT_EQ(view.RequestNewTargetDetails(target, Entries()).Result, DetailsResult::Cancelled);
    EXPECT_EQ(view.AskContinueCheckedOut(L"?"), YesNoResult::No);
}

// The two option values that take a name, through the option library.
TEST(DeploymentOptionValueTypes, NamesInAnyLetterCase)
{
    namespace po = boost::program_options;
    const auto parse = [](const char* location, const char* loadType) {
        OptionsLocationValue locationValue = OptionsLocationValue::Defaults;
        LoadTypeValue loadTypeValue;
        po::options_description description;
        description.add_options()("options-location", po::value(&locationValue))("default-load-type",
                                                                                 po::value(&loadTypeValue));
        const std::vector<std::string> line{"--options-location", location, "--default-load-type", loadType};
        po::variables_map values;
        po::store(po::command_line_parser(line).options(description).run(), values);
        po::notify(values);
        return std::make_pair(locationValue, loadTypeValue);
    };
    EXPECT_EQ(parse("REGISTRY", "hostscript"), std::make_pair(OptionsLocationValue::Registry, LoadTypeValue{15}));
    EXPECT_EQ(parse("xml", "External"), std::make_pair(OptionsLocationValue::Xml, LoadTypeValue{0}));
    EXPECT_EQ(parse("Defaults", "SQOOP").second.Type(), LoadType::Sqoop);
    EXPECT_EQ(LoadTypeValue{}.Type(), std::nullopt);

    for (const auto& [location, loadType] : std::vector<std::pair<const char*, const char*>>{
             {"registry-file", "Odbc"}, {"", "Odbc"}, {"Xml", "Script based load"}, {"Xml", ""}, {"Xml", "13"}}) {
        EXPECT_THROW(parse(location, loadType), po::invalid_option_value) << location << " / " << loadType;
    }
}

}  // namespace Orvalin::KelCli::DeployerViewTests

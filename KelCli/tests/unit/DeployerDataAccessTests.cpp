// The deployer data access without a repository: the choice of a target by
// names, the lines its target-operations view writes at their levels, the
// two linked objects it makes when it connects, and its target slots.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::KelCli::DeployerDataAccessTests {

using Orvalin::Testing::ErrorOf;

// Builds one row from its arguments; the connection type comes before the database type, both
// plain integers that are easily swapped. Row(2, L"Other", 2, 7, 20, L"Dw") is connection 2 of
// connection type 2 and database type 7, with target key 20.
ConnectionTargetEntry Row(std::int32_t connectionKey, const wchar_t* connection, std::int32_t connectionType,
                          std::int32_t databaseType, std::int32_t targetKey, const wchar_t* target)
{
    ConnectionTargetEntry entry;
    entry.connectionKey = connectionKey;
    entry.connectionType = connectionType;
    entry.databaseType = databaseType;
    entry.targetKey = targetKey;
    entry.connectionName = connection;
    entry.targetName = target;
    return entry;
}

TEST(DeploymentTargetChoice, OneConnectionOfTheTypeWithTheTargetGivesItsKey)
{
    // Passed as the repository's database type, which replaces a 0 in a row or in the request.
    const int sqlServer = 2;
    struct Case {
        const char* name;
        // One list serves as both row arguments of the call below, so the choice itself has to
        // sort out the types.
        std::vector<ConnectionTargetEntry> rows;  // every connection, and those of the type
        std::vector<CString> inserted;
        CString target;
        int databaseType;
        std::optional<int> expected;
    };
    // Both connections have a target Dw, so the database type decides: a request for 0 becomes 2,
    // as does the 0 of Sales, which gives key 10, while a request for 7 gives key 20 from Other.
    const std::vector<ConnectionTargetEntry> salesAndOther = {
        Row(1, L"Sales", 1, 0, 10, L"Dw"),
        Row(2, L"Other", 2, 7, 20, L"Dw"),
    };
    // Letter case counts differently for the two kinds of names. Targets match in any case, but an
    // inserted "SALES" does not exclude the connection "Sales". Connections whose names differ
    // only in case count as one candidate, and the first row's key, 10, is taken, whereas two
    // different names leave no choice.
    const Case cases[] = {
        {"a target name in any case, type 0 the repository's", salesAndOther, {}, L"dW", 0, 10},
        {"a row's type 0 is the repository's", salesAndOther, {}, L"DW", sqlServer, 10},
        {"another type", salesAndOther, {}, L"Dw", 7, 20},
        {"no connection of the type", salesAndOther, {}, L"Dw", 5, std::nullopt},
        {"no target of the name", salesAndOther, {}, L"Stage", 0, std::nullopt},
        {"an inserted connection is left out", salesAndOther, {L"Sales"}, L"Dw", 0, std::nullopt},
        {"inserted names compare exactly", salesAndOther, {L"SALES"}, L"Dw", 0, 10},
        {"two candidates give none",
         {Row(1, L"A", 1, 0, 10, L"Dw"), Row(2, L"B", 2, 0, 20, L"dw")},
         {},
         L"Dw",
         0,
         std::nullopt},
        {"only database, ODBC and analysis-services connections",
         {Row(1, L"Win", 4, 0, 10, L"Dw"), Row(2, L"Cube", 5, 0, 20, L"Dw")},
         {},
         L"Dw",
         0,
         20},
        {"one candidate per name in any case",
         {Row(1, L"Sales", 1, 0, 10, L"Dw"), Row(5, L"SALES", 1, 0, 50, L"Dw")},
         {},
         L"Dw",
         0,
         10},
        {"the target of an inserted connection is not taken for the candidate's",
         {Row(3, L"New", 1, 0, 30, L"Dw"), Row(1, L"Sales", 1, 0, 10, L"Dw")},
         {L"New"},
         L"Dw",
         0,
         10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDeploymentTarget(c.rows, c.rows, c.inserted, sqlServer, c.target, c.databaseType), c.expected)
            << c.name;
    }
    DeployerDataAccess access(nullptr);
    EXPECT_EQ(access.FindTargetKey(L"Dw", -1, false), std::nullopt) << "type -1 reads nothing";
}

// A log line with its level as the log level option counts it.
struct ViewLine {
    int level;
    std::string text;

    // Lets whole vectors of lines be compared in a single expectation.
    bool operator==(const ViewLine&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewLine. Without it a failed comparison would print the lines as raw bytes.
void PrintTo(const ViewLine& line, std::ostream* out)
{
    *out << line.level << " " << line.text;
}

std::vector<ViewLine> Logged(const LogCapture& capture)
{
    std::vector<ViewLine> lines;
    // Severity and level run in opposite directions: a record whose severity equals MaxLogLevel
    // has level 0, and each step down in severity adds one.
    for (const CapturedLogRecord& record : capture.Records())
        lines.push_back({static_cast<int>(MaxLogLevel) - static_cast<int>(record.severity), record.text});
    return lines;
}

// Makes ten reports, each of which becomes one log line. Both tests below compare by position, so
// a call added or moved here changes their expected lists.
void ReportEverything(TargetAccess::IView& view)
{
    view.ShowInformation(L"info");
    view.ReportStatus(L"E", L"Job", L"Task", 3, L"msg", L"42S02", L"no table", 7, 9);
    view.ShowWarning(L"warn");
    view.ShowError(L"err");
    view.ReportStatusWithType(L"W", L"Job", L"Task", 4, L"m", L"01000", L"note", 8, 10, L"Info");
    view.ShowLastSql(L"SELECT 1");
    // Longer than the 50 characters that the log line keeps: the text is cut after "FROM som". The
    // short statement before it is logged whole, yet gets the three dots as well.
    view.ShowLastSql(L"SELECT col1, col2, col3, col4, col5, col6 FROM some_table WHERE x = 1");
    view.ReportObjectStatus(2, 11, L"sales", L"Create", L"CREATE TABLE sales", L"done", 5);
    view.BeginLongTask(L"Connecting", true);
    view.EndLongTask();
}

TEST(DeployerDataAccessView, EveryReportIsOneLogLineAtItsLevel)
{
    // At the highest level nothing is filtered out, so the lines of level 4 are captured too.
    SetLogLevel(MaxLogLevel);
    DeployerDataAccess access(nullptr);
    std::vector<ViewLine> lines;
    {
        LogCapture capture;
        ReportEverything(access);
        // Copied out while the capture still exists; it ends with this block.
        lines = Logged(capture);
    }
    // The level outlives the test, so it is set back before the comparison for the tests that run
    // afterwards.
    SetLogLevel(DefaultLogLevel);
    // The two status reports differ in more than the added sMessageType: the plain one is logged
    // at level 2, the typed one at 4, like an error. The flag given to BeginLongTask does not
    // appear in its line.
    const std::vector<ViewLine> expected = {
        {2, "TargetOperations: info"},
        {2,
         "TargetOperations: StatusCode=[E], sJobName=[Job], sTaskName=[Task], nSequence=[3], sMessage=[msg], "
         "sDbCode=[42S02], sDbMessage=[no table], nTaskKey=[7], nJobKey=[9]"},
        {3, "TargetOperations: warn"},
        {4, "TargetOperations: err"},
        {4,
         "TargetOperations: StatusCode=[W], sJobName=[Job], sTaskName=[Task], nSequence=[4], sMessage=[m], "
         "sDbCode=[01000], sDbMessage=[note], nTaskKey=[8], nJobKey=[10], sMessageType=[Info]"},
        {1, "TargetOperations: last SQL executed begins \"SELECT 1...\""},
        {1, "TargetOperations: last SQL executed begins \"SELECT col1, col2, col3, col4, col5, col6 FROM som...\""},
        {1,
         "TargetOperations: nStatus=[2], nObject=[11], sObject=[sales], sAction=[Create], sMsg=[CREATE TABLE sales], "
         "sSummary=[done], nSequence=[5]"},
        {0, "TargetOperations: Beginning long task \"Connecting\""},
        {0, "TargetOperations: Long task ended"},
    };
    EXPECT_EQ(lines, expected);
}

TEST(DeployerDataAccessView, AtTheDefaultLevelErrorsAndTypedStatusReportsStayOut)
{
    SetLogLevel(DefaultLogLevel);
    DeployerDataAccess access(nullptr);
    LogCapture capture;
    ReportEverything(access);
    std::vector<int> levels;
    for (const ViewLine& line : Logged(capture))
        levels.push_back(line.level);
    // The ten reports less the two of level 4, the error and the typed status report. The rest
    // keep their order.
    EXPECT_EQ(levels, (std::vector<int>{2, 2, 3, 1, 1, 1, 0, 0}));
}

TEST(DeployerDataAccessView, NoQuestionIsPutAndEveryAnswerIsFixed)
{
    DeployerDataAccess access(nullptr);
    // The calls go through the interface, which is also how the target operations hold this
    // object.
    TargetAccess::IView& view = access;
    EXPECT_FALSE(view.CanPrompt());
    EXPECT_EQ(view.GetLoginTimeout(), 300);
    EXPECT_EQ(view.GetRetryLoginTimeout(), 300);
    EXPECT_EQ(view.QueryOptionalValue(), std::nullopt);
    EXPECT_EQ(view.AskQuestion(L"Keep waiting?"), 1);
    EXPECT_EQ(view.GetTableLoggingOption(), std::nullopt);
}

TEST(DeployerDataAccessObjects, ConnectingMakesTwoLinkedObjectsAndAgainReplacesThem)
{
    DeployerDataAccess access(nullptr);
    // Before a connect there is no repository access object to ask, and the call throws instead of
    // returning an empty terminator.
    EXPECT_EQ(ErrorOf([&] { access.GetSqlBlockTerminator(); }),
              "The deployer data access has no repository access object before it connects");
    EXPECT_EQ(access.ConnectMetaRepository(L"dsn", L"u", L"p", 1), 0);
    EXPECT_EQ(access.ConnectSecondMetaRepository(L"dsn", L"u", L"p", 1), 0);
    // Weak pointers, so that the test does not keep the objects alive itself; with shared ones the
    // expiry checks after the reconnect could not succeed.
    const std::weak_ptr<CVqlMetaCom> firstMeta = access.MetaComObject();
    const std::weak_ptr<TargetAccess::TargetOperations> firstTargets = access.TargetOperationsObject();
    ASSERT_FALSE(firstMeta.expired());
    // Each object points to the other with a plain pointer, and the target operations also point
    // back to the data access as their view. The three have to be replaced or destroyed with that
    // in mind.
    EXPECT_EQ(access.MetaComObject()->targetOperations, access.TargetOperationsObject().get());
    EXPECT_EQ(access.TargetOperationsObject()->metaCom, access.MetaComObject().get());
    EXPECT_EQ(access.TargetOperationsObject()->view, static_cast<TargetAccess::IView*>(&access));

    // Set on the repository access object and read back through the task context, which shows
    // where the context takes its job name and task key from.
    access.MetaComObject()->jobName = L"Nightly";
    access.MetaComObject()->taskKey = 12;
    const TargetAccess::TaskRunContext context = access.GetTaskRunContext(structVqlObject{});
    EXPECT_EQ(context.jobName, L"Nightly");
    EXPECT_EQ(context.taskKey, 12);

    // A further connect makes a new pair and releases both old objects. Nothing is carried over:
    // the job name is empty again afterwards.
    access.ConnectMetaRepository(L"", L"", L"", 0);
    EXPECT_TRUE(firstMeta.expired());
    EXPECT_TRUE(firstTargets.expired());
    EXPECT_EQ(access.MetaComObject()->targetOperations, access.TargetOperationsObject().get());
    EXPECT_EQ(access.GetTaskRunContext(structVqlObject{}).jobName, L"");
}

TEST(DeployerDataAccessObjects, TheRepositoryAccessObjectLooksAtTheCommandsCancelFlag)
{
    // Declared before the data access, which hands on the flag's address and not its value, so the
    // flag has to live at least as long.
    const std::atomic<bool> cancelFlag{false};
    DeployerDataAccess access(nullptr, &cancelFlag);
    access.ConnectMetaRepository(L"", L"", L"", 0);
    EXPECT_EQ(access.MetaComObject()->cancelFlag, &cancelFlag);
    DeployerDataAccess without(nullptr);
    without.ConnectMetaRepository(L"", L"", L"", 0);
    EXPECT_EQ(without.MetaComObject()->cancelFlag, nullptr);
}

TEST(DeployerDataAccessObjects, TargetSlotsReachTheTargetOperationsAndEmptyTheirBuffer)
{
    DeployerDataAccess access(nullptr);
    access.ConnectMetaRepository(L"", L"", L"", 0);
    // A table already marked as existing in the target, which is what allows TableExists below to
    // answer without a query.
    structVqlObject table;
    table.connectionKey = 4711;
    table.dbType = 2;
    table.name = L"t";
    table.qualifiedName = L"dbo.t";
    table.existsInTarget = 1;
    // Generating only: the drop goes to the message buffer, nothing runs.
    access.TargetOperationsObject()->messageBuffer = L"old{VQ_EOS}";
    EXPECT_TRUE(access.DropTable(table, false));
    bool more = true;
    CString text;
    // Takes the next message from the buffer. The older text was put there first, so it would come
    // out here if DropTable had not emptied the buffer before adding its statement.
    access.NextMessage(more, text);
    EXPECT_NE(text.find(L"DROP TABLE"), CString::npos) << Utf16ToUtf8(text);
    EXPECT_EQ(text.find(L"old"), CString::npos);

    // Known existence is not asked again.
    access.TargetOperationsObject()->messageBuffer = L"old{VQ_EOS}";
    // The buffer is emptied even though the answer comes from the table's own mark.
    EXPECT_TRUE(access.TableExists(table));
    EXPECT_TRUE(access.TargetOperationsObject()->messageBuffer.empty());
}

TEST(DeployerDataAccessObjects, TargetAttributesAreReadFromTheirText)
{
    DeployerDataAccess access(nullptr);
    // Each value is picked out by its name, while the whole text is kept unchanged beside the
    // parts. Quotes are not stripped: TGTENCAP="" gives the two quote characters, not an empty
    // text. The color becomes a number.
    const Deployment::TargetAttributes attributes =
        access.ParseTargetAttributes(L"TGTCOLOR=255;TGTOWNER=dbo;TGTENCAP=\"\";TGTTEMPDB=tempdb;");
    EXPECT_EQ(attributes.tgtAttributes, L"TGTCOLOR=255;TGTOWNER=dbo;TGTENCAP=\"\";TGTTEMPDB=tempdb;");
    EXPECT_EQ(attributes.color, 255);
    EXPECT_EQ(attributes.owner, L"dbo");
    EXPECT_EQ(attributes.encap, L"\"\"");
    EXPECT_EQ(attributes.tempDb, L"tempdb");
    // Empty text is accepted and leaves the color 0 and the owner empty.
    const Deployment::TargetAttributes none = access.ParseTargetAttributes(L"");
    EXPECT_EQ(none.color, 0);
    EXPECT_TRUE(none.owner.empty());
}

}  // namespace Orvalin::KelCli::DeployerDataAccessTests

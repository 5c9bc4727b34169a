// What a run of the tabular program tells the target operations, the runner
// they make, and the two type routines of the target column reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "MetaAccess/MsasTabularRunner.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/tests/support/RecordingView.h"

namespace Orvalin::TargetAccess {
namespace {

using Testing::RecordingView;

// A launch code other than 0 gives return code -1 whatever the runner's result code says. Launch
// code 0 hands the decision to the result code: 1 gives 0, and -1 gives -1.
TEST(TabularRunResult, LaunchCodesAndResultValues)
{
    struct Case {
        int launchCode;
        CString folder;
        std::int32_t resultCode;
        std::int16_t returnCode;
        CString lastError;
        CString buffer;
    };
    const CString s = L"{VQ_EOS}";
    // The runner's exit code is unsigned, but the message prints it as a signed 32-bit number:
    // 0xC0000005 is 3221225477, and less 4294967296 that is -1073741819. The 258 is the runner's
    // waitError.
    const CString exited =
        L"The Orvalin MSAS Tabular executable exited with the code -1073741819. Wait error code 258.";
    const CString missing =
        L"Unable to extract tabular metadata from the Data Warehouse due to a missing required parameter.";
    // Launch code 7 has no text of its own, so the last error stays "before" and nothing is
    // buffered. With launch code 0 the buffer takes the audit lines, the detail lines and the
    // result message in that order, each closed by the separator. The last error is cleared on
    // result 1 and holds only the audit lines, each ended by \r\n, on result -1.
    const Case cases[] = {
        {1, L"/opt/kel/", 0, -1, exited, exited + s},
        {2, L"/opt/kel/", 0, -1, missing, missing + s},
        {3, L"", 0, -1,
         L"The Orvalin MSAS Tabular executable was not found. Looked in the process's current working directory.",
         L"The Orvalin MSAS Tabular executable was not found. Looked in the process's current working directory." + s},
        {3, L"/opt/kel/", 0, -1,
         L"The Orvalin MSAS Tabular executable was not found. Looked in the /opt/kel/ directory.",
         L"The Orvalin MSAS Tabular executable was not found. Looked in the /opt/kel/ directory." + s},
        {7, L"/opt/kel/", 0, -1, L"before", L""},
        {0, L"", 1, 0, L"", L"out 1" + s + L"out 2" + s + L"detail" + s + L"summary" + s},
        {0, L"", -1, -1, L"out 1\r\nout 2\r\n", L"out 1" + s + L"out 2" + s + L"detail" + s + L"summary" + s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.buffer));
        RecordingView view;
        TargetOperations operations(&view);
        // No row expects a return code of 5, so one that was never set shows up. The text "before"
        // tells a last error that was left alone from one that was cleared.
        operations.lastError = L"before";
        operations.lastReturnCode = 5;
        structVqlObject object;
        structVqlTarget target;
        MsasTabularRunner runner(object, target);
        runner.programFolder = c.folder;
        runner.exitCode = 0xC0000005u;
        runner.waitError = 258;
        runner.resultCode = c.resultCode;
        runner.resultMessage = L"summary";
        runner.auditLines = {L"out 1", L"out 2"};
        runner.detailLines = {L"detail"};
        operations.ReportTabularRunResult(c.launchCode, runner);
        EXPECT_EQ(operations.lastReturnCode, c.returnCode);
        EXPECT_EQ(operations.GetLastError(), c.lastError);
        EXPECT_EQ(operations.messageBuffer, c.buffer);
        // The outcome travels only through the fields of the operations object. The view hears
        // nothing, so showing it is left to the caller.
        EXPECT_TRUE(view.events.empty());
    }
}

TEST(TabularRunResult, TheRunnerTakesTheMetaSessionLogin)
{
    KelCli::MetaSessionIdentity login(L"Repo", L"kel", L"pa55 word", L"dw", L"dbo.", 2, 1);
    RecordingView view;
    TargetOperations operations(&view);
    structVqlObject object;
    object.name = L"fact_sales";
    structVqlTarget target;
    MsasTabularRunner runner = operations.MakeTabularRunner(object, target);
    EXPECT_EQ(runner.dataSourceName, L"Repo");
    EXPECT_EQ(runner.user, L"kel");
    EXPECT_EQ(runner.password, L"pa55 word");
    EXPECT_EQ(runner.rdbmsType, 2);
    // The addresses are compared, not the contents: the runner refers to the caller's record,
    // which must therefore outlive it.
    EXPECT_EQ(&runner.object, &object);
    EXPECT_FALSE(runner.programFolder.empty()) << "beside this program";
    // A folder set on the operations object wins over the default and is passed on as written.
    operations.tabularProgramFolder = L"/elsewhere/";
    EXPECT_EQ(operations.MakeTabularRunner(object, target).programFolder, L"/elsewhere/");
}

TEST(TargetColumnTypes, ClassesOfDataTypes)
{
    // Case, outer blanks and a length in brackets make no difference, as " NCHAR " and
    // "number(10)" show. Extra words may: "bigint x" stays in class 2 with "bigint", while "double
    // precision" is 4 and "double" is 2. Text that fits no class, the empty one included, gives 4.
    const std::vector<std::pair<CString, int>> cases = {
        {L"char(10)", 3},
        {L" NCHAR ", 3},
        {L"character varying", 3},
        {L"varchar(20)", 4},
        {L"VARCHAR2", 4},
        {L"text", 4},
        {L"nvarchar(max)", 4},
        {L"int", 1},
        {L"INTEGER", 1},
        {L"interval day", 1},
        {L"smallint", 1},
        {L"tinyint", 1},
        {L"byteint", 1},
        {L"byteint x", 1},
        {L"number(10)", 2},
        {L"numeric", 2},
        {L"decimal(18,4)", 2},
        {L"bigint", 2},
        {L"bigint x", 2},
        {L"float", 2},
        {L"decfloat(34)", 2},
        {L"double", 2},
        {L"double precision", 4},
        {L"timestamp(6)", 7},
        {L"datetime", 5},
        {L"datetime2", 5},
        {L"time", 5},
        {L"smalldatetime", 4},
        {L"date", 6},
        {L"blob", 4},
        {L"", 4},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(TargetOperations::ClassifyDataType(type), expected) << Utf16ToUtf8(type);
}

TEST(TargetColumnTypes, TeradataTypeCodes)
{
    // Codes are compared without case or outer blanks, so " i8 " gives BIGINT. A code that is not
    // known, or is empty, becomes "Unknown" and does not keep its text.
    const std::vector<std::pair<CString, CString>> cases = {
        {L"I", L"INTEGER"},
        {L"I8", L"BIGINT"},
        {L" i8 ", L"BIGINT"},
        {L"CV", L"VARCHAR"},
        {L"D", L"DECIMAL"},
        {L"DA", L"DATE"},
        {L"TS", L"TIMESTAMP"},
        {L"PM", L"PERIOD(TIMESTAMP WITH TIME ZONE)"},
        {L"YM", L"INTERVAL YEAR TO MONTH"},
        {L"UT", L"USER DEFINED DATA TYPE"},
        {L"XX", L"Unknown"},
        {L"", L"Unknown"},
    };
    for (const auto& [code, name] : cases) {
        // The routine overwrites its argument, so it gets a copy and the code stays available for
        // the failure message.
        CString text = code;
        TargetOperations::TeradataColumnTypeName(4, text);
        EXPECT_EQ(text, name) << Utf16ToUtf8(code);
    }

    // Other types keep their text; type 0 follows the repository.
    CString text = L"I8";
    TargetOperations::TeradataColumnTypeName(2, text);
    EXPECT_EQ(text, L"I8");
    {
        // The block ends this login before the Teradata one begins. Type 0 takes the database type
        // of the login in force, here 2, so the text is still I8 when the last call turns it into
        // BIGINT under type 4.
        KelCli::MetaSessionIdentity sqlServer(L"Repo", L"kel", L"pw", L"", L"dbo.", 2, 1);
        TargetOperations::TeradataColumnTypeName(0, text);
        EXPECT_EQ(text, L"I8");
    }
    KelCli::MetaSessionIdentity teradata(L"Repo", L"kel", L"pw", L"dw", L"", 4, 1);
    TargetOperations::TeradataColumnTypeName(0, text);
    EXPECT_EQ(text, L"BIGINT");
}

}  // namespace
}  // namespace Orvalin::TargetAccess

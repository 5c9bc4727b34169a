// CVqlMetaCom on the repository test stand, in the three repository forms
// and through both architectures: its statement slots, the error rows of
// reported failures, a refused login and a connection the server dropped.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/tests/support/LinkedTargetOperations.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/Patience.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

const wchar_t* const kForms[] = {Stand::kSqlServerDsn, Stand::kOracleDsn, Stand::kTeradataDsn};

// A slot taken from a CVqlMetaCom.
struct Taken {
    int slot = -1;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
};

SQLRETURN Execute(SQLHSTMT statement, const CString& sql)
{
    std::u16string text = ToUtf16Units(sql);
    return SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
}

// A database of the test's own, reached in one repository form through one
// architecture, whose connect has set the session values.
class MetaComStand : public ::testing::TestWithParam<std::tuple<const wchar_t*, int>> {
protected:
    void SetUp() override
    {
        // Before the first connect: the shared-memory server reads the data
        // sources the process names when it starts.
        m_fresh = std::make_unique<Stand::FreshRepository>();
        static std::once_flag registered;
        std::call_once(registered, [] { RegisterShmBackEnd(); });
        const Stand::StandInfo& stand = Stand::Stand();
        m_repository = KelCli::ConnectToMetadataRepository(Dsn(), stand.user, stand.password,
                                                           Dsn() == Stand::kTeradataDsn ? stand.teradataDatabase : L"",
                                                           Architecture());
        KelCli::SetRepositoryLogHooks({[this](KelCli::RepositoryLogLevel level, const std::string& text) {
                                           if (level == KelCli::RepositoryLogLevel::Error)
                                               m_errors.push_back(text);
                                       },
                                       {},
                                       {}});
    }

    void TearDown() override
    {
        KelCli::SetRepositoryLogHooks({});
        m_repository.reset();
        m_fresh.reset();
    }

    static const wchar_t* Dsn() { return std::get<0>(GetParam()); }
    static int Architecture() { return std::get<1>(GetParam()); }

    // The work-log procedure calls recorded so far: name and arguments.
    std::vector<Stand::Row> WorkLogCalls() const
    {
        return Admin().Query(
            L"SELECT name, arguments FROM public.kel_stand_call WHERE name LIKE '%VqWrk%' ORDER BY id");
    }
    std::vector<Stand::Row> SessionIdentifierCalls() const
    {
        return Admin().Query(
            L"SELECT arguments FROM public.kel_stand_call WHERE name = "
            L"'DBMS_SESSION.set_identifier' ORDER BY id");
    }

    static Stand::OdbcConnection Admin()
    {
        const Stand::StandInfo& stand = Stand::Stand();
        return Stand::OdbcConnection(Stand::kPostgresDsn, stand.user, stand.password);
    }

    // Opens a slot, runs the statement and reports it as the reads do; true
    // when it ran (the slot is then closed).
    static bool RunRead(CVqlMetaCom& meta, const CString& sql)
    {
        Taken taken;
        if (!meta.OpenMetaStatement(taken.slot, taken.environment, taken.connection, taken.statement))
            return false;
        const SQLRETURN code = Execute(taken.statement, sql);
        if (meta.ReportOdbcError(taken.slot, code, sql, L"Unable to read.\n", false, true, true, false, true))
            return false;
        meta.CloseMetaStatement(taken.slot);
        return true;
    }

    std::unique_ptr<Stand::FreshRepository> m_fresh;
    std::unique_ptr<KelCli::MetadataRepository> m_repository;
    std::vector<std::string> m_errors;
};

TEST_P(MetaComStand, TheSeventhStatementFindsNoSlot)
{
    CVqlMetaCom meta;
    Taken taken[CVqlMetaCom::MetaSlotCount];
    for (int i = 0; i < CVqlMetaCom::MetaSlotCount; ++i) {
        Taken& t = taken[i];
        ASSERT_TRUE(meta.OpenMetaStatement(t.slot, t.environment, t.connection, t.statement)) << meta.lastError;
        EXPECT_EQ(t.slot, i);
        EXPECT_EQ(t.environment, meta.env);
    }
    Taken seventh;
    EXPECT_FALSE(meta.OpenMetaStatement(seventh.slot, seventh.environment, seventh.connection, seventh.statement));
    EXPECT_EQ(meta.lastError, L"No Statements available for meta connectivity. Please contact Support.");
    EXPECT_TRUE(WorkLogCalls().empty());

    // A freed slot is the next one taken, with its connection and statement.
    EXPECT_TRUE(meta.CloseMetaStatement(2));
    Taken again;
    ASSERT_TRUE(meta.OpenMetaStatement(again.slot, again.environment, again.connection, again.statement));
    EXPECT_EQ(again.slot, 2);
    EXPECT_EQ(again.connection, taken[2].connection);
    EXPECT_EQ(again.statement, taken[2].statement);
    EXPECT_EQ(Execute(again.statement, L"SELECT 1"), SQL_SUCCESS);

    // On Oracle every new statement named the session after the login.
    const std::vector<Stand::Row> identifiers = SessionIdentifierCalls();
    if (Dsn() == Stand::kOracleDsn) {
        EXPECT_EQ(identifiers,
                  std::vector<Stand::Row>(6, Stand::Row{L"'" + EscapeSqlQuotes(Stand::Stand().user) + L"'"}));
    } else {
        EXPECT_TRUE(identifiers.empty());
    }
}

TEST_P(MetaComStand, AFailedReadWritesOneErrorRowWithTheDriversMessage)
{
    CVqlMetaCom meta;
    const CString sql = L"SELECT nothing FROM " + MetaSchemaPrefix() + L"vq_no_such_table";
    EXPECT_FALSE(RunRead(meta, sql));
    EXPECT_EQ(meta.lastError, L"Unable to read.\n");
    EXPECT_EQ(meta.lastStatement, sql);
    const CString diagnostic = meta.LastDiagMessage();
    EXPECT_NE(diagnostic.find(L"vq_no_such_table"), CString::npos) << Utf16ToUtf8(diagnostic);
    for (const bool taken : meta.inUse)
        EXPECT_FALSE(taken);

    const std::vector<Stand::Row> calls = WorkLogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], MetaSchemaPrefix() + L"VqWrkError");
    EXPECT_EQ(calls[0][1], L"'E','','', 0 ,'Unable to read.\n','" + std::to_wstring(meta.lastNativeError) + L"','" +
                               EscapeSqlQuotes(diagnostic) + L"', 0 , 0 ,''");
    EXPECT_TRUE(m_errors.empty());

    // The object goes on: the next read runs.
    EXPECT_TRUE(RunRead(meta, L"SELECT 1"));
}

TEST_P(MetaComStand, AWrongPasswordIsReportedWithTheDriversText)
{
    MetaSessionValues session = GetMetaSessionValues();
    session.password += L"x";
    InitialiseMetaSessionValues(session);
    const auto before = VqOdbcDispatcher::Instance().OpenHandles();
    {
        CVqlMetaCom meta;
        Taken taken;
        EXPECT_FALSE(meta.OpenMetaStatement(taken.slot, taken.environment, taken.connection, taken.statement));
        const CString expected = L"ODBC Meta Connection failed. " + session.userName + L" on " + Dsn() + L" (" +
                                 (Architecture() == 0 ? L"32" : L"64") +
                                 L"bit) -The error returned from the odbc connection attempt is:\n ";
        EXPECT_EQ(meta.lastError.substr(0, expected.size()), expected);
        EXPECT_NE(meta.lastError.find(L"password authentication failed"), CString::npos) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(meta.lastStatement, L"Meta Connect");
        for (const bool used : meta.inUse)
            EXPECT_FALSE(used);
        for (const SQLHDBC connection : meta.connections)
            EXPECT_EQ(connection, nullptr);
    }
    EXPECT_EQ(VqOdbcDispatcher::Instance().OpenHandles(), before) << "the refused connections are freed";
    // Its error row could not be written either: the program log says so.
    ASSERT_FALSE(m_errors.empty());
    EXPECT_EQ(m_errors.back().rfind("The error could not be written to the work log", 0), 0u) << m_errors.back();
    EXPECT_NE(m_errors.back().find("ODBC Meta Connection failed."), std::string::npos);
}

TEST_P(MetaComStand, AConnectionTheServerDroppedIsMadeAnew)
{
    CVqlMetaCom meta;
    const CString sql = L"SELECT oo_obj_key FROM " + MetaSchemaPrefix() + L"vq_obj_object WHERE 1 = 0";
    ASSERT_TRUE(RunRead(meta, sql)) << meta.lastError;

    // Every other connection to the database ends, as when the server
    // restarts.
    Stand::OdbcConnection admin = Admin();
    admin.Query(
        L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
        L"backend_type = 'client backend' AND pid <> pg_backend_pid()");
    for (const auto giveUp = std::chrono::steady_clock::now() + KelTest::Patience;
         std::chrono::steady_clock::now() < giveUp;) {
        if (admin.Scalar(L"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                         L"backend_type = 'client backend' AND pid <> pg_backend_pid()") == L"0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    int failures = 0;
    for (int i = 0; i < 3; ++i)
        failures += RunRead(meta, sql) ? 0 : 1;
    EXPECT_LE(failures, 1);
    EXPECT_TRUE(RunRead(meta, sql)) << meta.lastError;
}

// The target operations lend the metadata access layer pooled connections
// to the databases of the repository's connection records, through either
// architecture.
TEST_P(MetaComStand, TargetOperationsLendPooledConnections)
{
    Stand::TargetConnection record = Stand::StandLoginConnection(7, L"Postgres", 7, Stand::kPostgresDsn);
    record.architecture = Architecture() == 0 ? 32 : 64;
    Stand::AddTargetConnections(Dsn(), MetaSchemaPrefix(), {record});
    CVqlMetaCom meta;
    TargetAccess::Testing::LinkedTargetOperations targets(meta);

    Taken first;
    ASSERT_TRUE(
        meta.targetOperations->AcquireConnection(7, first.slot, first.environment, first.connection, first.statement));
    EXPECT_FALSE(meta.targetOperations->CheckOdbcResult(first.slot, Execute(first.statement, L"SELECT 1"), L"SELECT 1",
                                                        L"Unable to run.\n", true, true, true, false, true));
    meta.targetOperations->ReleaseConnection(first.slot);
    Taken second;
    ASSERT_TRUE(meta.targetOperations->AcquireConnection(7, second.slot, second.environment, second.connection,
                                                         second.statement));
    EXPECT_EQ(second.connection, first.connection) << "pooled";
    EXPECT_TRUE(meta.targetOperations->CheckOdbcResult(second.slot, Execute(second.statement, L"SELECT nope"),
                                                       L"SELECT nope", L"Unable to run.\n", true, true, true, false,
                                                       true));
    EXPECT_EQ(targets.operations.GetLastError().rfind(L"Unable to run.\n ", 0), 0u);
    EXPECT_NE(targets.operations.GetLastError().find(L"nope"), CString::npos);
    EXPECT_FALSE(meta.targetOperations->AcquireConnection(8, second.slot, second.environment, second.connection,
                                                          second.statement));
    EXPECT_EQ(targets.operations.GetLastError(), L"Failed to retrieve Connection info.") << "no such connection";
}

INSTANTIATE_TEST_SUITE_P(FormsAndArchitectures, MetaComStand,
                         ::testing::Combine(::testing::ValuesIn(kForms), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<MetaComStand::ParamType>& info) {
                             const std::wstring dsn = std::get<0>(info.param);
                             return Utf16ToUtf8(dsn.substr(std::wstring(L"KelStand").size())) +
                                    (std::get<1>(info.param) == 0 ? "32" : "64");
                         });

}  // namespace
}  // namespace Orvalin

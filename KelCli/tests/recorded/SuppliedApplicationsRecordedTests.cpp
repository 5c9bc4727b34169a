// The repository object the supplied applications are deployed through,
// over the repository operations' own connection to a recorded data source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Commands/Repository/SuppliedApplications.h"
#include "KelCli/tests/recorded/RepositoryRecordedSource.h"
#include "RdbmsLib/IConnection.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;

namespace {

// Takes in the whole log, including connections made before a test's step, so a caller compares
// the number before and after that step rather than reading it on its own.
int Connects(const RecordedSql& sql)
{
    int count = 0;
    for (const auto& entry : sql.Log())
        count += entry.kind == "connect" ? 1 : 0;
    return count;
}

}  // namespace

// A source, its operations and the repository object are built afresh for each form, so neither
// the log nor an opened connection carries over to the next one.
TEST(NewlyCreatedMetadataRepository, AnswersForTheOperationsConnection)
{
    for (const RecordedRdbms rdbms : {RecordedRdbms::SqlServer, RecordedRdbms::Oracle, RecordedRdbms::Teradata}) {
        RecordedSql sql = RepositoryRecordedTest::Source(rdbms);
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), Orvalin::Testing::NotCancelled,
                                                nullptr);
        NewlyCreatedMetadataRepository repository(operations);
        // The expected type, prefix and terminator are read from this connection rather than
        // written out, so the checks follow whatever the login of each form gives.
        const ArbitraryOdbcConnection& connection = operations.Connection();
        SCOPED_TRACE(connection.GetRdbmsType());

        EXPECT_EQ(repository.GetRdbmsType(), connection.GetRdbmsType());
        EXPECT_EQ(repository.IsSqlServer(), rdbms == RecordedRdbms::SqlServer);
        EXPECT_EQ(repository.IsOracle(), rdbms == RecordedRdbms::Oracle);
        EXPECT_EQ(repository.IsTeradata(), rdbms == RecordedRdbms::Teradata);
        EXPECT_FALSE(repository.IsDb2());
        EXPECT_EQ(repository.GetPrefixAndTerminator(), connection.PrefixAndTerminator());
        // The raw pointers are compared: the repository must hand out the very connection the
        // operations hold, not a second one with the same settings.
        EXPECT_EQ(repository.GetConnection().get(), connection.Connection().get());
        EXPECT_EQ(repository.GetRepositorySettings().TablePrefix(), connection.Prefix());
        EXPECT_EQ(repository.GetRepositorySettings().SecondPrefix(), connection.Prefix());
        EXPECT_EQ(repository.GetRepositorySettings().StatementTerminator(), connection.Terminator());
        EXPECT_EQ(repository.GetRepositorySettings().UserName(), L"kel_user");

        // The range runs one key past each end of the visible 1 to 33, so 0 and 34 must answer
        // false while 1 and 33 answer true.
        for (int key = 0; key <= 34; ++key)
            EXPECT_EQ(repository.IsObjectTypeVisible(key), key >= 1 && key <= 33) << key;

        // The second connection is opened when first asked for, and kept.
        const int before = Connects(sql);
        // The count is taken before this first request; counting after it would miss the
        // connection it opens.
        const auto& second = repository.GetSecondConnection();
        ASSERT_TRUE(second);
        EXPECT_NE(second.get(), connection.Connection().get());
        EXPECT_EQ(repository.GetSecondConnection().get(), second.get());
        // The getter has been called twice by now, yet the count has grown by one: the second call
        // gave back the kept connection.
        EXPECT_EQ(Connects(sql), before + 1);

        // The data-access objects work on the operations' repository.
        sql.ClearLog();
        // The log was cleared just before, so the first statement found below comes from this
        // call.
        repository.AddApiAuditLogEntry(L"Name", L"Description", 0, 0, 1, L"Success", 1, 2, 3);
        const std::vector<std::wstring> statements = sql.Statements();
        ASSERT_FALSE(statements.empty());
        EXPECT_NE(statements.front().find(connection.Prefix() + L"vq_kel_api_audit_log"), std::wstring::npos)
            << statements.front();
    }
}

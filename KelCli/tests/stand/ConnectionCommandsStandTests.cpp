// The "connection" verbs run as a user runs them, against the repository test
// stand in each RDBMS form: what they print and the audit row they leave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using testing::HasSubstr;
using testing::Not;

[[maybe_unused]] testing::Environment* const ConnectionCommandsStandRepository =
    Dao::Testing::FreshRepositoryForProgram();

std::wstring AuditRows(StandRepository& repo, const std::wstring& name)
{
    return *repo.check.Scalar(L"SELECT COUNT(*) FROM " + repo.prefix + L"vq_kel_api_audit_log WHERE kaal_name = '" +
                              name +
                              L"' AND kaal_result_code = 0 AND kaal_description = "
                              L"'Selecting all connections in the meta'");
}

TEST(ConnectionCommandsStand, ListAllNamesEveryConnection)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_dbc_connect", L"vq_kel_api_audit_log"});

        const auto empty = KelCommandTest::RunOnStand(form, {"connection", "list-all"});
        EXPECT_THAT(empty.out, HasSubstr("Record Set: \"Connections\"\n"));
        EXPECT_THAT(empty.out, Not(HasSubstr("Record: \"Connection\"")));
        EXPECT_THAT(empty.out, HasSubstr("Listing all connections succeeded\n"));
        EXPECT_EQ(AuditRows(repo, L"ConnectionListAllCommand"), L"1");

        auto connections = repo.Layer().GetDbcConnectTable();
        connections->Insert(11, L"Sales DW", {});
        connections->Insert(12, L"Finance's", {});
        const auto listed = KelCommandTest::RunOnStand(form, {"connection", "list-all"}, "json");
        EXPECT_THAT(listed.out, HasSubstr(R"({"Name":"Name","Value":"Sales DW"})")) << listed.out;
        EXPECT_THAT(listed.out, HasSubstr(R"({"Name":"Name","Value":"Finance's"})")) << listed.out;
        EXPECT_EQ(AuditRows(repo, L"ConnectionListAllCommand"), L"2");

        // Help does nothing else: no audit row.
        const auto help = KelCommandTest::RunOnStand(form, {"connection", "list-all", "--help"});
        EXPECT_THAT(help.out, HasSubstr("Connection: List All Arguments"));
        EXPECT_EQ(AuditRows(repo, L"ConnectionListAllCommand"), L"2");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

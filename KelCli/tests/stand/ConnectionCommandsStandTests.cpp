// The "connection" verbs run as a user runs them, against the repository test
// stand in each RDBMS form: what they print and the audit row they leave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using testing::HasSubstr;
using testing::Not;

// Commands run through the real program, and each test then compares two things: the text it
// printed and the rows the repository holds. Rows are put in beforehand through the DAO layer or
// plain SQL, so a test can set up states that the commands themselves would not write. The pointer
// is never read; its initializer is what matters, and that runs before the test bodies.
[[maybe_unused]] testing::Environment* const ConnectionCommandsStandRepository =
    Dao::Testing::FreshRepositoryForProgram();

// Counts only rows with result code 0 and this one description, so a failed run or another
// command's row does not raise the number. COUNT(*) gives a row even for an empty table, hence the
// plain dereference. The name is pasted into the SQL literal as it is and must hold no single
// quote.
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
        // The exact audit counts and the empty first listing hold only if both tables have no rows
        // at this point, for each form anew.
        StandRepository repo(form, {L"vq_dbc_connect", L"vq_kel_api_audit_log"});

        const auto empty = KelCommandTest::RunOnStand(form, {"connection", "list-all"});
        EXPECT_THAT(empty.out, HasSubstr("Record Set: \"Connections\"\n"));
        // The set's header reads "Record Set:", not "Record:", so this does not clash with the
        // header expected above; it fails only if a connection is printed.
        EXPECT_THAT(empty.out, Not(HasSubstr("Record: \"Connection\"")));
        EXPECT_THAT(empty.out, HasSubstr("Listing all connections succeeded\n"));
        EXPECT_EQ(AuditRows(repo, L"ConnectionListAllCommand"), L"1");

        auto connections = repo.Layer().GetDbcConnectTable();
        connections->Insert(11, L"Sales DW", {});
        // The apostrophe would end an SQL literal if it were not escaped, so this name checks that
        // quoting holds on the way in and out.
        connections->Insert(12, L"Finance's", {});
        const auto listed = KelCommandTest::RunOnStand(form, {"connection", "list-all"}, "json");
        EXPECT_THAT(listed.out, HasSubstr(R"({"Name":"Name","Value":"Sales DW"})")) << listed.out;
        EXPECT_THAT(listed.out, HasSubstr(R"({"Name":"Name","Value":"Finance's"})")) << listed.out;
        // The count runs on within one form: one row from the empty listing, one from the JSON
        // listing.
        EXPECT_EQ(AuditRows(repo, L"ConnectionListAllCommand"), L"2");

        // Help does nothing else: no audit row.
        const auto help = KelCommandTest::RunOnStand(form, {"connection", "list-all", "--help"});
        EXPECT_THAT(help.out, HasSubstr("Connection: List All Arguments"));
        EXPECT_EQ(AuditRows(repo, L"ConnectionListAllCommand"), L"2");
    }
}

// A connection row that another tool wrote without a type (dc_type NULL, or
// empty where the RDBMS keeps an empty text): each command that needs the
// type says which connection and which column lack it, in its own words,
// and those that need none (list-all, delete) work as for any connection.
// Given a type by "connection modify", it shows again.
TEST(ConnectionCommandsStand, AConnectionWithoutATypeIsNamedByEachCommandThatReadsIt)
{
    const StandForm form = Dao::Testing::StandForms().front();
    // "stored" is an SQL expression, pasted unquoted after "dc_type =", so that NULL stays the
    // keyword and does not become a text of four letters; "told" is the word the error message
    // uses for it.
    struct Case {
        const wchar_t* stored;
        const char* told;
    };
    for (const Case& c : {Case{L"NULL", "NULL"}, Case{L"''", "empty"}}) {
        SCOPED_TRACE(c.told);
        // Built again for each case: the same two names are added both times, and an add is
        // refused when its name is taken.
        StandRepository repo(form, {L"vq_obj_object", L"vq_dbc_connect", L"vq_dbc_connect_v", L"vq_table_attributes",
                                    L"vq_table_attributes_v", L"vq_dbc_default_template", L"vq_obj_versions",
                                    L"vq_kel_api_audit_log", L"vq_tem_header"});
        // With the template in place, the missing type is what remains for set-default-template to
        // complain about.
        ASSERT_TRUE(repo.Layer().GetTemHeaderTable()->Insert(601, L"Load Tem", L"", L"4", L"me", std::nullopt));
        // Used by the adds and again by the later modify, which is how Raw gets its type back.
        const std::string database =
            "--con-type Database --odbc-source SalesDsn --db-type \"SQL Server\" --disable-versioning";
        // Both adds must succeed, or the UPDATE below would find no row to strip of its type and
        // the later checks would be about missing connections.
        EXPECT_THAT(KelCommandTest::RunBatchOnStand(
                        form, {"connection add --name Raw " + database, "connection add --name Kept " + database}),
                    Not(HasSubstr("An error occurred")));
        repo.check.Execute(L"UPDATE " + repo.prefix + L"vq_dbc_connect SET dc_type = " + c.stored +
                           L" WHERE dc_name IN ('Raw', 'Kept')");

        // The order matters: four commands that need Raw's type come first, then list-all and
        // delete, which do not, and only then the modify that restores it for the last show. A
        // failing command does not stop the batch.
        const std::string out = KelCommandTest::RunBatchOnStand(
            form, {"connection show --name Raw",
                   "connection set-default-template --con-name Raw --obj-type Dim --obj-sub-type ChangingDimension "
                   "--op-type UpdateRoutine --tem-name \"Load Tem\"",
                   "connection clear-default-template --con-name Raw --obj-type Dim --obj-sub-type ChangingDimension "
                   "--op-type UpdateRoutine",
                   "ext-prop-value list-all -n Raw", "connection list-all", "connection delete --name Kept",
                   "connection modify --name Raw " + database, "connection show --name Raw"});
        const std::string told =
            "An error occurred. The connection \"Raw\" has no connection type: its dc_type in "
            "vq_dbc_connect is " +
            std::string(c.told) + ". Give it one with \"connection modify --con-type\".\n";
        // Four are show, set-default-template, clear-default-template and "ext-prop-value
        // list-all". A fifth would mean that list-all, the delete, the modify or the final show
        // had stumbled over the type as well.
        EXPECT_EQ(KelCommandTest::Occurrences(out, told), 4u) << out;
        EXPECT_THAT(out, Not(HasSubstr("invalid string position")));
        EXPECT_THAT(out, HasSubstr(R"(Field "Name" -> [Raw])")) << "listed";
        EXPECT_THAT(out, HasSubstr("The connection \"Kept\" was deleted from")) << out;
        EXPECT_THAT(out, HasSubstr(KelCommandTest::HumanField("Type", "Database"))) << "shown once it has a type";
        // The word "Database" from the command line is stored as the code D.
        EXPECT_EQ(repo.check.Scalar(L"SELECT dc_type FROM " + repo.prefix + L"vq_dbc_connect WHERE dc_name = 'Raw'"),
                  L"D");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

// The life of connections through the real program on the repository test
// stand, in each RDBMS form: add, show, modify, rename, default templates and
// delete, each batch of commands run in one process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::HumanField;
using testing::HasSubstr;
using testing::Not;

// One test takes a few connections through their whole life, and its steps build on each other. A
// first batch runs from empty tables; its single output is searched for each command's message,
// and row counts then show what it left behind. Rows written by plain SQL next put the two
// surviving connections into states the commands did not create, and a second batch works on those
// until no connection is left. Adding, removing or reordering a command therefore shifts the
// counts further down.
[[maybe_unused]] testing::Environment* const ConnectionLifecycleStandRepository =
    Dao::Testing::FreshRepositoryForProgram();

// Gives the text "NULL" when the query yields no value, so a failed comparison prints something
// readable where a dereference would have no value to read.
std::wstring Scalar(StandRepository& repo, const std::wstring& sql)
{
    return repo.check.Scalar(sql).value_or(L"NULL");
}

TEST(ConnectionLifecycleStand, AddShowModifyRenameTemplatesAndDelete)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // The counts below are absolute, so these tables must hold no rows but those the test puts
        // in. The whole sequence repeats for each form.
        StandRepository repo(form, {L"vq_obj_object", L"vq_dbc_connect", L"vq_dbc_connect_v", L"vq_table_attributes",
                                    L"vq_table_attributes_v", L"vq_dbc_default_template", L"vq_dbc_default_template_v",
                                    L"vq_obj_versions", L"vq_kel_api_audit_log", L"vq_tem_header", L"vq_load_tab",
                                    L"vq_dbc_target", L"vq_obj_type"});
        const std::wstring& p = repo.prefix;
        // Key 601 is the template the first batch uses; 602 waits for the second batch, where it
        // replaces 601.
        ASSERT_TRUE(repo.Layer().GetTemHeaderTable()->Insert(601, L"Load Tem", L"", L"4", L"me", std::nullopt));
        ASSERT_TRUE(repo.Layer().GetTemHeaderTable()->Insert(602, L"Other Tem", L"", L"1", L"me", std::nullopt));
        // An object that is not a connection but holds a name. The first batch tries to rename a
        // connection to it, and later to delete it as if it were one.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (70, "
                           L"'Customer', 6)");
        // Type 6 is the type of the Customer object above and also the ddt_table_type_key of the
        // default template row inserted further down.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_type (ot_type_key, ot_class, ot_position) VALUES (6, 'D', 1), (8, 'L', 2)");

        // Of these 18 commands 12 succeed and 6 are refused: the adds of "SALES dw" and Other, the
        // rename to "customer", the ExportScript template, and the deletes of "Sales DW" and
        // Customer. The batch runs on past each refusal. The first show follows the modify, and
        // the second stands between setting and clearing the template, so that each has its change
        // to print.
        const std::string out = KelCommandTest::RunBatchOnStand(
            form,
            {
                "connection add --name \"Sales DW\" --con-type Database --odbc-source SalesDsn --db-type \"SQL "
                "Server\" --method ODBC --meta-repo --extract-user-id loader --extract-pwd s3cret "
                "--ext-pwd-sec-mode Encrypted --jdbc-pwd jdbcSecret --def-load-script-tem \"Load Tem\"",
                "connection add --name \"Unix Box\" --con-type UNIX/Linux --command-prompt $ --shell-type telnet "
                "--notes \"mentions DataWarehouse; in passing\"",
                "connection add --name Win --con-type Windows --work-dir /tmp/work --disable-versioning",
                // Refused before anything is written.
                "connection add --name \"SALES dw\" --con-type Windows --work-dir /tmp",
                "connection add --name Other --con-type Windows --work-dir /tmp --def-table-create-ddl-tem \"No Such\"",
                "connection modify --name \"Sales DW\" --notes \"changed\"",
                "connection show --name \"sales dw\"",
                "connection rename --old-name Win --new-name customer",
                "connection rename --old-name Win --new-name WIN",
                "connection rename --old-name WIN --new-name WIN",
                "connection set-default-template --con-name \"Sales DW\" --obj-type Dim --obj-sub-type "
                "ChangingDimension --op-type UpdateRoutine --tem-name \"Load Tem\"",
                "connection set-default-template --con-name \"Sales DW\" --obj-type Dim --obj-sub-type "
                "ChangingDimension --op-type ExportScript --tem-name \"Load Tem\"",
                "connection show --name \"Sales DW\"",
                "connection clear-default-template --con-name \"Sales DW\" --obj-type Dim --obj-sub-type "
                "ChangingDimension --op-type UpdateRoutine",
                "connection delete --name \"Sales DW\"",
                "connection delete --name \"Unix Box\"",
                "connection delete --name Customer",
                "connection list-all",
            });

        const std::string where = Utf16ToUtf8(form.dsn);
        EXPECT_THAT(out, HasSubstr("A new connection named \"Sales DW\" was inserted into " + where)) << out;
        // The message repeats the name as typed, while the stored one is "Sales DW": names are
        // compared without regard to case.
        EXPECT_THAT(out, HasSubstr("An error occurred. An object already exists named \"SALES dw\"\n"));
        EXPECT_THAT(out, HasSubstr("An error occurred. No template exists named \"No Such\"\n"));
        EXPECT_THAT(out, HasSubstr("The existing connection \"Sales DW\" was updated within " + where));

        // Show: the stored settings, the modify kept what it did not name,
        // and no secret in clear.
        EXPECT_THAT(out, HasSubstr(HumanField("Method", "ODBC")));
        // Given only at the add; the modify named just the notes, so this setting must have come
        // through it unchanged.
        EXPECT_THAT(out, HasSubstr(HumanField("Meta Repository", "true")));
        EXPECT_THAT(out, HasSubstr(HumanField("Notes", "changed")));
        EXPECT_THAT(out, HasSubstr(HumanField("Extract User Id", "loader")));
        // The show prints this marker in place of the password, so a user can tell that one is
        // stored without seeing it.
        EXPECT_THAT(out, HasSubstr(HumanField("Extract Password", "(supplied)")));
        EXPECT_THAT(out, HasSubstr(HumanField("JDBC Password", "(supplied)")));
        EXPECT_THAT(out, HasSubstr(HumanField("Ext Password Sec Mode", "Encrypted")));
        EXPECT_THAT(out, HasSubstr(HumanField("Default Load Script Template", "Load Tem")));
        EXPECT_THAT(out, HasSubstr(HumanField("Database Type", "SQL Server")));
        // Searched in the whole batch's output, so the add that was given the password must not
        // echo it either.
        EXPECT_THAT(out, Not(HasSubstr("s3cret")));
        EXPECT_THAT(out, Not(HasSubstr("jdbcSecret")));

        // The name belongs to the Customer object, which is no connection: a name must be free
        // among all objects, again without regard to case.
        EXPECT_THAT(out, HasSubstr("An error occurred. An object already exists named \"customer\"\n"));
        // Differs from the old name in case only. The clash check must not count the connection
        // itself, or this rename would be refused as a duplicate.
        EXPECT_THAT(out, HasSubstr("The connection \"Win\" was renamed to \"WIN\" within the meta " + where));
        // Renaming to the identical name counts as a success that changes nothing, and it still
        // leaves an audit row, included in the 12 below.
        EXPECT_THAT(out, HasSubstr("The connection \"WIN\" already has the name \"WIN\"; nothing was changed"));

        EXPECT_THAT(out, HasSubstr("The template Load Tem was set as the default template for object type Dimension, "
                                   "sub object type ChangingDimension, for operation type UpdateRoutine."));
        // The same object type and sub type were accepted with UpdateRoutine, so it is
        // ExportScript that makes this combination invalid.
        EXPECT_THAT(out, HasSubstr("An error occurred. Invalid combination of metadata repository type, object type, "
                                   "object sub type and operation type."));
        // Comes from the second show, which runs while the template is set.
        EXPECT_THAT(out, HasSubstr("Record: \"Dimension Default Templates\"\n"));
        EXPECT_THAT(out, HasSubstr(HumanField("ChangingDimension_TemplateName", "Load Tem")));
        EXPECT_THAT(out, HasSubstr("The default template was cleared for object type Dimension"));

        // "Sales DW" was added with --meta-repo, so it survives this batch and is there for the
        // second one.
        EXPECT_THAT(out, HasSubstr("An error occurred. Connection is a metadata repository. Will not delete it "
                                   "without the --force argument specified.\n"));
        // A note that mentions the flag does not make a repository connection.
        EXPECT_THAT(out, HasSubstr("The connection \"Unix Box\" was deleted from " + where));
        // The name is found, but under another object type, and the delete stops there.
        EXPECT_THAT(out,
                    HasSubstr("An error occurred. An object exists named \"Customer\" but it is not a connection\n"));

        // Three were added (Sales DW, Unix Box and Win) and Unix Box was deleted, which leaves
        // Sales DW and WIN.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_dbc_connect"), L"2");
        // Key 11 is the object type of connections. The same count as above shows that each
        // connection has its object row and that the delete removed both; Customer, of type 6, is
        // not counted.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_obj_object WHERE oo_type_key = 11"), L"2");
        // The one accepted template was set and then cleared, and the refused one never reached
        // the table.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_dbc_default_template"), L"0");
        // Versions: two adds, the modify and the delete (Win's add disabled them).
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_obj_versions"), L"4");
        // Each version keeps its own copy of the connection row, so this matches the number of
        // versions; the renames and the template changes add none.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_dbc_connect_v"), L"4");
        // The secret is stored scrambled, the one not asked to be as typed.
        EXPECT_NE(Scalar(repo, L"SELECT dc_extract_pwd FROM " + p + L"vq_dbc_connect WHERE dc_name = 'Sales DW'"),
                  L"s3cret");
        // One audit row for each command that succeeded.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_kel_api_audit_log"), L"12");

        // A connection that load tables use, and a default template stored by
        // another program with its sub type in lower case.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_dbc_default_template (ddt_connect_key, ddt_table_type_key, ddt_template_key, "
                           L"ddt_operation_type, ddt_table_subtype) SELECT dc_obj_key, 6, 601, '1', 'c' FROM " +
                           p + L"vq_dbc_connect WHERE dc_name = 'Sales DW'");
        // Takes the key of WIN from its object row, so that this load table refers to the
        // connection and puts it in use. The name must be in its new spelling, as the first batch
        // left it.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_load_tab (lt_obj_key, lt_table_name, lt_connect_key) SELECT 90, "
                           L"'load_sales', oo_obj_key FROM " +
                           p + L"vq_obj_object WHERE oo_name = 'WIN'");
        // The show comes before the set, so it still sees template 601. The rename is tried
        // without --force and must fail, because the delete that follows looks for the connection
        // under the name WIN.
        const std::string used =
            KelCommandTest::RunBatchOnStand(form, {
                                                      "connection show --name \"Sales DW\"",
                                                      "connection set-default-template --con-name \"Sales DW\" "
                                                      "--obj-type Dim --obj-sub-type ChangingDimension --op-type "
                                                      "UpdateRoutine --tem-name \"Other Tem\"",
                                                      "connection rename --old-name WIN --new-name Win2",
                                                      "connection delete --name WIN --force",
                                                      "connection delete -n \"Sales DW\" -f --disable-versioning",
                                                      "connection list-all",
                                                  });
        // The stored row is the one the show finds and the set replaces.
        EXPECT_THAT(used, HasSubstr(HumanField("ChangingDimension_TemplateKey", "601")));
        // One row, not two: the set matched the stored 'c' despite its case and replaced that row.
        // The count is taken after the whole batch, so the row also outlives the delete of its
        // connection.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_dbc_default_template"), L"1");
        // With a single row in the table, the maximum is that row's own key: 602, "Other Tem", in
        // place of 601.
        EXPECT_EQ(Scalar(repo, L"SELECT MAX(ddt_template_key) FROM " + p + L"vq_dbc_default_template"), L"602");
        EXPECT_THAT(used, HasSubstr("An error occurred. Connection is in use by one or more load tables. Will not "
                                    "rename it without the --force argument specified.\n"));
        // The load table still refers to WIN; --force lets the delete go ahead where the rename
        // was refused.
        EXPECT_THAT(used, HasSubstr("The connection \"WIN\" was deleted from " + where));
        // The same delete was refused in the first batch because this is a metadata repository;
        // here -f lifts that.
        EXPECT_THAT(used, HasSubstr("The connection \"Sales DW\" was deleted from " + where));
        // The closing list-all has nothing to print, since both remaining connections are gone.
        EXPECT_THAT(used, Not(HasSubstr("Record: \"Connection\"")));
        // The deletes must take the connections' attribute rows with them; one left behind would
        // belong to no connection.
        EXPECT_EQ(Scalar(repo, L"SELECT COUNT(*) FROM " + p + L"vq_table_attributes"), L"0");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

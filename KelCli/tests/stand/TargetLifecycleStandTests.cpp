// The targets of a connection through the real program on the repository
// test stand, in each RDBMS form: add, show, modify, rename, list-all and
// delete with the force rule, each batch of commands run in one process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::HumanField;
using testing::HasSubstr;
using testing::Not;

// Runs batches of target commands through the program and checks three things after them: the text
// it printed, the rows in the repository, and the number of audit rows. The one test repeats the
// whole sequence for each RDBMS form with a repository of its own. Its first batch builds up two
// targets, and the second takes them away again. Between the two, rows are written straight into
// the repository so that the targets count as used. The commands depend on each other's results,
// so their order within a batch matters.
[[maybe_unused]] testing::Environment* const TargetLifecycleStandRepository = Dao::Testing::FreshRepositoryForProgram();

TEST(TargetLifecycleStand, AddShowModifyRenameListAndDelete)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(
            form, {L"vq_dbc_connect", L"vq_dbc_target", L"vq_obj_object", L"vq_obj_type", L"vq_kel_api_audit_log"});
        const std::wstring& p = repo.prefix;
        // The commands find their connection by name, and none of them in this test creates one,
        // so it is written through the data layer first.
        repo.Layer().GetDbcConnectTable()->Insert(40, L"Sales DW", {});
        // An empty result becomes the text NULL, so a check can compare plain strings. A form that
        // stores empty text as null is then handled by the same comparison as the others.
        const auto scalar = [&repo](const std::wstring& sql) { return repo.check.Scalar(sql).value_or(L"NULL"); };

        // Five of these twelve commands are meant to be refused: the add of LOAD, both adds of
        // Bad, the add on Nowhere and the rename to LOAD. The case of names is varied on purpose:
        // "sales dw" must find "Sales DW", and LOAD must clash with Load.
        const std::string out = KelCommandTest::RunBatchOnStand(
            form, {
                      "target add --con-name \"sales dw\" --name Load --database dw --schema stage --owner dbo "
                      "--temp-db tmp --db-encap [] --tree-colour #0A1F56",
                      "target add --connection-name \"Sales DW\" --name Stage --work-dir /w",
                      "target add --con-name \"Sales DW\" --name LOAD",
                      "target add --con-name \"Sales DW\" --name Bad --tree-colour 0A1F56",
                      "target add --con-name \"Sales DW\" --name Bad --owner \"dbo;TGTCOLOR=1\"",
                      "target add --con-name Nowhere --name X",
                      "target modify --con-name \"Sales DW\" --name load --temp-db t2 --owner \"\"",
                      "target show --con-name \"SALES DW\" -n load",
                      "target show --con-name \"Sales DW\" --name Stage",
                      "target rename --con-name \"Sales DW\" --old-name Stage --new-name LOAD",
                      "target rename --con-name \"Sales DW\" --old-name Stage --new-name Staging",
                      "target list-all --con-name \"Sales DW\"",
                  });

        const std::string where = Utf16ToUtf8(form.dsn);
        // The message repeats the connection name as it was typed, not as it is stored.
        EXPECT_THAT(out, HasSubstr("A new target named \"Load\" was added on connection \"sales dw\" within " + where))
            << out;
        EXPECT_THAT(out, HasSubstr("An error occurred. A target already exists named \"LOAD\" on the connection "
                                   "\"Sales DW\"\n"));
        // A colour without its leading # is refused as an option value, which is why this message
        // has another form than those of the repository checks.
        EXPECT_THAT(out, HasSubstr("An error occurred. the argument ('0A1F56') for option '--tree-colour' is invalid"));
        // Attributes are stored as NAME=value; pairs in one column, so a semicolon or equals sign
        // in a value would read back as a further attribute, here a second TGTCOLOR.
        EXPECT_THAT(out, HasSubstr("An error occurred. The owner of a target must not contain \";\" or \"=\"\n"));
        EXPECT_THAT(out, HasSubstr("An error occurred. No connection exists named \"Nowhere\"\n"));
        EXPECT_THAT(out, HasSubstr("The existing target \"load\" was updated on connection \"Sales DW\" within "));
        // The modify kept the owner and colour it did not change.
        EXPECT_THAT(out,
                    HasSubstr(HumanField("Connection Name", "SALES DW") + "\t\t" + HumanField("Target Name", "Load") +
                              "\t\t" + HumanField("Database", "dw") + "\t\t" + HumanField("Schema", "stage")));
        EXPECT_THAT(out, HasSubstr(HumanField("Owner", "dbo") + "\t\t" + HumanField("DB Encapsulation", "[]") + "\t\t" +
                                   HumanField("Temp Database", "t2") + "\t\t" + HumanField("Tree Colour", "#0a1f56")));
        // Stage was given a work directory alone, and the next record follows it directly, so no
        // other field is printed between them.
        EXPECT_THAT(out, HasSubstr(HumanField("Work Directory", "/w") + "\tRecord: \"Attributes\"\n"));
        EXPECT_THAT(out, HasSubstr("The target \"Stage\" was renamed to \"Staging\" within the meta " + where));
        // Both records are matched as one piece of text, which also proves that Load comes first
        // and that nothing is listed between the two.
        EXPECT_THAT(out, HasSubstr("\tRecord: \"Target\"\n\t\t" + HumanField("Name", "Load") +
                                   "\tRecord: \"Target\"\n\t\t" + HumanField("Name", "Staging")));
        // The colour is stored as a nine-digit decimal with its bytes reversed: #0A1F56 becomes
        // 0x561F0A, which is 86 * 65536 + 31 * 256 + 10 = 5644042. The empty --owner of the modify
        // left dbo in place.
        EXPECT_EQ(scalar(L"SELECT dt_tgt_attributes FROM " + p + L"vq_dbc_target WHERE dt_name = 'Load'"),
                  L"TGTOWNER=dbo;TGTTEMPDB=t2;TGTENCAP=[];TGTCOLOR=005644042;");
        EXPECT_EQ(scalar(L"SELECT dt_tgt_attributes FROM " + p + L"vq_dbc_target WHERE dt_name = 'Staging'"),
                  form.EmptyText().value_or(L"NULL"));
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_dbc_target"), L"2");
        // Seven is the number of commands that succeeded: two adds, the modify, two shows, the
        // rename and the list-all. The five refused ones add no row.
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_kel_api_audit_log"), L"7");

        // Load is an object type's default target and Staging holds an object.
        const std::wstring load = scalar(L"SELECT dt_target_key FROM " + p + L"vq_dbc_target WHERE dt_name = 'Load'");
        const std::wstring staging =
            scalar(L"SELECT dt_target_key FROM " + p + L"vq_dbc_target WHERE dt_name = 'Staging'");
        // The OBJTGTKEY entry in the type's options is what makes Load a default target, so its
        // key is spliced into the option text.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_type (ot_type_key, ot_class, ot_position, ot_options) VALUES (31, 'U', 1, "
                           L"'OBJTGTKEY=" +
                           load + L";')");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) "
                           L"VALUES (80, 'Customer', 6, " +
                           staging + L")");
        // Each target is first tried without force and must survive, since the forced deletes
        // later in the batch need it. The delete of Missing shows that force does not turn an
        // unknown name into a success.
        const std::string used = KelCommandTest::RunBatchOnStand(
            form, {
                      "target delete --con-name \"Sales DW\" -n Load",
                      "target rename --con-name \"Sales DW\" --old-name Staging --new-name Other",
                      "target delete --con-name \"Sales DW\" -n Missing --force",
                      "target delete --con-name \"Sales DW\" -n Load -f",
                      "target delete --con-name \"Sales DW\" -n Staging --force",
                      "target list-all --con-name \"Sales DW\"",
                  });
        EXPECT_THAT(used, HasSubstr("An error occurred. Target is a default target location. Will not delete it "
                                    "without the --force argument specified.\n"));
        EXPECT_THAT(used, HasSubstr("An error occurred. Target is in use by one or more objects. Will not rename it "
                                    "without the --force argument specified.\n"));
        EXPECT_THAT(used, HasSubstr("An error occurred. No target exists named \"Missing\" on the connection "
                                    "\"Sales DW\"\n"));
        EXPECT_THAT(used, HasSubstr("The target \"Load\" was deleted from " + where));
        EXPECT_THAT(used, HasSubstr("The target \"Staging\" was deleted from " + where));
        // The closing list-all is the check here: with both targets gone it must print no record.
        EXPECT_THAT(used, Not(HasSubstr("Record: \"Target\"")));
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + p + L"vq_dbc_target"), L"0");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

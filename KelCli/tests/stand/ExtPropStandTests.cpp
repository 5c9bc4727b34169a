// The "ext-prop-definition" and "ext-prop-value" commands of the real program
// on a copy of the repository the program's "repository create" made for the
// run, in each RDBMS form, as one typed session:
// the example definitions generated and added, listed, shown, modified,
// exported, deleted and imported back; values set, shown, listed and cleared
// on a table, a database connection and a Windows connection; and the
// failures of missing objects, definitions and values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;

// Runs one typed session against a fresh repository for each RDBMS form and checks each step twice
// where it can: by the text the program answers, and by reading the repository's tables over a
// second connection. The steps build on each other, so their order matters. The definitions added
// early are renamed, given values, exported, deleted and imported again, and later expectations
// hold the sum of it all. The audit log, read last, then has to match the whole run, so adding or
// removing a typed line changes its count as well.
TEST(ExtPropStandProgram, DefinitionsAndValuesLifeInOneSession)
{
    const Stand::StandInfo& info = Stand::Stand();
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // The session works on a new repository, with its scopes and default
        // connections.
        Stand::CreatedRepository created(form.dsn);
        KelCommandTest::StandSession session(form);
        // Types one line into the session and gives the text expected in answer. Many of the texts
        // are only the start or a part of the full answer.
        const auto type = [&](const std::string& line, const std::string& answer) { session.Step(line, answer); };
        const std::string done = "Completed successfully.\n";
        // The program names the repository in its messages, and that name differs by form, so the
        // expected texts are built from this one.
        const std::string repo = KelCommandTest::StandDescription(form);
        const auto field = KelCommandTest::HumanField;

        Stand::OdbcConnection check(form.dsn, info.user, info.password);
        // The Teradata form needs its tables qualified by the database; in the other forms the
        // prefix is empty and the same statements work unqualified.
        const std::wstring p = form.teradata ? form.database + L"." : L"";
        // The three objects are written straight into the tables under fixed keys, so that later
        // queries can expect those keys. Customer and Sales DW have types that definitions apply
        // to; Nightly has one that none of the definitions covers, which gives the empty list
        // checked further down.
        check.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900000, 'Customer', 6)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900001, 'Sales DW', 11)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900002, 'Nightly', 1)");
        // A connection is two rows joined by key: 900001 stands both here and in vq_obj_object
        // above. The database type given here is what later makes the SQL Server definition apply
        // to Sales DW.
        check.Execute(L"INSERT INTO " + p + L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) " +
                      L"VALUES (900001, 'Sales DW', '" + *ConnectionTypeCode(ConnectionType::Database) + L"', 2)");
        // The Windows connection is the new repository's own.
        const std::wstring windowsKey =
            check
                .Scalar(L"SELECT dc_obj_key FROM " + p + L"vq_dbc_connect WHERE dc_name = 'Windows' AND dc_type = '" +
                        *ConnectionTypeCode(ConnectionType::Windows) + L"'")
                .value_or(L"");
        // The key is spliced into a query further down, and an empty one would leave that
        // statement broken. A failed ASSERT leaves the test at once, so the remaining forms are
        // not run either.
        ASSERT_FALSE(windowsKey.empty());
        KelCommandTest::BatchFolder folder;
        const auto file = [&](const std::string& name) { return (folder.path / name).string(); };
        // Reads the definitions from the table, not through the program. Three of the example
        // definitions share order 1, so the name is needed as a second sort key to give one fixed
        // sequence.
        const auto definitions = [&] {
            return check.Query(L"SELECT epd_variable_name, epd_order FROM " + p +
                               L"vq_ext_prop_def ORDER BY epd_order, epd_variable_name");
        };

        // Every scope the creation wrote is listed: the connection types, the
        // database types and the object types, the last one ending the list.
        type("ext-prop-definition list-scopes",
             "\t\t" + field("Scope Name", "Custom2") + done + "Listing the available scopes succeeded");
        // One unbroken text covers the record's heading and both fields, so it proves that the
        // type and the name belong to the same scope.
        EXPECT_THAT(session.Seen(), ::testing::HasSubstr("\tRecord: \"Scope\"\n\t\t" + field("Object Type", "4") +
                                                         "\t\t" + field("Scope Name", "Windows")));
        // Seen() holds everything since the session began, so this count is right only while a
        // single list-scopes has run. A second one earlier in the session would add its records to
        // the 29.
        EXPECT_EQ(KelCommandTest::Occurrences(session.Seen(), "\tRecord: \"Scope\"\n"), 29u);
        EXPECT_THAT(session.Seen(), ::testing::Not(::testing::HasSubstr("[Connection]")));
        // With no definitions in the repository, the export says so and leaves no file behind, not
        // even an empty one.
        type("ext-prop-definition export -f " + file("none.json"), "No Extended Property Definitions exist\n");
        EXPECT_FALSE(std::filesystem::exists(file("none.json")));

        // The generated example file is fed unchanged to the add command that follows, so the
        // example itself has to be valid input.
        type("ext-prop-definition generate-file -f " + file("defs.json"),
             done + "Created the file \"" + file("defs.json") + "\"\n");
        type("ext-prop-definition add -f " + file("defs.json"),
             done + "The file \"" + file("defs.json") + "\" was read and inserted into " + repo + "\n");
        // The rows come in order 0, 1, 1, 1, 2, with the three of order 1 sorted by name.
        EXPECT_EQ(definitions(), (std::vector<Stand::Row>{{L"NAS_Computer_Name", L"0"},
                                                          {L"AMAZON_CLOUD_HOST", L"1"},
                                                          {L"AMAZON_CLOUD_PASSWORD", L"1"},
                                                          {L"Sales_Database_Version", L"1"},
                                                          {L"Ilog_Diagram_Threshold", L"2"}}));
        // The expected text stops at the opening bracket because the key's value is not fixed by
        // the test.
        type("ext-prop-definition list-all", "\tRecord: \"Ilog_Diagram_Threshold\"\n\t\tField \"Key\" -> [");
        // The name is typed in lower case and the answer carries the stored spelling, so the
        // lookup ignores case.
        type("ext-prop-definition show -n nas_computer_name",
             "\tRecord: \"NAS_Computer_Name\"\n\t\tField \"Key\" -> [");
        // The two escaped bytes are the registered sign in UTF-8. These three scopes are the ones
        // counted again after the import at the end.
        EXPECT_THAT(session.Seen(),
                    ::testing::HasSubstr(field("Scopes", "\"Hadoop\xC2\xAE\", \"UNIX/Linux\", \"Windows\"")));
        type("ext-prop-definition show -n nothing", "No Extended Property Definition exists named \"nothing\"");

        // Renamed and narrowed to SQL Server alone.
        folder.Write("modify.json", R"({"Extended Property Definitions":[{"Key":0,"Display Name":"Sales Database",)"
                                    R"("Variable Name":"SALES_DATABASE_VERSION","Variable Rename":"Sales_Db_Version",)"
                                    R"("Description":"","Is Masked":false,"Order":4,"Scopes":["sql server"]}]})");
        // The old name stands in capitals in the file and still finds Sales_Database_Version. From
        // here on the definition is Sales_Db_Version with order 4.
        type("ext-prop-definition modify -f " + file("modify.json"),
             done + "The file \"" + file("modify.json") + "\" was read and used to update " + repo + "\n");
        folder.Write("bad.json", R"({"Extended Property Definitions":[{"Key":0,"Display Name":"D",)"
                                 R"("Variable Name":"Bad name","Variable Rename":"","Description":"",)"
                                 R"("Is Masked":false,"Order":4,"Scopes":[]}]})");
        // The space in "Bad name" is what gets refused. The list of definitions compared after the
        // import has no trace of this one.
        type("ext-prop-definition add -f " + file("bad.json"), "Variable Name contains invalid characters");

        // Values on a table (by its object type), a database connection (by
        // its database type) and a Windows connection (by its connection type).
        type("ext-prop-value list-all -n customer",
             "Record Set: \"Extended Property Values (customer)\"\n\tRecord: \"Ilog_Diagram_Threshold\"\n\t\t" +
                 field("Data", "") + done);
        // The answer repeats the value's name as it was typed, in lower case, not as it is stored.
        type("ext-prop-value modify --obj-name Customer --value-name ilog_diagram_threshold --value-data 42",
             done + "The extended property value \"ilog_diagram_threshold\" was updated to \"42\" on " + repo + "\n");
        // The option is spelled --object-name here and --obj-name above, and both are accepted. A
        // second modify replaces the data: the table later holds one row for Customer, with 43 and
        // no 42.
        type("ext-prop-value modify --object-name Customer --value-name ILOG_DIAGRAM_THRESHOLD --value-data 43", done);
        type("ext-prop-value show --object-name customer --value-name Ilog_Diagram_Threshold",
             "Record Set: \"Extended Property Value (customer)\"\n\tRecord: \"Ilog_Diagram_Threshold\"\n");
        EXPECT_THAT(session.Seen(), ::testing::HasSubstr(field("Data", "43")));
        // A definition that applies to the object is listed with empty data before a value has
        // been set. The renamed definition shows up here, so narrowing it to SQL Server kept it on
        // this connection.
        type("ext-prop-value list-all -n \"Sales DW\"", "\tRecord: \"Sales_Db_Version\"\n\t\t" + field("Data", ""));
        // The value carries a space and apostrophes, which would end a text literal early if they
        // reached a statement unescaped. The exact text is compared in the table below.
        type("ext-prop-value modify --obj-name \"Sales DW\" --value-name Sales_Db_Version --value-data \"v3 'raw'\"",
             done);
        type("ext-prop-value show --obj-name \"sales dw\" --value-name sales_db_version",
             field("VariableName", "Sales_Db_Version"));
        EXPECT_THAT(session.Seen(), ::testing::HasSubstr(field("Data", "v3 'raw'")));
        type("ext-prop-value list-all -n Windows", "\tRecord: \"NAS_Computer_Name\"\n\t\t" + field("Data", ""));
        type("ext-prop-value modify --obj-name Windows --value-name NAS_Computer_Name --value-data nas01", done);
        // Exactly one row is expected for the connection, so the modify wrote to this key and
        // wrote once.
        EXPECT_EQ(check.Query(L"SELECT epv_value FROM " + p + L"vq_ext_prop_value WHERE epv_obj_key = " + windowsKey),
                  (std::vector<Stand::Row>{{L"nas01"}}));
        type("ext-prop-value clear --obj-name Windows --value-name nas_computer_name",
             done + "The extended property value \"nas_computer_name\" had its data cleared on " + repo + "\n");
        // Clearing a value that has no data left succeeds as well; it is not reported as missing.
        type("ext-prop-value clear --obj-name Windows --value-name nas_computer_name", done);
        // The definition AMAZON_CLOUD_HOST exists but does not apply to a Windows connection, so
        // the answer speaks of a missing value for this object. A name without a definition gets a
        // different answer, as with "Nothing" below.
        type("ext-prop-value show --obj-name Windows --value-name AMAZON_CLOUD_HOST",
             "No Extended Property Value exists named \"AMAZON_CLOUD_HOST\" for the object \"Windows\"");
        // An object that no definition applies to is not a failure: the command says there are no
        // values and still completes. An unknown object, next, is refused.
        type("ext-prop-value list-all -n Nightly", "No Extended Property Values exist for the object \"Nightly\"\n" +
                                                       done + "Listing all extended property values succeeded");
        type("ext-prop-value list-all -n Nobody", "No object exists named \"Nobody\"");
        type("ext-prop-value modify --obj-name Customer --value-name Nothing --value-data 1",
             "No Extended Property Definition exists named \"Nothing\"");
        // The query has no ORDER BY, so the rows are sorted here, by key and then by value, before
        // they are compared.
        const auto values = [&] {
            auto rows = check.Query(L"SELECT epv_obj_key, epv_value FROM " + p + L"vq_ext_prop_value");
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        // Windows has no row, so clearing a value removes its row and does not leave an empty one.
        EXPECT_EQ(values(), (std::vector<Stand::Row>{{L"900000", L"43"}, {L"900001", L"v3 'raw'"}}));

        // The round trip: a deleted definition comes back after the others
        // with its scopes; one still there keeps its place.
        type("ext-prop-definition export -f " + file("out.json"),
             done + "Items from " + repo + " were read and written into the file \"" + file("out.json") + "\"\n");
        // Deleting a definition takes its values with it: the row of 900000 is gone in the check
        // that follows, while that of 900001 stays.
        type("ext-prop-definition delete -n ilog_diagram_threshold",
             done + "The item \"ilog_diagram_threshold\" was deleted from " + repo + "\n");
        EXPECT_EQ(values(), (std::vector<Stand::Row>{{L"900001", L"v3 'raw'"}}));
        type("ext-prop-definition delete -n ilog_diagram_threshold",
             "No Extended Property Definition exists named \"ilog_diagram_threshold\"");
        // Narrowed after the export: the import gives it exactly the scopes
        // of the file again.
        folder.Write("narrow.json",
                     R"({"Extended Property Definitions":[{"Key":0,"Display Name":"NAS","Variable Name":)"
                     R"("NAS_Computer_Name","Variable Rename":"","Description":"","Is Masked":false,"Order":0,)"
                     R"("Scopes":["Windows"]}]})");
        type("ext-prop-definition modify -f " + file("narrow.json"), done);
        // The file was written before both the deletion and the narrowing, so this one import has
        // to add a missing definition and also update one that is present.
        type("ext-prop-definition import -f " + file("out.json"),
             done + "The file \"" + file("out.json") + "\" was read and inserted into " + repo + "\n");
        // Ilog_Diagram_Threshold had order 2 when it was exported. The highest order left after
        // its deletion is 4, so it returns with 5, while NAS_Computer_Name keeps 0.
        EXPECT_EQ(definitions(), (std::vector<Stand::Row>{{L"NAS_Computer_Name", L"0"},
                                                          {L"AMAZON_CLOUD_HOST", L"1"},
                                                          {L"AMAZON_CLOUD_PASSWORD", L"1"},
                                                          {L"Sales_Db_Version", L"4"},
                                                          {L"Ilog_Diagram_Threshold", L"5"}}));
        type("ext-prop-value list-all -n customer", "\tRecord: \"Ilog_Diagram_Threshold\"\n");
        const auto nasScopes = check.Query(L"SELECT COUNT(*) FROM " + p + L"vq_ext_prop_def_scope s, " + p +
                                           L"vq_ext_prop_def d WHERE s.epds_def_key = d.epd_key AND "
                                           L"d.epd_variable_name = 'NAS_Computer_Name'");
        // Three are Hadoop, UNIX/Linux and Windows, as shown before the export. A count of 1 would
        // mean the narrowed scopes had stayed, and a higher one that the import had added to them
        // without replacing.
        EXPECT_EQ(nasScopes, (std::vector<Stand::Row>{{L"3"}}));
        // A file with an empty list of definitions is accepted and imports nothing.
        folder.Write("empty.json", "{\"fileFormat\":1,\"definitions\":[]}\r\n");
        type("ext-prop-definition import -f " + file("empty.json"), done);
        // The session ends with 0 although several of its lines were refused: a failed line does
        // not decide the exit code.
        EXPECT_EQ(session.Exit(), 0);

        const auto audit = check.Query(L"SELECT kaal_name FROM " + p + L"vq_kel_api_audit_log ORDER BY kaal_key");
        // The session types 31 lines. Seven are refused for something missing or invalid: the
        // empty export, the show of "nothing", the bad name, the value out of scope, the object
        // Nobody, the definition "Nothing" and the second delete. 31 less 7 leaves 24 audit rows.
        EXPECT_EQ(audit.size(), 24u);
        EXPECT_EQ(audit.front(), (Stand::Row{L"ExtPropDefinitionListScopesCommand"}));
        EXPECT_EQ(audit.back(), (Stand::Row{L"ExtPropDefinitionImportCommand"}));
    }
}

// The object types' scopes are named by the naming defaults however the
// program runs and whatever ran before it: first in a session, after a
// command that read the options (which reads the naming defaults), and
// alone in a run of its own.
TEST(ExtPropStandProgram, ObjectTypeScopesNamedByTheNamingDefaultsWhateverRanBefore)
{
    const Stand::StandInfo& info = Stand::Stand();
    const StandForm form = Dao::Testing::StandForms().front();
    // Declared before the connection and the session, so it is destroyed after both of them.
    Stand::CreatedRepository created(form.dsn);
    Stand::OdbcConnection check(form.dsn, info.user, info.password);
    const std::wstring p = form.teradata ? form.database + L"." : L"";
    // Adds a scope that has only an object type, so its name can come from nothing but that type.
    // The high key puts it after the scopes that the creation wrote.
    check.Execute(L"INSERT INTO " + p + L"vq_ext_prop_scope (eps_id, eps_con_type, eps_obj_type, eps_db_type) " +
                  L"VALUES (900000, NULL, 33, NULL)");
    const auto field = KelCommandTest::HumanField;
    const std::string listed = "Completed successfully.\nListing the available scopes succeeded\n";
    // The first expected text runs unbroken from Custom2 into the new record, so the added scope
    // has to follow directly and be named UIConfig. The second check rules out the other spelling
    // of the name before it.
    const auto expectNamed = [&](const std::string& out, const std::string& when) {
        EXPECT_THAT(out, ::testing::HasSubstr(field("Scope Name", "Custom2") + "\tRecord: \"Scope\"\n\t\t" +
                                              field("Object Type", "33") + "\t\t" + field("Scope Name", "UIConfig")))
            << when;
        EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr(field("Scope Name", "CUSTOM 2")))) << when;
    };

    KelCommandTest::StandSession session(form);
    // Seen() keeps growing, so the length is noted before each listing and only what comes after
    // it is compared.
    std::size_t from = session.Seen().size();
    session.Step("ext-prop-definition list-scopes", listed);
    const std::string first = session.Seen().substr(from);
    expectNamed(first, "first in the session");
    session.Step("options find --find-text \"repository \" --search-names", "Finding the option succeeded\n");
    from = session.Seen().size();
    session.Step("ext-prop-definition list-scopes", listed);
    const std::string again = session.Seen().substr(from);
    // Compares the whole output of the two listings, so a change in any scope's name shows, not
    // just in the two that expectNamed looks at.
    EXPECT_EQ(again, first) << "after reading the options";
    EXPECT_EQ(session.Exit(), 0);

    // A separate process shares nothing read by the session above, so the names must come out
    // right with this command alone.
    const KelTest::ProgramResult alone = KelCommandTest::RunOnStand(form, {"ext-prop-definition", "list-scopes"});
    EXPECT_TRUE(alone.exited && alone.exitCode == 0) << alone.err;
    expectNamed(alone.out, "in a run of its own");
}

}  // namespace
}  // namespace Orvalin::KelCli

// The "dfs" verbs run by the real program on the repository test stand, in
// each RDBMS form: a standard set imported, listed, shown, exported (the file
// imports again), renamed, duplicated and deleted, with the messages, counts
// and audit rows of each verb; the refusals write nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::RunOnStand;
using testing::HasSubstr;
using testing::Not;

// The program's fresh repository is registered once for all stand tests of
// this program (DatabaseFunctionSetStandTests.cpp).

namespace fs = std::filesystem;

// The folder comes from the build as a macro. It supplies the standard file to import and is also
// what the imports pass as their definition folder, which must hold the schema file.
const std::string DfsStandardFolder = KEL_DFS_INSTALLED_FOLDER;
// Built from the constant above at start-up. Constants of one source file are initialized in the
// order they are defined, so this one has to stay below the folder.
const std::string OracleFile = DfsStandardFolder + "/Oracle Standard Functions.xml";

// Rows per stored set name, in name order: "name:count".
std::vector<std::wstring> StoredSets(StandRepository& repo)
{
    std::vector<std::wstring> sets;
    // The names come back as stored, letter case included, and sorted, so expected lists are
    // written in name order, such as "Default Oracle Functions:28" before "Mine:28". A null
    // becomes the text NULL, which shows up as a plain mismatch in the comparison.
    for (const auto& row : repo.check.Query(L"SELECT mdf_set_name, COUNT(*) FROM " + repo.prefix +
                                            L"vq_meta_db_functions GROUP BY mdf_set_name ORDER BY mdf_set_name"))
        sets.push_back(row[0].value_or(L"NULL") + L":" + row[1].value_or(L"NULL"));
    return sets;
}

// The steps build on one another within a form: import stores one set, rename frees its name,
// importing the exported file makes two sets, duplicate makes three and delete leaves two. Moving
// or dropping a step changes the names and counts expected after it.
TEST(DatabaseFunctionSetProgramStand, VerbsCarryAStandardSetThroughItsLife)
{
    // One folder serves all forms. The exported files don't collide because their names contain
    // the form's name.
    Orvalin::Testing::TempDir folder;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_meta_db_functions"});
        const std::string repoText = KelCommandTest::StandDescription(form);

        auto result = RunOnStand(form, {"dfs", "list-all"});
        // With no sets stored, the closing line follows the record set heading directly, so this
        // text also shows that no record was printed.
        EXPECT_THAT(result.out, HasSubstr("Record Set: \"Database Function Sets\"\nCompleted successfully.\n"
                                          "Listing all database function sets succeeded\n"));
        // The last three values count sets inserted, updated and deleted: import gives 1, 0, 0,
        // rename 0, 1, 0 and delete 0, 0, 1. A listing changes nothing and gives zeros. The newest
        // row is read, so the check has to come before the next run of the program.
        EXPECT_EQ(KelCommandTest::LastAuditRow(repo),
                  (std::vector<std::wstring>{L"DatabaseFunctionSetListAllCommand",
                                             L"Selecting all database function sets in the meta", L"Success", L"0",
                                             L"0", L"0"}));

        result = RunOnStand(form, {"dfs", "list-db-names"});
        // Only the start of the list and one neighbouring pair are fixed here. The names between
        // them can change without failing the test.
        EXPECT_THAT(result.out, HasSubstr("Record Set: \"Database Names\"\n\tRecord: \"Database Name\"\n\t\tField "
                                          "\"Name\" -> [Other]\n"));
        EXPECT_THAT(result.out,
                    HasSubstr("\t\tField \"Name\" -> [Windows File]\n\tRecord: \"Database Name\"\n\t\tField "
                              "\"Name\" -> [Unix File]\n"));
        EXPECT_THAT(result.out, HasSubstr("Listing available database names for database function sets succeeded\n"));
        // The status is compared whole, and here it ends with a full stop, unlike the one for
        // list-all.
        EXPECT_EQ(KelCommandTest::LastAuditRow(repo),
                  (std::vector<std::wstring>{L"DatabaseFunctionSetListDbNamesCommand",
                                             L"Listed available database names", L"Success.", L"0", L"0", L"0"}));

        result = RunOnStand(form, {"dfs", "import", "-f", OracleFile, "--def-dfs-path", DfsStandardFolder});
        EXPECT_THAT(result.out,
                    HasSubstr("The file \"" + OracleFile + "\" was read and inserted into " + repoText + "\n"));
        // The audit counts one set although the import stores 28 rows, one per function.
        EXPECT_EQ(KelCommandTest::LastAuditRow(repo),
                  (std::vector<std::wstring>{
                      L"DatabaseFunctionSetImportCommand", L"Imported a database function set into the meta",
                      L"Success. Read from the file " + Utf8ToUtf16(OracleFile), L"1", L"0", L"0"}));
        EXPECT_EQ(StoredSets(repo), (std::vector<std::wstring>{L"Default Oracle Functions:28"}));
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft());

        result = RunOnStand(form, {"dfs", "import", "-f", OracleFile, "-d", DfsStandardFolder});
        // The set's name is already taken by the import above. That nothing was stored twice shows
        // in the next step, where show still finds 28 functions.
        EXPECT_THAT(result.out, HasSubstr("A database function set already exists named Default Oracle Functions"));
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft()) << "a failed import leaves no copy either";

        // The name is typed in lower case on purpose: the lookup ignores letter case, and the
        // output repeats the name as typed, not as stored.
        result = RunOnStand(form, {"dfs", "show", "-n", "default oracle functions"});
        EXPECT_THAT(result.out, HasSubstr("Record Set: \"Database Function Set\"\n\tRecord: \"Set Information\"\n\t\t"
                                          "Field \"Name\" -> [default oracle functions]\n\t\tField \"Database\" -> "
                                          "[Oracle]\n\t\tField \"Version\" -> [1]\n\tRecord: \"Groups\"\n"));
        EXPECT_EQ(KelCommandTest::Occurrences(result.out, "Record: \"Function\"\n"), 28u);
        EXPECT_THAT(result.out, HasSubstr("Showing the database function set succeeded\n"));

        const std::string exported = (folder.Path() / ("exported-" + form.name + ".xml")).string();
        result = RunOnStand(form, {"dfs", "export", "-n", "Default Oracle Functions", "-f", exported});
        EXPECT_THAT(result.out, HasSubstr("Items from " + repoText + " were read and written into the file \"" +
                                          exported + "\"\n"));
        // Export only reads the repository, so its three counts stay zero; the file written is
        // named in the status text.
        EXPECT_EQ(
            KelCommandTest::LastAuditRow(repo),
            (std::vector<std::wstring>{L"DatabaseFunctionSetExportCommand",
                                       L"Exported the database function set \"Default Oracle Functions\" from the meta",
                                       L"Success. Wrote to the file " + Utf8ToUtf16(exported), L"0", L"0", L"0"}));

        result = RunOnStand(form, {"dfs", "rename", "--old-name", "Default Oracle Functions", "--new-name", "Mine"});
        EXPECT_THAT(result.out, HasSubstr("The database function set \"Default Oracle Functions\" was renamed to "
                                          "\"Mine\" within the meta " +
                                          repoText + "\n"));
        // Renaming touches 28 rows but counts as one updated set.
        EXPECT_EQ(KelCommandTest::LastAuditRow(repo),
                  (std::vector<std::wstring>{L"DatabaseFunctionSetRenameCommand",
                                             L"Renamed a database function set into the meta",
                                             L"Success. Renamed the database function set Default Oracle Functions to "
                                             L"Mine",
                                             L"0", L"1", L"0"}));
        // The exported file imports again.
        result = RunOnStand(form, {"dfs", "import", "-f", exported, "-d", DfsStandardFolder});
        // This works only after the rename: the file still carries the name Default Oracle
        // Functions, which was refused as a duplicate while the first set held it.
        EXPECT_THAT(result.out, HasSubstr("was read and inserted into"));
        // Equal counts show that no function was lost on the way through the exported file.
        EXPECT_EQ(StoredSets(repo), (std::vector<std::wstring>{L"Default Oracle Functions:28", L"Mine:28"}));

        // "mine" finds the set stored as "Mine"; the message and the audit row keep the typed
        // form. The copy counts as one inserted set.
        result = RunOnStand(form, {"dfs", "duplicate", "--existing-name", "mine", "--new-name", "Copy"});
        EXPECT_THAT(result.out, HasSubstr("The database function set \"mine\" was duplicated into \"Copy\" within the "
                                          "meta " +
                                          repoText + "\n"));
        EXPECT_EQ(KelCommandTest::LastAuditRow(repo),
                  (std::vector<std::wstring>{L"DatabaseFunctionSetDuplicateCommand",
                                             L"Duplicated a database function set into the meta",
                                             L"Success. Duplicated the database function set mine "
                                             L"to Copy",
                                             L"1", L"0", L"0"}));

        result = RunOnStand(form, {"dfs", "list-all"});
        // Default Oracle Functions, Mine and Copy.
        EXPECT_EQ(KelCommandTest::Occurrences(result.out, "\tRecord: \"Dfs\"\n"), 3u);

        // Protected sets are refused before any statement; others go.
        const auto auditBefore = repo.check.Query(L"SELECT COUNT(*) FROM " + repo.prefix + L"vq_kel_api_audit_log");
        // The set is refused even though it now comes from the exported file. The audit count
        // taken just before must be unchanged, so the refusal leaves no audit row either.
        result = RunOnStand(form, {"dfs", "delete", "-n", "Default Oracle Functions"});
        EXPECT_THAT(result.out, HasSubstr("Default database function sets cannot be deleted."));
        EXPECT_EQ(repo.check.Query(L"SELECT COUNT(*) FROM " + repo.prefix + L"vq_kel_api_audit_log"), auditBefore);
        // The stored name is "Copy", so delete ignores letter case too.
        result = RunOnStand(form, {"dfs", "delete", "-n", "COPY"});
        EXPECT_THAT(result.out, HasSubstr("The database function set \"COPY\" was deleted from " + repoText + "\n"));
        EXPECT_EQ(KelCommandTest::LastAuditRow(repo),
                  (std::vector<std::wstring>{L"DatabaseFunctionSetDeleteCommand",
                                             L"Deleting a database function set from the meta", L"Success", L"0", L"0",
                                             L"1"}));
        EXPECT_EQ(StoredSets(repo), (std::vector<std::wstring>{L"Default Oracle Functions:28", L"Mine:28"}));
    }
}

// Modify replaces the set the file names; with a new name it takes that name,
// refused when another set has it.
TEST(DatabaseFunctionSetProgramStand, ModifyReplacesTheNamedSet)
{
    // Besides holding the set file, this folder serves at the end as a definition folder that has
    // no schema file.
    Orvalin::Testing::TempDir folder;
    const std::string file = (folder.Path() / "small.xml").string();
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database_function_set "
        "xmlns=\"urn:orvalin:kel:files\" name=\"";
    // Overwrites the same file with a set of one function, so a stored set counts 1. The stream is
    // a temporary, closed at the end of the statement, so the file is complete before the program
    // reads it. Both arguments go into the XML unescaped and must not contain markup characters.
    const auto setFile = [&](const std::string& name, const std::string& function) {
        std::ofstream(file, std::ios::binary)
            << head << name
            << "\"><database>Oracle</database><meta_version>1</meta_version><functional_groups>"
               "<functional_group name=\"G\"><functions><function name=\""
            << function
            << "\"><description/><syntax/><model/><default_column_start>0</default_column_start>"
               "<default_column_end>0</default_column_end></function></functions></functional_group>"
               "</functional_groups></database_function_set>";
    };
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_meta_db_functions"});
        // Two sets are needed: Small to be modified, and Other to hold the name that a later step
        // asks for.
        setFile("Small", "ONE");
        RunOnStand(form, {"dfs", "import", "-f", file, "-d", DfsStandardFolder});
        setFile("Other", "TWO");
        RunOnStand(form, {"dfs", "import", "-f", file, "-d", DfsStandardFolder});

        setFile("Small", "THREE");
        // The file names Small, and "OTHER" matches the stored Other despite the letter case, so
        // the new name is taken.
        auto result = RunOnStand(form, {"dfs", "modify", "-n", "OTHER", "-f", file});
        EXPECT_THAT(result.out, HasSubstr("A database function set already exists named OTHER"));
        EXPECT_EQ(StoredSets(repo), (std::vector<std::wstring>{L"Other:1", L"Small:1"}));

        // Without a new name the set keeps its own: Small now holds THREE instead of ONE, counted
        // as one update, not as a delete and an insert.
        result = RunOnStand(form, {"dfs", "modify", "-f", file});
        EXPECT_THAT(result.out, HasSubstr("The file \"" + file + "\" was read and used to update " +
                                          KelCommandTest::StandDescription(form) + "\n"));
        EXPECT_EQ(
            KelCommandTest::LastAuditRow(repo),
            (std::vector<std::wstring>{L"DatabaseFunctionSetModifyCommand",
                                       L"Updating a database function set in the meta", L"Success", L"0", L"1", L"0"}));
        // The file still names Small, which picks the set to replace; afterwards that name is gone
        // and the number of sets is the same.
        result = RunOnStand(form, {"dfs", "modify", "-n", "Renamed", "-f", file});
        EXPECT_THAT(result.out, HasSubstr("was read and used to update"));
        EXPECT_EQ(StoredSets(repo), (std::vector<std::wstring>{L"Other:1", L"Renamed:1"}));
        // A count of 1 can't tell the old function from the new one, so the name is read: ONE from
        // the first import must have given way to THREE.
        EXPECT_EQ(*repo.check.Query(L"SELECT mdf_name FROM " + repo.prefix +
                                    L"vq_meta_db_functions WHERE mdf_set_name = 'Renamed'")[0][0],
                  L"THREE");

        setFile("Nobody", "X");
        // Modify doesn't create a set: a name that isn't stored is an error.
        result = RunOnStand(form, {"dfs", "modify", "-f", file});
        EXPECT_THAT(result.out, HasSubstr("No database function set exists named Nobody"));

        // A folder without the schema file: refused before anything is copied.
        result = RunOnStand(form, {"dfs", "import", "-f", file, "-d", folder.Path().string()});
        // Nobody isn't a stored name, so a name clash can't be what stops this import; the message
        // gives the full path of the schema file looked for.
        EXPECT_THAT(result.out,
                    HasSubstr("Database Function Set XML files require a schema definition file which "
                              "cannot be found.\n\nThe file \"" +
                              (folder.Path() / "Database Function Set.xsd").string() + "\" does not exist."));
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft());
        // Neither the failed modify nor the failed import changed the stored sets.
        EXPECT_EQ(StoredSets(repo), (std::vector<std::wstring>{L"Other:1", L"Renamed:1"}));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

// "repository exists" run as a user would, against the stand in each RDBMS
// form: a repository is found where its tables are, none in an empty
// database, and the data sources the program cannot serve are refused with
// their own texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"

namespace {

using KelCommandTest::RunOnStand;
using Orvalin::Dao::Testing::StandForm;
using testing::HasSubstr;
using testing::Not;

// The result is compared for equality with the whole of standard output, so one additional or
// reordered line fails the test. "Completed successfully." stands in both variants: finding no
// repository is an answer, not an error, and only the Exists field tells the two apart.
std::string ExistsOutput(const StandForm& form, bool exists)
{
    return "Record Set: \"Repository\"\n"
           "\tRecord: \"Repository\"\n"
           "\t\tField \"DSN\" -> [" +
           KelCommandTest::StandDescription(form) +
           "]\n"
           "\t\tField \"Exists\" -> [" +
           (exists ? "true" : "false") +
           "]\n"
           "Completed successfully.\n"
           "Successfully checked if a metadata repository exists at the DSN " +
           KelCommandTest::StandDescription(form) + "\n";
}

TEST(RepositoryExistsStand, FindsTheRepositoryInEachForm)
{
    // The trace names the form in a failure message, which the shared assertion could not do by
    // itself.
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        const auto result = RunOnStand(form, {"repository", "exists"});
        EXPECT_EQ(result.out, ExistsOutput(form, true)) << result.err;
    }
}

TEST(RepositoryExistsStand, FindsNoneInAnEmptyDatabase)
{
    // Declared outside the loop, so this one object lives through the runs of each form.
    Orvalin::Stand::EmptyDatabase empty;
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        const auto result = RunOnStand(form, {"repository", "exists"});
        EXPECT_EQ(result.out, ExistsOutput(form, false)) << result.err;
    }
}

TEST(RepositoryExistsStand, RefusesWhatItCannotServe)
{
    // The extra arguments go after "repository exists"; they stay empty where the data source
    // alone brings the refusal.
    struct Case {
        StandForm form;
        std::vector<std::string> extra;
        std::string message;
    };
    // Messages are matched character for character, including the DB2 text's missing space after
    // "support." and the space at its end. The last case passes "Primary" and expects PRIMARY to
    // be refused, so the name has to be recognised whatever its capitals.
    const Case cases[] = {
        {{"Db2", Orvalin::Stand::kDb2Dsn, L"kelrepo"},
         {},
         "KEL release 8.2.1 is the terminal release for DB2 metadata support.Later versions of KEL support DB2 as a "
         "custom DB target. Please contact your Orvalin account representative for more information and "
         "assistance. "},
        {{"unknown", Orvalin::Stand::kUnknownDsn, L""}, {}, "Unable to identify the RDBMS's type"},
        {{"Teradata without a database", Orvalin::Stand::kTeradataDsn, L""},
         {},
         "A database name is required when connecting to Teradata"},
        {{"SQL Server with the file group PRIMARY", Orvalin::Stand::kSqlServerDsn, L""},
         {"--meta-space", "Primary"},
         "The file group PRIMARY must not be used"},
    };
    // A refusal is expected on standard output with exit code 0, so the code cannot tell it from
    // an answer. The two negative checks make sure that no record or closing success sentence
    // comes with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        std::vector<std::string> arguments{"repository", "exists"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = RunOnStand(c.form, arguments);
        EXPECT_THAT(result.out, HasSubstr(c.message)) << result.err;
        EXPECT_THAT(result.out, Not(HasSubstr("Record Set")));
        EXPECT_THAT(result.out, Not(HasSubstr("Successfully checked")));
        EXPECT_TRUE(result.exited && result.exitCode == 0);
    }
}

TEST(RepositoryExistsStand, HelpConnectsToNothing)
{
    // The DSN's name serves as a tracer: if it turned up in the output, the command would have
    // gone beyond printing its help.
    const auto result = RunOnStand({"no such data source", L"NoSuchDsn", L""}, {"repository", "exists", "--help"});
    EXPECT_THAT(result.out, HasSubstr("Repository: Exists Arguments"));
    EXPECT_THAT(result.out, Not(HasSubstr("NoSuchDsn")));
}

}  // namespace

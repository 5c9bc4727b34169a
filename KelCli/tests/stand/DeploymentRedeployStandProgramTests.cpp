// The real program deploying the sample file set SMPL 1 a second time, on a
// copy of the repository the program's "repository create" made, in each
// RDBMS form: the show before it promises that each parameter the
// application brings will be updated, retained or renamed, and the deploy
// keeps that promise as the option Parameter_Exists says, with no statement
// failing and no parameter inserted twice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Testing::DeploymentStand;
using ::testing::HasSubstr;
using ::testing::Not;

const testing::Environment* const RedeployFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// `deployment <verb>` of SMPL 1 in the form, with the options file when one
// is given.
KelTest::ProgramResult RunSample(const StandForm& form, const char* verb, const std::string& options = "")
{
    std::vector<std::string> arguments{
        "deployment",
        verb,
        "--app-dir",
        Utf16ToUtf8(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form))),
        "--app-number",
        "SMPL",
        "--app-version",
        "1"};
    if (std::string(verb) == "deploy")
        arguments.insert(arguments.end(), {"--def-load-type", "hostscript", "--kel-user-name", "jane"});
    if (!options.empty())
        arguments.insert(arguments.end(), {"--options-location", "xml", "--options-file-name", options});
    return KelCommandTest::RunOnStand(form, arguments);
}

// Between the two deploys the parameters' values change in the repository,
// so that the rows after the second one tell which value each action kept.
TEST(DeploymentRedeployStandProgram, ASecondDeployKeepsTheShowsPromiseForEachParameter)
{
    struct Case {
        const char* action;            // Parameter_Exists; the default (Rename) when empty
        std::vector<Stand::Row> rows;  // name and value, by name
    };
    const Case cases[] = {
        // The post statement sets smpl_region again after the application's
        // row.
        {"",
         {{L"smpl_region", L"South"}, {L"smpl_region_1", L"West"}, {L"smpl_year", L"2026"}, {L"smpl_year_1", L"1999"}}},
        {"Update", {{L"smpl_region", L"South"}, {L"smpl_year", L"2026"}}},
        {"Retain", {{L"smpl_region", L"South"}, {L"smpl_year", L"1999"}}},
    };
    for (const StandForm& form : Dao::Testing::StandForms()) {
        for (const Case& c : cases) {
            // The actions in one form; the default in each.
            if (*c.action && form.name != Dao::Testing::StandForms().front().name)
                continue;
            SCOPED_TRACE(form.name + " " + c.action);
            DeploymentStand stand(form, L"");
            std::string options;
            if (*c.action) {
                const auto file = std::filesystem::path(KelTest::ScratchFolder()) / "redeploy_options.xml";
                std::ofstream(file, std::ios::binary | std::ios::trunc)
                    << "<?xml version=\"1.0\"?>\n<Application_Load_Options><Parameter_Exists>" << c.action
                    << "</Parameter_Exists></Application_Load_Options>\n";
                options = file.string();
            }
            const auto first = RunSample(form, "deploy", options);
            ASSERT_THAT(first.out, HasSubstr("\nDeploying the application succeeded\n")) << first.out << first.err;
            stand.Execute(L"UPDATE " + stand.prefix +
                          L"dss_parameter SET dss_parameter_value = CASE dss_parameter_name WHEN 'smpl_region' THEN "
                          L"'West' ELSE '1999' END");

            const auto show = RunSample(form, "show");
            for (const char* parameter : {"smpl_region", "smpl_year"})
                EXPECT_THAT(show.out, HasSubstr("> [" + std::string(parameter) +
                                                " - Parameter will be updated/retained/renamed]\n"))
                    << show.out << show.err;

            const auto second = RunSample(form, "deploy", options);
            EXPECT_THAT(second.out, HasSubstr("\nDeploying the application succeeded\n")) << second.out << second.err;
            EXPECT_THAT(second.out, Not(HasSubstr("statements failed on the metadata repository"))) << second.out;
            EXPECT_EQ(stand.check.Query(L"SELECT dss_parameter_name, dss_parameter_value FROM " + stand.prefix +
                                        L"dss_parameter ORDER BY dss_parameter_name"),
                      c.rows);
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

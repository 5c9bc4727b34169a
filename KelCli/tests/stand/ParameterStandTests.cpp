// The "parameter" commands of the real program on the repository test stand,
// in each RDBMS form, as one typed session that walks parameters through
// their life: added with and without their texts, shown and listed, modified,
// renamed (onto a taken name refused, its own name in another case allowed)
// and deleted, with the failures of missing and existing names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using ::testing::HasSubstr;

TEST(ParameterStandProgram, ParametersLifeInOneSession)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository stand(form, {L"dss_parameter", L"vq_kel_api_audit_log"});
        const std::wstring table = stand.prefix + L"dss_parameter";
        // In name order, whatever the database's collation.
        const auto stored = [&] {
            auto rows = stand.check.Query(
                L"SELECT dss_parameter_name, dss_parameter_value, dss_parameter_comments FROM " + table);
            std::sort(rows.begin(), rows.end());
            return rows;
        };

        KelCommandTest::StandSession session(form);
        const auto type = [&](const std::string& line, const std::string& answer) { session.Step(line, answer); };
        const std::string done = "Completed successfully.\n";
        const std::string repo = KelCommandTest::StandDescription(form);

        type("parameter list-all", done + "Listing all parameters succeeded");
        type("parameter add -n LoadDate -v 2024-01-31 --comments \"the day's load\"",
             done + "The parameter \"LoadDate\"=\"2024-01-31\" was added to " + repo + "\n");
        type("parameter add -n bare", done + "The parameter \"bare\"=\"\" was added to " + repo + "\n");
        type("parameter add -n LOADDATE -v x", "A parameter already exists named \"LOADDATE\"");
        EXPECT_EQ(stored(), (std::vector<Stand::Row>{{L"LoadDate", L"2024-01-31", L"the day's load"},
                                                     {L"bare", std::nullopt, std::nullopt}}));

        type("parameter show -n loaddate",
             "Record Set: \"Parameter\"\n\tRecord: \"Parameter\"\n\t\tField \"Name\" -> [LoadDate]\n\t\tField "
             "\"Value\" -> [2024-01-31]\n\t\tField \"Comments\" -> [the day's load]\n");
        type("parameter list-all",
             "\tRecord: \"Parameter\"\n\t\tField \"Name\" -> [bare]\n\t\tField \"Value\" -> []\n\t\tField "
             "\"Comments\" -> []\n");

        // Only the texts given change; an empty text given empties the value
        // or the comments; a modify that gives none fails first.
        type("parameter modify -n BARE --comments kept",
             done + "The existing parameter \"BARE\"=\"\" was updated within " + repo + "\n");
        type("parameter modify -n loaddate -v \"\"",
             done + "The existing parameter \"loaddate\"=\"\" was updated within " + repo + "\n");
        type("parameter modify -n LoadDate --comments \"\" -v 2024-02-29",
             done + "The existing parameter \"LoadDate\"=\"2024-02-29\" was updated within " + repo + "\n");
        EXPECT_EQ(stored(), (std::vector<Stand::Row>{{L"LoadDate", L"2024-02-29", form.EmptyText()},
                                                     {L"bare", std::nullopt, L"kept"}}));
        type("parameter modify -n LoadDate --value \"\"",
             done + "The existing parameter \"LoadDate\"=\"\" was updated within " + repo + "\n");
        EXPECT_EQ(stored(), (std::vector<Stand::Row>{{L"LoadDate", form.EmptyText(), form.EmptyText()},
                                                     {L"bare", std::nullopt, L"kept"}}));
        type("parameter modify -n LoadDate -v 2024-01-31 --comments \"the day's load\"",
             done + "The existing parameter \"LoadDate\"=\"2024-01-31\" was updated within " + repo + "\n");
        type("parameter modify -n nothing -v 1", "No parameter exists named \"nothing\"");

        type("parameter rename --old-name bare --new-name loaddate", "A parameter already exists named \"loaddate\"");
        type("parameter rename --old-name bare --new-name Bare",
             done + "The parameter \"bare\" was renamed to \"Bare\" within the meta " + repo + "\n");
        type("parameter rename --old-name nothing --new-name x", "No parameter exists named \"nothing\"");
        EXPECT_EQ(stored(), (std::vector<Stand::Row>{{L"Bare", std::nullopt, L"kept"},
                                                     {L"LoadDate", L"2024-01-31", L"the day's load"}}));

        type("parameter delete -n loaddate", done + "The parameter \"loaddate\" was deleted from " + repo + "\n");
        type("parameter delete -n loaddate", "No parameter exists named \"loaddate\"");
        type("parameter show -n loaddate", "No parameter exists named \"loaddate\"");
        EXPECT_EQ(session.Exit(), 0);

        EXPECT_EQ(stored(), (std::vector<Stand::Row>{{L"Bare", std::nullopt, L"kept"}}));
        const auto audit =
            stand.check.Query(L"SELECT kaal_name, kaal_num_inserted, kaal_num_updated, kaal_num_deleted FROM " +
                              stand.prefix + L"vq_kel_api_audit_log ORDER BY kaal_key");
        EXPECT_EQ(audit, (std::vector<Stand::Row>{{L"ParameterListAllCommand", L"0", L"0", L"0"},
                                                  {L"ParameterAddCommand", L"1", L"0", L"0"},
                                                  {L"ParameterAddCommand", L"1", L"0", L"0"},
                                                  {L"ParameterShowCommand", L"0", L"0", L"0"},
                                                  {L"ParameterListAllCommand", L"0", L"0", L"0"},
                                                  {L"ParameterModifyCommand", L"0", L"1", L"0"},
                                                  {L"ParameterModifyCommand", L"0", L"1", L"0"},
                                                  {L"ParameterModifyCommand", L"0", L"1", L"0"},
                                                  {L"ParameterModifyCommand", L"0", L"1", L"0"},
                                                  {L"ParameterModifyCommand", L"0", L"1", L"0"},
                                                  {L"ParameterRenameCommand", L"0", L"1", L"0"},
                                                  {L"ParameterDeleteCommand", L"0", L"0", L"1"}}));
    }
    // The modify that gives neither text is refused before the repository is reached.
    const auto result =
        KelCommandTest::RunOnStand(StandForm{"none", L"KelNoSuchDsn", L""}, {"parameter", "modify", "-n", "x"});
    EXPECT_THAT(result.out, HasSubstr("Either the --value program option or the --comments program option is required"))
        << result.out;
}

}  // namespace
}  // namespace Orvalin::KelCli

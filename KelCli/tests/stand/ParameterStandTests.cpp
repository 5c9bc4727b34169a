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

// A row's text with control characters (ESC, BEL, U+009B, DEL) moves no
// cursor and retitles no window of the operator's: human output shows each as
// JSON writes it, in a record and in a one-shot failure alike; JSON escapes
// each; XML writes those it cannot hold as U+FFFD and the others as
// character references.
TEST(ParameterStandProgram, ControlCharactersOfARowReachTheTerminalAsEscapes)
{
    const StandForm form = Dao::Testing::StandForms().front();
    StandRepository stand(form, {L"dss_parameter", L"vq_kel_api_audit_log"});
    stand.check.Execute(L"INSERT INTO " + stand.prefix +
                        L"dss_parameter (dss_parameter_name, dss_parameter_value, dss_parameter_comments) VALUES "
                        L"('Hostile', 'v\u001b]0;owned\u0007', 'c\u009b2J\u001b[8m\u007f')");
    const auto noneRaw = [](const std::string& text) {
        for (const char* raw : {"\x1b", "\x07", "\xc2\x9b", "\x7f"}) {
            EXPECT_EQ(text.find(raw), std::string::npos) << text;
        }
    };

    const auto human = KelCommandTest::RunOnStand(form, {"parameter", "show", "-n", "Hostile"});
    EXPECT_THAT(human.out, HasSubstr(KelCommandTest::HumanField("Value", "v\\u001B]0;owned\\u0007")));
    EXPECT_THAT(human.out, HasSubstr(KelCommandTest::HumanField("Comments", "c\\u009B2J\\u001B[8m\\u007F")));
    noneRaw(human.out);

    const auto failed = KelCommandTest::RunOnStand(form, {"parameter", "show", "-n", "x\x1b[2J\xc2\x9b"});
    EXPECT_THAT(failed.out, HasSubstr("No parameter exists named \"x\\u001B[2J\\u009B\""));
    noneRaw(failed.out);

    const auto json = KelCommandTest::RunOnStand(form, {"parameter", "show", "-n", "Hostile"}, "json");
    EXPECT_THAT(json.out, HasSubstr("\"v\\u001B]0;owned\\u0007\""));
    EXPECT_THAT(json.out, HasSubstr("\"c\\u009B2J\\u001B[8m\\u007F\""));
    noneRaw(json.out);

    const auto xml = KelCommandTest::RunOnStand(form, {"parameter", "show", "-n", "Hostile"}, "xml");
    EXPECT_THAT(xml.out, HasSubstr("<Value>v\xef\xbf\xbd]0;owned\xef\xbf\xbd</Value>"));
    EXPECT_THAT(xml.out, HasSubstr("<Value>c&#x9B;2J\xef\xbf\xbd[8m&#x7F;</Value>"));
    noneRaw(xml.out);
}

}  // namespace
}  // namespace Orvalin::KelCli

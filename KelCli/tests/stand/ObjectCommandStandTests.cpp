// The "object" commands of the real program on the repository test stand, in
// each RDBMS form and each output mode: exists in any letter case, every
// object with its type, a bare object and one whose project lies in two
// groups.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace {

using Orvalin::Dao::Testing::StandForm;
using Orvalin::Dao::Testing::StandRepository;

// Whitespace between two tags goes, so that an indented document compares as
// a compact one.
std::string Compact(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a run of whitespace that starts right after a '>' is looked at. The test reads the
        // output built so far, so once one whitespace character has been kept, the rest of its run
        // is kept too: "-> [x]" in human output stays as it is.
        if ((text[i] == '\n' || text[i] == ' ' || text[i] == '\t' || text[i] == '\r') && !out.empty() &&
            out.back() == '>') {
            std::size_t j = i;
            while (j < text.size() && (text[j] == '\n' || text[j] == ' ' || text[j] == '\t' || text[j] == '\r'))
                ++j;
            // The run is dropped only when a tag follows, so "<a>\n  <b>" becomes "<a><b>", while
            // whitespace before text or at the very end stays.
            if (j < text.size() && text[j] == '<') {
                // Stops one short of the '<', because the loop's own increment then lands on it.
                i = j - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A text field, a flag and a list of texts as each output mode writes them.
struct Mode {
    std::string name;  // as --output-mode takes it; empty for human output
    // Plain function pointers, so the lambdas in the table below must capture nothing.
    std::string (*field)(const std::string& name, const std::string& value);
    // Builds a list of exactly one text, which is all the rows of this test need.
    std::string (*list)(const std::string& name, const std::string& value);
    std::string (*record)(const std::string& name, const std::string& fields);
    std::string (*emptyRecordSet)(const std::string& name);
    const char* separator;  // between fields, records and record sets

    // The separator goes between parts only. In JSON two fields give "{...},{...}", in the other
    // modes they simply follow each other.
    std::string Join(std::initializer_list<std::string> parts) const
    {
        std::string joined;
        for (const auto& part : parts)
            joined += (joined.empty() ? "" : separator) + part;
        return joined;
    }
};

// The texts are what Compact leaves of the output, tabs and line ends of the human form included.
// Names and values go in unescaped, so the test data must hold nothing that JSON or XML would
// escape.
const Mode kModes[] = {
    {"", [](const std::string& n, const std::string& v) { return "\t\tField \"" + n + "\" -> [" + v + "]\n"; },
     [](const std::string& n, const std::string& v) { return "\t\tField \"" + n + "\" -> [\"" + v + "\"]\n"; },
     [](const std::string& n, const std::string& f) { return "\tRecord: \"" + n + "\"\n" + f; },
     [](const std::string& n) { return "Record Set: \"" + n + "\"\n"; }, ""},
    {"json",
     [](const std::string& n, const std::string& v) {
         // A flag is a bare true or false in JSON, so a text value spelled that way could not be
         // expected here as a quoted string.
         const bool flag = v == "true" || v == "false";
         return "{\"Name\":\"" + n + "\",\"Value\":" + (flag ? v : "\"" + v + "\"") + "}";
     },
     [](const std::string& n, const std::string& v) { return "{\"Name\":\"" + n + "\",\"Value\":[\"" + v + "\"]}"; },
     [](const std::string& n, const std::string& f) { return "{\"Fields\":[" + f + "],\"Record\":\"" + n + "\"}"; },
     [](const std::string& n) { return "{\"Record Set\":\"" + n + "\",\"Records\":[]}"; }, ","},
    {"xml",
     [](const std::string& n, const std::string& v) {
         // An empty value is expected as the self-closing tag, as for the target name of an object
         // without a target.
         return "<Field><Name>" + n + "</Name>" + (v.empty() ? "<Value/>" : "<Value>" + v + "</Value>") + "</Field>";
     },
     [](const std::string& n, const std::string& v) {
         return "<Field><Name>" + n + "</Name><Value>" + v + "</Value></Field>";
     },
     [](const std::string& n, const std::string& f) {
         return "<Record><Name>" + n + "</Name><Fields>" + f + "</Fields></Record>";
     },
     [](const std::string& n) { return "<RecordSet><Name>" + n + "</Name><Records/></RecordSet>"; }, ""},
};

// Customer has type, target and two projects: Sales lies in groups 9 and 2, Odd in none. Bare has
// a type only. Loose and Zero tell a NULL type from a type key of 0.
void AddObjects(StandRepository& repository)
{
    const std::wstring& p = repository.prefix;
    for (const std::wstring& sql : {
             L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_name) VALUES (1, 'Sales DW')",
             L"INSERT INTO " + p +
                 L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (70, 'Customer', 6, 1), "
                 L"(71, 'Bare', 6, NULL), (72, 'Loose', NULL, NULL), (73, 'Zero', 0, NULL)",
             L"INSERT INTO " + p + L"vq_obj_project (op_project_key, op_description) VALUES (5, 'Sales'), (3, 'Odd')",
             L"INSERT INTO " + p + L"vq_obj_pro_map (opm_obj_key, opm_project_key) VALUES (70, 5), (70, 3)",
             L"INSERT INTO " + p + L"vq_obj_group (og_group_key, og_description) VALUES (9, 'Nine'), (2, 'Two')",
             L"INSERT INTO " + p + L"vq_pro_gro_map (pgm_project_key, pgm_group_key) VALUES (5, 9), (5, 2)",
         })
        repository.check.Execute(sql);
}

TEST(ObjectCommandsStand, ExistsListAllAndShowInEachFormAndMode)
{
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // Made once for each form and shared by its three modes, so the audit rows of all modes
        // add up until the count at the end.
        StandRepository repository(form, {L"vq_obj_object", L"vq_dbc_target", L"vq_obj_project", L"vq_obj_pro_map",
                                          L"vq_obj_group", L"vq_pro_gro_map", L"vq_kel_api_audit_log"});
        AddObjects(repository);
        for (const Mode& mode : kModes) {
            SCOPED_TRACE("mode " + mode.name);
            // The checks here do not end the test, so a failed run still returns its output and
            // the later expectations show what was printed.
            const auto run = [&](std::vector<std::string> arguments) {
                const auto result = KelCommandTest::RunOnStand(form, std::move(arguments), mode.name);
                EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
                return Compact(result.out);
            };
            // Looks for one unbroken piece of the output. Parts joined into one text must
            // therefore stand next to each other in that order, while whatever surrounds them is
            // ignored.
            const auto expectIn = [](const std::string& out, const std::string& text) {
                EXPECT_NE(out.find(text), std::string::npos) << "expected [" << text << "] in:\n" << out;
            };

            for (const char* name : {"customer", "CUSTOMER"})
                expectIn(run({"object", "exists", "--name", name}), mode.field("Exists", "true"));
            expectIn(run({"object", "exists", "-n", "Nobody"}), mode.field("Exists", "false"));

            const std::string all = run({"object", "list-all"});
            // Type key 6 is listed as Dimension. NULL and 0 both give an empty type, and such
            // objects must still be listed.
            for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
                     {"Customer", "Dimension"}, {"Bare", "Dimension"}, {"Loose", ""}, {"Zero", ""}})
                expectIn(all, mode.record("Object", mode.Join({mode.field("Name", name), mode.field("Type", type)})));

            // Asked for in lower case, the object must come back under its stored spelling,
            // "Bare".
            const std::string bare = run({"object", "show", "--name", "bare"});
            expectIn(bare, mode.Join({mode.field("Object Name", "Bare"), mode.field("Object Type", "Dimension"),
                                      mode.field("Target Name", "")}));
            // Without projects both record sets must still appear, with no records in them.
            expectIn(bare, mode.emptyRecordSet("Grouped Projects"));
            expectIn(bare, mode.emptyRecordSet("Ungrouped Projects"));

            const std::string shown = run({"object", "show", "--name", "Customer"});
            expectIn(shown, mode.field("Target Name", "Sales DW"));
            // Group key 2 must come right before key 9, though Nine was inserted first and also
            // precedes Two by name. The same project is repeated under both.
            expectIn(shown, mode.Join({mode.record("Two", mode.list("Projects", "Sales")),
                                       mode.record("Nine", mode.list("Projects", "Sales"))}));
            expectIn(shown, mode.record("Ungrouped", mode.list("Projects", "Odd")));

            // An unknown name is reported in the output with exit code 0, since run expects that
            // of every call. The other six runs of a mode leave the audit rows counted below: 6
            // runs in 3 modes make 18.
            expectIn(run({"object", "show", "--name", "Nobody"}), "No object exists named ");
        }
        // One audit row for each run but the failed show.
        EXPECT_EQ(*repository.check.Scalar(L"SELECT COUNT(*) FROM " + repository.prefix +
                                           L"vq_kel_api_audit_log WHERE kaal_name LIKE 'Object%'"),
                  L"18");
    }
}

}  // namespace

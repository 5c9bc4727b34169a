// The options backed up and restored through the real program, on a created
// repository in the SQL Server and Oracle forms: an export imported unchanged
// into the repository it came from leaves every object type row as it was,
// so a second export is the same file; imported into another created
// repository it gives the same export again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Rows = std::vector<std::vector<std::optional<std::wstring>>>;

// Every column of every object type row, in key order.
Rows ObjectTypeRows(const StandForm& form)
{
    const auto& stand = Stand::Stand();
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    return check.Query(L"SELECT * FROM vq_obj_type ORDER BY ot_type_key");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What a failure shows of two files that differ: how many lines differ and
// the first few of them, not the whole files.
std::string Difference(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> a = Lines(expected), b = Lines(actual);
    std::string shown;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(none)", right = i < b.size() ? b[i] : "(none)";
        if (left != right && ++differing <= 5)
            shown += "line " + std::to_string(i + 1) + ": " + left + "\n   now: " + right + "\n";
    }
    return std::to_string(differing) + " of " + std::to_string(a.size()) + " lines differ\n" + shown;
}

// The rows that differ, as text.
std::string Difference(const Rows& expected, const Rows& actual)
{
    const auto text = [](const std::vector<std::optional<std::wstring>>& row) {
        std::string line;
        for (const auto& value : row)
            line += (value ? Utf16ToUtf8(*value) : std::string("NULL")) + "|";
        return line;
    };
    std::string shown;
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string left = i < expected.size() ? text(expected[i]) : "(none)";
        const std::string right = i < actual.size() ? text(actual[i]) : "(none)";
        if (left != right)
            shown += "was: " + left + "\nnow: " + right + "\n";
    }
    return shown;
}

TEST(OptionsRoundTripStandProgram, AnUnchangedExportImportedLeavesTheRowsAndExportsTheSameFile)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        if (form.teradata)
            continue;
        SCOPED_TRACE(form.name);
        KelCommandTest::BatchFolder folder;
        const std::string first = (folder.path / "first.xml").string();
        const std::string second = (folder.path / "second.xml").string();
        const std::string third = (folder.path / "third.xml").string();
        Rows created;
        {
            Stand::CreatedRepository repository(form.dsn);
            created = ObjectTypeRows(form);
            KelCommandTest::StandSession session(form);
            session.Step("options export --file-name \"" + first + "\"", KelCommandTest::ExportedAnswer(form, first));
            session.Step("options import --file-name \"" + first + "\"", KelCommandTest::ImportedAnswer(form, first));
            const Rows imported = ObjectTypeRows(form);
            EXPECT_TRUE(imported == created) << Difference(created, imported);
            session.Step("options export --file-name \"" + second + "\"", KelCommandTest::ExportedAnswer(form, second));
            EXPECT_EQ(session.Exit(), 0);
        }
        const std::string exported = KelCommandTest::ReadFileText(first);
        const std::string again = KelCommandTest::ReadFileText(second);
        EXPECT_TRUE(again == exported) << Difference(exported, again);
        {
            Stand::CreatedRepository repository(form.dsn);
            KelCommandTest::StandSession session(form);
            session.Step("options import --file-name \"" + first + "\"", KelCommandTest::ImportedAnswer(form, first));
            session.Step("options export --file-name \"" + third + "\"", KelCommandTest::ExportedAnswer(form, third));
            EXPECT_EQ(session.Exit(), 0);
            const Rows restored = ObjectTypeRows(form);
            EXPECT_TRUE(restored == created) << Difference(created, restored);
        }
        const std::string restoredExport = KelCommandTest::ReadFileText(third);
        EXPECT_TRUE(restoredExport == exported) << Difference(exported, restoredExport);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli

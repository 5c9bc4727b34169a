// The "object" commands run through the command framework on a recorded
// repository in each RDBMS form: the select each verb sends, what it makes
// of the rows, and the audit row it leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/Framework/CommandExecution.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;

namespace {

// The parts of the expected SQL that differ by form. The prefix goes before each table name and
// the terminator ends each select; the terminator is empty for Oracle, so expected statements
// append it without a condition. The name only feeds the test suffix at the end.
struct Form {
    RecordedRdbms rdbms;
    const wchar_t* prefix;
    const wchar_t* terminator;
    const char* name;
};

const Form kForms[] = {
    {RecordedRdbms::SqlServer, L"dbo.", L";", "SQL Server"},
    {RecordedRdbms::Oracle, L"SCOTT.", L"", "Oracle"},
    {RecordedRdbms::Teradata, L"DW.", L";", "Teradata"},
};

class ObjectCommandsTest : public ::testing::TestWithParam<Form> {
protected:
    // Set up before the test body, because each run connects to the recorded source first.
    void SetUp() override { m_sql.AnswerEngineEdition(); }

    // Appends the connection options to a copy of the verb's words, so a test states only the
    // command and its own options.
    std::vector<std::wstring> Line(std::vector<std::wstring> words) const
    {
        for (const wchar_t* option :
             {L"--meta-dsn-arch", L"64", L"--meta-user-name", L"SCOTT", L"--meta-database", L"DW"})
            words.emplace_back(option);
        words.emplace_back(L"--meta-dsn");
        words.push_back(m_sql.Dsn());
        return words;
    }

    // What the run wrote, without the progress reports, which come as the
    // clock allows.
    std::string Output()
    {
        std::string text;
        // Reading drains the queue, so a second call would return only what was written since the
        // first. Searching backwards from position 0 can match only at the start: an item with
        // "Progress: " further in is kept.
        while (auto item = m_output.TryPop(0)) {
            if (item->rfind("Progress: ", 0) != 0)
                text += *item;
        }
        return text;
    }

    // The statements after connecting: the verb's select, then its audit row.
    std::vector<std::wstring> VerbStatements() const
    {
        // Picks statements by table name and keeps their logged order, so tests can index them. A
        // select that joins several tables still counts once.
        std::vector<std::wstring> found;
        for (const auto& statement : m_sql.Statements()) {
            if (statement.find(L"vq_obj_object") != std::wstring::npos ||
                statement.find(L"vq_kel_api_audit_log") != std::wstring::npos)
                found.push_back(statement);
        }
        return found;
    }

    void AnswerObjects(const std::vector<std::vector<std::optional<std::wstring>>>& rows)
    {
        // The word boundary keeps this answer from serving a table whose name merely begins with
        // vq_obj_object, since an underscore or letter after it prevents the match.
        m_sql.When(L"FROM " + std::wstring(GetParam().prefix) + L"vq_obj_object\\b", RecordedSql::Match::Regex);
        // The scratch row only supplies the column bindings, so the recorded columns keep the
        // names and order of the row type.
        Orvalin::Dao::ObjObjectTableRow scratch{};
        const auto bindings = Orvalin::Dao::ObjObjectTableRow::GetColumnBindings(scratch);
        for (const auto& binding : bindings)
            m_sql.Column(binding.ColumnName, "varchar");
        for (auto row : rows) {
            // Pads a short row with NULLs: {7, Customer} leaves every column after the second
            // NULL. Tests therefore list values from the first column on, in binding order.
            row.resize(bindings.size());
            m_sql.Row(row);
        }
    }

    // Stops before any WHERE and without the terminator, which the caller adds last.
    std::wstring SelectObjects() const
    {
        return L"SELECT " + Orvalin::Dao::ColumnListOf<Orvalin::Dao::ObjObjectTableRow>() + L"\nFROM " +
               GetParam().prefix + L"vq_obj_object";
    }

    // Two neighbouring values of the audit insert, to be searched for within the statement. The
    // description must be passed as it stands in SQL, with its quotes already doubled.
    std::wstring AuditRowHead(const std::wstring& command, const std::wstring& description) const
    {
        return L"'" + command + L"', '" + description + L"', ";
    }

    // The context is built from the members above it, so it must stay last: members are
    // constructed in declaration order and destroyed in reverse.
    RecordedSql m_sql{GetParam().rdbms};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    TextQueue m_input;
    TextQueue m_output;
    CommandExecution m_context{m_cancel, m_running, m_input, m_output, &CommandLineParser::Parse};
};

TEST_P(ObjectCommandsTest, ExistsSelectsTheNameInAnyCase)
{
    // The recorded answer does not depend on the WHERE clause, so a row named Customer still makes
    // the search for o'brien report true. The name handling is checked through the SQL text
    // instead.
    AnswerObjects({{L"7", L"Customer"}});
    m_context.Run(Line({L"object", L"exists", L"--name", L"o'brien"}));
    const auto statements = VerbStatements();
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], SelectObjects() + L"\nWHERE UPPER(oo_name) = UPPER('o''brien')" + GetParam().terminator);
    EXPECT_NE(
        statements[1].find(AuditRowHead(L"ObjectExistsCommand", L"Tested whether an object named o''brien exists")),
        std::wstring::npos)
        << statements[1];
    // Checked apart from the head because the values between the two are not compared.
    EXPECT_NE(statements[1].find(L", 0, 'Success', 0, 0, 0)"), std::wstring::npos) << statements[1];
    EXPECT_EQ(Output(),
              "Record Set: \"Object\"\n\tRecord: \"Existence\"\n\t\tField \"Exists\" -> [true]\n"
              "Completed successfully.\nChecking the existence of the object succeeded\n");
}

TEST_P(ObjectCommandsTest, ListAllGivesEveryObjectWithItsType)
{
    // The type keys: a dimension, NULL, 0, and keys that name no object type.
    AnswerObjects({{L"1", L"Customer", L"6"},
                   {L"2", L"Loose", std::nullopt},
                   {L"3", L"Zero", L"0"},
                   {L"4", L"Odd", L"34"},
                   {L"5", L"Below", L"-2"},
                   {std::nullopt, std::nullopt, L"-1"}});
    m_context.Run(Line({L"object", L"list-all"}));
    const auto statements = VerbStatements();
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], SelectObjects() + GetParam().terminator);
    EXPECT_NE(statements[1].find(AuditRowHead(L"ObjectListAllCommand", L"Selecting all objects in the meta")),
              std::wstring::npos)
        << statements[1];
    std::string expected = "Record Set: \"Objects\"\n";
    // Only key 6 gives a type name. NULL, 0, 34, -2 and -1 give empty text rather than an error,
    // and the NULL name of the last row prints as empty too.
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"Customer", "Dimension"}, {"Loose", ""}, {"Zero", ""}, {"Odd", ""}, {"Below", ""}, {"", ""}}) {
        expected +=
            "\tRecord: \"Object\"\n\t\tField \"Name\" -> [" + name + "]\n\t\tField \"Type\" -> [" + type + "]\n";
    }
    EXPECT_EQ(Output(), expected + "Completed successfully.\nListing all objects succeeded\n");
}

TEST_P(ObjectCommandsTest, ShowGroupsTheProjectsAndFailsForNoObject)
{
    const std::wstring p = GetParam().prefix;
    const std::wstring select =
        L"SELECT oo_obj_key, oo_name, oo_type_key, dt_target_key, dt_name, op_project_key, op_description, "
        L"og_group_key, og_description\nFROM " +
        p + L"vq_obj_object oo\nLEFT OUTER JOIN " + p +
        L"vq_obj_pro_map opm ON opm.opm_obj_key = oo.oo_obj_key\nLEFT OUTER JOIN " + p +
        L"vq_obj_project op ON op.op_project_key = opm.opm_project_key\nLEFT OUTER JOIN " + p +
        L"vq_pro_gro_map pgm ON pgm.pgm_project_key = opm.opm_project_key\nLEFT OUTER JOIN " + p +
        L"vq_obj_group og ON og.og_group_key = pgm.pgm_group_key\nLEFT OUTER JOIN " + p +
        L"vq_dbc_target dt ON dt.dt_target_key = oo.oo_target_key\nWHERE UPPER(oo.oo_name) = UPPER('";
    // Matches the whole statement, so the later lookup of another name cannot receive these rows.
    m_sql.When(select + L"Customer')" + GetParam().terminator, RecordedSql::Match::Equals);
    for (const wchar_t* column : {L"oo_obj_key", L"oo_name", L"oo_type_key", L"dt_target_key", L"dt_name",
                                  L"op_project_key", L"op_description", L"og_group_key", L"og_description"})
        m_sql.Column(column, "varchar");
    // Project 5 lies in groups 9 and 2; project 3 in none; group 9 keeps its
    // first name, project 5 its first.
    m_sql.Row({L"7", L"Customer", L"6", L"1", L"Sales DW", L"5", L"Sales", L"9", L"Nine"});
    // The joins return one row per pairing of project and group, so project 5 comes twice while
    // the object's own columns repeat and are printed once.
    m_sql.Row({L"7", L"Customer", L"6", L"1", L"Sales DW", L"5", L"Sales", L"2", L"Two"});
    // A NULL group key, as the outer join gives for a project in no group, sends the project to
    // the ungrouped set.
    m_sql.Row({L"7", L"Customer", L"6", L"1", L"Sales DW", L"3", L"Loose", std::nullopt, std::nullopt});
    // Groups are merged by key: Four joins the group already named Nine. In the output Two
    // precedes Nine, which is neither row order nor name order but fits the keys, 2 before 9.
    m_sql.Row({L"7", L"Customer", L"6", L"1", L"Sales DW", L"4", L"Four", L"9", L"Nine later"});
    // A column without rows is an empty result, which the lookup of No'ne receives.
    m_sql.When(L"vq_obj_pro_map opm").Column(L"oo_obj_key", "varchar");

    m_context.Run(Line({L"object", L"show", L"--name", L"Customer"}));
    EXPECT_EQ(Output(),
              "Record Set: \"Object\"\n\tRecord: \"Information\"\n\t\tField \"Object Name\" -> [Customer]\n"
              "\t\tField \"Object Type\" -> [Dimension]\n\t\tField \"Target Name\" -> [Sales DW]\n"
              "Record Set: \"Grouped Projects\"\n\tRecord: \"Two\"\n\t\tField \"Projects\" -> [\"Sales\"]\n"
              "\tRecord: \"Nine\"\n\t\tField \"Projects\" -> [\"Four\", \"Sales\"]\n"
              "Record Set: \"Ungrouped Projects\"\n\tRecord: \"Ungrouped\"\n\t\tField \"Projects\" -> [\"Loose\"]\n"
              "Completed successfully.\nShowing the object succeeded\n");
    auto statements = VerbStatements();
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], select + L"Customer')" + GetParam().terminator);
    EXPECT_NE(statements[1].find(AuditRowHead(L"ObjectShowCommand", L"Selecting a specific object from the meta")),
              std::wstring::npos)
        << statements[1];

    // Without this the first run's select and audit row would still be counted below.
    m_sql.ClearLog();
    try {
        m_context.Run(Line({L"object", L"show", L"--name", L"No'ne"}));
        // Reached only if the run returns normally; a failed lookup must surface as an exception.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The message shows the name as typed, while the select doubles its quote.
        EXPECT_STREQ(error.what(), "No object exists named \"No'ne\"");
    }
    statements = VerbStatements();
    ASSERT_EQ(statements.size(), 1u) << "no audit row";
    EXPECT_EQ(statements[0], select + L"No''ne')" + GetParam().terminator);
}

// Test names may not contain spaces, so "SQL Server" becomes "SqlServer" and the other names pass
// unchanged. A further form with a space in its name would need its own mapping.
INSTANTIATE_TEST_SUITE_P(EachForm, ObjectCommandsTest, ::testing::ValuesIn(kForms), [](const auto& info) {
    return std::string(info.param.name).substr(0, 3) == "SQL" ? std::string("SqlServer") : std::string(info.param.name);
});

}  // namespace

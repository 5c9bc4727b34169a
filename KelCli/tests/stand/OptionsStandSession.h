#pragma once
// What the options round trips on the stand share: one interactive session
// of the real program per RDBMS form walking export, edit and import, the
// edits of the exported options file, and the repository's rows seen and put
// back between imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace KelCommandTest {

inline std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first `from` after `after` (the whole text when empty) by `to`;
// a test failure when there is none.
inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to,
                        const std::string& after = "")
{
    const std::size_t start = after.empty() ? 0 : text.find(after);
    ASSERT_NE(start, std::string::npos) << after << " in\n" << text;
    const std::size_t at = text.find(from, start);
    ASSERT_NE(at, std::string::npos) << from << " after " << after << " in\n" << text;
    text.replace(at, from.size(), to);
}

// An option's element as the options file holds it: from its start tag to
// its end tag; empty when the file has none.
inline std::string OptionElement(const std::string& file, const std::string& element)
{
    const std::size_t open = file.find("<" + element + " ");
    if (open == std::string::npos)
        return "";
    const std::string end = "</" + element + ">";
    const std::size_t close = file.find(end, open);
    return close == std::string::npos ? "" : file.substr(open, close + end.size() - open);
}

// One interactive session logged on to the stand in a form. A line is typed
// once the previous command has ended: lines typed while one runs are refused.
class OptionsStandSession {
public:
    explicit OptionsStandSession(const Orvalin::Dao::Testing::StandForm& form) : m_session(InteractiveOnStand(form)) {}

    // Types the line once the prompt is back, then waits for the answer.
    void Step(const std::string& line, const std::string& answer)
    {
        EXPECT_TRUE(m_session.WaitFor("\nKelCli>")) << line << "\n--- output:\n" << m_session.Seen();
        m_session.Type(line);
        EXPECT_TRUE(m_session.WaitForAnswer(answer, "\nKelCli>")) << line << "\n--- output:\n" << m_session.Seen();
    }

    // More of the same command's answer.
    void Then(const std::string& answer)
    {
        EXPECT_TRUE(m_session.WaitForAnswer(answer, "\nKelCli>")) << answer << "\n--- output:\n" << m_session.Seen();
    }

    // Types "exit" at the next prompt; the exit code.
    int Exit()
    {
        EXPECT_TRUE(m_session.WaitFor("\nKelCli>"));
        m_session.Type("exit");
        return m_session.WaitForEnd();
    }

    const std::string& Seen() const { return m_session.Seen(); }

private:
    TypedSession m_session;
};

// Every row of every repository table but the audit log (which each command
// adds to), as a digest per table, for a test to see what a command changed;
// and a copy of the rows to put back.
class RepositoryRows {
public:
    using Digests = std::map<std::wstring, std::wstring>;

    explicit RepositoryRows(const Orvalin::Dao::Testing::StandForm& form)
        : m_check(form.dsn, Orvalin::Stand::Stand().user, Orvalin::Stand::Stand().password),
          m_prefix(form.teradata ? form.database + L"." : L"")
    {
        const std::wstring schema = form.teradata           ? form.database
                                    : form.name == "Oracle" ? Orvalin::Stand::Stand().user
                                                            : std::wstring(L"dbo");
        for (const auto& row :
             m_check.Query(L"SELECT table_name FROM information_schema.tables WHERE table_schema = '" + schema +
                           L"' AND table_type = 'BASE TABLE' ORDER BY table_name")) {
            const std::wstring table = row[0].value_or(L"");
            if (table == L"vq_kel_api_audit_log")
                continue;
            m_tables.push_back(table);
            m_query += std::wstring(m_query.empty() ? L"" : L" UNION ALL ") + L"SELECT '" + table +
                       L"', md5(coalesce(string_agg(r::text, chr(10) ORDER BY r::text), '')), count(*) FROM " +
                       m_prefix + table + L" r";
        }
    }

    // The digest of each table's rows ("" for a table without rows).
    Digests Take()
    {
        Digests digests;
        for (const auto& row : m_check.Query(m_query))
            digests.emplace(row[0].value_or(L""), row[2].value_or(L"0") == L"0" ? L"" : row[1].value_or(L""));
        return digests;
    }

    // Copies the rows of every table that holds any, for Restore.
    void Keep()
    {
        m_kept = Take();
        // One statement each: a Teradata repository takes data definition
        // only alone.
        m_check.Execute(L"CREATE SCHEMA kept_rows");
        for (const auto& [table, digest] : m_kept) {
            if (!digest.empty())
                m_check.Execute(L"CREATE TABLE kept_rows." + table + L" AS SELECT * FROM " + m_prefix + table);
        }
    }

    // Puts back the rows kept of every table whose rows changed since.
    void Restore()
    {
        for (const auto& [table, digest] : Take()) {
            const std::wstring& kept = m_kept.at(table);
            if (kept == digest)
                continue;
            m_check.Execute(L"DELETE FROM " + m_prefix + table);
            if (!kept.empty())
                m_check.Execute(L"INSERT INTO " + m_prefix + table +
                                L" OVERRIDING SYSTEM VALUE SELECT * FROM kept_rows." + table);
        }
    }

    // The rows of the tables whose digests differ, for a failure to show.
    std::string Changed(const Digests& before, const Digests& after)
    {
        std::string shown;
        for (const auto& [table, digest] : after) {
            const auto was = before.find(table);
            if (was != before.end() && was->second == digest)
                continue;
            shown += Orvalin::Utf16ToUtf8(table) + " now holds:\n";
            for (const auto& row : m_check.Query(L"SELECT * FROM " + m_prefix + table)) {
                for (const auto& value : row)
                    shown += (value ? Orvalin::Utf16ToUtf8(*value) : std::string("NULL")) + "|";
                shown += "\n";
            }
        }
        return shown;
    }

private:
    Orvalin::Stand::OdbcConnection m_check;
    std::wstring m_prefix;
    std::vector<std::wstring> m_tables;
    std::wstring m_query;
    Digests m_kept;
};

// The answer of a successful "options export" to `file`.
inline std::string ExportedAnswer(const Orvalin::Dao::Testing::StandForm& form, const std::string& file)
{
    return "Completed successfully.\nItems from " + StandDescription(form) + " were read and written into the file \"" +
           file + "\"\n";
}

// The answer of a successful "options import" of `file`.
inline std::string ImportedAnswer(const Orvalin::Dao::Testing::StandForm& form, const std::string& file)
{
    return "Completed successfully.\nThe file \"" + file + "\" was read and inserted into " + StandDescription(form) +
           "\n";
}

}  // namespace KelCommandTest

#pragma once
// What the options round trips on the stand share: one interactive session
// of the real program per RDBMS form walking export, edit and import, and
// the edits of the exported options file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"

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

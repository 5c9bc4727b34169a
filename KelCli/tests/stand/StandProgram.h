#pragma once
// The real program run as a user would against the repository test stand, in
// one of the stand's RDBMS forms. The program inherits this process's ODBC
// settings, which Stand() points at the stand's data sources (and a
// FreshRepository at this process's own database).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/ProgramRunner.h"

namespace KelCommandTest {

// The repository options that log on to the stand in `form` (Teradata with
// its database).
inline std::vector<std::string> StandLogin(const Orvalin::Dao::Testing::StandForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    std::vector<std::string> login{
        "--meta-dsn",       Orvalin::Utf16ToUtf8(form.dsn),   "--meta-dsn-arch", "64",
        "--meta-user-name", Orvalin::Utf16ToUtf8(stand.user), "--meta-password", Orvalin::Utf16ToUtf8(stand.password)};
    if (!form.database.empty()) {
        login.push_back("--meta-database");
        login.push_back(Orvalin::Utf16ToUtf8(form.database));
    }
    return login;
}

// The login as the program's messages describe it: the data source, the
// database in brackets when there is one, and the architecture.
inline std::string StandDescription(const Orvalin::Dao::Testing::StandForm& form)
{
    std::string text = Orvalin::Utf16ToUtf8(form.dsn);
    if (!form.database.empty())
        text += " [" + Orvalin::Utf16ToUtf8(form.database) + "]";
    return text + " (64bit)";
}

// Runs `KelCli <arguments> <login> [--output-mode <mode>]` on the stand in
// `form`; an empty mode leaves the option out (human output).
inline KelTest::ProgramResult RunOnStand(const Orvalin::Dao::Testing::StandForm& form,
                                         std::vector<std::string> arguments, const std::string& outputMode = "")
{
    for (auto& option : StandLogin(form))
        arguments.push_back(std::move(option));
    if (!outputMode.empty()) {
        arguments.push_back("--output-mode");
        arguments.push_back(outputMode);
    }
    KelTest::ProgramRun run;
    run.arguments = std::move(arguments);
    // Input open until the program ends, as a terminal keeps it.
    run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
    return KelTest::RunProgram(run);
}

// The arguments of an interactive session logged on to the stand in `form`.
inline std::vector<std::string> InteractiveOnStand(const Orvalin::Dao::Testing::StandForm& form)
{
    std::vector<std::string> arguments{"interactive"};
    for (auto& option : StandLogin(form))
        arguments.push_back(std::move(option));
    return arguments;
}

// An interactive session of the real program logged on to the stand in
// `form`: many command lines for one start and one login.
class StandSession {
public:
    explicit StandSession(const Orvalin::Dao::Testing::StandForm& form) : m_session(InteractiveOnStand(form))
    {
        EXPECT_TRUE(m_session.WaitFor(Prompt)) << m_session.Seen();
    }

    // Types the line, then waits for the answer and the next prompt. A
    // program that has answered without it (its prompt is back, or it has
    // ended) fails the step at once, with what it printed.
    void Step(const std::string& line, const std::string& answer)
    {
        const std::size_t from = m_session.Consumed();
        m_session.Type(line);
        EXPECT_TRUE(m_session.WaitForAnswer(answer, Prompt)) << line << "\n--- expected:\n"
                                                             << answer << "\n--- the program printed:\n"
                                                             << m_session.Since(from);
        EXPECT_TRUE(m_session.WaitFor(Prompt)) << line;
    }

    // Ends the session with "exit"; the exit code.
    int Exit()
    {
        m_session.Type("exit");
        return m_session.WaitForEnd();
    }

    const std::string& Seen() const { return m_session.Seen(); }

private:
    static constexpr const char* Prompt = "\nKelCli>";

    TypedSession m_session;
};

// One field of a record as human output writes it.
inline std::string HumanField(const std::string& name, const std::string& value)
{
    return "Field \"" + name + "\" -> [" + value + "]\n";
}

// Runs the command lines as one batch file on the stand in `form`, in one
// process: a failed line does not stop the ones after it. Gives the output.
inline std::string RunBatchOnStand(const Orvalin::Dao::Testing::StandForm& form, const std::vector<std::string>& lines)
{
    const auto json = [](const std::string& text) {
        std::string out = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    };
    const auto login = StandLogin(form);
    std::string repository;
    for (std::size_t i = 0; i + 1 < login.size(); i += 2) {
        repository += (repository.empty() ? "" : ", ") + json(login[i].substr(2)) + ": " + json(login[i + 1]);
    }
    std::string commands;
    for (const std::string& line : lines) {
        commands += (commands.empty() ? "" : ", ") + json(line);
    }
    BatchFolder folder;
    const std::string file = folder.Write("commands.json", "{\"Metadata Repository\": {" + repository +
                                                               "}, \"Common Options\": {\"exit-on-error\": false}, "
                                                               "\"Commands\": [" +
                                                               commands + "]}");
    KelTest::ProgramRun run;
    run.arguments = {"batch", "execute", "-f", file};
    const auto result = KelTest::RunProgram(run);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
    return result.out;
}

// The text of the log files the program wrote under its data folder (the
// folder KEL_PROGRAM_DATA named for it).
inline std::string ProgramLogText(const std::filesystem::path& dataFolder)
{
    std::string text;
    const std::filesystem::path work = dataFolder / "Orvalin" / "Work";
    if (std::filesystem::is_directory(work))
        for (const auto& entry : std::filesystem::directory_iterator(work)) {
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return text;
}

}  // namespace KelCommandTest

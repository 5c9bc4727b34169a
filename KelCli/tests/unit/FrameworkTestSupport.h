#pragma once
// What the framework tests share: a real execution context on real queues,
// the text it wrote, temporary folders and scoped environment variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include <boost/log/core.hpp>

#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/Framework/Command.h"
#include "KelCli/Framework/CommandExecution.h"
#include "KelCli/Framework/ThreadSafeQueue.h"

namespace KelFrameworkTest {

// A UTF-8 literal as the program's wide text.
inline std::wstring Wide(const std::string& text)
{
    return Orvalin::Utf8ToUtf16(text);
}

class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        m_path =
            std::filesystem::temp_directory_path() / ("kel-cmd-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(m_path / name, std::ios::binary) << content;
        return File(name);
    }

private:
    std::filesystem::path m_path;
};

// Sets (or removes) one variable for the scope and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value) : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str())) {
            m_old = old;
        }
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(m_old); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value) {
            setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

// The catalogue row whose factory makes the command class.
template <class CommandClass>
const Orvalin::KelCli::CommandRow& RowOf()
{
    using namespace Orvalin::KelCli;
    for (const auto rows : {CommandWords(), CommandVerbs()}) {
        for (const CommandRow& row : rows) {
            if (row.Factory == &MakeCommand<CommandClass>) {
                return row;
            }
        }
    }
    throw std::logic_error("no catalogue row makes this command");
}

// A context as the Command thread builds it; the log stays quiet meanwhile.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_loggingWasEnabled = boost::log::core::get()->get_logging_enabled();
        boost::log::core::get()->set_logging_enabled(false);
    }
    void TearDown() override { boost::log::core::get()->set_logging_enabled(m_loggingWasEnabled); }

    // The command made and parsed as its word or verb makes it.
    template <class CommandClass>
    std::unique_ptr<CommandClass> Make(const std::vector<std::wstring>& commandLine)
    {
        auto command = Orvalin::KelCli::MakeCommand<CommandClass>(RowOf<CommandClass>(), commandLine, m_context);
        return std::unique_ptr<CommandClass>(static_cast<CommandClass*>(command.release()));
    }

    // Everything written so far, in order.
    std::string Output()
    {
        std::string text;
        while (auto item = m_output.TryPop(0)) {
            text += *item;
        }
        return text;
    }

    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    Orvalin::KelCli::TextQueue m_input;
    Orvalin::KelCli::TextQueue m_output;
    Orvalin::KelCli::CommandExecution m_context{m_cancel, m_running, m_input, m_output,
                                                &Orvalin::KelCli::CommandLineParser::Parse};

private:
    bool m_loggingWasEnabled = true;
};

}  // namespace KelFrameworkTest

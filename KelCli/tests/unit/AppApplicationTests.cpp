/*
 * Runs a whole Application on streams and a command that the test supplies, and checks what
 * travels between them. Lines read from the input go to the input queue or, while a command is
 * marked as running, are answered at once or cancel it. Texts the command pushes on the output
 * queue are written to the output stream. The command has a thread of its own, so the stream
 * buffers below guard their state with a mutex. Tests that compare the output do so after the
 * inner block has destroyed the application.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include <boost/filesystem.hpp>

#include "CommonLib/Cancellation.h"
#include "KelCli/App/Application.h"
#include "KelCli/Framework/CommandExecution.h"
#include "KelCli/Log/Logging.h"
#include "tests/support/Patience.h"

using namespace Orvalin::KelCli;
namespace fs = boost::filesystem;

namespace {

// Standard input whose lines arrive only when the test hands them over, so
// that they are read while a command runs; Close is the end of input.
class BlockingInput : public std::streambuf {
public:
    void Provide(const std::string& text)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending += text;
        }
        m_condition.notify_all();
    }
    void Close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_condition.notify_all();
    }

protected:
    // The stream calls this once the get area is used up, so replacing m_current loses no unread
    // byte. Pending text is looked at before m_closed, so bytes provided before Close still arrive
    // and the end of input follows them. Once closed and drained, a further call reports the end
    // again without waiting.
    int_type underflow() override
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [this] { return !m_pending.empty() || m_closed; });
        if (m_pending.empty()) {
            return traits_type::eof();
        }
        // The get area points into m_current, so the bytes being read need a string of their own:
        // Provide may append to m_pending, and so move its storage, while the reader is still
        // working through the earlier text.
        m_current = std::move(m_pending);
        m_pending.clear();
        setg(m_current.data(), m_current.data(), m_current.data() + m_current.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::string m_pending;
    std::string m_current;
    bool m_closed = false;
};

// Polls the cancel flag as long operations do, for at most `limit`.
std::string PollCancellation(CommandExecution& execution, std::chrono::milliseconds limit)
{
    Orvalin::CancellationCheck check(execution.CancelFlag());
    const auto end = std::chrono::steady_clock::now() + limit;
    try {
        while (std::chrono::steady_clock::now() < end) {
            check.Check();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } catch (const std::exception& error) {
        // The exception is turned into text here, so it does not leave the command and the test
        // can tell a cancelled poll from one that ran to its limit.
        return std::string("caught: ") + error.what() + "\n";
    }
    return "finished\n";
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each % becomes a random hexadecimal digit, which keeps runs at the same time apart. The
        // variable belongs to the whole process and has to be set before a test builds its
        // Application.
        m_dataFolder = fs::temp_directory_path() / fs::unique_path("kel-app-%%%%-%%%%");
        setenv("KEL_PROGRAM_DATA", m_dataFolder.c_str(), 1);
    }
    void TearDown() override
    {
        // Logging is reset before the folder is removed, and the level goes back to its default
        // because both outlive a single test.
        RemoveLogSinks();
        SetLogLevel(DefaultLogLevel);
        unsetenv("KEL_PROGRAM_DATA");
        fs::remove_all(m_dataFolder);
    }
    fs::path m_dataFolder;
};

// A command run from a script has its standard input closed from the start;
// that must not cancel it.
TEST_F(ApplicationTest, EndOfStandardInputDoesNotCancelTheRunningCommand)
{
    std::istringstream input("");
    std::ostringstream output;
    {
        Application application(output, input, [](CommandExecution& execution, const std::vector<std::wstring>&) {
            // The polling must start after the end of input has been noticed, which closes the
            // input queue. Otherwise it could finish first and prove nothing.
            while (!execution.InputQueue().IsClosed()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // A wrong cancel has 600 ms to show, which is at most about 120 checks 5 ms apart.
            execution.OutputQueue().Push(PollCancellation(execution, std::chrono::milliseconds(600)));
        });
        application.Run({});
    }
    EXPECT_EQ(output.str(), "finished\n");
}

TEST_F(ApplicationTest, CancelTypedWhileACommandRunsStopsIt)
{
    BlockingInput stdinBuffer;
    std::istream input(&stdinBuffer);
    std::ostringstream output;
    {
        Application application(output, input,
                                [&stdinBuffer](CommandExecution& execution, const std::vector<std::wstring>&) {
                                    // Only the whole trimmed line counts, in either case: "cancel
                                    // please" gets the refusal, and "  CANCEL \t" becomes "CANCEL"
                                    // and sets the flag. The order of the two lines fixes the
                                    // order of the expected output.
                                    stdinBuffer.Provide("cancel please\n  CANCEL \t\n");
                                    const std::string outcome = PollCancellation(execution, KelTest::Patience);
                                    execution.OutputQueue().Push(outcome);
                                    // The end of input closes the input queue. Without it the
                                    // second WaitPop after Run would have no end to report.
                                    stdinBuffer.Close();
                                });
        application.Run({});
        // Another line was answered, and a line feed put on the input queue.
        EXPECT_EQ(application.InputQueue().WaitPop().value_or("none"), "\n");
        EXPECT_FALSE(application.InputQueue().WaitPop().has_value());
    }
    EXPECT_EQ(output.str(),
              "A command is active. Only \"cancel\" is accepted.\ncaught: Operation has been cancelled\n");
}

TEST_F(ApplicationTest, LinesTypedWhileNoCommandRunsAreQueuedEvenWhenEmpty)
{
    BlockingInput stdinBuffer;
    std::istream input(&stdinBuffer);
    std::ostringstream output;
    std::vector<std::string> lines;
    {
        Application application(output, input, [&](CommandExecution& execution, const std::vector<std::wstring>&) {
            // As the interactive prompt does: not running while it waits.
            execution.CommandRunningFlag().store(false);
            // The flag has to be cleared before these lines arrive, or they would be answered as
            // typed during a command. The text holds two lines: the first loses its blanks and
            // carriage return, the second is empty and is still queued.
            stdinBuffer.Provide("  connection list-all \r\n\n");
            stdinBuffer.Close();
            while (auto line = execution.InputQueue().WaitPop()) {
                lines.push_back(*line);
            }
        });
        application.Run({});
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"connection list-all", ""}));
}

TEST_F(ApplicationTest, QueuedTextsReachTheOutputUnchangedAndInOrder)
{
    std::istringstream input("");
    std::ostringstream output;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        // Only every third text ends its line, as in "text 0\ntext 1text 2text 3\n", so a line
        // feed added or dropped between texts would show.
        expected += "text " + std::to_string(i) + (i % 3 == 0 ? "\n" : "");
    }
    expected += "\xc3\xa9\r\n";
    {
        Application application(output, input, [](CommandExecution& execution, const std::vector<std::wstring>&) {
            for (int i = 0; i < 20000; ++i) {
                execution.OutputQueue().Push("text " + std::to_string(i) + (i % 3 == 0 ? "\n" : ""));
            }
            execution.OutputQueue().Push("\xc3\xa9\r\n");
        });
        application.Run({});
    }
    EXPECT_EQ(output.str(), expected);
}

// Standard output that counts its flushes and lets a thread wait until a
// number of bytes has arrived.
class CountingOutput : public std::streambuf {
public:
    bool WaitForBytes(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Bytes that arrived before the call count too, since the condition is checked before the
        // first wait. False means that the time ran out.
        return m_condition.wait_for(lock, KelTest::Patience, [&] { return m_text.size() >= count; });
    }
    int Flushes()
    {
        std::lock_guard lock(m_mutex);
        return m_flushes;
    }
    std::string Text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_text.append(text, static_cast<std::size_t>(count));
        }
        m_condition.notify_all();
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char one = traits_type::to_char_type(c);
            // No put area is set, so single characters come here. xsputn locks the mutex itself,
            // so this method must not hold it.
            xsputn(&one, 1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        std::lock_guard lock(m_mutex);
        ++m_flushes;
        return 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::string m_text;
    int m_flushes = 0;
};

// The main thread writes every text waiting on each pass: thousands queued
// at once go out in one write, while the command still runs, not one per
// pass of its waits.
TEST_F(ApplicationTest, EveryWaitingTextIsWrittenInOnePass)
{
    std::istringstream input("");
    CountingOutput counting;
    std::ostream output(&counting);
    constexpr int texts = 5000;
    const std::size_t bytes = texts * std::string("text\n").size();
    bool arrivedWhileRunning = false;
    int flushesWhileRunning = 0;
    {
        Application application(output, input, [&](CommandExecution&, const std::vector<std::wstring>&) {
            arrivedWhileRunning = counting.WaitForBytes(bytes);
            flushesWhileRunning = counting.Flushes();
        });
        for (int i = 0; i < texts; ++i) {
            // Everything is queued before Run, so all 5000 texts, 25000 bytes, are waiting at the
            // first pass.
            application.OutputQueue().Push("text\n");
        }
        application.Run({});
    }
    EXPECT_TRUE(arrivedWhileRunning);
    // The command may read the counter between the write and its flush, so 0 is as good as 1. One
    // write per text would give far more.
    EXPECT_LE(flushesWhileRunning, 1);
    EXPECT_EQ(counting.Text().size(), bytes);
}

TEST_F(ApplicationTest, ExceptionOfTheCommandThreadReachesTheOutputAsItsBareText)
{
    std::istringstream input("");
    std::ostringstream output;
    {
        Application application(output, input, [](CommandExecution&, const std::vector<std::wstring>&) {
            throw std::runtime_error("something broke");
        });
        application.Run({});
    }
    // The text has no prefix and no line feed, and the exception does not leave Run.
    EXPECT_EQ(output.str(), "something broke");
}

TEST_F(ApplicationTest, BadGlobalOptionFailsBeforeAnyThreadStarts)
{
    std::istringstream input("");
    std::ostringstream output;
    bool ran = false;
    Application application(output, input, [&ran](CommandExecution&, const std::vector<std::wstring>&) { ran = true; });
    // The wrong output mode is refused even next to --version.
    EXPECT_ANY_THROW(application.Run({L"--version", L"-o", L"bogus"}));
    EXPECT_ANY_THROW(application.Run({L"-l", L"many"}));
    EXPECT_FALSE(ran);
}

}  // namespace

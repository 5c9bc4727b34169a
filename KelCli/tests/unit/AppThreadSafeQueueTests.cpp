/*
 * Checks the queue that carries texts between the application's threads, and the trimming of input
 * lines. Pop and WaitPop wait for a text, TryPop and TryPopAll wait for at most the given
 * milliseconds. Close ends waits for good once the queue is drained, while Wake ends a single one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "KelCli/App/Application.h"
#include "KelCli/Framework/ThreadSafeQueue.h"

using Orvalin::KelCli::QueueClosedError;
using Orvalin::KelCli::TextQueue;
using Orvalin::KelCli::TrimInputLine;

TEST(ThreadSafeQueue, KeepsOrderAndDeliversEmptyTexts)
{
    TextQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.TryPop(1).has_value());
    queue.Push("first");
    queue.Push("");
    queue.Push("third");
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_EQ(queue.Pop(), "first");
    // An empty text is a delivered value, so the optional has to be tested and not the text in it.
    const auto empty = queue.TryPop(0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_EQ(queue.TryPop(0).value_or("none"), "third");
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ThreadSafeQueue, PopWaitsForAnotherThreadsPush)
{
    TextQueue queue;
    std::thread producer([&queue] {
        for (int i = 0; i < 1000; ++i) {
            queue.Push(std::to_string(i));
        }
    });
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(queue.Pop(), std::to_string(i));
    }
    producer.join();
}

// Closing tells a waiting consumer that nothing more will come, after it has
// received everything queued before the close.
TEST(ThreadSafeQueue, CloseDrainsThenEndsWaits)
{
    TextQueue queue;
    queue.Push("last line");
    queue.Close();
    EXPECT_TRUE(queue.IsClosed());
    EXPECT_EQ(queue.WaitPop().value_or("none"), "last line");
    EXPECT_FALSE(queue.WaitPop().has_value());
    // On a closed and drained queue WaitPop returns no value, whereas Pop, which has none to
    // return, throws.
    EXPECT_THROW(queue.Pop(), QueueClosedError);

    TextQueue waiting;
    std::thread closer([&waiting] { waiting.Close(); });
    // The close may come before or during this wait; both must end it.
    EXPECT_FALSE(waiting.WaitPop().has_value());
    closer.join();
}

// A wake ends the wait for output at once, whether it comes during the wait
// or just before it; it is used up by the wait it ends.
TEST(ThreadSafeQueue, WakeEndsTheWaitForAllTextsEarly)
{
    // The limit is twice the 30 seconds allowed below, so a slow machine passes but a wait that
    // runs its full time fails.
    constexpr unsigned limit = 60000;
    TextQueue queue;
    queue.Wake();
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.TryPopAll(limit).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    start = std::chrono::steady_clock::now();
    // This wait must last its whole 20 ms: had the earlier Wake not been used up, it would return
    // at once.
    EXPECT_TRUE(queue.TryPopAll(20).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));

    std::thread waker([&queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Wake();
    });
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.TryPopAll(limit).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    waker.join();
}

TEST(StdInLines, TrimRemovesEveryKindOfBlankAtBothEnds)
{
    struct Case {
        std::string in, out;
    };
    // Blanks inside a line stay, because they can be part of an argument.
    const std::vector<Case> cases = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  CANCEL \r", "CANCEL"},
        {"connection list-all", "connection list-all"},
        {"\tinner  blanks stay\t", "inner  blanks stay"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimInputLine(c.in), c.out) << "input [" << c.in << "]";
    }
}

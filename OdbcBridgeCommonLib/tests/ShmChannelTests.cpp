// The channel primitives against the real kernel: wake-ups, descriptors
// passed along, the sender's attested pid and the end of a peer.
#include "OdbcBridgeCommonLib/ShmChannel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using namespace Orvalin::Shm;

TEST(ShmChannel, BufferIsSharedThroughItsPassedDescriptorAndSizeIsChecked)
{
    auto [left, right] = CreateWakeSocketPair();
    SharedBuffer buffer = SharedBuffer::Create("Test", 4096);
    ASSERT_EQ(buffer.Size(), 4096u);
    EXPECT_EQ(buffer.Data()[4095], 0);

    const int passed[] = {buffer.Fd()};
    ASSERT_EQ(SendWake(left.Get(), passed), WakeResult::Signalled);
    std::vector<UniqueFd> received;
    ASSERT_EQ(WaitWake(right.Get(), &received), WakeResult::Signalled);
    ASSERT_EQ(received.size(), 1u);
    UniqueFd again(::dup(received[0].Get()));

    SharedBuffer peer = SharedBuffer::Open(std::move(received[0]), 4096);
    std::memcpy(peer.Data(), "hello", 5);
    EXPECT_EQ(std::memcmp(buffer.Data(), "hello", 5), 0);
    // A buffer of another size than agreed is refused rather than mapped short.
    EXPECT_THROW(SharedBuffer::Open(std::move(again), 8192), std::runtime_error);
}

TEST(ShmChannel, WaitEndsWithPeerGoneWhenTheOtherProcessDies)
{
    auto [left, right] = CreateWakeSocketPair();
    EnableSenderCredentials(left.Get());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        left.Reset();
        SendWake(right.Get());
        ::_exit(0);  // the kernel closes the child's end: no goodbye message
    }
    right.Reset();
    pid_t sender = 0;
    EXPECT_EQ(WaitWake(left.Get(), nullptr, &sender), WakeResult::Signalled);
    EXPECT_EQ(sender, child);
    EXPECT_EQ(WaitWake(left.Get()), WakeResult::PeerGone);
    EXPECT_EQ(SendWake(left.Get()), WakeResult::PeerGone);
    int status = 0;
    ::waitpid(child, &status, 0);
}

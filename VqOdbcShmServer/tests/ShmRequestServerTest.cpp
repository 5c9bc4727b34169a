// The server side of the protocol in-process, with hand-built request frames,
// over the real driver manager and the SQLite driver: what the client never
// sends (unknown opcodes, cut requests, rows too large for a reply) and what
// the server must do on its own (batch sizes, scrubbing the channel).
#include "OdbcBridgeCommonLib/ShmProtocol.h"
#include "OdbcClientLib/VqOdbcDirectBackEnd.h"
#include "OdbcClientLib/tests/LeakCheckPause.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "VqOdbcShmServer/ShmRequestServer.h"

#include "CommonLib/TextConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvalin::Shm {
namespace {

using Testing::LeakCheckPause;
using Testing::TestDataSources;
using namespace std::string_literals;

class ServerTest : public ::testing::Test {
protected:
    LeakCheckPause m_pause;
    std::unique_ptr<VqOdbcDirectBackEnd> m_backEnd;
    std::unique_ptr<ShmRequestServer> m_server;
    std::vector<std::uint8_t> m_channel = std::vector<std::uint8_t>(ThreadChannelSize);

    void SetUp() override
    {
        TestDataSources::Get();
        m_backEnd = std::make_unique<VqOdbcDirectBackEnd>();
        m_server = std::make_unique<ShmRequestServer>(*m_backEnd);
    }

    // Frames a request, serves it and returns a view of the reply after its
    // length word.
    BufferView Serve(Opcode opcode, const std::function<void(BufferView&)>& arguments)
    {
        {
            FramedBufferWriter writer(m_channel.data(), m_channel.size());
            writer.View().Write(static_cast<std::uint32_t>(opcode));
            arguments(writer.View());
        }
        m_server->Serve(m_channel.data(), m_channel.size());
        BufferView whole(static_cast<const std::uint8_t*>(m_channel.data()), m_channel.size());
        const auto length = whole.Read<std::uint32_t>();
        return whole.Slice(length);
    }

    std::int32_t Allocate(Opcode opcode, std::int32_t parent)
    {
        BufferView reply = Serve(opcode, [&](BufferView& view) {
            if (opcode != Opcode::AllocEnv) {
                view.Write(parent);
            }
        });
        EXPECT_EQ(reply.Read<std::uint32_t>(), 0u);
        EXPECT_EQ(reply.Read<std::int16_t>(), SQL_SUCCESS);
        return reply.Read<std::int32_t>();
    }

    std::int32_t ConnectedStatement()
    {
        const std::int32_t env = Allocate(Opcode::AllocEnv, 0);
        const std::int32_t dbc = Allocate(Opcode::AllocConnect, env);
        BufferView reply = Serve(Opcode::ConnectW, [&](BufferView& view) {
            view.Write(dbc);
            view.WriteWideText(u"KelSqlite\0"s);
            view.WriteWideText(u"\0"s);
            view.WriteWideText(u"secret-password\0"s);
        });
        EXPECT_EQ(reply.Read<std::uint32_t>(), 0u);
        EXPECT_EQ(reply.Read<std::int16_t>(), SQL_SUCCESS);
        return Allocate(Opcode::AllocStmt, dbc);
    }

    SQLRETURN Execute(std::int32_t stmt, const std::string& sql)
    {
        BufferView reply = Serve(Opcode::ExecDirectW, [&](BufferView& view) {
            view.Write(stmt);
            std::u16string text = ToUtf16Units(Utf8ToUtf16(sql));
            text.push_back(0);
            view.WriteWideText(text);
            view.Write<std::uint32_t>(0);
        });
        EXPECT_EQ(reply.Read<std::uint32_t>(), 0u);
        return reply.Read<std::int16_t>();
    }

    void Bind(std::int32_t stmt, std::uint16_t column, std::int16_t cType, std::int32_t length)
    {
        BufferView reply = Serve(Opcode::BindCol, [&](BufferView& view) {
            view.Write(stmt);
            view.Write(column);
            view.Write(static_cast<std::uint16_t>(cType));
            BindingInfo{column, length, static_cast<std::uint16_t>(cType)}.Write(view);
        });
        EXPECT_EQ(reply.Read<std::uint32_t>(), 0u);
        EXPECT_EQ(reply.Read<std::int16_t>(), SQL_SUCCESS);
    }

    static std::string ServerError(BufferView reply)
    {
        EXPECT_EQ(reply.Read<std::uint32_t>(), static_cast<std::uint32_t>(ReplyType::ServerError));
        const auto text = reply.ReadByteText();
        return std::string(text.begin(), text.end());
    }
};

TEST_F(ServerTest, RequestsTheServerCannotServeAreAnsweredWithItsError)
{
    EXPECT_EQ(ServerError(Serve(Opcode::Unused11, [](BufferView&) {})), "Unsupported opcode: 11");
    // A request cut short: the text claims more than the frame holds.
    EXPECT_EQ(ServerError(Serve(Opcode::PrepareW,
                                [](BufferView& view) {
                                    view.Write<std::int32_t>(1);
                                    view.Write<std::uint32_t>(1000);
                                })),
              "Precondition failed at OdbcBridgeCommonLib/BufferView.cpp:149");

    // A channel of 4 KiB; a row that is larger than one reply can ever carry
    // is refused, while a buffer larger than the reply with less in it is not.
    m_channel.resize(4096);
    const std::int32_t stmt = ConnectedStatement();
    ASSERT_EQ(Execute(stmt, "SELECT printf('%.*c', 5000, 'x')"), SQL_SUCCESS);
    Bind(stmt, 1, SQL_C_CHAR, 6000);
    EXPECT_EQ(ServerError(Serve(Opcode::FetchBatch, [&](BufferView& view) { view.Write(stmt); })),
              "A row of 5017 bytes does not fit into one reply");
    BufferView closed = Serve(Opcode::FreeStmt, [&](BufferView& view) {
        view.Write(stmt);
        view.Write<std::uint16_t>(SQL_CLOSE);
    });
    EXPECT_EQ(closed.Read<std::uint32_t>(), 0u);
    EXPECT_EQ(closed.Read<std::int16_t>(), SQL_SUCCESS);
    ASSERT_EQ(Execute(stmt, "SELECT printf('%.*c', 3000, 'x')"), SQL_SUCCESS);
    BufferView fits = Serve(Opcode::FetchBatch, [&](BufferView& view) { view.Write(stmt); });
    EXPECT_EQ(fits.Read<std::uint32_t>(), 0u);
    EXPECT_EQ(fits.Read<std::int16_t>(), SQL_SUCCESS);
    EXPECT_EQ(fits.Read<std::uint32_t>(), 1u);
    EXPECT_EQ(fits.Read<std::uint16_t>(), 1);
    EXPECT_EQ(fits.Read<std::int32_t>(), 3000);
    EXPECT_EQ(fits.Read<std::uint32_t>(), 3001u);
    // A bound buffer the server will not allocate.
    EXPECT_EQ(ServerError(Serve(Opcode::BindCol,
                                [&](BufferView& view) {
                                    view.Write(stmt);
                                    view.Write<std::uint16_t>(1);
                                    view.Write(static_cast<std::uint16_t>(SQL_C_CHAR));
                                    BindingInfo{1, -5, static_cast<std::uint16_t>(SQL_C_CHAR)}.Write(view);
                                })),
              "Unsupported buffer length: -5");
}

TEST_F(ServerTest, BatchesStartSmallAndGrowAndEndWithTheResult)
{
    const std::int32_t stmt = ConnectedStatement();
    ASSERT_EQ(Execute(stmt,
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                      "SELECT x FROM c"),
              SQL_SUCCESS);
    Bind(stmt, 1, SQL_C_SLONG, 4);
    std::vector<std::size_t> batches;
    std::int32_t expected = 1;
    for (bool done = false; !done;) {
        BufferView reply = Serve(Opcode::FetchBatch, [&](BufferView& view) { view.Write(stmt); });
        ASSERT_EQ(reply.Read<std::uint32_t>(), 0u);
        std::size_t rows = 0;
        while (!reply.Empty()) {
            const auto rc = reply.Read<std::int16_t>();
            const auto count = reply.Read<std::uint32_t>();
            if (rc == SQL_NO_DATA) {
                EXPECT_EQ(count, 0u);
                EXPECT_TRUE(reply.Empty()) << "nothing may follow the end of the result";
                done = true;
                break;
            }
            ASSERT_EQ(rc, SQL_SUCCESS);
            ASSERT_EQ(count, 1u);
            EXPECT_EQ(reply.Read<std::uint16_t>(), 1);
            EXPECT_EQ(reply.Read<std::int32_t>(), 4);
            EXPECT_EQ(reply.Read<std::uint32_t>(), 4u);
            EXPECT_EQ(reply.Read<std::int32_t>(), expected++);
            ++rows;
        }
        batches.push_back(rows);
    }
    EXPECT_THAT(batches, ::testing::ElementsAre(64, 128, 108));
}

// A batch takes rows while they fit: the row that finds no room is the first
// of the next batch, read ahead or not; nothing is lost or repeated.
TEST_F(ServerTest, ARowThatFindsNoRoomComesFirstInTheNextReply)
{
    m_channel.resize(32 * 1024);
    const std::size_t room = m_channel.size() - FrameHeaderSize;
    const std::int32_t stmt = ConnectedStatement();
    ASSERT_EQ(Execute(stmt,
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 12) "
                      "SELECT x, printf('%.*c', x * 2000, 'y') FROM c"),
              SQL_SUCCESS);
    Bind(stmt, 1, SQL_C_SLONG, 4);
    Bind(stmt, 2, SQL_C_CHAR, 30000);
    constexpr std::size_t recordHeader = 2 + 4;
    constexpr std::size_t valueHeader = 2 + 4 + 4;
    std::vector<std::vector<std::int32_t>> replies;
    std::vector<std::size_t> replySizes;
    std::int32_t expected = 1;
    for (bool done = false; !done;) {
        BufferView reply = Serve(Opcode::FetchBatch, [&](BufferView& view) { view.Write(stmt); });
        ASSERT_EQ(reply.Read<std::uint32_t>(), 0u);
        replySizes.push_back(reply.Remaining());
        std::vector<std::int32_t> rows;
        while (!reply.Empty()) {
            const auto rc = reply.Read<std::int16_t>();
            if (reply.Read<std::uint32_t>() == 0) {
                EXPECT_EQ(rc, SQL_NO_DATA);
                EXPECT_TRUE(reply.Empty());
                done = true;
                break;
            }
            ASSERT_EQ(rc, SQL_SUCCESS);
            reply.Read<std::uint16_t>();
            reply.Read<std::int32_t>();
            reply.Read<std::uint32_t>();
            const auto x = reply.Read<std::int32_t>();
            EXPECT_EQ(x, expected++);
            EXPECT_EQ(reply.Read<std::uint16_t>(), 2);
            EXPECT_EQ(reply.Read<std::int32_t>(), x * 2000);
            const auto bytes = reply.Read<std::uint32_t>();
            ASSERT_EQ(bytes, static_cast<std::uint32_t>(x * 2000 + 1));
            const BufferView text = reply.Slice(bytes);
            EXPECT_EQ(text.Position()[bytes - 2], 'y');
            rows.push_back(x);
        }
        replies.push_back(rows);
        // Read ahead every other time: the row left over goes either way.
        if (replies.size() % 2 == 1) {
            m_server->ReadAhead(stmt, room);
        }
    }
    EXPECT_EQ(expected, 13);
    ASSERT_GE(replies.size(), 3u);
    EXPECT_LT(replies.size(), 12u) << "several rows share a reply";
    // Each reply but the last ended because its next row did not fit.
    for (std::size_t i = 0; i + 1 < replies.size(); ++i) {
        if (replies[i + 1].empty()) {
            continue;
        }
        const std::size_t next = recordHeader + 2 * valueHeader + 4 + replies[i + 1].front() * 2000 + 1;
        EXPECT_GT(replySizes[i] + next, room) << i;
    }
}

// The rows a fetch request reads ahead are those the next fetch request of
// the statement replies, whatever other requests come between; a result
// that ends or is closed takes them along.
TEST_F(ServerTest, RowsReadAheadAreTheNextFetchReplyOfTheirResultOnly)
{
    const std::int32_t stmt = ConnectedStatement();
    const std::size_t room = m_channel.size() - FrameHeaderSize;
    const std::string count300 =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) SELECT x FROM c";
    // Serves a fetch request, reads ahead as the server program does after
    // replying, and returns the values of the rows replied (-1 for the end).
    auto fetch = [&] {
        const auto read = [&] {
            BufferView reply = Serve(Opcode::FetchBatch, [&](BufferView& view) { view.Write(stmt); });
            std::vector<std::int32_t> values;
            EXPECT_EQ(reply.Read<std::uint32_t>(), 0u);
            while (!reply.Empty()) {
                const auto rc = reply.Read<std::int16_t>();
                if (reply.Read<std::uint32_t>() == 0) {
                    EXPECT_EQ(rc, SQL_NO_DATA);
                    values.push_back(-1);
                    continue;
                }
                reply.Read<std::uint16_t>();
                reply.Read<std::int32_t>();
                reply.Read<std::uint32_t>();
                values.push_back(reply.Read<std::int32_t>());
            }
            return values;
        }();
        m_server->ReadAhead(stmt, room);
        return read;
    };
    auto range = [](std::int32_t first, std::int32_t last) {
        std::vector<std::int32_t> values;
        for (std::int32_t value = first; value <= last; ++value) {
            values.push_back(value);
        }
        return values;
    };

    ASSERT_EQ(Execute(stmt, count300), SQL_SUCCESS);
    Bind(stmt, 1, SQL_C_SLONG, 4);
    EXPECT_EQ(fetch(), range(1, 64));
    // A request on the same statement that leaves its result as it is.
    BufferView columns = Serve(Opcode::NumResultCols, [&](BufferView& view) { view.Write(stmt); });
    EXPECT_EQ(columns.Read<std::uint32_t>(), 0u);
    EXPECT_EQ(columns.Read<std::int16_t>(), SQL_SUCCESS);
    EXPECT_EQ(fetch(), range(65, 192));
    auto last = range(193, 300);
    last.push_back(-1);
    EXPECT_EQ(fetch(), last);
    // A batch that ended with the result reads nothing ahead.
    EXPECT_EQ(fetch(), std::vector<std::int32_t>{-1});

    // An execute refused while the result is open leaves the result and the
    // rows read ahead of it; closing the result drops them.
    ASSERT_EQ(Execute(stmt, count300), SQL_SUCCESS);
    EXPECT_EQ(fetch(), range(1, 64));
    EXPECT_EQ(Execute(stmt, "SELECT 7"), SQL_ERROR);
    EXPECT_EQ(fetch(), range(65, 192));
    BufferView closed = Serve(Opcode::FreeStmt, [&](BufferView& view) {
        view.Write(stmt);
        view.Write<std::uint16_t>(SQL_CLOSE);
    });
    EXPECT_EQ(closed.Read<std::uint32_t>(), 0u);
    EXPECT_EQ(closed.Read<std::int16_t>(), SQL_SUCCESS);
    ASSERT_EQ(Execute(stmt, "SELECT 7"), SQL_SUCCESS);
    EXPECT_EQ(fetch(), (std::vector<std::int32_t>{7, -1}));
}

TEST_F(ServerTest, NothingOfARequestStaysInTheChannelAfterItsReply)
{
    ConnectedStatement();
    const std::u16string secret = u"secret-password";
    const auto* begin = reinterpret_cast<const std::uint8_t*>(secret.data());
    const std::vector<std::uint8_t> needle(begin, begin + secret.size() * 2);
    EXPECT_EQ(std::search(m_channel.begin(), m_channel.end(), needle.begin(), needle.end()), m_channel.end());
}

}  // namespace
}  // namespace Orvalin::Shm

// The client side of the shared-memory protocol against a scripted server
// that runs inside the test: the exact request bytes each call sends, the
// batched fetch, and the client's checks of every reply. The real server
// program is exercised by the differential and lifetime tests.
#include "OdbcClientLib/ShmBackEnd.h"

#include "OdbcBridgeCommonLib/tests/ErrorText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Orvalin {
namespace {

using Testing::ErrorText;
using Testing::ReadCheck;
using Bytes = std::vector<std::uint8_t>;

// Replies are built by the test; each reply is the whole frame: length
// word, reply type and payload.
struct ServerScript {
    std::mutex mutex;
    std::vector<Bytes> requests;  // frames as received, length word included
    std::deque<Bytes> replies;
    std::uint32_t managementAlternative = 0;
    std::uint32_t managementValue = 4242;
};

Bytes Frame(std::uint32_t type, const Bytes& payload)
{
    Bytes frame(8);
    const auto length = static_cast<std::uint32_t>(payload.size() + 4);
    std::memcpy(frame.data(), &length, 4);
    std::memcpy(frame.data() + 4, &type, 4);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

template <typename... Fields>
Bytes Payload(Fields... fields)
{
    Bytes bytes;
    (
        [&] {
            const auto* raw = reinterpret_cast<const std::uint8_t*>(&fields);
            bytes.insert(bytes.end(), raw, raw + sizeof fields);
        }(),
        ...);
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

void ServeThreadChannel(std::shared_ptr<ServerScript> script, Shm::SharedBuffer buffer, Shm::UniqueFd socket)
{
    while (Shm::WaitWake(socket.Get()) == Shm::WakeResult::Signalled) {
        std::uint32_t length;
        std::memcpy(&length, buffer.Data(), 4);
        Bytes reply;
        {
            std::lock_guard lock(script->mutex);
            script->requests.emplace_back(buffer.Data(), buffer.Data() + 4 + std::min<std::size_t>(length, 1 << 20));
            if (!script->replies.empty()) {
                reply = std::move(script->replies.front());
                script->replies.pop_front();
            } else {
                reply = Frame(0, Payload(std::int16_t{0}, std::int32_t{0}, std::int32_t{0}));
            }
        }
        std::memcpy(buffer.Data(), reply.data(), std::min(reply.size(), buffer.Size()));
        if (Shm::SendWake(socket.Get()) != Shm::WakeResult::Signalled) {
            return;
        }
    }
}

class ScriptedServer final : public IShmServer {
public:
    ScriptedServer(std::shared_ptr<ServerScript> script, int socket, int buffer)
        : m_socket(::dup(socket)),
          m_thread([script, this,
                    buffer =
                        Shm::SharedBuffer::Open(Shm::UniqueFd(::dup(buffer)), Shm::ManagementChannelSize)]() mutable {
              std::vector<Shm::UniqueFd> fds;
              while (Shm::WaitWake(m_socket.Get(), &fds) == Shm::WakeResult::Signalled) {
                  Bytes reply;
                  {
                      std::lock_guard lock(script->mutex);
                      reply = Frame(0, Payload(script->managementAlternative, script->managementValue));
                  }
                  if (fds.size() == 2) {
                      std::thread(ServeThreadChannel, script,
                                  Shm::SharedBuffer::Open(std::move(fds[0]), Shm::ThreadChannelSize), std::move(fds[1]))
                          .detach();
                  }
                  std::memcpy(buffer.Data(), reply.data(), reply.size());
                  Shm::SendWake(m_socket.Get());
              }
          })
    {}
    ~ScriptedServer() override
    {
        ::shutdown(m_socket.Get(), SHUT_RDWR);
        m_thread.join();
    }
    std::vector<std::uint64_t> CancelHandles() const override { return {static_cast<std::uint64_t>(::getpid())}; }
    pid_t ProcessId() const override { return ::getpid(); }

private:
    Shm::UniqueFd m_socket;
    std::thread m_thread;
};

class ScriptedFactory final : public IShmServerFactory {
public:
    explicit ScriptedFactory(std::shared_ptr<ServerScript> script) : m_script(std::move(script)) {}
    bool ServerExists(int) const override { return true; }
    std::unique_ptr<IShmServer> StartServer(int, const std::string&, int socket, int buffer) override
    {
        return std::make_unique<ScriptedServer>(m_script, socket, buffer);
    }

private:
    std::shared_ptr<ServerScript> m_script;
};

class ShmProtocol : public ::testing::Test {
protected:
    std::shared_ptr<ServerScript> m_script = std::make_shared<ServerScript>();
    VqOdbcShmBackEnd m_backEnd{VqOdbcArchitecture32, std::make_unique<ScriptedFactory>(m_script)};

    void Reply(const Bytes& payload, std::uint32_t type = 0)
    {
        std::lock_guard lock(m_script->mutex);
        m_script->replies.push_back(Frame(type, payload));
    }
    void ReplyFrame(Bytes frame)
    {
        std::lock_guard lock(m_script->mutex);
        m_script->replies.push_back(std::move(frame));
    }
    std::size_t RequestCount()
    {
        std::lock_guard lock(m_script->mutex);
        return m_script->requests.size();
    }
    Bytes LastRequest()
    {
        std::lock_guard lock(m_script->mutex);
        return m_script->requests.back();
    }
    VqOdbcHandle Statement(std::int32_t number = 7)
    {
        Reply(Payload(std::int16_t{0}, number));
        VqOdbcHandle statement = 0;
        EXPECT_EQ(m_backEnd.AllocStmt(3, &statement), SQL_SUCCESS);
        return statement;
    }
};

TEST_F(ShmProtocol, RequestFramesHaveTheirExactLengthsAndLayouts)
{
    VqOdbcHandle handle = 0;
    SQLUINTEGER value = 0;
    SQLINTEGER length = 0;
    SQLWCHAR info[8];
    SQLWCHAR state[6];
    SQLWCHAR message[16];
    SQLSMALLINT messageLength = 0;
    struct Case {
        const char* name;
        std::function<void()> call;
        Bytes expected;
    };
    const Case cases[] = {
        {"AllocEnv", [&] { m_backEnd.AllocEnv(&handle); }, Payload(4u, 6u)},
        {"FreeEnv", [&] { m_backEnd.FreeEnv(9); }, Payload(8u, 4u, 9)},
        {"FreeStmt", [&] { m_backEnd.FreeStmt(9, SQL_CLOSE); }, Payload(10u, 10u, 9, std::uint16_t{0})},
        {"EndTran", [&] { m_backEnd.EndTran(SQL_HANDLE_DBC, 9, SQL_COMMIT); },
         Payload(12u, 36u, std::uint16_t{2}, 9, std::uint16_t{0})},
        {"GetInfoW", [&] { m_backEnd.GetInfoW(9, SQL_DBMS_NAME, info, sizeof info, nullptr); },
         Payload(12u, 3u, 9, std::uint16_t{17}, std::uint16_t{16})},
        {"GetConnectAttrW", [&] { m_backEnd.GetConnectAttrW(9, SQL_ATTR_AUTOCOMMIT, &value, 4, &length); },
         Payload(16u, 37u, 9, std::int32_t{102}, std::int32_t{4})},
        {"ErrorW statement only", [&] { m_backEnd.ErrorW(0, 0, 9, state, nullptr, message, 16, &messageLength); },
         Join({Payload(13u, 1u, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{1}, 9, std::uint16_t{16})})},
    };
    for (const auto& c : cases) {
        // Every reply of this table carries enough zero fields for any layout.
        Reply(Bytes(64, 0));
        c.call();
        const Bytes request = LastRequest();
        EXPECT_EQ(request, c.expected) << c.name;
    }
}

TEST_F(ShmProtocol, TextArgumentsCarryOneTerminatorHoweverTheirLengthIsGiven)
{
    const VqOdbcHandle statement = Statement();
    std::u16string sql = u"SELECT 1";
    Reply(Payload(std::int16_t{0}, 0u));
    m_backEnd.ExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS);
    const Bytes terminated = LastRequest();
    Reply(Payload(std::int16_t{0}, 0u));
    m_backEnd.ExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
    EXPECT_EQ(LastRequest(), terminated);
    // Length (opcode, handle, count, 9 units, empty parameter block), opcode,
    // handle, count 9 (8 units and the terminator).
    EXPECT_EQ(Bytes(terminated.begin(), terminated.begin() + 16), Payload(4u + 4 + 4 + 2 * 9 + 4, 34u, 7, 9u));

    std::u16string empty = u"";
    Reply(Payload(std::int16_t{0}));
    m_backEnd.TablesW(statement, nullptr, 0, reinterpret_cast<SQLWCHAR*>(empty.data()), SQL_NTS, nullptr, 0, nullptr,
                      0);
    EXPECT_EQ(LastRequest(), Join({Payload(4u + 4 + 4 + 6 + 4 + 4, 26u, 7, 0u, 1u, std::uint16_t{0}, 0u, 0u)}));
}

TEST_F(ShmProtocol, RangeChecksComeBeforeAnythingIsSent)
{
    const VqOdbcHandle statement = Statement();
    const std::size_t before = RequestCount();
    EXPECT_EQ(ErrorText([&] { m_backEnd.FreeStmt(VqOdbcHandle{2147483648u}, SQL_CLOSE); }),
              "2147483648 is out of range: > 2147483647");
    EXPECT_EQ(ErrorText([&] { m_backEnd.SetStmtAttrW(statement, 0, nullptr, 0); }),
              "SQLSetStmtAttr: unsupported attribute: 0");
    EXPECT_EQ(ErrorText([&] {
                  m_backEnd.BindParameter(statement, 1, SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, nullptr,
                                          4, nullptr);
              }),
              "Unsupported parameter type for SQLBindParameter: 2");
    EXPECT_EQ(ErrorText([&] { m_backEnd.ColAttributesW(statement, 1, SQL_DESC_NAME, nullptr, -2, nullptr, nullptr); }),
              "4294967295 is out of range: > 32767");
    EXPECT_EQ(RequestCount(), before);

    // A buffer length above the int32 range travels as its maximum.
    char big = 0;
    Reply(Payload(std::int16_t{0}));
    m_backEnd.BindCol(statement, 2, SQL_C_CHAR, &big, SQLLEN{3000000000}, nullptr);
    EXPECT_EQ(LastRequest(), Payload(20u, 14u, 7, std::uint16_t{2}, std::uint16_t{1}, std::uint16_t{2},
                                     std::int32_t{2147483647}, std::uint16_t{1}));
}

TEST(SetVariantOutParam, WritesEachKindWithinItsRangeAndCapacity)
{
    const auto variant = [](std::uint32_t kind, std::int64_t number, Bytes bytes = {}, std::u16string wide = {}) {
        VariantValue value;
        value.kind = kind;
        value.number = number;
        value.bytes = std::move(bytes);
        value.wide = std::move(wide);
        return value;
    };
    std::uint8_t out[8];
    const auto written = [&](const VariantValue& value, std::int64_t capacity) {
        std::memset(out, 0xEE, sizeof out);
        SetVariantOutParam(out, capacity, value);
        return Bytes(out, out + sizeof out);
    };
    EXPECT_EQ(written(variant(0, -2), 0), (Bytes{0xFE, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(written(variant(1, -2), 0), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(written(variant(2, 4294967295LL), 0), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(written(variant(3, 0, Bytes{'a', 0}), 2), (Bytes{'a', 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(written(variant(4, 0, {}, std::u16string(u"a\0", 2)), 4), (Bytes{'a', 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}));

    EXPECT_EQ(ErrorText([&] { written(variant(0, 32768), 0); }), "32768 is out of range: > 32767");
    EXPECT_EQ(ErrorText([&] { written(variant(2, -1), 0); }), "-1 is out of range: < 0");
    EXPECT_EQ(ErrorText([&] {
                  written(variant(3, 0, Bytes{'a', 0}), 1);
              }),
              "Precondition failed at OdbcClientLib/ShmBackEnd.cpp:120");
    EXPECT_EQ(ErrorText([&] { written(variant(4, 0, {}, u"ab"), 3); }),
              "Precondition failed at OdbcClientLib/ShmBackEnd.cpp:111");
    // A negative capacity with an address: the buffer's size is unknown.
    EXPECT_EQ(ErrorText([&] { written(variant(4, 0, {}, u"ab"), -1); }),
              "Precondition failed at OdbcClientLib/ShmBackEnd.cpp:111");
    EXPECT_EQ(ErrorText([&] { written(variant(5, 0), 8); }), "SetVariantOutParam: unexepcted value type: 5");
    EXPECT_EQ(ErrorText([&] { SetVariantOutParam(nullptr, 0, variant(9, 0)); }), "no error");
}

TEST_F(ShmProtocol, AnswersWithoutTheServer)
{
    EXPECT_EQ(m_backEnd.MaxRowPayload(0), std::uint64_t{16777216 - 14});
    EXPECT_EQ(m_backEnd.MaxRowPayload(3), std::uint64_t{16777216 - 44});
    EXPECT_EQ(m_backEnd.DriversW(0, SQL_FETCH_NEXT, nullptr, 0, nullptr, nullptr, 0, nullptr), SQL_NO_DATA);
    EXPECT_EQ(m_backEnd.InstallerErrorW(1, nullptr, nullptr, 0, nullptr), SQL_NO_DATA);
    EXPECT_EQ(m_backEnd.ConfigDataSourceW(nullptr, 1, nullptr, nullptr), 0);
    EXPECT_EQ(m_backEnd.NumParams(1, nullptr), SQL_ERROR);
    EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(ShmProtocol, FetchIsAnsweredFromOneBatchUntilItIsUsedUp)
{
    const VqOdbcHandle statement = Statement();
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    Reply(Payload(std::int16_t{0}));
    m_backEnd.BindCol(statement, 1, SQL_C_SLONG, &value, 4, &indicator);
    const auto row = [](std::int32_t v) {
        return Join({Payload(std::int16_t{0}, 1u, std::uint16_t{1}, std::int32_t{4}, 4u), Payload(v)});
    };
    Reply(Join({row(11), row(22), Payload(std::int16_t{SQL_NO_DATA}, 0u)}));
    const std::size_t before = RequestCount();
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 11);
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 22);
    EXPECT_EQ(indicator, 4);
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_NO_DATA);
    EXPECT_EQ(RequestCount(), before + 1);
    EXPECT_EQ(LastRequest(), Payload(8u, 39u, 7));
    Reply(Payload(std::int16_t{SQL_NO_DATA}, 0u));
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_NO_DATA);
    EXPECT_EQ(RequestCount(), before + 2);

    // Closing discards rows left in the cache.
    Reply(Join({row(1), row(2)}));
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_SUCCESS);
    Reply(Payload(std::int16_t{0}));
    EXPECT_EQ(m_backEnd.FreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
    Reply(Join({row(3)}));
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 3);
}

TEST_F(ShmProtocol, MalformedFetchRepliesAreRefused)
{
    const VqOdbcHandle statement = Statement();
    char text[4] = {};
    SQLLEN indicator = 0;
    Reply(Payload(std::int16_t{0}));
    m_backEnd.BindCol(statement, 1, SQL_C_CHAR, text, sizeof text, &indicator);

    Reply({});
    EXPECT_EQ(ErrorText([&] { m_backEnd.Fetch(statement); }), ReadCheck);
    // Something after a record that ends the sequence.
    Reply(Join({Payload(std::int16_t{SQL_ERROR}, 0u), Payload(std::int16_t{0}, 0u)}));
    EXPECT_EQ(ErrorText([&] { m_backEnd.Fetch(statement); }),
              "Precondition failed at OdbcClientLib/ShmBackEnd.cpp:667");
    // A value larger than the bound buffer never reaches past it.
    Reply(Join({Payload(std::int16_t{0}, 1u, std::uint16_t{1}, std::int32_t{8}, 9u), Bytes(9, 'x')}));
    EXPECT_EQ(ErrorText([&] { m_backEnd.Fetch(statement); }),
              "Precondition failed at OdbcBridgeCommonLib/VqOdbcTypes.cpp:84");
    EXPECT_EQ(text[0], 0);
    // A column number the statement never bound.
    Reply(Join({Payload(std::int16_t{0}, 1u, std::uint16_t{5}, std::int32_t{1}, 1u), Bytes(1, 'x')}));
    EXPECT_EQ(ErrorText([&] { m_backEnd.Fetch(statement); }), "invalid vector subscript");
    // After each failure the cache is empty: the next fetch asks again.
    Reply(Payload(std::int16_t{SQL_NO_DATA}, 0u));
    EXPECT_EQ(m_backEnd.Fetch(statement), SQL_NO_DATA);
}

TEST_F(ShmProtocol, ReplyFramesAreCheckedBeforeUse)
{
    const std::uint32_t size = Shm::ThreadChannelSize;
    VqOdbcHandle handle = 0;
    Reply(Payload(std::int16_t{0}, std::int32_t{1}), 2);
    EXPECT_EQ(ErrorText([&] { m_backEnd.AllocEnv(&handle); }), "Unexpected response type: 2");
    Reply(Join({Payload(12u), Bytes{'b', 'o', 'o', 'm', ' ', '!', '!', '!', '!', '!', '!', '!'}}), 1);
    try {
        m_backEnd.AllocEnv(&handle);
        ADD_FAILURE() << "no error";
    } catch (const SharedMemoryBufferClient::ServerException& error) {
        EXPECT_STREQ(error.what(), "boom !!!!!!!");
    }
    ReplyFrame(Payload(size - 4, 0u, std::int16_t{0}, std::int32_t{5}));
    EXPECT_EQ(m_backEnd.AllocEnv(&handle), SQL_SUCCESS);
    EXPECT_EQ(handle, 5u);
    ReplyFrame(Payload(size - 3, 0u, std::int16_t{0}, std::int32_t{5}));
    EXPECT_EQ(ErrorText([&] { m_backEnd.AllocEnv(&handle); }),
              "Precondition failed at OdbcBridgeCommonLib/BufferView.cpp:182");
    ReplyFrame(Payload(3u, 0u));
    EXPECT_EQ(ErrorText([&] { m_backEnd.AllocEnv(&handle); }), ReadCheck);
    // A reply shorter than its layout.
    Reply(Payload(std::int16_t{0}));
    EXPECT_EQ(ErrorText([&] { m_backEnd.AllocEnv(&handle); }), ReadCheck);
    // Handles come back sign-extended.
    Reply(Payload(std::int16_t{0}, std::int32_t{-3}));
    m_backEnd.AllocEnv(&handle);
    EXPECT_EQ(static_cast<std::intptr_t>(handle), -3);
}

TEST_F(ShmProtocol, ReplyTextsMustFitTheCallersBuffers)
{
    SQLWCHAR state[6];
    SQLWCHAR message[4] = {u'z', u'z', u'z', u'z'};
    SQLSMALLINT length = 0;
    const Bytes twelve(12, 0);
    const auto diagnostic = [&](std::u16string text) {
        return Join({Payload(std::int16_t{0}), twelve,
                     Payload(std::int32_t{1}, static_cast<std::uint32_t>(text.size())),
                     Bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                           reinterpret_cast<const std::uint8_t*>(text.data() + text.size())),
                     Payload(std::int16_t{40})});
    };
    Reply(diagnostic(std::u16string(u"abc\0", 4)));
    EXPECT_EQ(m_backEnd.GetDiagRecW(SQL_HANDLE_STMT, 7, 1, state, nullptr, message, 4, &length), SQL_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(message)), u"abc");
    EXPECT_EQ(length, 40);
    Reply(diagnostic(u"abcde"));
    EXPECT_EQ(ErrorText([&] { m_backEnd.GetDiagRecW(SQL_HANDLE_STMT, 7, 1, state, nullptr, message, 4, &length); }),
              "Precondition failed at OdbcClientLib/ShmBackEnd.cpp:75");
    EXPECT_EQ(message[3], 0);
    // The narrow form counts bytes.
    SQLCHAR narrowState[6];
    SQLCHAR narrowMessage[4] = {};
    Reply(Join({Payload(std::int16_t{0}), Bytes(6, 0), Payload(std::int32_t{1}, 5u), Bytes{'a', 'b', 'c', 'd', 'e'},
                Payload(std::int16_t{5})}));
    EXPECT_EQ(ErrorText([&] {
                  m_backEnd.GetDiagRecA(SQL_HANDLE_STMT, 7, 1, narrowState, nullptr, narrowMessage, 4, &length);
              }),
              "Precondition failed at OdbcClientLib/ShmBackEnd.cpp:88");

    // GetInfoW answered with an error leaves the caller's value alone;
    // GetDiagFieldW writes whatever the code.
    const auto number = [](std::int16_t rc, std::int64_t value) {
        return Join({Payload(rc, 2u, value, 0u, 0u), Payload(std::int16_t{4})});
    };
    SQLUINTEGER info = 77;
    SQLSMALLINT infoLength = 9;
    Reply(number(SQL_ERROR, 5));
    EXPECT_EQ(m_backEnd.GetInfoW(1, SQL_GETDATA_EXTENSIONS, &info, 4, &infoLength), SQL_ERROR);
    EXPECT_EQ(info, 77u);
    EXPECT_EQ(infoLength, 9);
    Reply(number(SQL_ERROR, 5));
    EXPECT_EQ(m_backEnd.GetDiagFieldW(SQL_HANDLE_STMT, 7, 0, SQL_DIAG_NUMBER, &info, 0, &infoLength), SQL_ERROR);
    EXPECT_EQ(info, 5u);
    EXPECT_EQ(infoLength, 4);
}

TEST_F(ShmProtocol, ParametersTravelWithTheExecuteAndOutputsComeBack)
{
    const VqOdbcHandle statement = Statement();
    char16_t input[8] = u"abc";
    SQLLEN inputIndicator = SQL_NTS;
    SQLINTEGER output = 0;
    SQLLEN outputIndicator = 0;
    Reply(Payload(std::int16_t{0}));
    m_backEnd.BindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 7, 0, input, sizeof input,
                            &inputIndicator);
    Reply(Payload(std::int16_t{0}));
    m_backEnd.BindParameter(statement, 2, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &output, 4,
                            &outputIndicator);
    Reply(Join({Payload(std::int16_t{0}, 1u, std::uint16_t{2}, std::int32_t{4}, 4u), Payload(std::int32_t{99})}));
    std::u16string sql = u"x";
    EXPECT_EQ(m_backEnd.ExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS), SQL_SUCCESS);
    // Only the input parameter travels, with its measured length.
    EXPECT_EQ(LastRequest(), Join({Payload(4u + 4 + 4 + 4 + 4 + 10 + 8, 34u, 7, 2u, std::uint16_t{u'x'},
                                           std::uint16_t{0}, 1u, std::uint16_t{1}, std::int32_t{6}, 8u),
                                   Bytes{'a', 0, 'b', 0, 'c', 0, 0, 0}}));
    EXPECT_EQ(output, 99);
    EXPECT_EQ(outputIndicator, 4);
    EXPECT_EQ(inputIndicator, SQL_NTS);

    inputIndicator = SQL_DATA_AT_EXEC;
    EXPECT_EQ(ErrorText([&] { m_backEnd.ExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS); }),
              "SQLBindParameter: SQL_DATA_AT_EXEC not supported");
    inputIndicator = -7;
    EXPECT_EQ(ErrorText([&] { m_backEnd.ExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS); }),
              "SQLBindParameter: unsupported length: -7");
}

TEST_F(ShmProtocol, ManagementRefusalsReachTheCaller)
{
    {
        std::lock_guard lock(m_script->mutex);
        m_script->managementAlternative = 1;
        m_script->managementValue = 8;
    }
    VqOdbcHandle handle = 0;
    EXPECT_EQ(ErrorText([&] { m_backEnd.AllocEnv(&handle); }), "Server failed to create thread: 8");
    {
        std::lock_guard lock(m_script->mutex);
        m_script->managementAlternative = 2;
    }
    EXPECT_EQ(ErrorText([&] { m_backEnd.AllocEnv(&handle); }), "Invalid index 2 for variant of size 2");
    {
        std::lock_guard lock(m_script->mutex);
        m_script->managementAlternative = 0;
    }
    Reply(Payload(std::int16_t{0}, std::int32_t{1}));
    EXPECT_EQ(m_backEnd.AllocEnv(&handle), SQL_SUCCESS);
}

TEST_F(ShmProtocol, StatementRecordsFollowDropDisconnectAndInvalidHandles)
{
    const VqOdbcHandle statement = Statement(7);
    Reply(Payload(std::int16_t{SQL_INVALID_HANDLE}));
    EXPECT_EQ(m_backEnd.FreeStmt(statement, SQL_CLOSE), SQL_INVALID_HANDLE);
    EXPECT_THROW(m_backEnd.Fetch(statement), std::out_of_range);

    const VqOdbcHandle other = Statement(8);
    Reply(Payload(std::int16_t{0}));
    EXPECT_EQ(m_backEnd.Disconnect(3), SQL_SUCCESS);
    EXPECT_THROW(m_backEnd.Fetch(other), std::out_of_range);
    int value = 0;
    EXPECT_THROW(m_backEnd.BindCol(other, 1, SQL_C_SLONG, &value, 4, nullptr), std::out_of_range);
}

}  // namespace
}  // namespace Orvalin

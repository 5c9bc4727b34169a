/*
 * Carries ODBC calls to a server process over shared memory. A method turns its handle into the
 * server's own number, writes its arguments in a fixed order and decodes the reply while the
 * channel is still held. A handle carries the serial of the server that made it, so that one left
 * over from an ended server is caught before it is sent. The caller's bound buffers stay on this
 * side, in statement records behind one mutex: an execute takes its input values from them, and a
 * fetch fills them from a batch of rows. A statement must therefore be allocated before it is
 * bound, run or fetched.
 */
#include "OdbcClientLib/ShmBackEnd.h"

#include "OdbcBridgeCommonLib/CheckedNarrow.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcBridgeCommonLib/Precondition.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Orvalin {

namespace {

using Opcode = Shm::Opcode;

// The serial takes the upper 32 bits of a handle and the server's number the lower 32. In a
// narrower handle the shift in FromWire would lose the serial.
static_assert(sizeof(VqOdbcHandle) >= sizeof(std::uint64_t), "a handle holds its server's serial");

// The serial of the server that served this thread's last request.
thread_local std::uint32_t t_replySerial = 0;

// The serial of the server a handle was made by: 0 where none is known.
std::uint32_t SerialOf(VqOdbcHandle handle)
{
    // The upper half is the serial: 0x0000000500000007 is number 7 of server 5. A sign-extended -1
    // has 0xFFFFFFFF there, which the return turns into 0.
    const auto serial = static_cast<std::uint32_t>(static_cast<std::uint64_t>(handle) >> 32);
    // A negative number, sign-extended, has no serial.
    return serial == 0xFFFFFFFFu ? 0 : serial;
}

// The life of the server that made the handle, when that server has ended:
// the handle means nothing to any server now.
std::shared_ptr<ServerLife> EndedServerOf(VqOdbcHandle handle)
{
    // A serial without a known life counts as not ended, so such a handle goes on to the normal
    // path. Callers use the result both as a yes or no and to learn how the server ended.
    std::shared_ptr<ServerLife> life = ServerLifeOf(SerialOf(handle));
    return life && life->Ended() ? life : nullptr;
}

// Handles cross the channel as the server's int32 values. A back-end handle
// is that value with the serial of the server that made it above it (a
// server's numbers start anew), or, where the server is no process of ours,
// the value sign-extended. A handle of a server that has ended never
// reaches another: its call fails as the end of its server, as cancelled
// when the program's cancel ended it.
std::int32_t WireHandle(VqOdbcHandle handle)
{
    // The check for an ended server comes before the number is cut out, since after the cut
    // nothing tells number 7 of one server from number 7 of the next.
    if (const std::uint32_t serial = SerialOf(handle); serial != 0) {
        if (const std::shared_ptr<ServerLife> ended = EndedServerOf(handle)) {
            // The two exceptions keep a cancel by the program apart from a server that ended in
            // another way, whose end text goes to the caller.
            if (ended->EndedByCancel())
                throw BackEndCallCancelled();
            throw SharedMemoryBufferClient::ServerEndedException(0, ended->EndText());
        }
        // Dropping the upper half leaves the server's number: 0x0000000500000007 becomes 7.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(handle));
    }
    // Without a serial the whole value is the number. It is read as signed, so that a
    // sign-extended -1 travels as -1 and not as a large positive number.
    return CheckedNarrow<std::int32_t>(static_cast<std::intptr_t>(handle));
}

// Turns a number from a reply into a back-end handle, the reverse of WireHandle. It relies on
// t_replySerial, so it must run on the thread that made the request and before that thread makes
// another one.
VqOdbcHandle FromWire(std::int32_t handle)
{
    // Only positive numbers get a serial: with serial 5, number 7 becomes 0x0000000500000007. Zero
    // must stay the null handle, and a negative value must keep its sign-extended form, by which
    // SerialOf knows it has no serial.
    if (t_replySerial != 0 && handle > 0)
        return (static_cast<VqOdbcHandle>(t_replySerial) << 32) | static_cast<std::uint32_t>(handle);
    return static_cast<VqOdbcHandle>(static_cast<std::intptr_t>(handle));
}

// The error requests may leave out some of their three handles. A zero handle travels as an absent
// value and not as the number 0.
std::optional<std::int32_t> OptionalWireHandle(VqOdbcHandle handle)
{
    if (handle == 0) {
        return std::nullopt;
    }
    return WireHandle(handle);
}

// Buffer lengths the server needs only as capacities; a negative one asks
// for nothing (and is refused when the reply is copied).
std::uint16_t WireCapacity(SQLSMALLINT length)
{
    return length < 0 ? 0 : static_cast<std::uint16_t>(length);
}

// ODBC callers pass null for an output they do not want, and that output is then skipped. Both
// arguments take part in deducing T, so a caller whose target type differs from the wire type
// names it, as in Store<SQLLEN>.
template <typename T>
void Store(T* target, T value)
{
    if (target != nullptr) {
        *target = value;
    }
}

// Reply texts go verbatim into the caller's buffer after the capacity check.
void CopyWideOutput(SQLWCHAR* target, SQLSMALLINT capacityCharacters, const std::u16string& text)
{
    // A null target ends the copy before the capacity is looked at, so a caller that wants only
    // the length may pass any capacity.
    if (target == nullptr) {
        return;
    }
    // The negative test comes first because the cast would make -1 a huge capacity. A text of 5
    // units fits a capacity of 5 and is refused with 4; nothing is cut short, and no terminator is
    // added here.
    if (capacityCharacters < 0 || static_cast<std::size_t>(capacityCharacters) < text.size()) {
        ThrowPreconditionFailed(ShmBackEndLocation, ShmBackEndWideOutputCheckLine);
    }
    // memcpy counts bytes, hence the factor. A u16string has a valid data pointer even when empty,
    // so no test for an empty text is needed, unlike in the narrow form.
    std::memcpy(target, text.data(), text.size() * sizeof(SQLWCHAR));
}

// The narrow counterpart of CopyWideOutput, with the same rules for null and for a text that is
// too long; here the capacity and the size are both in bytes.
void CopyNarrowOutput(SQLCHAR* target, SQLSMALLINT capacityBytes, const std::vector<std::uint8_t>& text)
{
    if (target == nullptr) {
        return;
    }
    if (capacityBytes < 0 || static_cast<std::size_t>(capacityBytes) < text.size()) {
        ThrowPreconditionFailed(ShmBackEndLocation, ShmBackEndNarrowOutputCheckLine);
    }
    // The data pointer of an empty vector may be null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (!text.empty()) {
        std::memcpy(target, text.data(), text.size());
    }
}

// Copies the SQLSTATE of a reply, `bytes` long. The length must not exceed the 12 bytes of the
// local array, which is what six wide characters take.
void CopySqlState(void* target, BufferView& reply, std::size_t bytes)
{
    std::uint8_t state[12];
    // The state is read even when the caller does not want it, because the fields behind it are
    // found only by reading past it.
    reply.ReadBytes(state, bytes);
    if (target != nullptr) {
        std::memcpy(target, state, bytes);
    }
}

// Describes a caller's buffer for the statement record. The pointers are kept, not the values
// behind them: ODBC reads bound buffers at execute and fills them at fetch, so the caller must
// keep the buffer and its indicator alive while they are bound.
BoundBuffer RecordedBuffer(SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength, SQLLEN* indicator)
{
    return BoundBuffer{cType, buffer, EffectiveBufferLength(cType, CheckedNarrow<std::uint32_t>(bufferLength)),
                       indicator};
}

// Describes a binding for the server by number, length and type. The caller's addresses are left
// out, as they mean nothing in another process.
BindingInfo WireBinding(SQLUSMALLINT number, SQLLEN bufferLength, SQLSMALLINT cType)
{
    const auto length = CheckedNarrow<std::uint32_t>(bufferLength);
    // The length field on the wire is signed, so larger lengths are capped: 3,000,000,000 is sent
    // as 2,147,483,647. Only the value sent is capped here, not the one RecordedBuffer gets.
    return BindingInfo{
        number, static_cast<std::int32_t>(std::min<std::uint32_t>(length, std::numeric_limits<std::int32_t>::max())),
        static_cast<std::uint16_t>(cType)};
}

// Finds the record made by AllocStmt, by the server's number and not by the full handle. The
// caller must hold the records mutex for as long as it uses the reference, since a free or a
// disconnect on another thread erases records.
ShmStatementRecord& FindRecord(ShmClient& client, std::int32_t statement)
{
    auto& records = client.StatementRecords();
    auto it = records.find(statement);
    if (it == records.end()) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return it->second;
}

// The length of an SQL_NTS text, never looking past the buffer.
std::int64_t MeasureTerminated(const BoundBuffer& buffer)
{
    // The result is in bytes for both character types. A wide buffer of 10 bytes allows 5 units;
    // if the third is zero, the count is 2 and the length 4. Without a zero the text is taken to
    // fill the buffer.
    if (buffer.cType == SQL_C_WCHAR) {
        const auto* units = static_cast<const SQLWCHAR*>(buffer.buffer);
        const std::size_t limit = buffer.bufferLength / sizeof(SQLWCHAR);
        std::size_t count = 0;
        while (count < limit && units[count] != 0) {
            ++count;
        }
        return CheckedNarrow<std::int64_t>(count * sizeof(SQLWCHAR));
    }
    if (buffer.cType == SQL_C_CHAR) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer.buffer);
        std::size_t count = 0;
        while (count < buffer.bufferLength && bytes[count] != 0) {
            ++count;
        }
        return CheckedNarrow<std::int64_t>(count);
    }
    // Only character data has a terminator to look for, so a zero-terminated length for another
    // type is an error of the caller.
    throw std::logic_error("Unsupported data type (" + std::to_string(buffer.cType) + ") for SQL_NTS");
}

// The input parameters of a statement as they travel with its execute.
std::vector<BoundValue> CollectInputParameters(const ShmStatementRecord& record)
{
    // Slots are stored at their parameter number, so the loop index is the number that goes with
    // the value. Slots that are not input parameters are passed over.
    std::vector<BoundValue> values;
    for (std::size_t number = 0; number < record.boundParameters.size(); ++number) {
        const BoundParameter& parameter = record.boundParameters[number];
        if (parameter.inputOutputType != SQL_PARAM_INPUT) {
            continue;
        }
        // For example, a 4-byte integer bound without an indicator gets the length 4, while a
        // character buffer gets SQL_NTS and is measured below.
        const BoundBuffer& buffer = parameter.value;
        // Without an indicator variable ODBC reads character data as
        // terminated and every other value as its whole buffer.
        std::int64_t indicator = buffer.indicator != nullptr ? *buffer.indicator
                                 : (buffer.cType == SQL_C_CHAR || buffer.cType == SQL_C_WCHAR)
                                     ? SQL_NTS
                                     : static_cast<std::int64_t>(buffer.bufferLength);
        // SQL_LEN_DATA_AT_EXEC encodes a length n as -100 - n, so 20 bytes promised for later
        // arrive as -120. The comparison therefore catches the whole range from -100 down, and it
        // must come before the test for other negative lengths.
        if (indicator == SQL_DATA_AT_EXEC || indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET) {
            throw std::logic_error("SQLBindParameter: SQL_DATA_AT_EXEC not supported");
        }
        // The marker is replaced by a measured byte count. After these tests the indicator is a
        // length of zero or more, SQL_NULL_DATA or SQL_DEFAULT_PARAM, and the server never has to
        // look for a terminator.
        if (indicator == SQL_NTS) {
            indicator = MeasureTerminated(buffer);
        } else if (indicator < 0 && indicator != SQL_NULL_DATA && indicator != SQL_DEFAULT_PARAM) {
            throw std::logic_error("SQLBindParameter: unsupported length: " + std::to_string(indicator));
        }
        values.push_back(BoundValue{static_cast<std::uint16_t>(number), buffer.cType, buffer.buffer,
                                    buffer.bufferLength, indicator});
    }
    return values;
}

}  // namespace

// Writes a value from a reply into an untyped output buffer, in the width that the value's kind
// gives. For the integer kinds bufferLength is not consulted, so the caller must provide room for
// the integer that the attribute it asked for has. Byte and wide values are checked against
// bufferLength.
void SetVariantOutParam(void* target, std::int64_t bufferLength, const VariantValue& value)
{
    if (target == nullptr) {
        return;
    }
    switch (value.kind) {
        case VariantValue::Int16: {
            // The number travels in a wider type, so it is narrowed with a check and then copied
            // as bytes. The copy writes 2 bytes here and needs no particular alignment of the
            // target.
            const auto number = CheckedNarrow<std::int16_t>(value.number);
            std::memcpy(target, &number, sizeof number);
            return;
        }
        case VariantValue::Int32: {
            const auto number = CheckedNarrow<std::int32_t>(value.number);
            std::memcpy(target, &number, sizeof number);
            return;
        }
        case VariantValue::UInt32: {
            const auto number = CheckedNarrow<std::uint32_t>(value.number);
            std::memcpy(target, &number, sizeof number);
            return;
        }
        case VariantValue::Bytes:
            // A negative capacity is refused: the caller's buffer is of unknown size.
            if (bufferLength < 0 || static_cast<std::uint64_t>(bufferLength) < value.bytes.size()) {
                ThrowPreconditionFailed(ShmBackEndLocation, ShmBackEndByteVariantCheckLine);
            }
            if (!value.bytes.empty()) {
                std::memcpy(target, value.bytes.data(), value.bytes.size());
            }
            return;
        case VariantValue::Wide:
            // The capacity is in bytes for wide text as well: 5 units need 10 bytes, and a
            // capacity of 9 is refused before anything is written.
            if (bufferLength < 0 || static_cast<std::uint64_t>(bufferLength) < value.wide.size() * sizeof(SQLWCHAR)) {
                ThrowPreconditionFailed(ShmBackEndLocation, ShmBackEndWideVariantCheckLine);
            }
            if (!value.wide.empty()) {
                std::memcpy(target, value.wide.data(), value.wide.size() * sizeof(SQLWCHAR));
            }
            return;
        // A kind that has no copy rule throws, so that the caller does not take an output left
        // unwritten for an answer.
        default:
            throw std::logic_error("SetVariantOutParam: unexepcted value type: " + std::to_string(value.kind));
    }
}

// Takes ownership of the factory that starts the servers. Without one, a ProcessFactory is made,
// so passing null picks the default and is no error.
VqOdbcShmBackEnd::VqOdbcShmBackEnd(int architecture, std::unique_ptr<IShmServerFactory> factory)
    : m_architecture(architecture),
      m_client(
          std::make_unique<ShmClient>(architecture, factory ? std::move(factory) : std::make_unique<ProcessFactory>()))
{}

// Defined here, where ShmClient is a complete type, as the unique_ptr needs to destroy it.
VqOdbcShmBackEnd::~VqOdbcShmBackEnd() = default;

// The limit follows from the size of the calling thread's channel, so it should be asked for on
// the thread that will carry the rows.
std::optional<std::uint64_t> VqOdbcShmBackEnd::MaxRowPayload(SQLSMALLINT count) const
{
    return Shm::MaxRowPayload(m_client->ThreadChannelSize(), static_cast<std::uint64_t>(count));
}

namespace {

// One request on the calling thread's channel: `write` adds the arguments,
// `read` decodes the payload while the channel is still held.
template <typename Write, typename Read>
auto Call(ShmClient& client, Opcode opcode, Write&& write, Read&& read)
{
    // The shared pointer keeps the channel alive until `read` has returned. The reply view points
    // into that channel, so `read` must copy whatever it wants to keep.
    const std::shared_ptr<ShmThreadChannel> channel = client.GetRequestChannel();
    // Noted before the call, so that FromWire can mark a handle in this reply with the server that
    // made it.
    t_replySerial = channel->serverSerial;
    BufferView reply = channel->channel.Call(static_cast<std::uint32_t>(opcode), write);
    return read(reply);
}

}  // namespace

// The member form of Call for this object's client. The free helper functions below have no access
// to m_client and are given the client instead.
template <typename Write, typename Read>
auto VqOdbcShmBackEnd::Request(Shm::Opcode opcode, Write&& write, Read&& read)
{
    return Call(*m_client, opcode, std::forward<Write>(write), std::forward<Read>(read));
}

namespace {

auto NoArguments = [](BufferView&) {};
// The replies decoded here begin with the return code as a 16-bit value, so this must be the first
// read of a reply.
auto ReadRc = [](BufferView& reply) { return static_cast<SQLRETURN>(reply.Read<std::int16_t>()); };

// The handle is converted when the writer is made and not when it runs. A handle of an ended
// server thus throws before anything is written to the channel.
auto HandleArgument(VqOdbcHandle handle)
{
    return [wire = WireHandle(handle)](BufferView& view) { view.Write<std::int32_t>(wire); };
}

// The reply of a request that creates a handle: its return code, then the
// new handle.
auto ReadCreatedHandle(VqOdbcHandle* created)
{
    // The handle is stored whatever the return code says. The pointer is captured by value,
    // because the reader runs after this function has returned.
    return [created](BufferView& reply) {
        const auto rc = ReadRc(reply);
        Store(created, FromWire(reply.Read<std::int32_t>()));
        return rc;
    };
}

// The wide and narrow forms of a text travel alike; these pick the form by
// the caller's character type.
std::u16string TextArgument(const SQLWCHAR* text, SQLINTEGER length)
{
    return WideTextArgument(text, length);
}
std::vector<std::uint8_t> TextArgument(const SQLCHAR* text, SQLINTEGER length)
{
    return NarrowTextArgument(text, length);
}
void WriteText(BufferView& view, const std::u16string& text)
{
    view.WriteWideText(text);
}
void WriteText(BufferView& view, const std::vector<std::uint8_t>& text)
{
    view.WriteByteText(text);
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::FreeEnv(VqOdbcHandle environment)
{
    // What an ended server made went with it.
    if (EndedServerOf(environment))
        return SQL_SUCCESS;
    return Request(Opcode::FreeEnv, HandleArgument(environment), ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::FreeConnect(VqOdbcHandle connection)
{
    // WireHandle would throw for such a handle. Reporting success lets a caller's clean-up run to
    // its end after its server has gone.
    if (EndedServerOf(connection))
        return SQL_SUCCESS;
    return Request(Opcode::FreeConnect, HandleArgument(connection), ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::AllocEnv(VqOdbcHandle* environment)
{
    // There is no parent handle to send, so the environment belongs to whichever server serves
    // this thread's channel, and its serial marks the new handle.
    return Request(Opcode::AllocEnv, NoArguments, ReadCreatedHandle(environment));
}

SQLRETURN VqOdbcShmBackEnd::AllocConnect(VqOdbcHandle environment, VqOdbcHandle* connection)
{
    return Request(Opcode::AllocConnect, HandleArgument(environment), ReadCreatedHandle(connection));
}

SQLRETURN VqOdbcShmBackEnd::ConnectW(VqOdbcHandle connection, SQLWCHAR* serverName, SQLWCHAR* userName,
                                     SQLWCHAR* authentication)
{
    const auto wire = WireHandle(connection);
    // ConnectW is given no lengths, so the three texts must be zero-terminated.
    const auto server = WideTextArgument(serverName, SQL_NTS);
    const auto user = WideTextArgument(userName, SQL_NTS);
    auto password = WideTextArgument(authentication, SQL_NTS);
    const SQLRETURN rc = Request(
        Opcode::ConnectW,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.WriteWideText(server);
            view.WriteWideText(user);
            view.WriteWideText(password);
        },
        ReadRc);
    std::fill(password.begin(), password.end(), u'\0');
    return rc;
}

SQLRETURN VqOdbcShmBackEnd::Disconnect(VqOdbcHandle connection)
{
    // Its statements' records are left: their numbers may be a later
    // server's by now.
    if (EndedServerOf(connection))
        return SQL_SUCCESS;
    // The records hold their connection as the server's number, so that number, and not the full
    // handle, is needed for the comparison below.
    const auto wire = WireHandle(connection);
    const SQLRETURN rc = Request(Opcode::Disconnect, HandleArgument(connection), ReadRc);
    // A disconnect that failed leaves the connection and its statements in place, so their records
    // must stay usable.
    if (Succeeded(rc)) {
        std::lock_guard lock(m_client->StatementRecordsMutex());
        // A successful disconnect also frees the connection's statements in ODBC. Their records go
        // with them, or a later statement with the same number could find old bindings.
        std::erase_if(m_client->StatementRecords(), [&](const auto& entry) { return entry.second.connection == wire; });
    }
    return rc;
}

SQLRETURN VqOdbcShmBackEnd::FreeStmt(VqOdbcHandle statement, SQLUSMALLINT option)
{
    if (EndedServerOf(statement))
        return SQL_SUCCESS;
    // Taken before the request, since the number is also the key of the statement's record
    // afterwards.
    const auto wire = WireHandle(statement);
    const SQLRETURN rc = Request(
        Opcode::FreeStmt,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(option);
        },
        ReadRc);
    // Locked only after the round trip, so that other threads can use their records while the
    // server works.
    std::lock_guard lock(m_client->StatementRecordsMutex());
    auto& records = m_client->StatementRecords();
    // The server does not know this statement, so its record describes nothing and is dropped
    // whatever the option was.
    if (rc == SQL_INVALID_HANDLE) {
        records.erase(wire);
        return rc;
    }
    // After any other failure the server has kept its state, and the record must go on matching
    // it.
    if (!Succeeded(rc)) {
        return rc;
    }
    auto it = records.find(wire);
    // A missing record is no error: the server has already done what was asked, and there is
    // nothing to bring into line here.
    if (it == records.end()) {
        return rc;
    }
    // Repeats on the record what the server has just done. Each option touches only its own part:
    // a close, for instance, leaves the bound columns and parameters for the next execute.
    switch (option) {
        // Rows already received but not yet fetched belong to the closed cursor. Left in the
        // cache, they would be handed out as the first rows of the next result.
        case SQL_CLOSE:
            it->second.ClearFetchCache();
            break;
        case SQL_DROP:
            records.erase(it);
            break;
        // The next fetches then write into no column buffer, so the caller may free those buffers
        // after the unbind.
        case SQL_UNBIND:
            it->second.boundColumns.clear();
            break;
        case SQL_RESET_PARAMS:
            it->second.boundParameters.clear();
            break;
        default:
            break;
    }
    return rc;
}

SQLRETURN VqOdbcShmBackEnd::DataSourcesW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* serverName,
                                         SQLSMALLINT serverNameMax, SQLSMALLINT* serverNameLength,
                                         SQLWCHAR* description, SQLSMALLINT descriptionMax,
                                         SQLSMALLINT* descriptionLength)
{
    const auto wire = WireHandle(environment);
    return Request(
        Opcode::DataSourcesW,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(direction);
            // Both capacities count characters, the same unit that CopyWideOutput checks when the
            // reply arrives.
            view.Write<std::uint16_t>(WireCapacity(serverNameMax));
            view.Write<std::uint16_t>(WireCapacity(descriptionMax));
        },
        [&](BufferView& reply) {
            // All fields are read in the order in which the server wrote them, before the code is
            // looked at. Only the copying depends on success.
            const auto rc = ReadRc(reply);
            const auto name = reply.ReadWideText();
            const auto nameLength = reply.Read<std::int16_t>();
            const auto text = reply.ReadWideText();
            const auto textLength = reply.Read<std::int16_t>();
            // At the end of the list the code is SQL_NO_DATA, which does not count as success, so
            // the caller's buffers keep what they held.
            if (Succeeded(rc)) {
                CopyWideOutput(serverName, serverNameMax, name);
                Store(serverNameLength, nameLength);
                CopyWideOutput(description, descriptionMax, text);
                Store(descriptionLength, textLength);
            }
            return rc;
        });
}

SQLRETURN VqOdbcShmBackEnd::AllocStmt(VqOdbcHandle connection, VqOdbcHandle* statement)
{
    // Kept in the new record, so that Disconnect can find the statements of a connection.
    const auto wire = WireHandle(connection);
    // The plain server number is kept apart from the handle because it is the key of the record;
    // the handle for the caller is built from it at the end.
    std::int32_t created = 0;
    const SQLRETURN rc = Request(Opcode::AllocStmt, HandleArgument(connection), [&](BufferView& reply) {
        const auto code = ReadRc(reply);
        created = reply.Read<std::int32_t>();
        return code;
    });
    {
        // The record is in place before the caller receives the handle, so that the first bind or
        // execute finds it.
        std::lock_guard lock(m_client->StatementRecordsMutex());
        ShmStatementRecord record;
        record.connection = wire;
        // A record left by an ended server's statement of the same number
        // is no record of this one.
        m_client->StatementRecords().insert_or_assign(created, std::move(record));
    }
    // The channel has been released by now, but the serial noted for this thread is still that of
    // the request above, as no other request has run in between.
    Store(statement, FromWire(created));
    return rc;
}

// Delivers one row. The server sends rows in batches, so most of the work is reading the next row
// from the batch at hand; a request is made only when none is left.
SQLRETURN VqOdbcShmBackEnd::Fetch(VqOdbcHandle statement)
{
    const auto wire = WireHandle(statement);
    // Held across the round trip: fetches of all threads are serialised.
    std::lock_guard lock(m_client->StatementRecordsMutex());
    ShmStatementRecord& record = FindRecord(*m_client, wire);
    // An exhausted cache is cleared before the request, so that nothing of the old batch is left
    // if the request throws.
    if (record.FetchCacheEmpty()) {
        record.ClearFetchCache();
        try {
            // The rows are read from the reply where it lies, until another
            // request needs the channel.
            const std::shared_ptr<ShmThreadChannel> channel = m_client->GetThreadChannel();
            // The call below reuses the channel's memory, where rows of another statement may
            // still lie unread. They must be released first, and the records mutex that this
            // requires is already held.
            m_client->ReleaseResidentRowsLocked(*channel);
            const BufferView reply =
                channel->channel.Call(static_cast<std::uint32_t>(Opcode::FetchBatch), HandleArgument(statement));
            // The record takes the channel together with the reply, because its rows are read from
            // the channel's memory.
            record.TakeFetchReply(channel, reply);
            // Notes whose rows lie in the channel, for the next request that needs its memory.
            channel->residentStatement = wire;
        } catch (const SharedMemoryBufferClient::SendCanceledException&) {
            // After a cancelled send this thread gives up its channel, so that a later request
            // does not meet the remains of this one.
            m_client->DropThreadChannel();
            throw;
        }
    }
    // The view covers only the unread part: with 1000 bytes in the batch and a position of 240, it
    // spans the last 760.
    BufferView cache(record.fetchData + record.fetchPosition, record.fetchSize - record.fetchPosition);
    try {
        // A row in the batch is its own return code followed by its column values, so the caller
        // gets the code that the server's fetch had for that very row.
        const auto rc = static_cast<SQLRETURN>(cache.Read<std::int16_t>());
        // The values go to the columns bound now, which need not be those bound when the batch was
        // requested.
        ApplyBoundValueBlock(cache, record.boundColumns);
        // The position comes from what the view has left, whatever the size of the row: in a batch
        // of 1000 bytes with 520 left, the next row starts at 480.
        record.fetchPosition = record.fetchSize - cache.Remaining();
        // A code that is no success, such as the end of the rows, must be the last thing in a
        // batch. Further bytes after it mean that the batch was not read as it was written.
        if (!Succeeded(rc) && !cache.Empty()) {
            record.ClearFetchCache();
            ThrowPreconditionFailed(ShmBackEndLocation, ShmBackEndFetchRecordCheckLine);
        }
        // Cleared as soon as the last row is out, so that the record does not hold on to the
        // channel's memory between fetches.
        if (record.FetchCacheEmpty()) {
            record.ClearFetchCache();
        }
        return rc;
    } catch (...) {
        // A malformed batch is never read again.
        record.ClearFetchCache();
        throw;
    }
}

SQLRETURN VqOdbcShmBackEnd::RowCount(VqOdbcHandle statement, SQLLEN* rowCount)
{
    return Request(Opcode::RowCount, HandleArgument(statement), [&](BufferView& reply) {
        const auto rc = ReadRc(reply);
        const auto count = reply.Read<std::int64_t>();
        // On failure the caller's count keeps its old value.
        if (Succeeded(rc)) {
            Store<SQLLEN>(rowCount, count);
        }
        return rc;
    });
}

SQLRETURN VqOdbcShmBackEnd::MoreResults(VqOdbcHandle statement)
{
    return Request(Opcode::MoreResults, HandleArgument(statement), ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::Cancel(VqOdbcHandle statement)
{
    return Request(Opcode::Cancel, HandleArgument(statement), ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::NumResultCols(VqOdbcHandle statement, SQLSMALLINT* columnCount)
{
    return Request(Opcode::NumResultCols, HandleArgument(statement), [&](BufferView& reply) {
        const auto rc = ReadRc(reply);
        // Unlike the row count, the number of columns is stored whatever the return code is.
        Store(columnCount, reply.Read<std::int16_t>());
        return rc;
    });
}

namespace {

// The options and attributes set through this class travel as unsigned 32-bit values. The number
// is not checked here, so each caller narrows its own value first.
VariantValue UnsignedSetting(std::int64_t number)
{
    VariantValue value;
    value.kind = VariantValue::UInt32;
    value.number = number;
    return value;
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::SetConnectOptionW(VqOdbcHandle connection, SQLUSMALLINT option, SQLULEN value)
{
    // An option that is not carried over is refused loudly, so that a caller does not believe it
    // to be in effect.
    if (option != SQL_LOGIN_TIMEOUT) {
        throw std::runtime_error("SQLSetConnectOption: unsupported option: " + std::to_string(option));
    }
    const auto wire = WireHandle(connection);
    const auto setting = UnsignedSetting(CheckedNarrow<std::int64_t>(value));
    return Request(
        Opcode::SetConnectOptionW,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(option);
            view.WriteVariant(setting);
        },
        ReadRc);
}

namespace {

template <typename Char>
SQLRETURN ReadDiagnosticReply(BufferView& reply, void* sqlState, SQLINTEGER* nativeError, Char* message,
                              SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    // The fields follow in a fixed order: code, state, native error, message, length. They are
    // read and stored whatever the code is.
    const auto rc = static_cast<SQLRETURN>(reply.Read<std::int16_t>());
    // The caller's character type decides the layout. A state of five characters and its
    // terminator takes 12 bytes as wide text and 6 as narrow text.
    if constexpr (sizeof(Char) == sizeof(SQLWCHAR)) {
        CopySqlState(sqlState, reply, 12);
        Store(nativeError, reply.Read<std::int32_t>());
        const auto text = reply.ReadWideText();
        const auto length = reply.Read<std::int16_t>();
        CopyWideOutput(message, messageMax, text);
        Store(messageLength, length);
    } else {
        CopySqlState(sqlState, reply, 6);
        Store(nativeError, reply.Read<std::int32_t>());
        const auto text = reply.ReadByteText();
        const auto length = reply.Read<std::int16_t>();
        CopyNarrowOutput(message, messageMax, text);
        Store(messageLength, length);
    }
    return rc;
}

}  // namespace

namespace {

template <typename Char>
SQLRETURN ErrorRequest(ShmClient& client, Opcode opcode, VqOdbcHandle environment, VqOdbcHandle connection,
                       VqOdbcHandle statement, Char* sqlState, SQLINTEGER* nativeError, Char* message,
                       SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    // An ended server's handles have nothing more to say.
    if (EndedServerOf(environment) || EndedServerOf(connection) || EndedServerOf(statement))
        return SQL_NO_DATA;
    // A caller may ask about fewer than three handles and pass zero for the rest, which then
    // travel as absent.
    const auto env = OptionalWireHandle(environment);
    const auto dbc = OptionalWireHandle(connection);
    const auto stmt = OptionalWireHandle(statement);
    return Call(
        client, opcode,
        [&](BufferView& view) {
            // The server tells the three handles apart only by their place, so the order is
            // environment, connection, statement.
            view.WriteOptional(env);
            view.WriteOptional(dbc);
            view.WriteOptional(stmt);
            view.Write<std::uint16_t>(WireCapacity(messageMax));
        },
        [&](BufferView& reply) {
            return ReadDiagnosticReply(reply, sqlState, nativeError, message, messageMax, messageLength);
        });
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::ErrorW(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement,
                                   SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                   SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    return ErrorRequest(*m_client, Opcode::ErrorW, environment, connection, statement, sqlState, nativeError, message,
                        messageMax, messageLength);
}

// Differs from ErrorW only in the opcode and in the character type, which picks the narrow layout
// of the reply.
SQLRETURN VqOdbcShmBackEnd::ErrorA(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement,
                                   SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT messageMax,
                                   SQLSMALLINT* messageLength)
{
    return ErrorRequest(*m_client, Opcode::ErrorA, environment, connection, statement, sqlState, nativeError, message,
                        messageMax, messageLength);
}

namespace {

template <typename WriteText>
SQLRETURN ExecuteWithParameters(ShmClient& client, Opcode opcode, std::int32_t statement, WriteText&& writeText)
{
    // Held to the end of the function, because the output values are read straight from the reply
    // in this channel. No handle is created here, so the serial of the server is not noted.
    const std::shared_ptr<ShmThreadChannel> channel = client.GetRequestChannel();
    // The parameter values are read under the records mutex, but the round
    // trip runs without it.
    BufferView reply = channel->channel.Call(static_cast<std::uint32_t>(opcode), [&](BufferView& view) {
        // Input values are read at this moment and not when they were bound, as ODBC requires: a
        // caller may bind once and change its buffer before each execute.
        std::lock_guard lock(client.StatementRecordsMutex());
        const std::vector<BoundValue> inputs = CollectInputParameters(FindRecord(client, statement));
        view.Write<std::int32_t>(statement);
        writeText(view);
        WriteBoundValueBlock(view, inputs);
    });
    const auto rc = static_cast<SQLRETURN>(reply.Read<std::int16_t>());
    std::lock_guard lock(client.StatementRecordsMutex());
    // The record is looked up again because the mutex was free during the round trip. Another
    // thread may have dropped the statement meanwhile, and an older reference would then point to
    // nothing; in that case this lookup throws.
    ShmStatementRecord& record = FindRecord(client, statement);
    std::vector<BoundBuffer> targets;
    targets.reserve(record.boundParameters.size());
    // All slots are copied, those of input parameters too, so that the position in the list stays
    // equal to the parameter number.
    for (const auto& parameter : record.boundParameters) {
        targets.push_back(parameter.value);
    }
    ApplyBoundValueBlock(reply, targets);
    return rc;
}

template <typename Char>
SQLRETURN ExecDirectRequest(ShmClient& client, Opcode opcode, VqOdbcHandle statement, Char* text, SQLINTEGER textLength)
{
    const auto wire = WireHandle(statement);
    // The text is converted before a channel is asked for, so that the channel is held only for
    // the exchange itself.
    const auto sql = TextArgument(text, textLength);
    return ExecuteWithParameters(client, opcode, wire, [&](BufferView& view) { WriteText(view, sql); });
}

// The slot of a column or parameter number, grown to reach it.
template <typename Slot>
Slot& NumberedSlot(std::vector<Slot>& slots, SQLUSMALLINT number)
{
    // Slot n lies at index n: binding number 3 in an empty list grows it to 4 slots, with 0 to 2
    // left at their defaults. The list never shrinks here, so earlier bindings are kept.
    if (slots.size() < static_cast<std::size_t>(number) + 1) {
        slots.resize(static_cast<std::size_t>(number) + 1);
    }
    return slots[number];
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::ExecDirectA(VqOdbcHandle statement, SQLCHAR* text, SQLINTEGER textLength)
{
    return ExecDirectRequest(*m_client, Opcode::ExecDirectA, statement, text, textLength);
}

SQLRETURN VqOdbcShmBackEnd::ExecDirectW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    return ExecDirectRequest(*m_client, Opcode::ExecDirectW, statement, text, textLength);
}

SQLRETURN VqOdbcShmBackEnd::BindCol(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType,
                                    SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    const auto wire = WireHandle(statement);
    // Made before the record is touched, so that a length that cannot be sent throws and leaves
    // the old binding as it was.
    const BindingInfo binding = WireBinding(columnNumber, bufferLength, targetType);
    {
        // The lock covers only the change of the record and is released before the round trip.
        // Binding a column again simply replaces its slot.
        std::lock_guard lock(m_client->StatementRecordsMutex());
        ShmStatementRecord& record = FindRecord(*m_client, wire);
        BoundBuffer& slot = NumberedSlot(record.boundColumns, columnNumber);
        slot = RecordedBuffer(targetType, targetValue, bufferLength, indicator);
    }
    return Request(
        Opcode::BindCol,
        [&](BufferView& view) {
            // The server learns the number, type and length of the column. The address stays in
            // the record, where Fetch uses it to deliver the values.
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(columnNumber);
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(targetType));
            binding.Write(view);
        },
        ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::BindParameter(VqOdbcHandle statement, SQLUSMALLINT parameterNumber,
                                          SQLSMALLINT inputOutputType, SQLSMALLINT valueType, SQLSMALLINT parameterType,
                                          SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER parameterValue,
                                          SQLLEN bufferLength, SQLLEN* indicator)
{
    // A parameter used in both directions is refused, because only slots marked as pure input have
    // their values sent at execute.
    if (inputOutputType != SQL_PARAM_INPUT && inputOutputType != SQL_PARAM_OUTPUT) {
        throw std::logic_error("Unsupported parameter type for SQLBindParameter: " + std::to_string(inputOutputType));
    }
    const auto wire = WireHandle(statement);
    const BindingInfo binding = WireBinding(parameterNumber, bufferLength, valueType);
    {
        std::lock_guard lock(m_client->StatementRecordsMutex());
        ShmStatementRecord& record = FindRecord(*m_client, wire);
        BoundParameter& slot = NumberedSlot(record.boundParameters, parameterNumber);
        // The direction is stored with the buffer, since it decides at execute whether the value
        // is sent.
        slot = BoundParameter{inputOutputType, RecordedBuffer(valueType, parameterValue, bufferLength, indicator)};
    }
    return Request(
        Opcode::BindParameter,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(parameterNumber);
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(inputOutputType));
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(valueType));
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(parameterType));
            // The size of SQLULEN depends on the platform, so the wire uses a fixed 64 bits.
            view.Write<std::uint64_t>(columnSize);
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(decimalDigits));
            binding.Write(view);
        },
        ReadRc);
}

namespace {

// Makes the reader for replies that carry one value of varying kind and its length. GetInfo passes
// true for onSuccessOnly and leaves the outputs alone on failure; the diagnostic fields pass false
// and store what arrives with any code.
auto ReadValueReply(void* value, std::int64_t bufferLength, SQLSMALLINT* stringLength, bool onSuccessOnly)
{
    // Everything is captured by value, since the reader is used after this function's parameters
    // are gone.
    return [=](BufferView& reply) {
        const auto rc = static_cast<SQLRETURN>(reply.Read<std::int16_t>());
        const VariantValue received = reply.ReadVariant();
        const auto length = reply.Read<std::int16_t>();
        if (!onSuccessOnly || Succeeded(rc)) {
            SetVariantOutParam(value, bufferLength, received);
            Store(stringLength, length);
        }
        return rc;
    };
}

SQLRETURN GetInfoRequest(ShmClient& client, Opcode opcode, VqOdbcHandle connection, SQLUSMALLINT infoType,
                         SQLPOINTER infoValue, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    // The narrow and the wide request have the same arguments. The kind of the value in the reply
    // decides how it is copied, so no character type is needed here.
    const auto wire = WireHandle(connection);
    return Call(
        client, opcode,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(infoType);
            view.Write<std::uint16_t>(WireCapacity(bufferLength));
        },
        ReadValueReply(infoValue, bufferLength, stringLength, true));
}

// A catalog request: the statement, then four texts (pattern arguments).
template <typename Char>
SQLRETURN CatalogRequest(ShmClient& client, Opcode opcode, VqOdbcHandle statement, Char* first, SQLSMALLINT firstLength,
                         Char* second, SQLSMALLINT secondLength, Char* third, SQLSMALLINT thirdLength, Char* fourth,
                         SQLSMALLINT fourthLength)
{
    using Text = decltype(TextArgument(first, firstLength));
    const auto wire = WireHandle(statement);
    // The four texts are converted before the request is made, into the wide or the narrow form by
    // the caller's character type.
    const Text texts[] = {TextArgument(first, firstLength), TextArgument(second, secondLength),
                          TextArgument(third, thirdLength), TextArgument(fourth, fourthLength)};
    return Call(
        client, opcode,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            // The texts carry no names, so their order alone tells the server which is which: for
            // ColumnsW catalog, schema, table and column.
            for (const auto& text : texts) {
                WriteText(view, text);
            }
        },
        ReadRc);
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::GetInfoA(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                                     SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    return GetInfoRequest(*m_client, Opcode::GetInfoA, connection, infoType, infoValue, bufferLength, stringLength);
}

SQLRETURN VqOdbcShmBackEnd::GetInfoW(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                                     SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    return GetInfoRequest(*m_client, Opcode::GetInfoW, connection, infoType, infoValue, bufferLength, stringLength);
}

SQLRETURN VqOdbcShmBackEnd::ColumnsW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                     SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                     SQLSMALLINT tableLength, SQLWCHAR* columnName, SQLSMALLINT columnLength)
{
    return CatalogRequest(*m_client, Opcode::ColumnsW, statement, catalogName, catalogLength, schemaName, schemaLength,
                          tableName, tableLength, columnName, columnLength);
}

SQLRETURN VqOdbcShmBackEnd::ColumnsA(VqOdbcHandle statement, SQLCHAR* catalogName, SQLSMALLINT catalogLength,
                                     SQLCHAR* schemaName, SQLSMALLINT schemaLength, SQLCHAR* tableName,
                                     SQLSMALLINT tableLength, SQLCHAR* columnName, SQLSMALLINT columnLength)
{
    return CatalogRequest(*m_client, Opcode::ColumnsA, statement, catalogName, catalogLength, schemaName, schemaLength,
                          tableName, tableLength, columnName, columnLength);
}

SQLRETURN VqOdbcShmBackEnd::DescribeParam(VqOdbcHandle statement, SQLUSMALLINT parameterNumber, SQLSMALLINT* dataType,
                                          SQLULEN* parameterSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    const auto wire = WireHandle(statement);
    return Request(
        Opcode::DescribeParam,
        [&](BufferView& view) {
            // As the reply arrives, all four descriptions are stored whatever the return code is;
            // a null pointer skips its own value only.
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(parameterNumber);
        },
        [&](BufferView& reply) {
            const auto rc = ReadRc(reply);
            Store(dataType, reply.Read<std::int16_t>());
            Store<SQLULEN>(parameterSize, reply.Read<std::uint64_t>());
            Store(decimalDigits, reply.Read<std::int16_t>());
            Store(nullable, reply.Read<std::int16_t>());
            return rc;
        });
}

// Sends the text alone. The values of input parameters are collected in ExecuteWithParameters and
// take no part here.
SQLRETURN VqOdbcShmBackEnd::PrepareW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    const auto wire = WireHandle(statement);
    const auto sql = WideTextArgument(text, textLength);
    return Request(
        Opcode::PrepareW,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.WriteWideText(sql);
        },
        ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::ColAttributesW(VqOdbcHandle statement, SQLUSMALLINT columnNumber,
                                           SQLUSMALLINT fieldIdentifier, SQLPOINTER characterAttribute,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                           SQLLEN* numericAttribute)
{
    const auto wire = WireHandle(statement);
    // The caller gives bytes, while the wire and CopyWideOutput count characters: 40 bytes are 20
    // characters, and of 41 the odd byte is left unused.
    const auto characters = CheckedNarrow<std::int16_t>(static_cast<std::uint32_t>(bufferLength / 2));
    return Request(
        Opcode::ColAttributesW,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(columnNumber);
            view.Write<std::uint16_t>(fieldIdentifier);
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(characters));
        },
        [&](BufferView& reply) {
            const auto rc = ReadRc(reply);
            const auto text = reply.ReadWideText();
            const auto length = reply.Read<std::int16_t>();
            const auto number = reply.Read<std::int64_t>();
            // A caller that wants only the number passes null for the text, which is then skipped
            // without a check of its capacity.
            CopyWideOutput(static_cast<SQLWCHAR*>(characterAttribute), characters, text);
            Store(stringLength, length);
            Store<SQLLEN>(numericAttribute, number);
            return rc;
        });
}

namespace {

template <typename Char>
auto ReadDescribeColReply(Char* columnName, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                          SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return [=](BufferView& reply) {
        const auto rc = static_cast<SQLRETURN>(reply.Read<std::int16_t>());
        if constexpr (sizeof(Char) == sizeof(SQLWCHAR)) {
            CopyWideOutput(columnName, bufferLength, reply.ReadWideText());
        } else {
            CopyNarrowOutput(columnName, bufferLength, reply.ReadByteText());
        }
        // Each read is evaluated even when its target is null, so the position always moves on.
        // The order of these lines is the order of the fields on the wire and must not change.
        Store(nameLength, reply.Read<std::int16_t>());
        Store(dataType, reply.Read<std::int16_t>());
        Store<SQLULEN>(columnSize, reply.Read<std::uint64_t>());
        Store(decimalDigits, reply.Read<std::int16_t>());
        Store(nullable, reply.Read<std::int16_t>());
        return rc;
    };
}

template <typename Char>
SQLRETURN DescribeColRequest(ShmClient& client, Opcode opcode, VqOdbcHandle statement, SQLUSMALLINT columnNumber,
                             Char* columnName, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                             SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    const auto wire = WireHandle(statement);
    return Call(
        client, opcode,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(columnNumber);
            // The capacity is sent so that the server knows how much of the name the caller can
            // take; the reply is still checked against it when it is copied.
            view.Write<std::uint16_t>(WireCapacity(bufferLength));
        },
        ReadDescribeColReply(columnName, bufferLength, nameLength, dataType, columnSize, decimalDigits, nullable));
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::DescribeColA(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLCHAR* columnName,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                         SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return DescribeColRequest(*m_client, Opcode::DescribeColA, statement, columnNumber, columnName, bufferLength,
                              nameLength, dataType, columnSize, decimalDigits, nullable);
}

SQLRETURN VqOdbcShmBackEnd::DescribeColW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLWCHAR* columnName,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                         SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return DescribeColRequest(*m_client, Opcode::DescribeColW, statement, columnNumber, columnName, bufferLength,
                              nameLength, dataType, columnSize, decimalDigits, nullable);
}

// Shares the catalog request with ColumnsW, but its fourth text is the table type and not a column
// name.
SQLRETURN VqOdbcShmBackEnd::TablesW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                    SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                    SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength)
{
    return CatalogRequest(*m_client, Opcode::TablesW, statement, catalogName, catalogLength, schemaName, schemaLength,
                          tableName, tableLength, tableType, tableTypeLength);
}

namespace {

// Writes the part that both kinds of diagnostic request begin with: which kind of handle, the
// handle and the record number. The request's own arguments follow it.
auto DiagnosticTarget(SQLSMALLINT handleType, std::int32_t handle, SQLSMALLINT recordNumber)
{
    return [=](BufferView& view) {
        view.Write<std::uint16_t>(static_cast<std::uint16_t>(handleType));
        view.Write<std::int32_t>(handle);
        view.Write<std::uint16_t>(static_cast<std::uint16_t>(recordNumber));
    };
}

template <typename Char>
SQLRETURN GetDiagRecRequest(ShmClient& client, Opcode opcode, SQLSMALLINT handleType, VqOdbcHandle handle,
                            SQLSMALLINT recordNumber, Char* sqlState, SQLINTEGER* nativeError, Char* message,
                            SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    // This must come before WireHandle, which would throw. SQL_NO_DATA is also what ends a
    // caller's loop over the records, so asking about a lost handle finishes normally.
    if (EndedServerOf(handle))
        return SQL_NO_DATA;
    const auto target = DiagnosticTarget(handleType, WireHandle(handle), recordNumber);
    return Call(
        client, opcode,
        [&](BufferView& view) {
            target(view);
            view.Write<std::uint16_t>(WireCapacity(messageMax));
        },
        [&](BufferView& reply) {
            return ReadDiagnosticReply(reply, sqlState, nativeError, message, messageMax, messageLength);
        });
}

SQLRETURN GetDiagFieldRequest(ShmClient& client, Opcode opcode, SQLSMALLINT handleType, VqOdbcHandle handle,
                              SQLSMALLINT recordNumber, SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo,
                              SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    if (EndedServerOf(handle))
        return SQL_NO_DATA;
    // An environment, a connection and a statement may have the same number, so the handle type is
    // sent with it.
    const auto target = DiagnosticTarget(handleType, WireHandle(handle), recordNumber);
    return Call(
        client, opcode,
        [&](BufferView& view) {
            target(view);
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(diagIdentifier));
            view.Write<std::uint16_t>(WireCapacity(bufferLength));
        },
        ReadValueReply(diagInfo, bufferLength, stringLength, false));
}

// The arguments of a request that sets an attribute of a handle.
auto AttributeSetting(std::int32_t handle, SQLINTEGER attribute, const VariantValue& setting, SQLINTEGER stringLength)
{
    // The setting is captured by reference and the rest by value. Both callers keep the setting in
    // a local variable until their request has returned, and a new caller must do the same.
    return [=, &setting](BufferView& view) {
        view.Write<std::int32_t>(handle);
        view.Write<std::int32_t>(attribute);
        view.WriteVariant(setting);
        view.Write<std::int32_t>(stringLength);
    };
}

}  // namespace

SQLRETURN VqOdbcShmBackEnd::GetDiagRecW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                        SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                        SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    return GetDiagRecRequest(*m_client, Opcode::GetDiagRecW, handleType, handle, recordNumber, sqlState, nativeError,
                             message, messageMax, messageLength);
}

SQLRETURN VqOdbcShmBackEnd::GetDiagRecA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                        SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message,
                                        SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    return GetDiagRecRequest(*m_client, Opcode::GetDiagRecA, handleType, handle, recordNumber, sqlState, nativeError,
                             message, messageMax, messageLength);
}

SQLRETURN VqOdbcShmBackEnd::GetDiagFieldW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                          SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                          SQLSMALLINT* stringLength)
{
    return GetDiagFieldRequest(*m_client, Opcode::GetDiagFieldW, handleType, handle, recordNumber, diagIdentifier,
                               diagInfo, bufferLength, stringLength);
}

SQLRETURN VqOdbcShmBackEnd::GetDiagFieldA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                          SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                          SQLSMALLINT* stringLength)
{
    return GetDiagFieldRequest(*m_client, Opcode::GetDiagFieldA, handleType, handle, recordNumber, diagIdentifier,
                               diagInfo, bufferLength, stringLength);
}

SQLRETURN VqOdbcShmBackEnd::SetStmtAttrW(VqOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength)
{
    // Refused before the handle is looked at, so that an attribute that would not take effect is
    // reported to the caller.
    if (attribute != SQL_ATTR_METADATA_ID) {
        throw std::runtime_error("SQLSetStmtAttr: unsupported attribute: " + std::to_string(attribute));
    }
    const auto wire = WireHandle(statement);
    // ODBC passes an integer attribute in the pointer argument itself. The pointer's value is the
    // number and is never followed.
    const auto setting = UnsignedSetting(CheckedNarrow<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value)));
    return Request(Opcode::SetStmtAttrW, AttributeSetting(wire, attribute, setting, stringLength), ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::DriversW(VqOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*,
                                     SQLSMALLINT, SQLSMALLINT*)
{
    // No driver is listed and no request is made; the answer ends a caller's enumeration at its
    // first step.
    return SQL_NO_DATA;
}

int VqOdbcShmBackEnd::ConfigDataSourceW(void*, std::uint16_t, const SQLWCHAR*, const SQLWCHAR*)
{
    // Zero is the installer's FALSE: no data source is configured through this back end, and
    // InstallerErrorW has no record to explain it.
    return 0;
}

SQLRETURN VqOdbcShmBackEnd::InstallerErrorW(std::uint16_t, std::uint32_t*, SQLWCHAR*, std::uint16_t, std::uint16_t*)
{
    return SQL_NO_DATA;
}

SQLRETURN VqOdbcShmBackEnd::EndTran(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT completionType)
{
    const auto wire = WireHandle(handle);
    return Request(
        Opcode::EndTran,
        [&](BufferView& view) {
            // The transaction may be ended for a connection or for a whole environment, so the
            // type goes ahead of the number.
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(handleType));
            view.Write<std::int32_t>(wire);
            view.Write<std::uint16_t>(static_cast<std::uint16_t>(completionType));
        },
        ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::GetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                            SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // The connection of a server that has ended is lost.
    if (attribute == SQL_ATTR_CONNECTION_DEAD && value != nullptr && EndedServerOf(connection)) {
        *static_cast<SQLUINTEGER*>(value) = SQL_CD_TRUE;
        // Answered on this side without a request. The length is that of the 4-byte value just
        // written.
        Store(stringLength, static_cast<SQLINTEGER>(sizeof(SQLUINTEGER)));
        return SQL_SUCCESS;
    }
    // For any other attribute, the connection of an ended server throws here; only the question
    // whether it is dead has an answer without its server.
    const auto wire = WireHandle(connection);
    return Request(
        Opcode::GetConnectAttrW,
        [&](BufferView& view) {
            view.Write<std::int32_t>(wire);
            view.Write<std::int32_t>(attribute);
            view.Write<std::int32_t>(bufferLength);
        },
        [&](BufferView& reply) {
            const auto rc = ReadRc(reply);
            const VariantValue received = reply.ReadVariant();
            const auto length = reply.Read<std::int32_t>();
            if (Succeeded(rc)) {
                // For text the buffer length limits the copy; the number of an integer attribute
                // is written in its own width.
                SetVariantOutParam(value, bufferLength, received);
                Store(stringLength, length);
            }
            return rc;
        });
}

SQLRETURN VqOdbcShmBackEnd::SetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                            SQLINTEGER stringLength)
{
    // Only the commit mode can be set. Anything else throws before a request is made, and the
    // connection stays as it was.
    if (attribute != SQL_ATTR_AUTOCOMMIT) {
        throw std::runtime_error("SQLSetConnectAttr: unsupported attribute: " + std::to_string(attribute));
    }
    const auto wire = WireHandle(connection);
    // The mode is in the pointer itself: SQL_AUTOCOMMIT_OFF arrives as a null pointer and is sent
    // as the number 0, so null is a valid value here.
    const auto setting = UnsignedSetting(CheckedNarrow<std::int32_t>(reinterpret_cast<std::intptr_t>(value)));
    return Request(Opcode::SetConnectAttrW, AttributeSetting(wire, attribute, setting, stringLength), ReadRc);
}

SQLRETURN VqOdbcShmBackEnd::NumParams(VqOdbcHandle, SQLSMALLINT*)
{
    // Answered without a request, and the caller's count is not written.
    return SQL_ERROR;
}

}  // namespace Orvalin

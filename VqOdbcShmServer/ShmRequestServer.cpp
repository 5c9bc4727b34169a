/*
 * Answers ODBC requests that arrive in a shared buffer and writes each reply over its request.
 * Serve unpacks the frame, Dispatch reads the arguments, calls m_backEnd and writes the result,
 * and an exception becomes an error reply. The client holds numbers, which m_handles maps to real
 * handles. Bound buffers and the state of batched fetching live in Statement records. m_mutex
 * guards both maps and each record has its own mutex; where both are needed, the record's is taken
 * first. Serve returns the number of a fetched statement, for which ReadAhead can prepare the next
 * batch.
 */
#include "VqOdbcShmServer/ShmRequestServer.h"

#include "OdbcBridgeCommonLib/CheckedNarrow.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcBridgeCommonLib/ShmProtocol.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace Orvalin::Shm {

namespace {

// The most a single output buffer of a request may ask the server to
// allocate; anything larger is a faulty request, not a real value.
constexpr std::size_t MaxOutputBuffer = ThreadChannelSize;

// Output text buffers start filled with this, so that a text the driver
// never wrote travels as nothing and leaves the caller's buffer alone, as it
// would without the channel.
constexpr std::uint8_t Untouched = 0xFF;

// A text the driver wrote into a buffer, as it travels: up to and including
// its terminator, never beyond the buffer; nothing when the driver wrote no
// text (a written text always ends within the buffer).
template <typename Char>
std::size_t WrittenUnits(const Char* buffer, std::size_t capacity)
{
    // With the units 'a', 'b', 0 and a capacity of 4 the result is 3. An empty text gives 1 for
    // its terminator, so it differs from the 0 of a text that was never written.
    for (std::size_t i = 0; i < capacity; ++i) {
        if (buffer[i] == 0) {
            return i + 1;
        }
    }
    return 0;
}

template <typename Char>
std::vector<Char> TextBuffer(std::size_t capacity)
{
    // The extra unit keeps the vector from being empty at capacity 0, so the driver still gets a
    // real address.
    std::vector<Char> buffer(capacity + 1u);
    // memset fills bytes, which makes each wide unit 0xFFFF. No unit is zero, so WrittenUnits
    // finds no terminator in a buffer the driver left alone.
    std::memset(buffer.data(), Untouched, buffer.size() * sizeof(Char));
    return buffer;
}

std::u16string WrittenWide(const std::vector<SQLWCHAR>& buffer, std::size_t capacity)
{
    // The search is held to the caller's capacity and not to the buffer's size, which is one unit
    // larger.
    const std::size_t count = WrittenUnits(buffer.data(), capacity);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), count);
}

std::vector<std::uint8_t> WrittenBytes(const std::vector<SQLCHAR>& buffer, std::size_t capacity)
{
    const std::size_t count = WrittenUnits(buffer.data(), capacity);
    return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

// A text argument as the back end takes it: null for an absent text, else
// the units without the terminator that the wire carries.
struct WideArgument {
    // Empty means an absent text. An empty text still carries its terminator, so it has size 1, a
    // real pointer and length 0, and the back end can tell the two apart.
    std::u16string units;
    SQLWCHAR* Pointer() { return units.empty() ? nullptr : reinterpret_cast<SQLWCHAR*>(units.data()); }
    // The terminator is not counted: "ab" travels as three units and has length 2.
    SQLINTEGER Length() const { return units.empty() ? 0 : CheckedNarrow<SQLINTEGER>(units.size() - 1); }
};

// The byte form of WideArgument, with the same difference between an absent and an empty text.
struct NarrowArgument {
    std::vector<std::uint8_t> bytes;
    SQLCHAR* Pointer() { return bytes.empty() ? nullptr : bytes.data(); }
    SQLINTEGER Length() const { return bytes.empty() ? 0 : CheckedNarrow<SQLINTEGER>(bytes.size() - 1); }
};

// Says how an output buffer of the driver is to be read. It settles the initial fill, the length
// passed to the driver and the kind of variant in the reply.
enum class ValueShape { Int16, Int32, UInt32, SqlLen, Text };

// ODBC gives the caller no type along with an information value, so the server must know it
// beforehand. A text or 16-bit type that is not listed is read as a 32-bit number, so a new one
// needs its case label here.
ValueShape InfoShape(SQLUSMALLINT infoType)
{
    switch (infoType) {
        case SQL_ACCESSIBLE_PROCEDURES:
        case SQL_ACCESSIBLE_TABLES:
        case SQL_CATALOG_NAME:
        case SQL_CATALOG_NAME_SEPARATOR:
        case SQL_CATALOG_TERM:
        case SQL_COLLATION_SEQ:
        case SQL_COLUMN_ALIAS:
        case SQL_DATA_SOURCE_NAME:
        case SQL_DATA_SOURCE_READ_ONLY:
        case SQL_DATABASE_NAME:
        case SQL_DBMS_NAME:
        case SQL_DBMS_VER:
        case SQL_DESCRIBE_PARAMETER:
        case SQL_DM_VER:
        case SQL_DRIVER_NAME:
        case SQL_DRIVER_ODBC_VER:
        case SQL_DRIVER_VER:
        case SQL_EXPRESSIONS_IN_ORDERBY:
        case SQL_IDENTIFIER_QUOTE_CHAR:
        case SQL_INTEGRITY:
        case SQL_KEYWORDS:
        case SQL_LIKE_ESCAPE_CLAUSE:
        case SQL_MAX_ROW_SIZE_INCLUDES_LONG:
        case SQL_MULT_RESULT_SETS:
        case SQL_MULTIPLE_ACTIVE_TXN:
        case SQL_NEED_LONG_DATA_LEN:
        case SQL_ODBC_VER:
        case SQL_ORDER_BY_COLUMNS_IN_SELECT:
        case SQL_OUTER_JOINS:
        case SQL_PROCEDURE_TERM:
        case SQL_PROCEDURES:
        case SQL_ROW_UPDATES:
        case SQL_SCHEMA_TERM:
        case SQL_SEARCH_PATTERN_ESCAPE:
        case SQL_SERVER_NAME:
        case SQL_SPECIAL_CHARACTERS:
        case SQL_TABLE_TERM:
        case SQL_USER_NAME:
        case SQL_XOPEN_CLI_YEAR:
            return ValueShape::Text;
        case SQL_ACTIVE_ENVIRONMENTS:
        case SQL_CATALOG_LOCATION:
        case SQL_CONCAT_NULL_BEHAVIOR:
        case SQL_CORRELATION_NAME:
        case SQL_CURSOR_COMMIT_BEHAVIOR:
        case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        case SQL_FILE_USAGE:
        case SQL_GROUP_BY:
        case SQL_IDENTIFIER_CASE:
        case SQL_MAX_CATALOG_NAME_LEN:
        case SQL_MAX_COLUMN_NAME_LEN:
        case SQL_MAX_COLUMNS_IN_GROUP_BY:
        case SQL_MAX_COLUMNS_IN_INDEX:
        case SQL_MAX_COLUMNS_IN_ORDER_BY:
        case SQL_MAX_COLUMNS_IN_SELECT:
        case SQL_MAX_COLUMNS_IN_TABLE:
        case SQL_MAX_CONCURRENT_ACTIVITIES:
        case SQL_MAX_CURSOR_NAME_LEN:
        case SQL_MAX_DRIVER_CONNECTIONS:
        case SQL_MAX_IDENTIFIER_LEN:
        case SQL_MAX_PROCEDURE_NAME_LEN:
        case SQL_MAX_SCHEMA_NAME_LEN:
        case SQL_MAX_TABLE_NAME_LEN:
        case SQL_MAX_TABLES_IN_SELECT:
        case SQL_MAX_USER_NAME_LEN:
        case SQL_NON_NULLABLE_COLUMNS:
        case SQL_NULL_COLLATION:
        case SQL_QUOTED_IDENTIFIER_CASE:
        case SQL_TXN_CAPABLE:
        case SQL_ODBC_API_CONFORMANCE:
        case SQL_ODBC_SQL_CONFORMANCE:
        case SQL_ODBC_SAG_CLI_CONFORMANCE:
            return ValueShape::Int16;
        default:
            return ValueShape::UInt32;
    }
}

// Unlisted identifiers are read as signed 32-bit numbers, unlike in InfoShape and
// ConnectAttrShape, where the default is unsigned. The row counts and the row number have the
// width of SQLLEN, which is 8 bytes in a 64-bit process.
ValueShape DiagShape(SQLSMALLINT identifier)
{
    switch (identifier) {
        case SQL_DIAG_SQLSTATE:
        case SQL_DIAG_MESSAGE_TEXT:
        case SQL_DIAG_DYNAMIC_FUNCTION:
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
            return ValueShape::Text;
        case SQL_DIAG_RETURNCODE:
            return ValueShape::Int16;
        case SQL_DIAG_ROW_COUNT:
        case SQL_DIAG_CURSOR_ROW_COUNT:
        case SQL_DIAG_ROW_NUMBER:
            return ValueShape::SqlLen;
        default:
            return ValueShape::Int32;
    }
}

// A further text attribute must be added to these labels, or its first four bytes would travel as
// a number.
ValueShape ConnectAttrShape(SQLINTEGER attribute)
{
    switch (attribute) {
        case SQL_ATTR_CURRENT_CATALOG:
        case SQL_ATTR_TRACEFILE:
        case SQL_ATTR_TRANSLATE_LIB:
            return ValueShape::Text;
        default:
            return ValueShape::UInt32;
    }
}

// Room for any value a driver writes into a numeric output.
constexpr std::size_t NumericRoom = 16;

// Stores the number of type `Number` at the front of `buffer` as a variant
// of kind `kind`.
template <typename Number>
void StoreNumber(VariantValue& value, const std::vector<std::uint8_t>& buffer, VariantValue::Kind kind)
{
    // Copied with memcpy because a byte buffer may not simply be read as another type. The buffer
    // must hold at least sizeof(Number) bytes, which OutputBuffer makes sure of with NumericRoom.
    Number number;
    std::memcpy(&number, buffer.data(), sizeof number);
    value.kind = kind;
    value.number = number;
}

// Builds the variant of a value the driver wrote into `buffer`.
VariantValue MakeVariant(ValueShape shape, const std::vector<std::uint8_t>& buffer, std::size_t textCapacity, bool wide,
                         bool valid)
{
    VariantValue value;
    // After a failed call the buffer holds no value, so the variant gets a kind and no content.
    // The kind still tells text from number; every numeric shape becomes UInt32 here.
    if (!valid) {
        value.kind =
            shape == ValueShape::Text ? (wide ? VariantValue::Wide : VariantValue::Bytes) : VariantValue::UInt32;
        return value;
    }
    switch (shape) {
        case ValueShape::Int16:
            StoreNumber<std::int16_t>(value, buffer, VariantValue::Int16);
            break;
        case ValueShape::Int32:
            StoreNumber<std::int32_t>(value, buffer, VariantValue::Int32);
            break;
        case ValueShape::SqlLen:
            StoreNumber<SQLLEN>(value, buffer, VariantValue::Int32);
            break;
        case ValueShape::UInt32:
            StoreNumber<std::uint32_t>(value, buffer, VariantValue::UInt32);
            break;
        case ValueShape::Text:
            if (wide) {
                value.kind = VariantValue::Wide;
                const auto* units = reinterpret_cast<const char16_t*>(buffer.data());
                // textCapacity counts bytes, while the search counts units: a capacity of 7 bytes
                // allows 3 whole units.
                value.wide.assign(units, WrittenUnits(units, textCapacity / sizeof(char16_t)));
            } else {
                value.kind = VariantValue::Bytes;
                value.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(
                                                                        WrittenUnits(buffer.data(), textCapacity)));
            }
            break;
    }
    return value;
}

std::vector<std::uint8_t> OutputBuffer(std::size_t textCapacity, ValueShape shape)
{
    // Checked before the allocation, so a faulty request costs an error reply and no memory.
    if (textCapacity > MaxOutputBuffer) {
        throw std::runtime_error("Output buffer too large: " + std::to_string(textCapacity));
    }
    // A capacity of 4 gives 16 + 2 = 18 bytes and one of 40 gives 42, so numbers fit whatever
    // capacity the client sent. Numeric buffers start at zero: where a driver writes two bytes and
    // four are read, the upper ones are then zero on a little-endian machine.
    return std::vector<std::uint8_t>(std::max(textCapacity, NumericRoom) + sizeof(SQLWCHAR),
                                     shape == ValueShape::Text ? Untouched : 0);
}

// Makes the server's own buffer for a bound column or parameter. The driver keeps the addresses of
// buffer and indicator between calls, so the object lives on the heap and does not move when its
// owner does.
std::unique_ptr<ShmRequestServer::Column> NewColumn(std::int16_t cType, std::int32_t bufferLength)
{
    // The sign is tested first, since a negative length would turn into a huge one in the cast.
    if (bufferLength < 0 || static_cast<std::size_t>(bufferLength) > MaxOutputBuffer) {
        throw std::runtime_error("Unsupported buffer length: " + std::to_string(bufferLength));
    }
    auto column = std::make_unique<ShmRequestServer::Column>();
    column->cType = cType;
    // The buffer follows the effective length for the C type, while the callers pass the client's
    // own length on to the driver.
    column->bufferLength = EffectiveBufferLength(cType, static_cast<std::uint32_t>(bufferLength));
    // Never an empty vector: a null buffer address would unbind.
    column->buffer.assign(std::max<std::size_t>(column->bufferLength, 8), 0);
    return column;
}

// Builds a list indexed by number, so that a value can be matched to its buffer directly. The
// pointers lead into the columns, so the caller must hold the statement's mutex while it uses
// them.
std::vector<BoundBuffer> Targets(std::map<std::uint16_t, std::unique_ptr<ShmRequestServer::Column>>& columns)
{
    // A map keeps its keys sorted, so the last one is the highest. Parameters 1 and 3 give four
    // entries, of which 0 and 2 stay at their defaults.
    std::vector<BoundBuffer> targets(columns.empty() ? 0 : columns.rbegin()->first + 1u);
    for (auto& [number, column] : columns) {
        targets[number] = BoundBuffer{column->cType, column->buffer.data(), column->bufferLength, &column->indicator};
    }
    return targets;
}

}  // namespace

// The reply is written over the request, so a handler reads all its
// arguments before it begins the reply.
class ShmRequestServer::Reply {
public:
    // Constructing a reply writes nothing yet, because the buffer still holds the request at this
    // point.
    Reply(std::uint8_t* buffer, std::size_t size) : m_buffer(buffer), m_size(size) {}

    // The first call starts the frame and destroys the request text; later calls return the same
    // view. A handler can therefore call it again to go on writing where it stopped.
    BufferView& Begin()
    {
        if (!m_writer) {
            m_writer.emplace(m_buffer, m_size);
            m_writer->View().Write<std::uint32_t>(static_cast<std::uint32_t>(ReplyType::Result));
        }
        return m_writer->View();
    }

    // Replaces whatever a handler had begun to write, so the client never sees half a result
    // followed by an error.
    void Fail(const std::string& text)
    {
        // The old writer must be gone before a new one starts on the same buffer.
        m_writer.reset();
        FramedBufferWriter writer(m_buffer, m_size);
        writer.View().Write<std::uint32_t>(static_cast<std::uint32_t>(ReplyType::ServerError));
        // Four bytes are held back for the count that goes before the text, and a longer message
        // is cut to the rest. Reporting an error thus does not fail on the length of its text.
        const std::size_t room = writer.View().Remaining() - sizeof(std::uint32_t);
        writer.View().WriteByteText(text.data(), std::min(text.size(), room));
    }

    void Close()
    {
        // A handler that wrote nothing still gets a proper, empty result frame this way.
        Begin();
        // Ends the writer before Serve looks at the length in front of the reply.
        m_writer.reset();
    }

private:
    std::uint8_t* m_buffer;
    std::size_t m_size;
    // Empty until Begin. While it is empty the request in the buffer is still whole.
    std::optional<FramedBufferWriter> m_writer;
};

// Gives the client a number in place of the real handle, which never leaves this process.
std::int32_t ShmRequestServer::AddHandle(VqOdbcHandle handle)
{
    std::lock_guard lock(m_mutex);
    // Numbers are never reused, so that a stale number of the client can
    // never reach another object.
    if (m_nextNumber == std::numeric_limits<std::int32_t>::max()) {
        throw std::runtime_error("Out of handle numbers");
    }
    const std::int32_t number = m_nextNumber++;
    m_handles[number] = handle;
    return number;
}

// An unknown number gives handle 0 and no exception, so the call still goes to the back end and
// the client receives an ODBC return code.
VqOdbcHandle ShmRequestServer::Lookup(std::int32_t number)
{
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(number);
    return it == m_handles.end() ? VqOdbcHandle{0} : it->second;
}

// Both maps change under one lock, so no other thread finds a number in one and misses it in the
// other. Erasing an absent key does nothing, which lets connections and environments use this too.
void ShmRequestServer::RemoveHandle(std::int32_t number)
{
    std::lock_guard lock(m_mutex);
    m_handles.erase(number);
    m_statements.erase(number);
}

// Returns shared ownership, so a record that another thread removes stays alive for the request
// that works with it. Callers lock the record's mutex after this has released m_mutex. Lookup is
// called with a record locked, so locking a record under m_mutex could deadlock.
std::shared_ptr<ShmRequestServer::Statement> ShmRequestServer::FindStatement(std::int32_t number)
{
    std::lock_guard lock(m_mutex);
    auto it = m_statements.find(number);
    if (it == m_statements.end()) {
        return nullptr;
    }
    return it->second;
}

// Returns the statement's number when a fetch request was answered without an exception, and 0
// otherwise.
std::int32_t ShmRequestServer::Serve(std::uint8_t* buffer, std::size_t size)
{
    Reply reply(buffer, size);
    // Stays 0 until the frame length has been accepted, so a length that could not be used never
    // decides how much is wiped below.
    std::size_t requestEnd = 0;
    std::int32_t fetched = 0;
    try {
        BufferView whole(static_cast<const std::uint8_t*>(buffer), size);
        const auto length = whole.Read<std::uint32_t>();
        BufferView request = whole.Slice(length);
        requestEnd = sizeof(std::uint32_t) + length;
        const auto opcode = request.Read<std::uint32_t>();
        std::int32_t statement = 0;
        if (opcode == static_cast<std::uint32_t>(Opcode::FetchBatch)) {
            // A copy of the view, so that reading the number here does not move the position from
            // which Dispatch reads it again.
            BufferView arguments = request;
            statement = arguments.Read<std::int32_t>();
        }
        Dispatch(opcode, request, reply);
        reply.Close();
        // Set after the reply is closed, so a failed fetch returns 0 and asks for no reading
        // ahead.
        fetched = statement;
    } catch (const std::exception& error) {
        reply.Fail(error.what());
    } catch (...) {
        reply.Fail("Unknown exception");
    }
    // What is left of the request after the reply (a password, the SQL) does
    // not stay in the channel.
    std::uint32_t replyLength = 0;
    // The frame starts with its length, whether the reply was a result or an error.
    std::memcpy(&replyLength, buffer, sizeof replyLength);
    const std::size_t replyEnd = sizeof(std::uint32_t) + replyLength;
    // A request of 4 + 200 bytes answered with 4 + 30 leaves bytes 34 to 203 to clear. A reply at
    // least as long as the request has already overwritten it.
    if (requestEnd > replyEnd) {
        std::memset(buffer + replyEnd, 0, requestEnd - replyEnd);
    }
    return fetched;
}

// Each case reads its arguments in the order of the wire, calls the back end, and then begins the
// reply. The order is binding: Begin writes over the bytes that `in` reads from. Exceptions are
// left to Serve.
void ShmRequestServer::Dispatch(std::uint32_t opcode, BufferView& in, Reply& reply)
{
    // For calls whose whole result is the return code. It begins the reply, so it must come after
    // the last read.
    auto rcOnly = [&](SQLRETURN rc) { reply.Begin().Write<std::int16_t>(rc); };
    auto handle = [&] { return in.Read<std::int32_t>(); };

    switch (static_cast<Opcode>(opcode)) {
        case Opcode::ErrorA:
        case Opcode::ErrorW:
        case Opcode::GetDiagRecA:
        case Opcode::GetDiagRecW: {
            const bool wide = opcode == static_cast<std::uint32_t>(Opcode::ErrorW) ||
                              opcode == static_cast<std::uint32_t>(Opcode::GetDiagRecW);
            // Compares by position and relies on both Error opcodes not being above ErrorW and
            // both GetDiagRec opcodes being above it.
            const bool isError = opcode <= static_cast<std::uint32_t>(Opcode::ErrorW);
            VqOdbcHandle handles[3] = {0, 0, 0};
            SQLSMALLINT handleType = 0;
            SQLSMALLINT record = 0;
            if (isError) {
                for (auto& target : handles) {
                    // A presence byte precedes each handle. When it is zero no number follows, and
                    // the handle stays 0.
                    if (in.Read<std::uint8_t>() != 0) {
                        target = Lookup(in.Read<std::int32_t>());
                    }
                }
            } else {
                handleType = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
                handles[0] = Lookup(in.Read<std::int32_t>());
                record = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
            }
            // Here the capacity counts characters in both forms, and units in the wide one.
            const std::uint16_t capacity = in.Read<std::uint16_t>();
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLRETURN rc;
            if (wide) {
                // An SQLSTATE has five characters; the sixth place is for the terminator. The
                // whole array travels, so the client needs no length for it.
                SQLWCHAR state[6] = {};
                auto message = TextBuffer<SQLWCHAR>(capacity);
                rc = isError ? m_backEnd.ErrorW(handles[0], handles[1], handles[2], state, &native, message.data(),
                                                static_cast<SQLSMALLINT>(capacity), &length)
                             : m_backEnd.GetDiagRecW(handleType, handles[0], record, state, &native, message.data(),
                                                     static_cast<SQLSMALLINT>(capacity), &length);
                auto& out = reply.Begin();
                out.Write<std::int16_t>(rc);
                out.WriteBytes(state, sizeof state);
                out.Write<std::int32_t>(native);
                // The text is sent for a call that succeeded, while the length goes in any case.
                // When the driver truncates, it reports the full length, which is then larger than
                // the text in the reply.
                out.WriteWideText(Succeeded(rc) ? WrittenWide(message, capacity) : std::u16string());
                out.Write<std::int16_t>(length);
            } else {
                SQLCHAR state[6] = {};
                auto message = TextBuffer<SQLCHAR>(capacity);
                rc = isError ? m_backEnd.ErrorA(handles[0], handles[1], handles[2], state, &native, message.data(),
                                                static_cast<SQLSMALLINT>(capacity), &length)
                             : m_backEnd.GetDiagRecA(handleType, handles[0], record, state, &native, message.data(),
                                                     static_cast<SQLSMALLINT>(capacity), &length);
                auto& out = reply.Begin();
                out.Write<std::int16_t>(rc);
                out.WriteBytes(state, sizeof state);
                out.Write<std::int32_t>(native);
                out.WriteByteText(Succeeded(rc) ? WrittenBytes(message, capacity) : std::vector<std::uint8_t>());
                out.Write<std::int16_t>(length);
            }
            return;
        }
        case Opcode::GetInfoA:
        case Opcode::GetInfoW: {
            const bool wide = opcode == static_cast<std::uint32_t>(Opcode::GetInfoW);
            const VqOdbcHandle connection = Lookup(handle());
            const auto infoType = in.Read<std::uint16_t>();
            const auto capacity = in.Read<std::uint16_t>();
            // The shape must be known before the call, because the driver writes text and numbers
            // into the same untyped buffer.
            const ValueShape shape = InfoShape(infoType);
            std::vector<std::uint8_t> buffer = OutputBuffer(capacity, shape);
            // A text is limited to what the client can take. A number gets the size of the
            // server's buffer, so that a capacity of 0 from the client does not keep the driver
            // from writing it.
            const auto passedLength = static_cast<SQLSMALLINT>(shape == ValueShape::Text ? capacity : buffer.size());
            SQLSMALLINT length = 0;
            const SQLRETURN rc = wide ? m_backEnd.GetInfoW(connection, infoType, buffer.data(), passedLength, &length)
                                      : m_backEnd.GetInfoA(connection, infoType, buffer.data(), passedLength, &length);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            out.WriteVariant(MakeVariant(shape, buffer, capacity, wide, Succeeded(rc)));
            out.Write<std::int16_t>(length);
            return;
        }
        case Opcode::FreeEnv:
        case Opcode::FreeConnect: {
            // The number is kept beside the handle, since the entry can be removed only by its
            // number.
            const std::int32_t number = handle();
            const VqOdbcHandle real = Lookup(number);
            const SQLRETURN rc = opcode == static_cast<std::uint32_t>(Opcode::FreeEnv) ? m_backEnd.FreeEnv(real)
                                                                                       : m_backEnd.FreeConnect(real);
            // After a failure the object still exists, so its number must go on working for the
            // client.
            if (Succeeded(rc)) {
                RemoveHandle(number);
            }
            rcOnly(rc);
            return;
        }
        case Opcode::AllocEnv:
        case Opcode::AllocConnect:
        case Opcode::AllocStmt: {
            // An environment has no parent, so its request carries no handle to read.
            const std::int32_t parentNumber = opcode == static_cast<std::uint32_t>(Opcode::AllocEnv) ? 0 : handle();
            VqOdbcHandle created = 0;
            SQLRETURN rc;
            switch (static_cast<Opcode>(opcode)) {
                case Opcode::AllocEnv:
                    rc = m_backEnd.AllocEnv(&created);
                    break;
                case Opcode::AllocConnect:
                    rc = m_backEnd.AllocConnect(Lookup(parentNumber), &created);
                    break;
                default:
                    rc = m_backEnd.AllocStmt(Lookup(parentNumber), &created);
                    break;
            }
            // A failed allocation sends back 0 as the number.
            std::int32_t number = 0;
            if (Succeeded(rc)) {
                // AddHandle takes m_mutex itself, so the lock further down must not be held yet: a
                // std::mutex cannot be locked twice by one thread.
                number = AddHandle(created);
                if (opcode == static_cast<std::uint32_t>(Opcode::AllocStmt)) {
                    auto statement = std::make_shared<Statement>();
                    // The connection's number is remembered so that Disconnect can find the
                    // statements that end with it.
                    statement->connection = parentNumber;
                    std::lock_guard lock(m_mutex);
                    m_statements[number] = std::move(statement);
                }
            }
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            out.Write<std::int32_t>(number);
            return;
        }
        case Opcode::ConnectW: {
            const VqOdbcHandle connection = Lookup(handle());
            // A braced list is evaluated from left to right, so the three reads follow the order
            // of the wire.
            std::u16string texts[3] = {in.ReadWideText(), in.ReadWideText(), in.ReadWideText()};
            // The driver manager's text conversion reads past the terminator of
            // a short text; zeros after it keep that read inside our memory.
            for (auto& text : texts) {
                text.resize(text.size() + 128, u'\0');
            }
            // The texts go without lengths and end at their terminators, which the added zeros
            // provide in any case. An absent text therefore arrives as an empty one and not as a
            // null pointer.
            rcOnly(m_backEnd.ConnectW(connection, reinterpret_cast<SQLWCHAR*>(texts[0].data()),
                                      reinterpret_cast<SQLWCHAR*>(texts[1].data()),
                                      reinterpret_cast<SQLWCHAR*>(texts[2].data())));
            // The password has no business staying in the buffer or this memory.
            for (auto& text : texts) {
                std::fill(text.begin(), text.end(), u'\0');
            }
            return;
        }
        case Opcode::Disconnect: {
            const std::int32_t number = handle();
            const SQLRETURN rc = m_backEnd.Disconnect(Lookup(number));
            // A driver drops the statements of a connection when it disconnects, so their numbers
            // must stop leading to handles. The number of the connection itself stays until
            // FreeConnect.
            if (Succeeded(rc)) {
                std::lock_guard lock(m_mutex);
                for (auto it = m_statements.begin(); it != m_statements.end();) {
                    if (it->second->connection == number) {
                        // Erased while the iterator is still good for its key; the next line moves
                        // on through the iterator that erase returns.
                        m_handles.erase(it->first);
                        it = m_statements.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            rcOnly(rc);
            return;
        }
        case Opcode::FreeStmt: {
            const std::int32_t number = handle();
            const auto option = in.Read<std::uint16_t>();
            // Looked up before the call and held, so the record can still be updated after the
            // driver has answered.
            const auto statement = FindStatement(number);
            const SQLRETURN rc = m_backEnd.FreeStmt(Lookup(number), option);
            // The local state follows the driver and does not lead it. Clearing the columns frees
            // their buffers, and before a successful unbind the driver still holds those
            // addresses.
            if (Succeeded(rc) && statement) {
                std::lock_guard statementLock(statement->mutex);
                switch (option) {
                    case SQL_CLOSE:
                        // Rows kept from the closed cursor must not be served to a later one.
                        statement->StartResult();
                        break;
                    case SQL_UNBIND:
                        statement->columns.clear();
                        break;
                    case SQL_RESET_PARAMS:
                        statement->parameters.clear();
                        break;
                    default:
                        break;
                }
            }
            // A number whose handle the driver calls invalid is of no more use, so it goes the
            // same way as one dropped with success. SQL_CLOSE and the other options keep the
            // number.
            if ((Succeeded(rc) && option == SQL_DROP) || rc == SQL_INVALID_HANDLE) {
                RemoveHandle(number);
            }
            rcOnly(rc);
            return;
        }
        case Opcode::DataSourcesW: {
            const VqOdbcHandle environment = Lookup(handle());
            const auto direction = in.Read<std::uint16_t>();
            const auto nameCapacity = in.Read<std::uint16_t>();
            const auto descriptionCapacity = in.Read<std::uint16_t>();
            // Name and description have capacities of their own, and either may be cut short by
            // the driver without the other.
            auto name = TextBuffer<SQLWCHAR>(nameCapacity);
            auto description = TextBuffer<SQLWCHAR>(descriptionCapacity);
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT descriptionLength = 0;
            const SQLRETURN rc = m_backEnd.DataSourcesW(
                environment, direction, name.data(), static_cast<SQLSMALLINT>(nameCapacity), &nameLength,
                description.data(), static_cast<SQLSMALLINT>(descriptionCapacity), &descriptionLength);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            // Each text is followed by the length the driver reported, which may exceed what
            // fitted.
            out.WriteWideText(Succeeded(rc) ? WrittenWide(name, nameCapacity) : std::u16string());
            out.Write<std::int16_t>(nameLength);
            out.WriteWideText(Succeeded(rc) ? WrittenWide(description, descriptionCapacity) : std::u16string());
            out.Write<std::int16_t>(descriptionLength);
            return;
        }
        case Opcode::BindCol: {
            const std::int32_t number = handle();
            const auto columnNumber = in.Read<std::uint16_t>();
            const auto cType = static_cast<std::int16_t>(in.Read<std::uint16_t>());
            const BindingInfo binding = BindingInfo::Read(in);
            const auto statement = FindStatement(number);
            if (!statement) {
                // With no statement there is nowhere to keep a buffer. The call is still made with
                // handle 0, so that the client gets the back end's own return code.
                rcOnly(m_backEnd.BindCol(0, columnNumber, cType, nullptr, 0, nullptr));
                return;
            }
            // Held over the driver call and the change of the map, so that no fetch or read-ahead
            // runs while the driver's addresses and the map differ.
            std::lock_guard statementLock(statement->mutex);
            auto column = NewColumn(cType, binding.bufferLength);
            // The driver gets the server's addresses, since the client's lie in another process.
            // Values reach the client later as records in a fetch reply.
            const SQLRETURN rc = m_backEnd.BindCol(Lookup(number), columnNumber, cType, column->buffer.data(),
                                                   binding.bufferLength, &column->indicator);
            auto& slot = statement->columns[columnNumber];
            if (slot) {
                // Set aside and not freed, because a driver that refused the new binding still
                // writes to the old address.
                statement->retired.push_back(std::move(slot));
            }
            slot = std::move(column);
            rcOnly(rc);
            return;
        }
        case Opcode::RowCount: {
            SQLLEN count = 0;
            const SQLRETURN rc = m_backEnd.RowCount(Lookup(handle()), &count);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            // Sent with a fixed width, so that both ends agree whatever the size of SQLLEN is.
            // ODBC gives -1 when the count is not known.
            out.Write<std::int64_t>(count);
            return;
        }
        case Opcode::MoreResults: {
            const std::int32_t number = handle();
            const auto statement = FindStatement(number);
            if (statement) {
                std::lock_guard statementLock(statement->mutex);
                // Set before the call, so the next batch starts small even when moving on to the
                // next result fails.
                statement->batchRows = FirstBatchRows;
            }
            const SQLRETURN rc = m_backEnd.MoreResults(Lookup(number));
            // The next result (or the end of them) leaves the rows of this
            // one behind.
            if (statement && rc != SQL_ERROR && rc != SQL_INVALID_HANDLE) {
                std::lock_guard statementLock(statement->mutex);
                statement->StartResult();
            }
            rcOnly(rc);
            return;
        }
        case Opcode::Cancel: {
            // Comes over another thread's channel while the statement's own
            // request runs and holds the statement: the cancel reaches the
            // driver at once. A request that runs starts its result afresh
            // itself; an idle statement's batch starts small again. Rows
            // already read may still be read, as the client's own rows of a
            // batch are.
            const std::int32_t number = handle();
            // Called without the statement's mutex, which the running request holds: taking it
            // first would delay the cancel until there was nothing left to cancel.
            const SQLRETURN rc = m_backEnd.Cancel(Lookup(number));
            if (const auto statement = FindStatement(number)) {
                // One try and no waiting. If it fails, a request is at work and resets the batch
                // size on its own.
                const std::unique_lock statementLock(statement->mutex, std::try_to_lock);
                if (statementLock.owns_lock())
                    statement->batchRows = FirstBatchRows;
            }
            rcOnly(rc);
            return;
        }
        case Opcode::ColumnsA: {
            const VqOdbcHandle statement = Lookup(handle());
            // The list is evaluated from left to right, so the four texts are read in the order
            // they were sent.
            NarrowArgument texts[4] = {
                {in.ReadByteText()}, {in.ReadByteText()}, {in.ReadByteText()}, {in.ReadByteText()}};
            // The catalog functions take 16-bit lengths, while the argument types give 32-bit
            // ones.
            auto length = [](const NarrowArgument& text) { return static_cast<SQLSMALLINT>(text.Length()); };
            rcOnly(m_backEnd.ColumnsA(statement, texts[0].Pointer(), length(texts[0]), texts[1].Pointer(),
                                      length(texts[1]), texts[2].Pointer(), length(texts[2]), texts[3].Pointer(),
                                      length(texts[3])));
            return;
        }
        case Opcode::ColumnsW:
        case Opcode::TablesW: {
            const std::int32_t number = handle();
            WideArgument texts[4] = {
                {in.ReadWideText()}, {in.ReadWideText()}, {in.ReadWideText()}, {in.ReadWideText()}};
            // An absent text passes a null pointer and length 0, which to ODBC means no
            // restriction by that argument.
            auto length = [](const WideArgument& text) { return static_cast<SQLSMALLINT>(text.Length()); };
            const auto record = FindStatement(number);
            // The lock is held just for the change. The arguments have been read by now, so
            // nothing below depends on the request.
            if (record) {
                std::lock_guard statementLock(record->mutex);
                record->batchRows = FirstBatchRows;
            }
            const VqOdbcHandle statement = Lookup(number);
            const SQLRETURN rc = opcode == static_cast<std::uint32_t>(Opcode::ColumnsW)
                                     ? m_backEnd.ColumnsW(statement, texts[0].Pointer(), length(texts[0]),
                                                          texts[1].Pointer(), length(texts[1]), texts[2].Pointer(),
                                                          length(texts[2]), texts[3].Pointer(), length(texts[3]))
                                     : m_backEnd.TablesW(statement, texts[0].Pointer(), length(texts[0]),
                                                         texts[1].Pointer(), length(texts[1]), texts[2].Pointer(),
                                                         length(texts[2]), texts[3].Pointer(), length(texts[3]));
            // A catalog call opens a new result, so rows and read-ahead from the previous one are
            // dropped. After an error the old state is kept.
            if (record && rc != SQL_ERROR && rc != SQL_INVALID_HANDLE) {
                std::lock_guard statementLock(record->mutex);
                record->StartResult();
            }
            rcOnly(rc);
            return;
        }
        case Opcode::NumResultCols: {
            SQLSMALLINT count = 0;
            const SQLRETURN rc = m_backEnd.NumResultCols(Lookup(handle()), &count);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            out.Write<std::int16_t>(count);
            return;
        }
        case Opcode::DescribeParam: {
            const VqOdbcHandle statement = Lookup(handle());
            const auto parameter = in.Read<std::uint16_t>();
            SQLSMALLINT dataType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            const SQLRETURN rc = m_backEnd.DescribeParam(statement, parameter, &dataType, &size, &digits, &nullable);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            out.Write<std::int16_t>(dataType);
            // The size is as wide as a pointer in ODBC and travels as 64 bits from either kind of
            // process.
            out.Write<std::uint64_t>(size);
            out.Write<std::int16_t>(digits);
            out.Write<std::int16_t>(nullable);
            return;
        }
        case Opcode::PrepareW: {
            const VqOdbcHandle statement = Lookup(handle());
            // Must live until the call returns, as the driver reads the statement text straight
            // from it.
            WideArgument text{in.ReadWideText()};
            rcOnly(m_backEnd.PrepareW(statement, text.Pointer(), text.Length()));
            return;
        }
        case Opcode::ColAttributesW: {
            const VqOdbcHandle statement = Lookup(handle());
            const auto column = in.Read<std::uint16_t>();
            const auto field = in.Read<std::uint16_t>();
            const auto capacity = in.Read<std::uint16_t>();
            auto text = TextBuffer<SQLWCHAR>(capacity);
            SQLSMALLINT length = 0;
            SQLLEN number = 0;
            // This function measures its buffer in bytes although the client sent a count of
            // units: a capacity of 100 units is passed as 200.
            const SQLRETURN rc = m_backEnd.ColAttributesW(statement, column, field, text.data(),
                                                          CheckedNarrow<SQLSMALLINT>(capacity * 2u), &length, &number);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            // The result of one call may be a text or a number, so both parts are sent. An
            // attribute that writes no text leaves the filler in place and travels as an empty
            // string.
            out.WriteWideText(Succeeded(rc) && capacity > 0 ? WrittenWide(text, capacity) : std::u16string());
            out.Write<std::int16_t>(length);
            out.Write<std::int64_t>(number);
            return;
        }
        case Opcode::DescribeColA:
        case Opcode::DescribeColW: {
            const VqOdbcHandle statement = Lookup(handle());
            const auto column = in.Read<std::uint16_t>();
            const auto capacity = in.Read<std::uint16_t>();
            SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (opcode == static_cast<std::uint32_t>(Opcode::DescribeColW)) {
                auto name = TextBuffer<SQLWCHAR>(capacity);
                const SQLRETURN rc =
                    m_backEnd.DescribeColW(statement, column, name.data(), static_cast<SQLSMALLINT>(capacity),
                                           &nameLength, &dataType, &size, &digits, &nullable);
                auto& out = reply.Begin();
                out.Write<std::int16_t>(rc);
                out.WriteWideText(Succeeded(rc) ? WrittenWide(name, capacity) : std::u16string());
            } else {
                auto name = TextBuffer<SQLCHAR>(capacity);
                const SQLRETURN rc =
                    m_backEnd.DescribeColA(statement, column, name.data(), static_cast<SQLSMALLINT>(capacity),
                                           &nameLength, &dataType, &size, &digits, &nullable);
                auto& out = reply.Begin();
                out.Write<std::int16_t>(rc);
                out.WriteByteText(Succeeded(rc) ? WrittenBytes(name, capacity) : std::vector<std::uint8_t>());
            }
            // Begin returns the view that the branch above has written to, so these fields follow
            // the name in either form.
            auto& out = reply.Begin();
            out.Write<std::int16_t>(nameLength);
            out.Write<std::int16_t>(dataType);
            out.Write<std::uint64_t>(size);
            out.Write<std::int16_t>(digits);
            out.Write<std::int16_t>(nullable);
            return;
        }
        case Opcode::GetDiagFieldA:
        case Opcode::GetDiagFieldW: {
            const bool wide = opcode == static_cast<std::uint32_t>(Opcode::GetDiagFieldW);
            const auto handleType = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
            const VqOdbcHandle target = Lookup(handle());
            const auto record = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
            const auto identifier = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
            const auto capacity = in.Read<std::uint16_t>();
            // Unlike GetInfo, the capacity passed for a number is 0, because ODBC ignores the
            // length of integer fields.
            const ValueShape shape = DiagShape(identifier);
            std::vector<std::uint8_t> buffer = OutputBuffer(capacity, shape);
            const auto passedLength = static_cast<SQLSMALLINT>(shape == ValueShape::Text ? capacity : 0);
            SQLSMALLINT length = 0;
            const SQLRETURN rc = wide ? m_backEnd.GetDiagFieldW(handleType, target, record, identifier, buffer.data(),
                                                                passedLength, &length)
                                      : m_backEnd.GetDiagFieldA(handleType, target, record, identifier, buffer.data(),
                                                                passedLength, &length);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            // The variant carries its own kind, so the client need not repeat the choice made by
            // DiagShape.
            out.WriteVariant(MakeVariant(shape, buffer, capacity, wide, Succeeded(rc)));
            out.Write<std::int16_t>(length);
            return;
        }
        case Opcode::SetConnectOptionW: {
            const VqOdbcHandle connection = Lookup(handle());
            const auto option = in.Read<std::uint16_t>();
            const VariantValue value = in.ReadVariant();
            // The value travels as a variant, and its number is what reaches the driver.
            rcOnly(m_backEnd.SetConnectOptionW(connection, option, static_cast<SQLULEN>(value.number)));
            return;
        }
        case Opcode::SetStmtAttrW: {
            const VqOdbcHandle statement = Lookup(handle());
            const auto attribute = in.Read<std::int32_t>();
            const VariantValue value = in.ReadVariant();
            const auto length = in.Read<std::int32_t>();
            // ODBC passes integer attributes in the pointer argument itself, so the number is cast
            // to a pointer that nobody may follow.
            rcOnly(m_backEnd.SetStmtAttrW(
                statement, attribute, reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(value.number)), length));
            return;
        }
        case Opcode::SetConnectAttrW: {
            const VqOdbcHandle connection = Lookup(handle());
            const auto attribute = in.Read<std::int32_t>();
            const VariantValue value = in.ReadVariant();
            const auto length = in.Read<std::int32_t>();
            rcOnly(m_backEnd.SetConnectAttrW(
                connection, attribute, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(value.number)), length));
            return;
        }
        case Opcode::ExecDirectA:
        case Opcode::ExecDirectW: {
            const std::int32_t number = handle();
            const bool wide = opcode == static_cast<std::uint32_t>(Opcode::ExecDirectW);
            WideArgument wideText;
            NarrowArgument narrowText;
            // One of the two arguments is filled and the other stays absent; the opcode decides
            // which one is passed on.
            if (wide) {
                wideText.units = in.ReadWideText();
            } else {
                narrowText.bytes = in.ReadByteText();
            }
            const auto statement = FindStatement(number);
            // Declared out here so that the lock lasts to the end of the case. The output
            // parameters are read after the call and must not be rebound in between.
            std::unique_lock<std::mutex> statementLock;
            if (statement) {
                statementLock = std::unique_lock(statement->mutex);
                statement->batchRows = FirstBatchRows;
                // The values of this execution are copied into the buffers bound by BindParameter,
                // where the driver reads them during the call. The block is the last part of the
                // request and has to be read before the reply begins.
                ApplyBoundValueBlock(in, Targets(statement->parameters));
            }
            const VqOdbcHandle real = Lookup(number);
            const SQLRETURN rc = wide ? m_backEnd.ExecDirectW(real, wideText.Pointer(), wideText.Length())
                                      : m_backEnd.ExecDirectA(real, narrowText.Pointer(), narrowText.Length());
            // The new result replaces the old one, including a row that was fetched but never
            // sent. When the execution fails, the old state stays.
            if (statement && rc != SQL_ERROR && rc != SQL_INVALID_HANDLE) {
                statement->StartResult();
            }
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            std::vector<BoundValue> outputs;
            if (statement) {
                for (const auto& [parameter, column] : statement->parameters) {
                    if (column->inputOutputType == SQL_PARAM_OUTPUT) {
                        // Points into the column's buffer without copying, which the lock allows
                        // until the block is written.
                        outputs.push_back(BoundValue{parameter, column->cType, column->buffer.data(),
                                                     column->bufferLength, column->indicator});
                    }
                }
            }
            // Written even without a statement or outputs, so the reply has the same form every
            // time.
            WriteBoundValueBlock(out, outputs);
            return;
        }
        case Opcode::BindParameter: {
            const std::int32_t number = handle();
            const auto parameterNumber = in.Read<std::uint16_t>();
            const auto inputOutputType = static_cast<std::int16_t>(in.Read<std::uint16_t>());
            const auto cType = static_cast<std::int16_t>(in.Read<std::uint16_t>());
            const auto sqlType = static_cast<std::int16_t>(in.Read<std::uint16_t>());
            const auto columnSize = in.Read<std::uint64_t>();
            const auto digits = static_cast<std::int16_t>(in.Read<std::uint16_t>());
            const BindingInfo binding = BindingInfo::Read(in);
            const auto statement = FindStatement(number);
            // Same path as in BindCol: handle 0 and null buffers, for the return code alone.
            if (!statement) {
                rcOnly(m_backEnd.BindParameter(0, parameterNumber, inputOutputType, cType, sqlType, columnSize, digits,
                                               nullptr, 0, nullptr));
                return;
            }
            std::lock_guard statementLock(statement->mutex);
            auto column = NewColumn(cType, binding.bufferLength);
            // Remembered for ExecDirect, which returns the values of output parameters to the
            // client.
            column->inputOutputType = inputOutputType;
            const SQLRETURN rc =
                m_backEnd.BindParameter(Lookup(number), parameterNumber, inputOutputType, cType, sqlType, columnSize,
                                        digits, column->buffer.data(), binding.bufferLength, &column->indicator);
            auto& slot = statement->parameters[parameterNumber];
            // A parameter bound again sets its old buffer aside, for the reason given in BindCol.
            if (slot) {
                statement->retired.push_back(std::move(slot));
            }
            slot = std::move(column);
            rcOnly(rc);
            return;
        }
        case Opcode::EndTran: {
            const auto handleType = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
            // The number may stand for an environment or a connection, which share one number
            // space; handleType tells the driver which it is.
            const VqOdbcHandle target = Lookup(handle());
            const auto completion = static_cast<SQLSMALLINT>(in.Read<std::uint16_t>());
            rcOnly(m_backEnd.EndTran(handleType, target, completion));
            return;
        }
        case Opcode::GetConnectAttrW: {
            const VqOdbcHandle connection = Lookup(handle());
            const auto attribute = in.Read<std::int32_t>();
            const auto capacity = in.Read<std::int32_t>();
            const ValueShape shape = ConnectAttrShape(attribute);
            // The capacity is signed here and counts bytes. A negative one, or one for a numeric
            // attribute, becomes 0, and the buffer still has its numeric room.
            const std::size_t textCapacity =
                shape == ValueShape::Text && capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
            std::vector<std::uint8_t> buffer = OutputBuffer(textCapacity, shape);
            SQLINTEGER length = 0;
            const SQLRETURN rc =
                m_backEnd.GetConnectAttrW(connection, attribute, buffer.data(),
                                          shape == ValueShape::Text ? static_cast<SQLINTEGER>(textCapacity)
                                                                    : static_cast<SQLINTEGER>(buffer.size()),
                                          &length);
            auto& out = reply.Begin();
            out.Write<std::int16_t>(rc);
            // There is no byte form of this call, so a text is always wide.
            out.WriteVariant(MakeVariant(shape, buffer, textCapacity, true, Succeeded(rc)));
            out.Write<std::int32_t>(length);
            return;
        }
        case Opcode::FetchBatch:
            // The handle is read as an argument, before FetchBatch can begin the reply.
            FetchBatch(handle(), reply);
            return;
        default:
            // Serve turns this into an error reply, so an unknown opcode does not end the server.
            throw std::runtime_error("Unsupported opcode: " + std::to_string(opcode));
    }
}

// Forgets what belongs to the previous result. The caller holds the statement's mutex, except
// where no other thread can reach the record. The staging memory stays for the next read-ahead.
void ShmRequestServer::Statement::StartResult() noexcept
{
    batchRows = FirstBatchRows;
    readAheadDue = false;
    readAhead.reset();
    // Left in place, this row of the old result would be sent as the first row of the new one.
    pendingRow.clear();
}

// Answers from a batch read ahead when there is one and otherwise fetches the rows now. The client
// cannot tell the two apart, since both come from WriteBatch.
void ShmRequestServer::FetchBatch(std::int32_t number, Reply& reply)
{
    const auto statement = FindStatement(number);
    const VqOdbcHandle real = Lookup(number);
    // The reply has the form of a single row record without values, just as WriteBatch writes a
    // failed fetch.
    if (!statement) {
        auto& out = reply.Begin();
        out.Write<std::int16_t>(m_backEnd.Fetch(real));
        out.Write<std::uint32_t>(0);
        return;
    }
    std::lock_guard statementLock(statement->mutex);
    // These rows must go out first: the driver's cursor is already past them, and another fetch
    // would skip them.
    if (statement->readAhead) {
        const ReadAheadBatch batch = std::move(*statement->readAhead);
        // Removed before the failure is looked at, so an error is reported once and the following
        // request reads again.
        statement->readAhead.reset();
        if (batch.failure) {
            throw std::runtime_error(*batch.failure);
        }
        // The staged bytes are already in reply form and are copied whole. They fit as long as
        // ReadAhead was given the room that a reply offers.
        reply.Begin().WriteBytes(statement->staging.get(), batch.size);
        // The judgement made while reading ahead decides whether another batch may follow, which
        // keeps the reading one batch ahead of the client.
        statement->readAheadDue = batch.moreLikely;
        return;
    }
    statement->readAheadDue = WriteBatch(*statement, real, reply.Begin());
}

namespace {

// One bound column as its values travel, read once for a batch.
struct BatchField {
    std::uint16_t number = 0;
    std::int16_t cType = 0;
    std::uint32_t bufferLength = 0;
    const std::uint8_t* buffer = nullptr;
    // A pointer and not a value, since the driver writes a new indicator with every fetch.
    const SQLLEN* indicator = nullptr;
};

// Rows are packed without padding, so a value may start at any address, and memcpy copes with
// that. The result is the place for the next value.
template <typename T>
std::uint8_t* Put(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

}  // namespace

// Fetches rows and writes them as packed records until the row count, the byte limit, the room or
// the end of the rows stops it. The caller holds the statement's mutex. The result tells whether
// reading ahead is worthwhile: the batch must have ended for its limits, and every row must have
// returned plain SQL_SUCCESS.
bool ShmRequestServer::WriteBatch(Statement& statement, VqOdbcHandle real, BufferView& out)
{
    // Collected once, so that the loop does not walk the map for each row. The pointers stay good
    // because the mutex keeps bindings from changing.
    std::vector<BatchField> fields;
    fields.reserve(statement.columns.size());
    for (const auto& [columnNumber, column] : statement.columns) {
        fields.push_back(
            BatchField{columnNumber, column->cType, column->bufferLength, column->buffer.data(), &column->indicator});
    }
    const auto fieldCount = static_cast<std::uint32_t>(fields.size());
    const std::size_t room = out.Remaining();
    std::uint32_t rows = 0;
    bool allSucceeded = true;
    // A row fetched for the last batch that had no room left for it comes
    // first.
    if (!statement.pendingRow.empty()) {
        if (statement.pendingRow.size() > room) {
            throw std::runtime_error("A row of " + std::to_string(statement.pendingRow.size()) +
                                     " bytes does not fit into one reply");
        }
        out.WriteBytes(statement.pendingRow.data(), statement.pendingRow.size());
        statement.pendingRow.clear();
        // Counts towards this batch, so it also lowers the number of rows still to fetch.
        ++rows;
        // The kept record may be that of an error or of the end of the rows, after which there is
        // nothing to fetch.
        if (!Succeeded(statement.pendingRc)) {
            return false;
        }
        // SQL_SUCCESS_WITH_INFO is a good row, but it rules out reading ahead: a further fetch
        // would replace the diagnostics that the client may want to ask for.
        allSucceeded = statement.pendingRc == SQL_SUCCESS;
    }
    bool full = false;
    while (rows < statement.batchRows) {
        // A reply stops growing at BatchBytes: past that, fewer round trips
        // save less than the pages the rows touch cost.
        if (rows != 0 && room - out.Remaining() >= BatchBytes) {
            full = true;
            break;
        }
        // Overwrites the bound buffers, so each row must be copied out before the next turn of the
        // loop.
        const SQLRETURN rc = m_backEnd.Fetch(real);
        const bool succeeded = Succeeded(rc);
        // The record of the row: its return code and field count, then each
        // value (number, indicator, byte count, bytes, as WriteBoundValue
        // writes it); a failure or the end of the rows has no values.
        std::size_t size = sizeof(std::int16_t) + sizeof(std::uint32_t);
        if (succeeded) {
            for (const BatchField& field : fields) {
                // Ten bytes of header for each value on top of the six for the row. Two columns
                // with 4 and 12 bytes make 6 + 14 + 22 = 42.
                size += sizeof(std::uint16_t) + sizeof(std::int32_t) + sizeof(std::uint32_t) +
                        BoundValueByteCount(field.cType, field.bufferLength, *field.indicator);
            }
        }
        // The row is normally written straight into the reply; the size worked out above makes
        // sure beforehand that it fits.
        std::uint8_t* start = out.Position();
        if (size > out.Remaining()) {
            // Nothing is in the reply yet, so a later batch would have no more room for this row
            // either, and keeping it would not help.
            if (rows == 0) {
                throw std::runtime_error("A row of " + std::to_string(size) + " bytes does not fit into one reply");
            }
            // Kept for the next batch: the driver has moved past it.
            statement.pendingRow.resize(size);
            // Kept beside the bytes, so the next batch can judge the row without decoding it.
            statement.pendingRc = rc;
            start = statement.pendingRow.data();
        }
        std::uint8_t* at = Put<std::int16_t>(start, rc);
        if (succeeded) {
            at = Put<std::uint32_t>(at, fieldCount);
            for (const BatchField& field : fields) {
                const SQLLEN indicator = *field.indicator;
                // Must give the same count as in the sizing loop, or the record would not fill its
                // space exactly. Nothing fetches in between, so the indicator is unchanged.
                const std::uint32_t bytes = BoundValueByteCount(field.cType, field.bufferLength, indicator);
                at = Put<std::uint16_t>(at, field.number);
                // The indicator travels in 32 bits and may be negative, such as -1 for
                // SQL_NULL_DATA.
                at = Put<std::int32_t>(at, CheckedNarrow<std::int32_t>(indicator));
                at = Put<std::uint32_t>(at, bytes);
                if (bytes != 0) {
                    std::memcpy(at, field.buffer, bytes);
                    at += bytes;
                }
            }
        } else {
            // A failed fetch or the end of the rows has the field count 0, which ends the record
            // after six bytes.
            at = Put<std::uint32_t>(at, 0);
        }
        // The kept row was cleared before the loop and a record has at least six bytes, so a
        // filled one means that this very row went there.
        if (!statement.pendingRow.empty()) {
            // It ended for want of room; whether more are worth reading
            // ahead, the rows before it and it tell.
            return succeeded && allSucceeded;
        }
        // The bytes are already written at the view's position; this step moves the view past
        // them. Without it the next row would overwrite this one.
        out.Reserve(size);
        // The record with the return code stays in the reply, so the client learns why the rows
        // ended.
        if (!succeeded) {
            return false;
        }
        allSucceeded = allSucceeded && rc == SQL_SUCCESS;
        ++rows;
    }
    if (rows == statement.batchRows) {
        full = true;
    }
    // Doubling lets a long result travel in few round trips while a short one costs little. The
    // limit of 2 to the 30th keeps the count below 2 to the 31st. Batches that ended early have
    // returned before this point.
    if (statement.batchRows < (1u << 30)) {
        statement.batchRows *= 2;
    }
    return full && allSucceeded;
}

// Fetches the next batch into the statement's own memory, for the time in which the client works
// through the last reply. replyRoom has to match the room of a real reply. It lets no exception
// out; a failed fetch is kept for the next request.
void ShmRequestServer::ReadAhead(std::int32_t number, std::size_t replyRoom) noexcept
{
    try {
        const auto statement = FindStatement(number);
        if (!statement) {
            return;
        }
        std::lock_guard statementLock(statement->mutex);
        // Does nothing unless the last batch asked for more and none is waiting, so a repeated
        // call cannot overwrite rows that have not been sent.
        if (!statement->readAheadDue || statement->readAhead) {
            return;
        }
        // Cleared before the work starts, so one reply leads to one batch. FetchBatch sets it
        // again when that batch has been handed out.
        statement->readAheadDue = false;
        // The memory is kept from batch to batch and replaced only when the room changes. The size
        // is stored after the allocation, so if that throws, pointer and size still belong
        // together.
        if (statement->stagingSize != replyRoom) {
            // Left uninitialised: only the pages the rows fill are touched.
            statement->staging.reset(new std::uint8_t[replyRoom]);
            statement->stagingSize = replyRoom;
        }
        ReadAheadBatch batch;
        BufferView out(statement->staging.get(), replyRoom);
        try {
            batch.moreLikely = WriteBatch(*statement, Lookup(number), out);
            // The view shrinks as rows are written, so the difference is the number of bytes to
            // copy later.
            batch.size = replyRoom - out.Remaining();
        } catch (const std::exception& error) {
            // There is no client waiting to be told now, so the text is stored and FetchBatch
            // throws it at the next request.
            batch.failure = error.what();
        }
        statement->readAhead = std::move(batch);
    } catch (...) {
        // Nothing was read (the buffer could not be had): the next fetch
        // request reads its rows itself.
    }
}

}  // namespace Orvalin::Shm

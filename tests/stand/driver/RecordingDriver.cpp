// The stand's recording ODBC driver. There is no database behind it: every
// statement text the program sends (SQLExecDirectW, SQLPrepareW) is appended
// to the data source's statement log, and the answer comes from the data
// source's answer script (AnswerScript.h): result columns and rows, a row
// count, SQL_NO_DATA or an error with its SQLSTATE. The DBMS name it reports
// is the data source's, so the program takes it for that RDBMS.
//
// Statement log: one entry a line, fields separated by a tab and escaped as
// in the answer script:
//   connect <dsn> <user>     (never the password)
//   exec <statement>         SQLExecDirect
//   prepare <statement>      SQLPrepare
//   execute                  SQLExecute of the prepared statement
//   param <number> <value>   a bound parameter of the statement before (\N: NULL)
//   commit | rollback        SQLEndTran
//   autocommit on | off      SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT) changing the mode
//   catalog <call>           a catalogue function, written as the text the
//                            script matches: SQLTablesW('cat', 'schema',
//                            'table', 'type') or SQLColumnsW('cat', 'schema',
//                            'table', 'column'), NULL for an absent argument
#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "tests/stand/driver/AnswerScript.h"
#include "tests/stand/driver/DataSourceConfig.h"

using namespace Orvalin::Stand;

namespace {

// One mark for each kind of handle. They differ from each other and from 0, which FreeAs writes
// and the scratch handles of the diagnostic functions carry.
constexpr uint32_t kEnvMagic = 0x4b454e56, kDbcMagic = 0x4b444243, kStmtMagic = 0x4b53544d;

// One diagnostic record. Fail and Warn fill it by position, so the order of the members has to
// match their braces.
struct Diag {
    std::string state;
    int32_t native = 0;
    std::string message;
};

// The base of the environment, connection and statement handles. The program holds them as void
// pointers and As reads magic through a Handle pointer, so Handle must stay the first base of each
// kind and sit at its start. Most entry points clear diags before they work; the diagnostic
// functions read the list and leave it.
struct Handle {
    explicit Handle(uint32_t m) : magic(m) {}
    uint32_t magic;
    std::vector<Diag> diags;
    // What SQL_DIAG_RETURNCODE reports. Fail and Done set it but Warn does not, so a code that
    // comes from Warn has to be passed through Done.
    SQLRETURN lastReturn = SQL_SUCCESS;
};

// odbcVersion is set by SQLSetEnvAttr, and SqlType chooses the code of the timestamp type by it.
struct Env : Handle {
    Env() : Handle(kEnvMagic) {}
    SQLINTEGER odbcVersion = SQL_OV_ODBC3;
};

// Answer scripts are shared by every connection of the process, so that a
// rule's "times" counts across the program's connections; a script file
// changed on disk is read again.
struct ScriptCache {
    // Load and Answer hold it for as long as they touch entries.
    std::mutex mutex;
    // A parsed script with the time and size its file had, which the next Load compares with the
    // file on disk.
    struct Entry {
        timespec modified{};
        off_t size = 0;
        AnswerScript script;
    };
    std::map<std::string, Entry> entries;

    // Loads (or reloads) the script; throws on a missing or malformed file.
    void Load(const std::string& path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            throw std::runtime_error("answer script " + path + " not found");
        std::lock_guard lock(mutex);
        auto it = entries.find(path);
        // Seconds, nanoseconds and size must all agree for the cached script to stay. Anything
        // else leads to a fresh parse, which replaces the AnswerScript that the connections share.
        if (it != entries.end() && it->second.modified.tv_sec == info.st_mtim.tv_sec &&
            it->second.modified.tv_nsec == info.st_mtim.tv_nsec && it->second.size == info.st_size)
            return;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Parse runs before the entry is stored, so a malformed file throws and leaves the earlier
        // entry in place. Time and size come from the stat made before the read, so a change
        // during the read shows as a difference at the next Load.
        Entry entry{info.st_mtim, info.st_size, AnswerScript::Parse(text.str())};
        entries[path] = std::move(entry);
    }
    // Answers from the cache and does not look at the disk, so Load has to come first; an unknown
    // path gives nothing. The rule is returned by value, and Execute may alter its copy without
    // touching the script.
    std::optional<ScriptRule> Answer(const std::string& path, const std::string& sql)
    {
        std::lock_guard lock(mutex);
        auto it = entries.find(path);
        return it == entries.end() ? std::nullopt : it->second.script.Answer(sql);
    }
};

// The one cache of the process, built on first use. The language makes the initialisation of a
// local static safe between threads.
ScriptCache& Scripts()
{
    static ScriptCache cache;
    return cache;
}

// A connection. env is not owned and must outlive it, since describing a column reads the ODBC
// version through it. config is filled by Connect, and Log does nothing until it names a log file.
struct Dbc : Handle {
    explicit Dbc(Env* e) : Handle(kDbcMagic), env(e) {}
    Env* env;
    bool connected = false;
    DataSourceConfig config;
    std::string user;
    SQLULEN autocommit = SQL_AUTOCOMMIT_ON;

    // Logging never fails an ODBC call: without a path, or when the file cannot be opened, the
    // entry is dropped. The file is opened anew for each entry, so one removed in between is
    // created again. Free text in the line must have been escaped by the caller, as a raw line
    // break would split the entry.
    void Log(const std::string& line) const
    {
        if (config.log.empty())
            return;
        const std::string entry = line + "\n";
        const int fd = ::open(config.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        // One write per entry: entries of several connections do not interleave.
        [[maybe_unused]] const ssize_t written = ::write(fd, entry.data(), entry.size());
        ::close(fd);
    }
};

// A buffer of the program, bound to a column or a parameter. Only the pointers are kept and they
// are used at execute or fetch, so the buffers must still be valid then. SQLBindCol and
// SQLBindParameter fill the members by position, and a column keeps the default of inputOutput.
struct Binding {
    SQLSMALLINT type;
    SQLPOINTER value;
    SQLLEN length;
    SQLLEN* indicator;
    SQLSMALLINT inputOutput = SQL_PARAM_INPUT;
};

// A statement: its prepared text, the answer being read, the place in that answer and the
// program's bindings. resultIndex picks one of the answer's results and rowIndex a row in it. dbc
// is not owned and must outlive the statement.
struct Stmt : Handle {
    explicit Stmt(Dbc* d) : Handle(kStmtMagic), dbc(d) {}
    Dbc* dbc;
    std::string prepared;
    bool hasPrepared = false;
    std::optional<ScriptRule> answer;
    size_t resultIndex = 0;
    // -1 before the first fetch, and the number of rows once a fetch has met the end or a scripted
    // fetch error.
    long rowIndex = -1;
    std::map<SQLUSMALLINT, Binding> columns;
    std::map<SQLUSMALLINT, Binding> params;
    // How much of each column SQLGetData has handed out for the current row, in UTF-16 units for a
    // wide target and in bytes otherwise. It must be cleared whenever the row or the result
    // changes.
    std::map<SQLUSMALLINT, size_t> getDataOffsets;
    SQLULEN rowArraySize = 1;
    SQLULEN* rowsFetched = nullptr;
    SQLUSMALLINT* rowStatus = nullptr;
    char descriptors[4] = {};  // stand-ins for the four implicit descriptor handles

    // Null without an answer and also for a result without columns, such as a bare row count.
    // Callers take null to mean that no cursor is open.
    const ScriptResult* Result() const
    {
        if (!answer || resultIndex >= answer->results.size())
            return nullptr;
        const ScriptResult& r = answer->results[resultIndex];
        return r.columns.empty() ? nullptr : &r;
    }
    // Null before the first fetch and after the last row, so SQLGetData needs no position check of
    // its own.
    const std::vector<ScriptValue>* Row() const
    {
        const ScriptResult* r = Result();
        return r != nullptr && rowIndex >= 0 && static_cast<size_t>(rowIndex) < r->rows.size() ? &r->rows[rowIndex]
                                                                                               : nullptr;
    }
    // Drops the answer and the place in it but keeps the prepared text, the bindings and the row
    // array settings, so that a prepared statement can run again. Pointers got from Result or Row
    // are invalid afterwards.
    void Close()
    {
        answer.reset();
        resultIndex = 0;
        rowIndex = -1;
        getDataOffsets.clear();
    }
};

// Gives the handle as a T when its mark fits, otherwise null, which entry points turn into
// SQL_INVALID_HANDLE. magic and T must name the same kind, because the static_cast itself checks
// nothing.
template <typename T>
T* As(SQLHANDLE handle, uint32_t magic)
{
    auto* h = static_cast<Handle*>(handle);
    return h != nullptr && h->magic == magic ? static_cast<T*>(h) : nullptr;
}

// Any handle of this driver, whatever its kind; nullptr for anything else.
Handle* AnyHandle(SQLHANDLE handle)
{
    auto* h = static_cast<Handle*>(handle);
    if (h == nullptr || (h->magic != kEnvMagic && h->magic != kDbcMagic && h->magic != kStmtMagic))
        return nullptr;
    return h;
}

// Frees a handle of kind T; its mark is cleared first, so a second free is refused.
template <typename T>
SQLRETURN FreeAs(SQLHANDLE handle, uint32_t magic)
{
    // The handle is deleted as a T and not as a Handle: the base has no virtual destructor, so
    // deleting through it would be undefined.
    T* h = As<T>(handle, magic);
    if (h == nullptr)
        return SQL_INVALID_HANDLE;
    h->magic = 0;
    delete h;
    return SQL_SUCCESS;
}

// Adds a record behind those already there and hands back SQL_ERROR, so a caller can report and
// return in one statement. The first record added is number 1 for the program.
SQLRETURN Fail(Handle& h, const char* state, const std::string& message, int32_t native = 0)
{
    h.diags.push_back({state, native, message});
    return h.lastReturn = SQL_ERROR;
}

// Leaves lastReturn alone, since the call may still go on: Fetch fills the remaining columns after
// a cut text and settles the code at the end.
SQLRETURN Warn(Handle& h, const char* state, const std::string& message)
{
    h.diags.push_back({state, 0, message});
    return SQL_SUCCESS_WITH_INFO;
}

// Sets the final code of a call without adding a record.
SQLRETURN Done(Handle& h, SQLRETURN rc)
{
    return h.lastReturn = rc;
}

// No exception may cross into the driver manager: a text that cannot be
// converted fails the call with HY000 instead.
template <typename Call>
SQLRETURN Guarded(Handle& h, Call call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        return Fail(h, "HY000", e.what());
    }
}

// Writes a text into a character buffer of `bytes` bytes: UTF-16 when wide,
// UTF-8 otherwise. Returns SQL_SUCCESS_WITH_INFO (and a 01004 record) when it
// had to cut; the length written back is the whole text's, in bytes.
template <typename LengthT>
SQLRETURN PutText(Handle& h, const std::string& text, bool wide, SQLPOINTER buffer, SQLLEN bytes, LengthT* length,
                  bool lengthInChars = false)
{
    // The length is written before the buffer is looked at, so a null buffer is a way to ask for
    // the size. For abc it is 6 bytes when wide, or 3 with lengthInChars.
    if (wide) {
        const std::u16string units = ToSqlWide(text);
        if (length)
            *length = static_cast<LengthT>(lengthInChars ? units.size() : units.size() * sizeof(SQLWCHAR));
        if (buffer == nullptr)
            return SQL_SUCCESS;
        // With room for less than one unit not even the terminator fits, and the buffer stays
        // untouched. The test also keeps the subtraction below from wrapping around to a huge
        // size.
        if (bytes < static_cast<SQLLEN>(sizeof(SQLWCHAR)))
            return Warn(h, "01004", "String data, right truncated");
        // One unit is kept for the terminator. A buffer of 8 bytes takes 3 units of hello and a
        // zero, while the length still says 10 bytes.
        const size_t n = std::min(units.size(), static_cast<size_t>(bytes) / sizeof(SQLWCHAR) - 1);
        std::memcpy(buffer, units.data(), n * sizeof(SQLWCHAR));
        static_cast<SQLWCHAR*>(buffer)[n] = 0;
        return n < units.size() ? Warn(h, "01004", "String data, right truncated") : SQL_SUCCESS;
    }
    if (length)
        *length = static_cast<LengthT>(text.size());
    if (buffer == nullptr)
        return SQL_SUCCESS;
    if (bytes < 1)
        return Warn(h, "01004", "String data, right truncated");
    const size_t n = std::min(text.size(), static_cast<size_t>(bytes) - 1);
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return n < text.size() ? Warn(h, "01004", "String data, right truncated") : SQL_SUCCESS;
}

// Maps a type word of the script to the ODBC type. Character columns are reported as wide types,
// and an unknown word counts as SQL_WVARCHAR. A program that asked for ODBC 2 gets that version's
// timestamp code.
SQLSMALLINT SqlType(const std::string& type, SQLINTEGER odbcVersion)
{
    if (type == "integer")
        return SQL_INTEGER;
    if (type == "smallint")
        return SQL_SMALLINT;
    if (type == "bigint")
        return SQL_BIGINT;
    if (type == "timestamp")
        return odbcVersion == SQL_OV_ODBC2 ? SQL_TIMESTAMP : SQL_TYPE_TIMESTAMP;
    if (type == "decimal")
        return SQL_DECIMAL;
    if (type == "float")
        return SQL_DOUBLE;
    if (type == "char")
        return SQL_WCHAR;
    if (type == "text")
        return SQL_WLONGVARCHAR;
    return SQL_WVARCHAR;
}

// The target PutValue uses when the program asks for SQL_C_DEFAULT. A decimal goes out as
// characters, which keeps its digits exact, where a double would round them.
SQLSMALLINT DefaultCType(const std::string& type)
{
    if (type == "integer")
        return SQL_C_SLONG;
    if (type == "smallint")
        return SQL_C_SSHORT;
    if (type == "bigint")
        return SQL_C_SBIGINT;
    if (type == "timestamp")
        return SQL_C_TIMESTAMP;
    if (type == "float")
        return SQL_C_DOUBLE;
    if (type == "decimal")
        return SQL_C_CHAR;
    return SQL_C_WCHAR;
}

// Number types and timestamps have a fixed size; other columns are measured by their values. The
// 23 of a timestamp is yyyy-mm-dd hh:mm:ss with 19 characters, a point and 3 fraction digits,
// which agrees with the 3 digits SQLDescribeColW reports.
SQLULEN ColumnSize(const ScriptResult& r, size_t column)
{
    const std::string& type = r.columns[column].type;
    if (type == "integer")
        return 10;
    if (type == "smallint")
        return 5;
    if (type == "bigint")
        return 19;
    if (type == "timestamp")
        return 23;
    if (type == "float")
        return 15;
    if (type == "decimal")
        return 38;
    size_t longest = 0;
    // The longest value counts, in UTF-16 units: ab, NULL and abcd give 4. A column that holds
    // nothing but NULL or empty texts gives 1, and a result without rows 255.
    for (const auto& row : r.rows) {
        if (row[column])
            longest = std::max(longest, ToSqlWide(*row[column]).size());
    }
    return r.rows.empty() ? 255 : std::max<size_t>(longest, 1);
}

bool ParseTimestamp(const std::string& text, SQL_TIMESTAMP_STRUCT& ts)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    std::memset(&ts, 0, sizeof ts);
    // %n stores the position reached and is not counted by sscanf. A bare date therefore gives 3
    // with used behind the day, and a date with a time gives 6 with used behind the second. A
    // result of 4 or 5 is a time that breaks off and is refused below.
    const int fields =
        std::sscanf(text.c_str(), "%d-%d-%d%n %d:%d:%d%n", &year, &month, &day, &used, &hour, &minute, &second, &used);
    if (fields != 3 && fields != 6)
        return false;
    ts.year = static_cast<SQLSMALLINT>(year);
    ts.month = static_cast<SQLUSMALLINT>(month);
    ts.day = static_cast<SQLUSMALLINT>(day);
    ts.hour = static_cast<SQLUSMALLINT>(hour);
    ts.minute = static_cast<SQLUSMALLINT>(minute);
    ts.second = static_cast<SQLUSMALLINT>(second);
    size_t pos = static_cast<size_t>(used);
    if (fields == 6 && pos < text.size() && text[pos] == '.') {
        std::string digits;
        while (++pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
            digits += text[pos];
        if (digits.empty() || digits.size() > 9)
            return false;
        // The fraction counts billionths of a second, so the digits are filled up on the right: .5
        // becomes 500000000 and .123 becomes 123000000. More than nine digits were refused above.
        digits.resize(9, '0');
        ts.fraction = static_cast<SQLUINTEGER>(std::stoul(digits));
    }
    // Text left over behind the value makes it invalid. Seconds may run to 61, as ODBC allows for
    // leap seconds.
    return pos == text.size() && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 &&
           second < 62;
}

// Stores a scripted text as an integer of type T. The text is read as a floating number first, so
// a value with a fraction is accepted and cut instead of being refused.
template <typename T>
SQLRETURN PutInteger(Handle& h, const std::string& text, SQLPOINTER value, SQLLEN* indicator)
{
    char* end = nullptr;
    // strtold sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would otherwise fail a good number.
    errno = 0;
    const long double number = std::strtold(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        return Fail(h, "22018", "Invalid character value for cast specification");
    const long double whole = std::trunc(number);
    // The range is tested before the cast, because converting a floating value that T cannot hold
    // is undefined. A value such as 70000 for a 16-bit target ends here with 22003.
    if (whole < static_cast<long double>(std::numeric_limits<T>::min()) ||
        whole > static_cast<long double>(std::numeric_limits<T>::max()))
        return Fail(h, "22003", "Numeric value out of range");
    const T v = static_cast<T>(whole);
    // Copied byte by byte, as the program's buffer need not be aligned for T.
    std::memcpy(value, &v, sizeof v);
    if (indicator)
        *indicator = sizeof v;
    // 3.7 stores 3 and warns with 01S07, while 5 and 5.0 both store 5 with plain success.
    return whole != number ? Warn(h, "01S07", "Fractional truncation") : SQL_SUCCESS;
}

// Converts one scripted value into the program's buffer. `offset` is set for
// SQLGetData, which may read a long text in pieces.
SQLRETURN PutValue(Handle& h, const ScriptValue& value, const std::string& columnType, SQLSMALLINT cType,
                   SQLPOINTER buffer, SQLLEN bytes, SQLLEN* indicator, size_t* offset)
{
    // NULL is told through the indicator alone, so a call without one fails with 22002. For
    // SQLGetData the offset of 1 marks the NULL as delivered, and the next read of the column gets
    // SQL_NO_DATA.
    if (!value) {
        if (offset && *offset > 0)
            return SQL_NO_DATA;
        if (indicator == nullptr)
            return Fail(h, "22002", "Indicator variable required but not supplied");
        *indicator = SQL_NULL_DATA;
        if (offset)
            *offset = 1;
        return SQL_SUCCESS;
    }
    const std::string& text = *value;
    if (cType == SQL_C_DEFAULT)
        cType = DefaultCType(columnType);
    switch (cType) {
        case SQL_C_WCHAR:
        case SQL_C_CHAR:
        case SQL_C_BINARY: {
            const bool wide = cType == SQL_C_WCHAR;
            const std::u16string units = wide ? ToSqlWide(text) : std::u16string();
            const size_t unit = wide ? sizeof(SQLWCHAR) : 1;
            const size_t total = wide ? units.size() : text.size();
            const size_t start = offset ? *offset : 0;
            // With SQL_C_CHAR and a buffer of 4 bytes, abcdef comes in pieces: abc with indicator
            // 6 and a 01004 record, then def with indicator 3 and success, and the third call ends
            // here. The indicator tells what was left before the call, not what was copied.
            if (offset && start > 0 && start >= total)
                return SQL_NO_DATA;
            const size_t remaining = total - start;
            if (indicator)
                *indicator = static_cast<SQLLEN>(remaining * unit);
            // Binary data has no terminator, so it may fill the whole buffer.
            const size_t terminator = cType == SQL_C_BINARY ? 0 : 1;
            const size_t room = bytes > 0 ? static_cast<size_t>(bytes) / unit : 0;
            // Nothing is copied and the offset stays, so a program can ask for the length with a
            // null or empty character buffer and then read from the same place.
            if (buffer == nullptr || room < terminator) {
                return Warn(h, "01004", "String data, right truncated");
            }
            const size_t n = std::min(remaining, room - terminator);
            if (wide)
                std::memcpy(buffer, units.data() + start, n * unit);
            else
                std::memcpy(buffer, text.data() + start, n);
            if (terminator) {
                if (wide)
                    static_cast<SQLWCHAR*>(buffer)[n] = 0;
                else
                    static_cast<char*>(buffer)[n] = '\0';
            }
            if (offset)
                *offset = start + (n < remaining ? n : remaining);
            // An empty text has no unit to step past. The offset of 1 makes the next call return
            // SQL_NO_DATA instead of the empty text again.
            if (offset && total == 0)
                *offset = 1;
            return n < remaining ? Warn(h, "01004", "String data, right truncated") : SQL_SUCCESS;
        }
        // For the fixed-size targets from here on the buffer length is not looked at; the C type
        // alone decides how many bytes are written.
        case SQL_C_SLONG:
        case SQL_C_LONG:
            return PutInteger<int32_t>(h, text, buffer, indicator);
        case SQL_C_ULONG:
            return PutInteger<uint32_t>(h, text, buffer, indicator);
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            return PutInteger<int16_t>(h, text, buffer, indicator);
        case SQL_C_USHORT:
            return PutInteger<uint16_t>(h, text, buffer, indicator);
        case SQL_C_SBIGINT:
            return PutInteger<int64_t>(h, text, buffer, indicator);
        case SQL_C_UBIGINT:
            return PutInteger<uint64_t>(h, text, buffer, indicator);
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            return PutInteger<int8_t>(h, text, buffer, indicator);
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            return PutInteger<uint8_t>(h, text, buffer, indicator);
        case SQL_C_DOUBLE:
        case SQL_C_FLOAT: {
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            // The whole text must be a number; trailing characters fail the conversion just as an
            // empty text does.
            if (text.empty() || *end != '\0')
                return Fail(h, "22018", "Invalid character value for cast specification");
            if (cType == SQL_C_FLOAT) {
                const float f = static_cast<float>(d);
                std::memcpy(buffer, &f, sizeof f);
                if (indicator)
                    *indicator = sizeof f;
            } else {
                std::memcpy(buffer, &d, sizeof d);
                if (indicator)
                    *indicator = sizeof d;
            }
            return SQL_SUCCESS;
        }
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE: {
            // Dates and timestamps are read by the same parser. A date target drops the time of
            // day, and a timestamp target takes midnight when the text is a bare date.
            SQL_TIMESTAMP_STRUCT ts;
            if (!ParseTimestamp(text, ts))
                return Fail(h, "22007", "Invalid datetime format");
            if (cType == SQL_C_DATE || cType == SQL_C_TYPE_DATE) {
                SQL_DATE_STRUCT d{ts.year, ts.month, ts.day};
                std::memcpy(buffer, &d, sizeof d);
                if (indicator)
                    *indicator = sizeof d;
            } else {
                std::memcpy(buffer, &ts, sizeof ts);
                if (indicator)
                    *indicator = sizeof ts;
            }
            return SQL_SUCCESS;
        }
        default:
            return Fail(h, "HY003", "Program type out of range");
    }
}

// The text of a bound parameter for the statement log.
std::string ParamText(const Binding& b)
{
    // The NULL marker is returned as it is. Real character values go through EscapeField below.
    if (b.indicator && *b.indicator == SQL_NULL_DATA)
        return "\\N";
    if (b.value == nullptr)
        return "";
    // Without an indicator the text ends at its terminator.
    const SQLLEN n = b.indicator ? *b.indicator : SQL_NTS;
    switch (b.type) {
        case SQL_C_WCHAR:
            // The indicator counts bytes but FromSqlWide takes UTF-16 units, so 10 bytes become 5
            // units.
            return EscapeField(FromSqlWide(static_cast<SQLWCHAR*>(b.value), n == SQL_NTS ? SQL_NTS : n / 2));
        case SQL_C_CHAR:
            return EscapeField(n == SQL_NTS ? std::string(static_cast<char*>(b.value))
                                            : std::string(static_cast<char*>(b.value), n));
        case SQL_C_SLONG:
        case SQL_C_LONG:
            return std::to_string(*static_cast<int32_t*>(b.value));
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            return std::to_string(*static_cast<int16_t*>(b.value));
        case SQL_C_SBIGINT:
            return std::to_string(*static_cast<int64_t*>(b.value));
        // std::to_string writes six decimals, so 2.5 appears in the log as 2.500000.
        case SQL_C_DOUBLE:
            return std::to_string(*static_cast<double*>(b.value));
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP: {
            const auto* t = static_cast<SQL_TIMESTAMP_STRUCT*>(b.value);
            char text[64];
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%09u", t->year, t->month, t->day, t->hour,
                          t->minute, t->second, t->fraction);
            return text;
        }
        default:
            return "(C type " + std::to_string(b.type) + ")";
    }
}

// The common end of SQLExecDirectW, SQLExecute and the catalogue functions. The caller has already
// logged its own entry, so the param lines written here follow the statement they belong to. The
// text is then matched against the script, and the answer found is kept in the statement for the
// fetch functions.
SQLRETURN Execute(Stmt& s, const std::string& sql)
{
    // The old answer goes first, so a failure further down leaves no earlier result open.
    s.Close();
    for (const auto& [number, binding] : s.params)
        s.dbc->Log("param\t" + std::to_string(number) + "\t" + ParamText(binding));
    std::optional<ScriptRule> rule;
    if (!s.dbc->config.script.empty()) {
        try {
            Scripts().Load(s.dbc->config.script);  // a test may add rules while connected
        } catch (const std::exception& e) {
            return Fail(s, "HY000", e.what());
        }
        rule = Scripts().Answer(s.dbc->config.script, sql);
    }
    // A statement without a matching rule, or a source without a script, succeeds with one empty
    // result. That result is needed because results[0] is read below without a test.
    if (!rule) {
        rule.emplace();
        rule->results.emplace_back();
    }
    // A scripted error returns before the answer is stored, so the statement has no result to
    // fetch from.
    if (rule->error)
        return Fail(s, rule->error->state.c_str(), rule->error->message, rule->error->native);
    s.answer = std::move(rule);
    // A procedure's output parameters (its return value first) take the
    // values of the answer's first row, column by column, as a driver
    // writes them; the call then has no result set.
    ScriptResult& first = s.answer->results[0];
    // Counts the output parameters served, which the map visits in ascending number. With
    // parameters 1 and 3 as outputs and 2 as an input, 1 takes the first column and 3 the second.
    // Output parameters beyond the answer's columns stay untouched.
    size_t column = 0;
    for (const auto& [number, binding] : s.params) {
        if (binding.inputOutput == SQL_PARAM_INPUT || first.rows.empty() || column >= first.columns.size())
            continue;
        const SQLRETURN put = PutValue(s, first.rows[0][column], first.columns[column].type, binding.type,
                                       binding.value, binding.length, binding.indicator, nullptr);
        if (put == SQL_ERROR)
            return Done(s, SQL_ERROR);
        ++column;
    }
    // Without columns Result gives null, so a later fetch fails with 24000. This alters only the
    // statement's copy of the rule.
    if (column > 0) {
        first.columns.clear();
        first.rows.clear();
    }
    // A scripted warning is reported with the answer in place, so its rows can still be fetched.
    // It is tested before noData and wins over it.
    if (s.answer->info) {
        s.diags.push_back({s.answer->info->state, s.answer->info->native, s.answer->info->message});
        return Done(s, SQL_SUCCESS_WITH_INFO);
    }
    return Done(s, s.answer->results[0].noData ? SQL_NO_DATA : SQL_SUCCESS);
}

// Moves to the next row of the current result and fills the bound columns from it. SQLFetch and
// SQLFetchScroll both end here.
SQLRETURN Fetch(Stmt& s)
{
    const ScriptResult* r = s.Result();
    if (r == nullptr)
        return Fail(s, "24000", "Invalid cursor state");
    // SetStmtAttr takes any row array size; a size other than 1 is turned down only when a row is
    // fetched.
    if (s.rowArraySize != 1)
        return Fail(s, "HYC00", "Optional feature not implemented (row arrays)");
    // The offsets belong to the row being left. Kept, they would make SQLGetData start in the
    // middle of the new row's values.
    s.getDataOffsets.clear();
    // A scripted fetch error comes at the first fetch, ahead of the rows. Moving the position to
    // the end makes the next fetch return SQL_NO_DATA and not the same error again.
    if (r->fetchError && s.rowIndex == -1) {
        s.rowIndex = static_cast<long>(r->rows.size());
        return Fail(s, r->fetchError->state.c_str(), r->fetchError->message, r->fetchError->native);
    }
    // Before the first fetch rowIndex + 1 is 0, so an empty result ends at once. The position is
    // set to the number of rows and stays there however often the program fetches on.
    if (static_cast<size_t>(s.rowIndex + 1) >= r->rows.size()) {
        s.rowIndex = static_cast<long>(r->rows.size());
        if (s.rowsFetched)
            *s.rowsFetched = 0;
        return Done(s, SQL_NO_DATA);
    }
    ++s.rowIndex;
    if (s.rowsFetched)
        *s.rowsFetched = 1;
    const auto& row = r->rows[s.rowIndex];
    SQLRETURN rc = SQL_SUCCESS;
    // Column numbers start at 1. PutValue gets no offset, as a bound value is delivered in one
    // piece and cut when the buffer is short. An error ends the call at once, while a warning is
    // remembered and the remaining columns are still filled.
    for (const auto& [number, b] : s.columns) {
        if (number == 0 || number > row.size())
            return Fail(s, "07009", "Invalid descriptor index");
        const SQLRETURN one =
            PutValue(s, row[number - 1], r->columns[number - 1].type, b.type, b.value, b.length, b.indicator, nullptr);
        if (one == SQL_ERROR)
            return Done(s, SQL_ERROR);
        if (one == SQL_SUCCESS_WITH_INFO)
            rc = one;
    }
    if (s.rowStatus)
        *s.rowStatus = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO;
    return Done(s, rc);
}

// Answers from the data source's settings and from constants. The lambdas cover the shapes of an
// ODBC answer: a text, 16 bits or 32 bits. A new case has to use the width ODBC defines for its
// type, because a wider write would run past the program's variable. With a null value only the
// length is given.
SQLRETURN GetInfo(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bytes, SQLSMALLINT* length,
                  bool wide)
{
    Dbc* d = As<Dbc>(handle, kDbcMagic);
    if (d == nullptr)
        return SQL_INVALID_HANDLE;
    d->diags.clear();
    auto text = [&](const std::string& t) { return Done(*d, PutText(*d, t, wide, value, bytes, length)); };
    auto u16 = [&](SQLUSMALLINT v) {
        if (value)
            *static_cast<SQLUSMALLINT*>(value) = v;
        if (length)
            *length = sizeof v;
        return Done(*d, SQL_SUCCESS);
    };
    auto u32 = [&](SQLUINTEGER v) {
        if (value)
            *static_cast<SQLUINTEGER*>(value) = v;
        if (length)
            *length = sizeof v;
        return Done(*d, SQL_SUCCESS);
    };
    const DataSourceConfig& c = d->config;
    switch (type) {
        case SQL_DBMS_NAME:
            return text(c.dbmsName);
        case SQL_DBMS_VER:
            return text(c.dbmsVersion);
        case SQL_DRIVER_NAME:
            // The data source may name another driver, for programs that look at the driver's
            // name.
            return text(c.driverName.empty() ? "libKelStandRecorderOdbc.so" : c.driverName);
        case SQL_DRIVER_VER:
            return text("01.00.0000");
        case SQL_DRIVER_ODBC_VER:
            return text("03.52");
        case SQL_DATABASE_NAME:
            return text("");
        case SQL_SERVER_NAME:
            return text("KelStandRecorder");
        case SQL_DATA_SOURCE_NAME:
            return text(c.dsn);
        case SQL_USER_NAME:
            return text(d->user);
        case SQL_IDENTIFIER_QUOTE_CHAR:
            return text("\"");
        case SQL_SEARCH_PATTERN_ESCAPE:
            return text("\\");
        case SQL_CATALOG_NAME_SEPARATOR:
            return text(".");
        case SQL_KEYWORDS:
        case SQL_SPECIAL_CHARACTERS:
            return text("");
        case SQL_DATA_SOURCE_READ_ONLY:
        case SQL_NEED_LONG_DATA_LEN:
            return text("N");
        case SQL_ACCESSIBLE_TABLES:
        case SQL_MULT_RESULT_SETS:
        case SQL_COLUMN_ALIAS:
            return text("Y");
        // Open cursors survive the end of a transaction, which agrees with SQLEndTran: it does not
        // touch the statements.
        case SQL_CURSOR_COMMIT_BEHAVIOR:
        case SQL_CURSOR_ROLLBACK_BEHAVIOR:
            return u16(SQL_CB_PRESERVE);
        case SQL_TXN_CAPABLE:
            return u16(SQL_TC_ALL);
        // In ODBC a 0 here means that there is no limit or that it is not known.
        case SQL_MAX_CONCURRENT_ACTIVITIES:
        case SQL_MAX_DRIVER_CONNECTIONS:
            return u16(0);
        case SQL_IDENTIFIER_CASE:
        case SQL_QUOTED_IDENTIFIER_CASE:
            return u16(SQL_IC_MIXED);
        case SQL_MAX_COLUMN_NAME_LEN:
        case SQL_MAX_TABLE_NAME_LEN:
        case SQL_MAX_SCHEMA_NAME_LEN:
            return u16(128);
        // Columns can be read in any order, and bound ones too, because the offsets are kept for
        // each column and the row stays in memory.
        case SQL_GETDATA_EXTENSIONS:
            return u32(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER);
        case SQL_ASYNC_MODE:
            return u32(SQL_AM_NONE);
        case SQL_SCROLL_OPTIONS:
            return u32(SQL_SO_FORWARD_ONLY);
        case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1:
            return u32(SQL_CA1_NEXT);
        case SQL_DEFAULT_TXN_ISOLATION:
        case SQL_TXN_ISOLATION_OPTION:
            return u32(SQL_TXN_READ_COMMITTED);
        case SQL_STATIC_CURSOR_ATTRIBUTES1:
        case SQL_STATIC_CURSOR_ATTRIBUTES2:
        case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
        case SQL_DYNAMIC_CURSOR_ATTRIBUTES2:
        case SQL_KEYSET_CURSOR_ATTRIBUTES1:
        case SQL_KEYSET_CURSOR_ATTRIBUTES2:
        case SQL_BOOKMARK_PERSISTENCE:
            return u32(0);
        // A type not listed fails the call, so one that the program newly asks for needs a case of
        // its own above.
        default:
            return Fail(*d, "HY096", "Information type out of range");
    }
}

// Reads one record, counted from 1, and past the last gives SQL_NO_DATA, which ends a program's
// reading loop. The list is not cleared here, so the same record can be read again.
SQLRETURN GetDiagRec(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT record, SQLPOINTER state, SQLINTEGER* native,
                     SQLPOINTER message, SQLSMALLINT chars, SQLSMALLINT* length, bool wide)
{
    Handle* h = AnyHandle(handle);
    if (h == nullptr)
        return SQL_INVALID_HANDLE;
    if (record < 1)
        return SQL_ERROR;
    if (static_cast<size_t>(record) > h->diags.size())
        return SQL_NO_DATA;
    const Diag& d = h->diags[record - 1];
    Handle scratch(0);  // truncation of the diagnostic itself is not a new record
    // A SQLSTATE has five characters, so with the terminator the buffer holds 6 bytes, or 12 when
    // wide.
    if (state)
        PutText<SQLSMALLINT>(scratch, d.state, wide, state, 6 * (wide ? sizeof(SQLWCHAR) : 1), nullptr);
    if (native)
        *native = d.native;
    // The program gives the buffer in characters while PutText counts bytes, hence the
    // multiplication. The length goes back in characters again.
    const SQLRETURN rc =
        PutText(scratch, d.message, wide, message, chars * (wide ? sizeof(SQLWCHAR) : 1), length, true);
    return rc;
}

// Record 0 is the header, which describes the call as a whole; the numbered records follow from 1.
// Unlike GetDiagRec, buffer sizes and lengths are in bytes here.
SQLRETURN GetDiagField(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                       SQLSMALLINT bytes, SQLSMALLINT* length, bool wide)
{
    Handle* h = AnyHandle(handle);
    if (h == nullptr)
        return SQL_INVALID_HANDLE;
    Handle scratch(0);
    if (record == 0) {
        switch (field) {
            case SQL_DIAG_NUMBER:
                *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(h->diags.size());
                return SQL_SUCCESS;
            case SQL_DIAG_RETURNCODE:
                *static_cast<SQLRETURN*>(value) = h->lastReturn;
                return SQL_SUCCESS;
            case SQL_DIAG_ROW_COUNT:
            case SQL_DIAG_CURSOR_ROW_COUNT: {
                SQLLEN count = 0;
                // Only a statement has a row count. The mark is checked before the cast to Stmt,
                // and a handle of another kind reports 0.
                if (h->magic == kStmtMagic) {
                    const auto* s = static_cast<Stmt*>(h);
                    if (s->answer && s->resultIndex < s->answer->results.size())
                        count = s->answer->results[s->resultIndex].rowCount;
                }
                *static_cast<SQLLEN*>(value) = count;
                return SQL_SUCCESS;
            }
            case SQL_DIAG_DYNAMIC_FUNCTION:
                return PutText(scratch, "", wide, value, bytes, length);
            case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
                *static_cast<SQLINTEGER*>(value) = 0;
                return SQL_SUCCESS;
            default:
                return SQL_ERROR;
        }
    }
    if (record < 0)
        return SQL_ERROR;
    if (static_cast<size_t>(record) > h->diags.size())
        return SQL_NO_DATA;
    const Diag& d = h->diags[record - 1];
    switch (field) {
        case SQL_DIAG_SQLSTATE:
            return PutText(scratch, d.state, wide, value, bytes, length);
        case SQL_DIAG_MESSAGE_TEXT:
            return PutText(scratch, d.message, wide, value, bytes, length);
        case SQL_DIAG_NATIVE:
            *static_cast<SQLINTEGER*>(value) = d.native;
            return SQL_SUCCESS;
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
            return PutText(scratch, "ODBC 3.0", wide, value, bytes, length);
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
            return PutText(scratch, "", wide, value, bytes, length);
        case SQL_DIAG_COLUMN_NUMBER:
            *static_cast<SQLINTEGER*>(value) = SQL_COLUMN_NUMBER_UNKNOWN;
            return SQL_SUCCESS;
        case SQL_DIAG_ROW_NUMBER:
            *static_cast<SQLLEN*>(value) = SQL_ROW_NUMBER_UNKNOWN;
            return SQL_SUCCESS;
        default:
            return SQL_ERROR;
    }
}

// Opens the connection in an order that matters: the settings come first, as they name the script
// and the log, then the script is loaded, and only then is the connection marked open and logged.
// A missing or malformed script therefore fails with 08001, leaves the connection closed and
// writes no connect line.
SQLRETURN Connect(Dbc& d, const std::string& dsn, const std::string& user)
{
    d.diags.clear();
    if (d.connected)
        return Fail(d, "08002", "Connection name in use");
    d.config = ReadDataSourceConfig(dsn);
    if (!d.config.script.empty()) {
        try {
            Scripts().Load(d.config.script);
        } catch (const std::exception& e) {
            return Fail(d, "08001", e.what());
        }
    }
    d.user = user;
    d.connected = true;
    d.Log("connect\t" + EscapeField(dsn) + "\t" + EscapeField(user));
    return Done(d, SQL_SUCCESS);
}

// Attributes other than autocommit are accepted and have no effect.
SQLRETURN SetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value)
{
    Dbc* d = As<Dbc>(handle, kDbcMagic);
    if (d == nullptr)
        return SQL_INVALID_HANDLE;
    d->diags.clear();
    if (attribute == SQL_ATTR_AUTOCOMMIT) {
        // ODBC passes an integer attribute in the pointer itself, so the value is converted and
        // not followed.
        const SQLULEN mode = reinterpret_cast<SQLULEN>(value);
        // Only a change is logged; setting the mode that is already in force leaves no line.
        if (mode != d->autocommit)
            d->Log(std::string("autocommit\t") + (mode == SQL_AUTOCOMMIT_OFF ? "off" : "on"));
        d->autocommit = mode;
    }
    return Done(*d, SQL_SUCCESS);
}

SQLRETURN GetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bytes, SQLINTEGER* length,
                         bool wide)
{
    Dbc* d = As<Dbc>(handle, kDbcMagic);
    if (d == nullptr)
        return SQL_INVALID_HANDLE;
    d->diags.clear();
    if (attribute == SQL_ATTR_CURRENT_CATALOG)
        return Done(*d, PutText(*d, "", wide, value, bytes, length));
    // An attribute not named below reads as 0.
    SQLUINTEGER v = 0;
    if (attribute == SQL_ATTR_AUTOCOMMIT)
        v = static_cast<SQLUINTEGER>(d->autocommit);
    // SQL_CD_TRUE means that the connection is dead, so the flag is the reverse of connected.
    if (attribute == SQL_ATTR_CONNECTION_DEAD)
        v = d->connected ? SQL_CD_FALSE : SQL_CD_TRUE;
    if (attribute == SQL_ATTR_TXN_ISOLATION)
        v = SQL_TXN_READ_COMMITTED;
    if (value)
        *static_cast<SQLUINTEGER*>(value) = v;
    if (length)
        *length = sizeof v;
    return Done(*d, SQL_SUCCESS);
}

SQLRETURN SetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // The second name is the older ODBC attribute for the same setting. The pointers taken below
    // belong to the program; Fetch writes through them, so they must stay valid until they are
    // replaced.
    if (attribute == SQL_ATTR_ROW_ARRAY_SIZE || attribute == SQL_ROWSET_SIZE)
        s->rowArraySize = reinterpret_cast<SQLULEN>(value);
    if (attribute == SQL_ATTR_ROWS_FETCHED_PTR)
        s->rowsFetched = static_cast<SQLULEN*>(value);
    if (attribute == SQL_ATTR_ROW_STATUS_PTR)
        s->rowStatus = static_cast<SQLUSMALLINT*>(value);
    // A script can make the driver refuse this attribute with a rule that matches the text below
    // and holds an error. Without such a rule the call succeeds. The script is loaded first, so a
    // rule added while connected counts.
    if (attribute == SQL_ATTR_METADATA_ID && !s->dbc->config.script.empty()) {
        try {
            Scripts().Load(s->dbc->config.script);
            const auto rule = Scripts().Answer(s->dbc->config.script, "SQLSetStmtAttr(SQL_ATTR_METADATA_ID)");
            if (rule && rule->error)
                return Fail(*s, rule->error->state.c_str(), rule->error->message, rule->error->native);
        } catch (const std::exception& e) {
            return Fail(*s, "HY000", e.what());
        }
    }
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN GetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER* length)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    if (value == nullptr)
        return Done(*s, SQL_SUCCESS);
    // The descriptor handles are addresses inside the statement: distinct, not null and valid as
    // long as the statement lives. Nothing here reads or writes what they point to.
    switch (attribute) {
        case SQL_ATTR_APP_ROW_DESC:
            *static_cast<SQLPOINTER*>(value) = &s->descriptors[0];
            break;
        case SQL_ATTR_APP_PARAM_DESC:
            *static_cast<SQLPOINTER*>(value) = &s->descriptors[1];
            break;
        case SQL_ATTR_IMP_ROW_DESC:
            *static_cast<SQLPOINTER*>(value) = &s->descriptors[2];
            break;
        case SQL_ATTR_IMP_PARAM_DESC:
            *static_cast<SQLPOINTER*>(value) = &s->descriptors[3];
            break;
        case SQL_ATTR_ROW_ARRAY_SIZE:
        case SQL_ROWSET_SIZE:
            *static_cast<SQLULEN*>(value) = s->rowArraySize;
            break;
        case SQL_ATTR_ROWS_FETCHED_PTR:
            *static_cast<SQLPOINTER*>(value) = s->rowsFetched;
            break;
        case SQL_ATTR_ROW_STATUS_PTR:
            *static_cast<SQLPOINTER*>(value) = s->rowStatus;
            break;
        case SQL_ATTR_CONCURRENCY:
            *static_cast<SQLULEN*>(value) = SQL_CONCUR_READ_ONLY;
            break;
        case SQL_ATTR_CURSOR_TYPE:
            *static_cast<SQLULEN*>(value) = SQL_CURSOR_FORWARD_ONLY;
            break;
        // Any other attribute reads as 0.
        default:
            *static_cast<SQLULEN*>(value) = 0;
    }
    if (length)
        *length = sizeof(SQLULEN);
    return Done(*s, SQL_SUCCESS);
}

}  // namespace

extern "C" {

// Each handle is made with new and ends in FreeAs. The parent is checked by its mark before a
// child keeps a pointer to it.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    if (output == nullptr)
        return SQL_ERROR;
    switch (type) {
        case SQL_HANDLE_ENV:
            *output = new Env();
            return SQL_SUCCESS;
        case SQL_HANDLE_DBC: {
            Env* e = As<Env>(input, kEnvMagic);
            if (e == nullptr)
                return SQL_INVALID_HANDLE;
            *output = new Dbc(e);
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_STMT: {
            Dbc* d = As<Dbc>(input, kDbcMagic);
            if (d == nullptr)
                return SQL_INVALID_HANDLE;
            // There is no statement yet that could carry the error, so a refusal is recorded on
            // the connection.
            d->diags.clear();
            if (!d->connected)
                return Fail(*d, "08003", "Connection not open");
            *output = new Stmt(d);
            return SQL_SUCCESS;
        }
        default:
            return SQL_ERROR;
    }
}

// The type decides which mark is expected, so a statement passed as a connection gives
// SQL_INVALID_HANDLE and is not deleted.
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    switch (type) {
        case SQL_HANDLE_ENV:
            return FreeAs<Env>(handle, kEnvMagic);
        case SQL_HANDLE_DBC:
            return FreeAs<Dbc>(handle, kDbcMagic);
        case SQL_HANDLE_STMT:
            return FreeAs<Stmt>(handle, kStmtMagic);
        default:
            return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
    Env* e = As<Env>(handle, kEnvMagic);
    if (e == nullptr)
        return SQL_INVALID_HANDLE;
    // The version comes in the pointer itself. It changes the code under which timestamp columns
    // are described.
    if (attribute == SQL_ATTR_ODBC_VERSION)
        e->odbcVersion = static_cast<SQLINTEGER>(reinterpret_cast<intptr_t>(value));
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER* length)
{
    Env* e = As<Env>(handle, kEnvMagic);
    if (e == nullptr)
        return SQL_INVALID_HANDLE;
    if (value)
        *static_cast<SQLINTEGER*>(value) = attribute == SQL_ATTR_ODBC_VERSION ? e->odbcVersion : 0;
    if (length)
        *length = sizeof(SQLINTEGER);
    return SQL_SUCCESS;
}

// The last two parameters are the password and its length. They have no name here, so the password
// is neither read nor kept.
SQLRETURN SQL_API SQLConnectW(SQLHDBC handle, SQLWCHAR* dsn, SQLSMALLINT dsnLength, SQLWCHAR* user,
                              SQLSMALLINT userLength, SQLWCHAR*, SQLSMALLINT)
{
    Dbc* d = As<Dbc>(handle, kDbcMagic);
    if (d == nullptr)
        return SQL_INVALID_HANDLE;
    try {
        return Connect(*d, FromSqlWide(dsn, dsnLength), FromSqlWide(user, userLength));
    } catch (const std::exception& e) {
        // The conversion of the names can throw before Connect has cleared the old records, so
        // they are cleared here.
        d->diags.clear();
        return Fail(*d, "08001", e.what());
    }
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC handle, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                    SQLSMALLINT outChars, SQLSMALLINT* outLength, SQLUSMALLINT)
{
    Dbc* d = As<Dbc>(handle, kDbcMagic);
    if (d == nullptr)
        return SQL_INVALID_HANDLE;
    std::string connection;
    try {
        connection = FromSqlWide(in, inLength);
    } catch (const std::exception& e) {
        d->diags.clear();
        return Fail(*d, "08001", e.what());
    }
    std::string user;
    // Takes the user from the connection string: DSN=a;UID=bob;PWD=x gives bob, the 4 being the
    // length of the key. With no semicolon behind it the count becomes very large, and substr
    // stops at the end of the text.
    for (const char* key : {"UID=", "uid="}) {
        const size_t at = connection.find(key);
        if (at != std::string::npos)
            user = connection.substr(at + 4, connection.find(';', at) - at - 4);
    }
    SQLRETURN rc = Connect(*d, DsnFromConnectionString(connection), user);
    // The completed connection string is built anew from the source and the user, so a password in
    // the given string is not handed back. Buffer and length are in characters.
    if (Orvalin::Succeeded(rc) && out != nullptr) {
        std::string visible = "DSN=" + d->config.dsn + ";UID=" + user + ";";
        rc = PutText(*d, visible, true, out, outChars * static_cast<SQLLEN>(sizeof(SQLWCHAR)), outLength, true);
    }
    return Done(*d, rc);
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle)
{
    Dbc* d = As<Dbc>(handle, kDbcMagic);
    if (d == nullptr)
        return SQL_INVALID_HANDLE;
    d->diags.clear();
    // The settings and the user stay until the next Connect writes over them, and no log line is
    // written.
    d->connected = false;
    return Done(*d, SQL_SUCCESS);
}

// The narrow and the wide form share one function; the last argument only chooses the encoding and
// the unit size of texts.
SQLRETURN SQL_API SQLGetInfo(SQLHDBC h, SQLUSMALLINT t, SQLPOINTER v, SQLSMALLINT b, SQLSMALLINT* l)
{
    return GetInfo(h, t, v, b, l, false);
}
SQLRETURN SQL_API SQLGetInfoW(SQLHDBC h, SQLUSMALLINT t, SQLPOINTER v, SQLSMALLINT b, SQLSMALLINT* l)
{
    return GetInfo(h, t, v, b, l, true);
}

// The value is taken as an integer in the pointer, so the narrow and the wide form do the same
// here.
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER)
{
    return SetConnectAttr(h, a, v);
}
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER)
{
    return SetConnectAttr(h, a, v);
}
SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER b, SQLINTEGER* l)
{
    return GetConnectAttr(h, a, v, b, l, false);
}
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER b, SQLINTEGER* l)
{
    return GetConnectAttr(h, a, v, b, l, true);
}
// As for the connection, the narrow and the wide form have the same body.
SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER)
{
    return SetStmtAttr(h, a, v);
}
SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER)
{
    return SetStmtAttr(h, a, v);
}
SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER, SQLINTEGER* l)
{
    return GetStmtAttr(h, a, v, l);
}
SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER, SQLINTEGER* l)
{
    return GetStmtAttr(h, a, v, l);
}

// The record functions are offered in their wide form, so their texts go out as UTF-16.
SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT t, SQLHANDLE h, SQLSMALLINT r, SQLWCHAR* s, SQLINTEGER* n, SQLWCHAR* m,
                                 SQLSMALLINT c, SQLSMALLINT* l)
{
    return GetDiagRec(t, h, r, s, n, m, c, l, true);
}
SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT t, SQLHANDLE h, SQLSMALLINT r, SQLSMALLINT f, SQLPOINTER v,
                                   SQLSMALLINT b, SQLSMALLINT* l)
{
    return GetDiagField(t, h, r, f, v, b, l, true);
}

// There is no transaction to end, so on a connection the call leaves a log line and succeeds. Any
// completion other than SQL_COMMIT is logged as a rollback. On an environment only the handle is
// checked, and nothing is logged.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    if (type == SQL_HANDLE_DBC) {
        Dbc* d = As<Dbc>(handle, kDbcMagic);
        if (d == nullptr)
            return SQL_INVALID_HANDLE;
        d->diags.clear();
        d->Log(completion == SQL_COMMIT ? "commit" : "rollback");
        return Done(*d, SQL_SUCCESS);
    }
    return As<Env>(handle, kEnvMagic) ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT handle, SQLWCHAR* text, SQLINTEGER length)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    try {
        const std::string sql = FromSqlWide(text, length);
        // Logged before the answer is looked up, so a statement that the script fails is in the
        // log as well, ahead of its param lines.
        s->dbc->Log("exec\t" + EscapeField(sql));
        return Execute(*s, sql);
    } catch (const std::exception& e) {
        return Fail(*s, "HY000", e.what());
    }
}

// A catalogue function answers like a statement whose text is the call.
static SQLRETURN Catalog(SQLHSTMT handle, const char* function,
                         std::initializer_list<std::pair<SQLWCHAR*, SQLSMALLINT>> args)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    return Guarded(*s, [&] {
        std::string call = std::string(function) + "(";
        bool first = true;
        for (const auto& [text, length] : args) {
            if (!first)
                call += ", ";
            first = false;
            // An absent argument is written without quotes, so a script can tell it from an empty
            // text, which becomes ''.
            if (text == nullptr) {
                call += "NULL";
                continue;
            }
            std::string value = FromSqlWide(text, length);
            std::string quoted;
            // Quotes are doubled as in SQL. A schema dbo and a table T'1 with the other two absent
            // give SQLTablesW(NULL, 'dbo', 'T''1', NULL).
            for (const char c : value)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            call += "'" + quoted + "'";
        }
        call += ")";
        s->dbc->Log("catalog\t" + EscapeField(call));
        return Execute(*s, call);
    });
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT h, SQLWCHAR* c, SQLSMALLINT cl, SQLWCHAR* s, SQLSMALLINT sl, SQLWCHAR* t,
                             SQLSMALLINT tl, SQLWCHAR* y, SQLSMALLINT yl)
{
    return Catalog(h, "SQLTablesW", {{c, cl}, {s, sl}, {t, tl}, {y, yl}});
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT h, SQLWCHAR* c, SQLSMALLINT cl, SQLWCHAR* s, SQLSMALLINT sl, SQLWCHAR* t,
                              SQLSMALLINT tl, SQLWCHAR* n, SQLSMALLINT nl)
{
    return Catalog(h, "SQLColumnsW", {{c, cl}, {s, sl}, {t, tl}, {n, nl}});
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT handle, SQLWCHAR* text, SQLINTEGER length)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // Preparing ends the earlier answer but keeps bound parameters. The script is not asked before
    // the statement is executed, so until then there are no result columns and a scripted error
    // does not show.
    s->Close();
    try {
        s->prepared = FromSqlWide(text, length);
    } catch (const std::exception& e) {
        return Fail(*s, "HY000", e.what());
    }
    s->hasPrepared = true;
    s->dbc->Log("prepare\t" + EscapeField(s->prepared));
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT handle)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // A text must have been prepared before. It stays prepared after the call, so it can be
    // executed again, each time with the values the bound buffers hold at that moment.
    if (!s->hasPrepared)
        return Fail(*s, "HY010", "Function sequence error");
    s->dbc->Log("execute");
    return Guarded(*s, [&] { return Execute(*s, s->prepared); });
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT inputOutput, SQLSMALLINT cType,
                                   SQLSMALLINT, SQLULEN, SQLSMALLINT, SQLPOINTER value, SQLLEN length,
                                   SQLLEN* indicator)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    if (number == 0)
        return Fail(*s, "07009", "Invalid descriptor index");
    // Binding a number again replaces the earlier binding. The SQL type, size and digits of the
    // call are not used: the C type alone decides how the value is logged or written back. The
    // buffer is first read when the statement is executed.
    s->params[number] = Binding{cType, value, length, indicator, inputOutput};
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT handle, SQLSMALLINT* count)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    SQLSMALLINT n = 0;
    char quote = 0;
    // Counts the question marks outside single and double quotes: a = '?' AND b = ? has one. A
    // doubled quote closes the text and opens it again at once, so it needs no case of its own.
    for (const char c : s->prepared) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            ++n;
        }
    }
    if (count)
        *count = n;
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // No result set is a success with 0 columns, by which a program tells a plain statement from a
    // query.
    const ScriptResult* r = s->Result();
    if (count)
        *count = r ? static_cast<SQLSMALLINT>(r->columns.size()) : 0;
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT handle, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT chars,
                                  SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    const ScriptResult* r = s->Result();
    // Without a result set there is nothing to describe, which differs from a column number out of
    // range.
    if (r == nullptr)
        return Fail(*s, "07005", "Prepared statement not a cursor-specification");
    if (column == 0 || column > r->columns.size())
        return Fail(*s, "07009", "Invalid descriptor index");
    const ScriptColumn& c = r->columns[column - 1];
    if (type)
        *type = SqlType(c.type, s->dbc->env->odbcVersion);
    // Three fraction digits, in line with the size of 23 that ColumnSize gives a timestamp.
    if (digits)
        *digits = c.type == "timestamp" ? 3 : 0;
    if (nullable)
        *nullable = SQL_NULLABLE_UNKNOWN;
    // ColumnSize and PutText both convert texts to UTF-16, and a text that cannot be converted
    // throws. The name buffer is given in characters and the name's length goes back in
    // characters.
    return Guarded(*s, [&] {
        if (size)
            *size = ColumnSize(*r, column - 1);
        return Done(*s,
                    PutText(*s, c.name, true, name, chars * static_cast<SQLLEN>(sizeof(SQLWCHAR)), nameLength, true));
    });
}

// Answers one field of one column, a text through text and length or a number through number. Text
// sizes are in bytes here, unlike in SQLDescribeColW. The caller wraps it in Guarded, as measuring
// and converting can throw.
static SQLRETURN ColAttribute(Stmt* s, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT bytes,
                              SQLSMALLINT* length, SQLLEN* number)
{
    const ScriptResult* r = s->Result();
    const size_t count = r ? r->columns.size() : 0;
    auto put = [&](SQLLEN v) {
        if (number)
            *number = v;
        return Done(*s, SQL_SUCCESS);
    };
    // The count belongs to the result and not to a column, so it is answered before the column
    // number is checked, and also when there is no result set.
    if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT)
        return put(static_cast<SQLLEN>(count));
    if (column == 0 || column > count)
        return Fail(*s, "07009", "Invalid descriptor index");
    const ScriptColumn& c = r->columns[column - 1];
    const SQLSMALLINT type = SqlType(c.type, s->dbc->env->odbcVersion);
    const SQLULEN size = ColumnSize(*r, column - 1);
    switch (field) {
        case SQL_DESC_NAME:
        case SQL_COLUMN_NAME:
        case SQL_DESC_LABEL:
        case SQL_DESC_BASE_COLUMN_NAME:
            return Done(*s, PutText(*s, c.name, true, text, bytes, length));
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
        case SQL_DESC_SCHEMA_NAME:
        case SQL_DESC_CATALOG_NAME:
            return Done(*s, PutText(*s, "", true, text, bytes, length));
        case SQL_DESC_TYPE_NAME:
            return Done(*s, PutText(*s, c.type, true, text, bytes, length));
        case SQL_DESC_TYPE:
            // SQL_DESC_TYPE names the family, SQL_DATETIME for a timestamp, where the concise type
            // gives the exact code. For the other types both are the same.
            return put(type == SQL_TYPE_TIMESTAMP || type == SQL_TIMESTAMP ? SQL_DATETIME : type);
        case SQL_DESC_CONCISE_TYPE:
            return put(type);
        case SQL_DESC_LENGTH:
        case SQL_COLUMN_LENGTH:
        case SQL_COLUMN_PRECISION:
        case SQL_DESC_PRECISION:
        case SQL_DESC_DISPLAY_SIZE:
            return put(static_cast<SQLLEN>(size));
        case SQL_DESC_OCTET_LENGTH:
            return put(static_cast<SQLLEN>(size * sizeof(SQLWCHAR)));
        case SQL_COLUMN_SCALE:
        case SQL_DESC_SCALE:
            return put(c.type == "timestamp" ? 3 : 0);
        case SQL_DESC_NULLABLE:
        case SQL_COLUMN_NULLABLE:
            return put(SQL_NULLABLE_UNKNOWN);
        case SQL_DESC_UNSIGNED:
        case SQL_DESC_AUTO_UNIQUE_VALUE:
        case SQL_DESC_CASE_SENSITIVE:
        case SQL_DESC_FIXED_PREC_SCALE:
            return put(SQL_FALSE);
        case SQL_DESC_UPDATABLE:
            return put(SQL_ATTR_READONLY);
        case SQL_DESC_SEARCHABLE:
            return put(SQL_PRED_SEARCHABLE);
        default:
            return Fail(*s, "HY091", "Invalid descriptor field identifier");
    }
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                   SQLSMALLINT bytes, SQLSMALLINT* length, SQLLEN* number)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    return Guarded(*s, [&] { return ColAttribute(s, column, field, text, bytes, length, number); });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value, SQLLEN length,
                             SQLLEN* indicator)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // Only a call with neither a buffer nor an indicator removes the binding; erasing a column
    // that was not bound does nothing. The column number is checked against the row at the fetch,
    // as a program may bind before it executes.
    if (value == nullptr && indicator == nullptr)
        s->columns.erase(column);
    else
        s->columns[column] = Binding{type, value, length, indicator};
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT handle)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    return Guarded(*s, [&] { return Fetch(*s); });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation, SQLLEN)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // Cursors run forward only, so any move other than to the next row is refused, in agreement
    // with what GetInfo reports.
    if (orientation != SQL_FETCH_NEXT)
        return Fail(*s, "HY106", "Fetch type out of range");
    return Guarded(*s, [&] { return Fetch(*s); });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value, SQLLEN length,
                             SQLLEN* indicator)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // A row must have been fetched first; before the first row and behind the last this is null.
    const std::vector<ScriptValue>* row = s->Row();
    if (row == nullptr)
        return Fail(*s, "24000", "Invalid cursor state");
    if (column == 0 || column > row->size())
        return Fail(*s, "07009", "Invalid descriptor index");
    return Guarded(*s, [&] {
        // The map starts a column at offset 0 when it is first read on a row and keeps the place
        // between calls, so repeated calls go on through a long text.
        return Done(*s, PutValue(*s, (*row)[column - 1], s->Result()->columns[column - 1].type, type, value, length,
                                 indicator, &s->getDataOffsets[column]));
    });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* count)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // Without an answer, so before execution or after a close, the count is -1. Otherwise it is
    // the script's count for the current result.
    if (count)
        *count =
            s->answer && s->resultIndex < s->answer->results.size() ? s->answer->results[s->resultIndex].rowCount : -1;
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // After the last result the statement is closed, so its rows and its row count are gone from
    // here on.
    if (!s->answer || s->resultIndex + 1 >= s->answer->results.size()) {
        s->Close();
        return Done(*s, SQL_NO_DATA);
    }
    // The next result starts in front of its first row, and with no column partly read. Bindings
    // stay and apply to the new result as well.
    ++s->resultIndex;
    s->rowIndex = -1;
    s->getDataOffsets.clear();
    return Done(*s, s->answer->results[s->resultIndex].noData ? SQL_NO_DATA : SQL_SUCCESS);
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // Closing needs an open result set. SQLFreeStmt with SQL_CLOSE does the same work without that
    // condition.
    if (s->Result() == nullptr)
        return Fail(*s, "24000", "Invalid cursor state");
    s->Close();
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT handle)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    // Calls finish before they return, so there is no running work to stop, and the answer and its
    // position stay.
    return Done(*s, SQL_SUCCESS);
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT option)
{
    Stmt* s = As<Stmt>(handle, kStmtMagic);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    s->diags.clear();
    switch (option) {
        case SQL_CLOSE:
            s->Close();
            break;
        case SQL_UNBIND:
            s->columns.clear();
            break;
        case SQL_RESET_PARAMS:
            s->params.clear();
            break;
        case SQL_DROP:
            // The statement is deleted by this call, so it has to return here: the Done below
            // would write into freed memory.
            return SQLFreeHandle(SQL_HANDLE_STMT, handle);
        default:
            return Fail(*s, "HY092", "Invalid attribute/option identifier");
    }
    return Done(*s, SQL_SUCCESS);
}

}  // extern "C"

// The stand's forwarding ODBC driver. The driver manager loads it for the
// stand data sources; it loads the PostgreSQL driver and passes every call
// on with the real driver's handles, looking into only a few: connect (to
// learn which RDBMS the data source stands in for), SQL_DBMS_NAME and
// SQL_DBMS_VER (to report that RDBMS), statement texts (to rewrite the
// few constructs of its dialect that PostgreSQL cannot parse, to record
// stored routines instead of compiling them, and to refuse what the product
// refuses before running a statement), bound input texts (Oracle reads an
// empty one as NULL), native error codes (which the stand's own failures
// choose), and the commit mode and transaction ends of a connection (to run
// transactions by the product's rules).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "tests/stand/driver/DataSourceConfig.h"
#include "tests/stand/driver/DialectRewrite.h"
#include "tests/stand/driver/OracleRules.h"
#include "tests/stand/driver/ProductRules.h"
#include "tests/stand/driver/RoutineRecord.h"
#include "tests/stand/driver/SqlServerRules.h"
#include "tests/stand/driver/WritersShare.h"

// The build gives the psqlODBC driver it found (tests/stand/CMakeLists.txt).
#ifndef KEL_STAND_DEFAULT_TARGET
#error "KEL_STAND_DEFAULT_TARGET names the psqlODBC driver file"
#endif

using namespace Orvalin::Stand;

namespace {

void* TargetSymbol(const char* name)
{
    static void* library = [] {
        const char* path = std::getenv("KEL_STAND_TARGET_DRIVER");
        if (path == nullptr || *path == '\0')
            path = KEL_STAND_DEFAULT_TARGET;
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            std::fprintf(stderr, "KelStand driver: cannot load %s: %s\n", path, dlerror());
        return handle;
    }();
    return library == nullptr ? nullptr : dlsym(library, name);
}

template <typename Fn>
Fn Target(const char* name)
{
    return reinterpret_cast<Fn>(TargetSymbol(name));
}

// A test's hold of the shared-memory ODBC server at a chosen call, as a
// debugger's stop or a driver that never returns would hold it: while
// KEL_STAND_HOLD_AT names an entry point ("SQLFetch") and KEL_STAND_HOLD_ONCE
// a file, the first call of that entry point once a statement whose text
// holds KEL_STAND_HOLD_AFTER has been run (or at once, without it) stops the
// server process (SIGSTOP) after the real driver has done the call, before
// its reply goes. Only once: the file is made then, and no server is held
// while it is there (a test that makes it first holds nothing until it
// removes it). Only in the server, never in a program that loads this
// driver itself.
class ServerHold {
public:
    static ServerHold& Instance()
    {
        static ServerHold hold;
        return hold;
    }

    void SeeStatement(const SQLWCHAR* text, SQLINTEGER length)
    {
        if (!m_wanted || m_armed.load())
            return;
        if (m_after.empty() || FromSqlWide(text, length).find(m_after) != std::string::npos)
            m_armed.store(true);
    }

    void At(const char* entryPoint)
    {
        if (!m_wanted || !m_armed.load() || m_at != entryPoint)
            return;
        // Made at once: another thread's call may not be held too.
        const int fd = ::open(m_once.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const std::string name = std::string(entryPoint) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, name.data(), name.size());
        ::close(fd);
        ::raise(SIGSTOP);
    }

private:
    ServerHold()
    {
        const char* at = std::getenv("KEL_STAND_HOLD_AT");
        const char* once = std::getenv("KEL_STAND_HOLD_ONCE");
        const char* after = std::getenv("KEL_STAND_HOLD_AFTER");
        std::ifstream comm("/proc/self/comm");
        std::string program;
        std::getline(comm, program);
        if (at == nullptr || *at == '\0' || once == nullptr || *once == '\0' ||
            program.rfind("VqOdbcShmServer", 0) != 0)
            return;
        m_at = at;
        m_once = once;
        m_after = after == nullptr ? "" : after;
        m_wanted = true;
        m_armed.store(m_after.empty());
    }

    bool m_wanted = false;
    std::string m_at;
    std::string m_once;
    std::string m_after;
    std::atomic<bool> m_armed{false};
};

// Whether the driver's statics live: the exit handlers of the process that
// loaded it end them (their destructors run), after which a call still in
// the driver works on what has been freed.
struct DriverLife {
    std::atomic<bool> alive{true};
    ~DriverLife() { alive.store(false); }
};

DriverLife& Life()
{
    static DriverLife life;
    return life;
}

// A connect kept busy inside the driver, for a test that cancels it at
// moments spread over it: while KEL_STAND_CONNECT_BUSY_MS gives a time, each
// connect first makes the file KEL_STAND_CONNECT_MARK names (when given), so
// that the test knows it has begun, and works that long inside the driver
// before the real driver's connect, as long again after it, on the
// driver's own state, as a driver that negotiates its session does. A
// process that runs its exit handlers meanwhile frees that state under the
// connect: where a real driver would crash some of the time, this one ends
// the process by SIGABRT every time.
class BusyConnect {
public:
    BusyConnect() : m_half(HalfTime())
    {
        if (m_half.count() == 0)
            return;
        Life();
        if (const char* mark = std::getenv("KEL_STAND_CONNECT_MARK"); mark != nullptr && *mark != '\0') {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        Work();
    }
    ~BusyConnect() { Work(); }
    BusyConnect(const BusyConnect&) = delete;
    BusyConnect& operator=(const BusyConnect&) = delete;

private:
    static std::chrono::milliseconds HalfTime()
    {
        const char* busy = std::getenv("KEL_STAND_CONNECT_BUSY_MS");
        return std::chrono::milliseconds(busy == nullptr ? 0 : std::atoi(busy) / 2);
    }
    void Work() const
    {
        const auto end = std::chrono::steady_clock::now() + m_half;
        std::map<int, std::string> state;
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
            if (!Life().alive.load()) {
                std::fprintf(stderr, "KelStand driver: its state was freed under a connect\n");
                std::abort();
            }
            state[round % 64] = std::to_string(round);
            if (round % 64 == 0)
                std::this_thread::yield();
        }
    }

    std::chrono::milliseconds m_half;
};

// While KEL_STAND_STATEMENT_COUNTS names a file, the kind of every statement
// sent directly is added to it, a line each: the text with its quoted
// literals and its numbers masked and its blanks folded, cut at 300
// characters. Counted by kind, they show where a benchmark's round trips go.
class StatementKinds {
public:
    ~StatementKinds()
    {
        if (m_file != nullptr)
            std::fclose(m_file);
    }

    void Add(const SQLWCHAR* text, SQLINTEGER length)
    {
        const char* path = std::getenv("KEL_STAND_STATEMENT_COUNTS");
        if (path == nullptr || *path == '\0')
            return;
        const std::string statement = FromSqlWide(text, length);
        std::string kind;
        bool blank = false;
        const auto put = [&kind, &blank](char c) {
            if (blank && !kind.empty())
                kind += ' ';
            blank = false;
            kind += c;
        };
        for (std::size_t at = 0; at < statement.size() && kind.size() < 300; ++at) {
            const char c = statement[at];
            const bool wordBefore =
                at > 0 && (std::isalnum(static_cast<unsigned char>(statement[at - 1])) || statement[at - 1] == '_');
            if (c == '\'') {
                const std::size_t close = statement.find('\'', at + 1);
                at = close == std::string::npos ? statement.size() : close;
                put('?');
            } else if (std::isdigit(static_cast<unsigned char>(c)) && !wordBefore) {
                while (at + 1 < statement.size() && std::isdigit(static_cast<unsigned char>(statement[at + 1])))
                    ++at;
                put('N');
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                blank = true;
            } else {
                put(c);
            }
        }
        std::lock_guard lock(m_mutex);
        if (m_file == nullptr || m_path != path) {
            if (m_file != nullptr)
                std::fclose(m_file);
            m_path = path;
            m_file = std::fopen(path, "a");
        }
        if (m_file != nullptr) {
            std::fprintf(m_file, "%s\n", kind.c_str());
            std::fflush(m_file);
        }
    }

private:
    std::mutex m_mutex;
    std::string m_path;
    std::FILE* m_file = nullptr;
};

StatementKinds& Kinds()
{
    static StatementKinds kinds;
    return kinds;
}

// An output parameter the application bound, answered by the driver for a
// recorded procedure call.
struct OutputParameter {
    SQLSMALLINT valueType = 0;
    SQLPOINTER value = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

// A connection's transaction as the product's rules need it: whether the
// application commits (autocommit off), and whether a definition ran in the
// transaction now open.
struct TransactionState {
    bool manualCommit = false;
    bool afterDefinition = false;
    // Whether the open transaction holds a share of vq_deploy_writers
    // (WritersShare.h).
    bool writersShared = false;
};

// An input parameter the application bound, as it bound it.
struct InputParameter {
    SQLSMALLINT valueType = 0;
    SQLSMALLINT parameterType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT decimalDigits = 0;
    SQLPOINTER value = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

// What the driver knows of each open connection and statement.
struct Registry {
    std::mutex mutex;
    std::unordered_map<SQLHDBC, DataSourceConfig> connections;
    std::unordered_map<SQLHSTMT, SQLHDBC> statements;
    std::unordered_map<SQLHSTMT, std::map<SQLUSMALLINT, OutputParameter>> outputs;
    std::unordered_map<SQLHDBC, SQLHENV> environments;
    std::unordered_map<SQLHDBC, TransactionState> transactions;
    // Whether the text a statement holds prepared defines data.
    std::unordered_map<SQLHSTMT, bool> preparedDefinitions;
    // SQL Server sessions: the table whose SET IDENTITY_INSERT is on, and
    // the sessions of the tests themselves (SqlServerRules.h).
    std::unordered_map<SQLHDBC, IdentityInsertOn> identityInserts;
    std::unordered_set<SQLHDBC> testsSessions;
    std::unordered_map<SQLHSTMT, std::map<SQLUSMALLINT, InputParameter>> inputs;
    // The connections whose open transaction holds a deployment lock, with
    // their data source (WritersShare.h).
    std::unordered_map<SQLHDBC, std::string> deploymentLocks;

    // What a transaction of the connection held ends with it. Under the mutex.
    void TransactionEnded(SQLHDBC dbc)
    {
        TransactionState& state = transactions[dbc];
        state.afterDefinition = false;
        state.writersShared = false;
        deploymentLocks.erase(dbc);
    }

    DataSourceConfig ConfigOfConnection(SQLHDBC dbc)
    {
        std::lock_guard lock(mutex);
        const auto it = connections.find(dbc);
        return it == connections.end() ? DataSourceConfig{} : it->second;
    }
    SQLHDBC ConnectionOfStatement(SQLHSTMT stmt)
    {
        std::lock_guard lock(mutex);
        const auto s = statements.find(stmt);
        return s == statements.end() ? nullptr : s->second;
    }
    IdentityInsertOn IdentityInsertOf(SQLHDBC dbc)
    {
        std::lock_guard lock(mutex);
        const auto it = identityInserts.find(dbc);
        IdentityInsertOn on = it == identityInserts.end() ? IdentityInsertOn{} : it->second;
        on.everyTable = testsSessions.count(dbc) != 0;
        return on;
    }
    Dialect DialectOfStatement(SQLHSTMT stmt)
    {
        std::lock_guard lock(mutex);
        const auto s = statements.find(stmt);
        if (s == statements.end())
            return Dialect::None;
        const auto c = connections.find(s->second);
        return c == connections.end() ? Dialect::None : c->second.dialect;
    }
};

Registry& Known()
{
    static Registry registry;
    return registry;
}

using ExecDirectWFn = SQLRETURN(SQL_API*)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);
using AllocHandleFn = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
using FreeHandleFn = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE);

// A test's wait inside a chosen call, on a lock another session holds, as a
// call of a driver that waits on its server would wait: while
// KEL_STAND_WAIT_FILE names a file that holds "<entry point> <key>"
// ("SQLEndTran 4242"), each call of that entry point (SQLEndTran,
// SQLSetConnectAttr, SQLFreeStmt, SQLDisconnect, SQLGetInfo,
// SQLNumResultCols) first runs SELECT pg_advisory_xact_lock_shared(<key>) on
// its connection, which waits while another session holds the advisory
// lock <key>. As ODBC has it, SQLCancel of a statement ends the wait of a
// call on that statement, which then fails without being done; the wait of
// a call on the connection ends only when the lock goes. The file is read
// at each call, so that a test changes it as it goes; in the shared-memory
// server too, which inherits the variable.
class CallWait {
public:
    // SQL_SUCCESS when the call goes on. `owner`: the statement of the call,
    // or its connection.
    static SQLRETURN Before(const char* entryPoint, SQLHDBC dbc, SQLHANDLE owner = nullptr)
    {
        static const char* const path = std::getenv("KEL_STAND_WAIT_FILE");
        if (path == nullptr || *path == '\0' || dbc == nullptr)
            return SQL_SUCCESS;
        std::ifstream file(path);
        std::string at;
        long long key = 0;
        if (!(file >> at >> key) || at != entryPoint)
            return SQL_SUCCESS;
        SQLHSTMT stmt = nullptr;
        if (!Orvalin::Succeeded(Target<AllocHandleFn>("SQLAllocHandle")(SQL_HANDLE_STMT, dbc, &stmt)))
            return SQL_ERROR;
        std::u16string text = ToSqlWide("SELECT pg_advisory_xact_lock_shared(" + std::to_string(key) + ")");
        {
            std::lock_guard lock(Mutex());
            Running()[owner == nullptr ? dbc : owner] = stmt;
        }
        const SQLRETURN rc =
            Target<ExecDirectWFn>("SQLExecDirectW")(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
        {
            std::lock_guard lock(Mutex());
            Running().erase(owner == nullptr ? dbc : owner);
            Target<FreeHandleFn>("SQLFreeHandle")(SQL_HANDLE_STMT, stmt);
        }
        return Orvalin::Succeeded(rc) ? SQL_SUCCESS : SQL_ERROR;
    }
    static SQLRETURN Before(const char* entryPoint, SQLHSTMT stmt, bool)
    {
        return Before(entryPoint, Known().ConnectionOfStatement(stmt), stmt);
    }
    // The cancel of a statement whose call waits.
    static void Cancel(SQLHSTMT stmt)
    {
        std::lock_guard lock(Mutex());
        if (const auto running = Running().find(stmt); running != Running().end())
            Target<SQLRETURN(SQL_API*)(SQLHSTMT)>("SQLCancel")(running->second);
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::unordered_map<SQLHANDLE, SQLHSTMT>& Running()
    {
        static std::unordered_map<SQLHANDLE, SQLHSTMT> running;
        return running;
    }
};

using BindParameterFn = SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                            SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);

// Oracle reads an empty text as NULL, a bound one too: while a statement of
// the Oracle form runs, each input text that is empty then is bound as NULL,
// and bound as the application bound it again afterwards.
class EmptyTextsBoundAsNull {
public:
    explicit EmptyTextsBoundAsNull(SQLHSTMT stmt) : m_stmt(stmt)
    {
        if (Known().DialectOfStatement(stmt) != Dialect::Oracle)
            return;
        {
            std::lock_guard lock(Known().mutex);
            const auto it = Known().inputs.find(stmt);
            if (it == Known().inputs.end())
                return;
            for (const auto& [number, p] : it->second) {
                if (IsEmptyText(p))
                    m_rebound.emplace_back(number, p);
            }
        }
        static SQLLEN nullData = SQL_NULL_DATA;
        for (const auto& [number, p] : m_rebound)
            Bind(number, p, &nullData);
    }
    ~EmptyTextsBoundAsNull()
    {
        for (const auto& [number, p] : m_rebound)
            Bind(number, p, p.indicator);
    }
    EmptyTextsBoundAsNull(const EmptyTextsBoundAsNull&) = delete;
    EmptyTextsBoundAsNull& operator=(const EmptyTextsBoundAsNull&) = delete;

private:
    static bool IsEmptyText(const InputParameter& p)
    {
        if ((p.valueType != SQL_C_WCHAR && p.valueType != SQL_C_CHAR) || p.value == nullptr)
            return false;
        const SQLLEN length = p.indicator == nullptr ? SQL_NTS : *p.indicator;
        if (length == 0)
            return true;
        if (length != SQL_NTS)
            return false;
        return p.valueType == SQL_C_WCHAR ? *static_cast<const SQLWCHAR*>(p.value) == 0
                                          : *static_cast<const SQLCHAR*>(p.value) == 0;
    }
    void Bind(SQLUSMALLINT number, const InputParameter& p, SQLLEN* indicator) const
    {
        Target<BindParameterFn>("SQLBindParameter")(m_stmt, number, SQL_PARAM_INPUT, p.valueType, p.parameterType,
                                                    p.columnSize, p.decimalDigits, p.value, p.bufferLength, indicator);
    }

    SQLHSTMT m_stmt;
    std::vector<std::pair<SQLUSMALLINT, InputParameter>> m_rebound;
};

// A statement text as the application gave it, and in UTF-8, read once for
// every rule that looks at it; no UTF-8 for a text that is not valid UTF-16.
struct GivenText {
    GivenText(SQLWCHAR* text, SQLINTEGER length) : units(text), length(length)
    {
        try {
            utf8 = FromSqlWide(text, length);
        } catch (const std::exception&) {
        }
    }

    // The text as given, for the real driver to judge.
    std::u16string Given() const
    {
        if (units == nullptr)
            return {};
        return std::u16string(reinterpret_cast<const char16_t*>(units), SqlWideLength(units, length));
    }

    SQLWCHAR* units;
    SQLINTEGER length;
    std::optional<std::string> utf8;
};

// The statement that fails as the form refuses a statement text before
// running any of it, or nothing.
std::optional<std::u16string> RefusalOfForm(SQLHSTMT stmt, const GivenText& given)
{
    try {
        if (!given.utf8 || Known().DialectOfStatement(stmt) != Dialect::Oracle)
            return std::nullopt;
        if (const auto refused = OracleRefusal(*given.utf8))
            return ToSqlWide(*refused);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}
using DisconnectFn = SQLRETURN(SQL_API*)(SQLHDBC);

// Runs the data source's session statement (its schema search path) on a
// fresh connection. A data source whose session statement fails is not
// usable: the connect is undone and fails.
SQLRETURN AfterConnect(SQLHDBC dbc, SQLRETURN connected, const DataSourceConfig& config)
{
    if (!Orvalin::Succeeded(connected))
        return connected;
    {
        std::lock_guard lock(Known().mutex);
        Known().connections[dbc] = config;
        Known().transactions[dbc].afterDefinition = false;
        Known().identityInserts.erase(dbc);
        Known().testsSessions.erase(dbc);
    }
    if (config.sessionSql.empty())
        return connected;
    SQLHSTMT stmt = nullptr;
    SQLRETURN rc = Target<AllocHandleFn>("SQLAllocHandle")(SQL_HANDLE_STMT, dbc, &stmt);
    if (Orvalin::Succeeded(rc)) {
        std::u16string text = ToSqlWide(config.sessionSql);
        rc = Target<ExecDirectWFn>("SQLExecDirectW")(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
        Target<FreeHandleFn>("SQLFreeHandle")(SQL_HANDLE_STMT, stmt);
    }
    if (!Orvalin::Succeeded(rc)) {
        std::fprintf(stderr, "KelStand driver: session statement of %s failed: %s\n", config.dsn.c_str(),
                     config.sessionSql.c_str());
        Target<DisconnectFn>("SQLDisconnect")(dbc);
        std::lock_guard lock(Known().mutex);
        Known().connections.erase(dbc);
        return SQL_ERROR;
    }
    return connected;
}

// Copies a configured information text into an SQLGetInfo buffer, in UTF-16
// units (wide) or UTF-8 bytes; the length is in bytes either way.
SQLRETURN AnswerInfo(const std::string& value, bool wide, SQLPOINTER buffer, SQLSMALLINT bufferLength,
                     SQLSMALLINT* length)
{
    if (wide) {
        const std::u16string units = ToSqlWide(value);
        const size_t bytes = units.size() * sizeof(SQLWCHAR);
        if (length)
            *length = static_cast<SQLSMALLINT>(bytes);
        if (buffer == nullptr || bufferLength < static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)))
            return SQL_SUCCESS_WITH_INFO;
        const size_t room = static_cast<size_t>(bufferLength) / sizeof(SQLWCHAR) - 1;
        const size_t n = std::min(room, units.size());
        std::memcpy(buffer, units.data(), n * sizeof(SQLWCHAR));
        static_cast<SQLWCHAR*>(buffer)[n] = 0;
        return n < units.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    if (length)
        *length = static_cast<SQLSMALLINT>(value.size());
    if (buffer == nullptr || bufferLength < 1)
        return SQL_SUCCESS_WITH_INFO;
    const size_t n = std::min(static_cast<size_t>(bufferLength) - 1, value.size());
    std::memcpy(buffer, value.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return n < value.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

const std::string* ConfiguredInfo(const DataSourceConfig& config, SQLUSMALLINT type)
{
    const std::string* value = nullptr;
    if (type == SQL_DBMS_NAME)
        value = &config.dbmsName;
    if (type == SQL_DBMS_VER)
        value = &config.dbmsVersion;
    if (type == SQL_DRIVER_NAME)
        value = &config.driverName;
    return value != nullptr && !value->empty() ? value : nullptr;
}

// The text with the inserts its session's SET IDENTITY_INSERT allows taking
// their keys (SQL Server).
std::string SessionText(SQLHSTMT stmt, const GivenText& given)
{
    if (!given.utf8)
        throw std::invalid_argument("not valid UTF-16");
    std::string sql = *given.utf8;
    if (Known().DialectOfStatement(stmt) == Dialect::SqlServer)
        sql = WithIdentityInsert(sql, Known().IdentityInsertOf(Known().ConnectionOfStatement(stmt)));
    return sql;
}

// A statement text of the session as PostgreSQL must see it.
std::string RewrittenInSession(SQLHSTMT stmt, Dialect dialect, std::string_view sql)
{
    return Known().IdentityInsertOf(Known().ConnectionOfStatement(stmt)).everyTable
               ? RewriteForTestsSession(dialect, sql)
               : RewriteForDialect(dialect, sql);
}

// The statement text PostgreSQL gets. A text that is not valid UTF-16 goes
// on unchanged, for the real driver to judge.
std::u16string Rewritten(SQLHSTMT stmt, const GivenText& given)
{
    try {
        return ToSqlWide(RewrittenInSession(stmt, Known().DialectOfStatement(stmt), SessionText(stmt, given)));
    } catch (const std::exception&) {
        return given.Given();
    }
}

// The statements PostgreSQL runs, one after the other, for a statement text:
// the rewritten text, or the steps that record a routine statement.
std::vector<std::u16string> Steps(SQLHSTMT stmt, const GivenText& given)
{
    try {
        const Dialect dialect = Known().DialectOfStatement(stmt);
        const std::string sql = SessionText(stmt, given);
        std::vector<std::u16string> steps;
        for (const std::string& step : RoutineSteps(dialect, sql))
            steps.push_back(ToSqlWide(RewrittenInSession(stmt, dialect, step)));
        if (steps.empty())
            steps.push_back(ToSqlWide(RewrittenInSession(stmt, dialect, sql)));
        return steps;
    } catch (const std::exception&) {
        return {given.Given()};
    }
}

// SQL Server's SET IDENTITY_INSERT: the stand checks it and answers the
// table's identity column, which the connection keeps with the table while
// it is on. Nothing is left open on the statement. A test's mark of its own
// session is noted and goes on as it stands.
std::optional<SQLRETURN> SwitchIdentityInsert(SQLHSTMT stmt, const GivenText& given)
{
    std::optional<IdentityInsertSwitch> change;
    try {
        if (!given.utf8 || Known().DialectOfStatement(stmt) != Dialect::SqlServer)
            return std::nullopt;
        const std::string& sql = *given.utf8;
        if (IsTestsSessionMark(sql)) {
            std::lock_guard lock(Known().mutex);
            Known().testsSessions.insert(Known().statements[stmt]);
            return std::nullopt;
        }
        change = ParseIdentityInsert(sql);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!change)
        return std::nullopt;
    const SQLHDBC dbc = Known().ConnectionOfStatement(stmt);
    const IdentityInsertOn before = Known().IdentityInsertOf(dbc);
    std::u16string query = ToSqlWide(IdentityInsertQuery(*change, before.table));
    SQLRETURN rc = Target<ExecDirectWFn>("SQLExecDirectW")(stmt, reinterpret_cast<SQLWCHAR*>(query.data()), SQL_NTS);
    if (!Orvalin::Succeeded(rc))
        return rc;
    char column[256] = {};
    SQLLEN indicator = 0;
    rc = Target<SQLRETURN(SQL_API*)(SQLHSTMT)>("SQLFetch")(stmt);
    if (Orvalin::Succeeded(rc))
        rc = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)>(
            "SQLGetData")(stmt, 1, SQL_C_CHAR, column, sizeof column, &indicator);
    const SQLRETURN closed = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT)>("SQLFreeStmt")(stmt, SQL_CLOSE);
    if (!Orvalin::Succeeded(rc))
        return rc;
    std::lock_guard lock(Known().mutex);
    if (change->on)
        Known().identityInserts[dbc] = {change->table, column};
    else if (SameTable(before.table, change->table))
        Known().identityInserts.erase(dbc);
    return closed;
}

// A recorded procedure call: its output parameters are read from the
// answer row into the application's buffers, converted by the real driver
// as for any column; nothing is left open on the statement.
std::optional<SQLRETURN> AnswerCall(SQLHSTMT stmt, const GivenText& given)
{
    CallAnswer answer;
    std::map<SQLUSMALLINT, OutputParameter> outputs;
    if (!given.utf8)
        return std::nullopt;
    try {
        answer = AnswerOfCall(Known().DialectOfStatement(stmt), *given.utf8);
        std::lock_guard lock(Known().mutex);
        outputs = Known().outputs[stmt];
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const size_t answered = answer.outputs == CallOutputs::MessageAndCode ? 2
                            : answer.outputs == CallOutputs::ReturnValue  ? 1
                                                                          : 0;
    if (answer.query.empty() || outputs.size() < answered)
        return std::nullopt;
    std::u16string sql = ToSqlWide(answer.query);
    SQLRETURN rc = Target<ExecDirectWFn>("SQLExecDirectW")(stmt, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS);
    if (!Orvalin::Succeeded(rc))
        return rc;
    rc = Target<SQLRETURN(SQL_API*)(SQLHSTMT)>("SQLFetch")(stmt);
    const auto getData =
        Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)>("SQLGetData");
    SQLUSMALLINT column = 0;
    for (auto it = outputs.begin(); Orvalin::Succeeded(rc) && it != outputs.end() && column < answered; ++it) {
        const OutputParameter& p = it->second;
        rc = getData(stmt, ++column, p.valueType, p.value, p.bufferLength, p.indicator);
    }
    const SQLRETURN closed = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT)>("SQLFreeStmt")(stmt, SQL_CLOSE);
    return Orvalin::Succeeded(rc) ? closed : rc;
}

using EndTranFn = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT);

// Whether a statement text defines data on the product of the statement's
// connection; a text that is not valid UTF-16 does not.
bool DefinesDataOf(SQLHSTMT stmt, const GivenText& given)
{
    try {
        return given.utf8 && DefinesData(Known().DialectOfStatement(stmt), *given.utf8);
    } catch (const std::exception&) {
        return false;
    }
}

// Runs a statement (`run`) by the transaction rules of the product, on a
// connection whose application commits; psqlODBC opens its transaction at
// the first statement, and PostgreSQL takes definitions inside it and rolls
// them back with it, as SQL Server and Db2 do.
//   Oracle    a definition commits the open transaction before it runs,
//             and itself after it
//   Teradata  after a definition only the transaction's end is taken: any
//             other statement is refused (3932); a failed statement ends the
//             transaction, rolled back, as in Teradata's session mode
template <typename Run>
SQLRETURN UnderTransactionRules(SQLHSTMT stmt, bool definition, Run run)
{
    SQLHDBC dbc = nullptr;
    Dialect dialect = Dialect::None;
    TransactionState state;
    {
        std::lock_guard lock(Known().mutex);
        const auto s = Known().statements.find(stmt);
        if (s != Known().statements.end()) {
            dbc = s->second;
            const auto c = Known().connections.find(dbc);
            dialect = c == Known().connections.end() ? Dialect::None : c->second.dialect;
            state = Known().transactions[dbc];
        }
    }
    if (dbc == nullptr || !state.manualCommit || (dialect != Dialect::Oracle && dialect != Dialect::Teradata))
        return run();
    const auto afterDefinition = [dbc](bool after) {
        std::lock_guard lock(Known().mutex);
        Known().transactions[dbc].afterDefinition = after;
    };
    const auto endTransaction = [&](SQLSMALLINT completion) {
        Target<EndTranFn>("SQLEndTran")(SQL_HANDLE_DBC, dbc, completion);
        std::lock_guard lock(Known().mutex);
        Known().TransactionEnded(dbc);
    };
    if (dialect == Dialect::Oracle) {
        if (definition)
            endTransaction(SQL_COMMIT);
        const SQLRETURN rc = run();
        if (definition && Orvalin::Succeeded(rc))
            endTransaction(SQL_COMMIT);
        return rc;
    }
    if (state.afterDefinition) {
        std::u16string refusal = ToSqlWide(RefusalStatement(StatementAfterDefinition()));
        const SQLRETURN rc =
            Target<ExecDirectWFn>("SQLExecDirectW")(stmt, reinterpret_cast<SQLWCHAR*>(refusal.data()), SQL_NTS);
        endTransaction(SQL_ROLLBACK);
        return rc;
    }
    const SQLRETURN rc = run();
    if (rc == SQL_ERROR)
        endTransaction(SQL_ROLLBACK);
    else if (definition)
        afterDefinition(true);
    return rc;
}

// The refusal of a row write without its share of vq_deploy_writers while a
// connection of the process holds a deployment lock on the same data source
// (WritersShare.h), or nothing.
std::optional<std::u16string> RefusalWithoutWritersShare(SQLHSTMT stmt, const GivenText& given)
{
    const SQLHDBC dbc = Known().ConnectionOfStatement(stmt);
    const DataSourceConfig config = Known().ConfigOfConnection(dbc);
    if (config.dialect != Dialect::Oracle && config.dialect != Dialect::Teradata)
        return std::nullopt;
    {
        std::lock_guard lock(Known().mutex);
        if (Known().transactions[dbc].writersShared)
            return std::nullopt;
        const auto& locks = Known().deploymentLocks;
        if (std::none_of(locks.begin(), locks.end(),
                         [&](const auto& held) { return held.first != dbc && held.second == config.dsn; }))
            return std::nullopt;
    }
    try {
        if (given.utf8 && WritesRowsWithoutShare(config.dialect, *given.utf8))
            return ToSqlWide(RefusalStatement(WriteWithoutWritersShare()));
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Notes the deployment lock or the writers' share that a statement that ran
// took in the open transaction of its connection.
void NoteDeploymentLockStep(SQLHSTMT stmt, const GivenText& given)
{
    const SQLHDBC dbc = Known().ConnectionOfStatement(stmt);
    const DataSourceConfig config = Known().ConfigOfConnection(dbc);
    DeploymentLockStep step = DeploymentLockStep::None;
    try {
        if (given.utf8)
            step = DeploymentLockStepOf(config.dialect, *given.utf8);
    } catch (const std::exception&) {
    }
    if (step == DeploymentLockStep::None)
        return;
    std::lock_guard lock(Known().mutex);
    TransactionState& state = Known().transactions[dbc];
    if (!state.manualCommit)
        return;
    if (step == DeploymentLockStep::Lock)
        Known().deploymentLocks[dbc] = config.dsn;
    else
        state.writersShared = true;
}

using GetDiagRecWFn = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*,
                                          SQLSMALLINT, SQLSMALLINT*);

// The dialect of a connection's or statement's handle.
Dialect DialectOfHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    if (type == SQL_HANDLE_STMT)
        return Known().DialectOfStatement(handle);
    if (type == SQL_HANDLE_DBC)
        return Known().ConfigOfConnection(handle).dialect;
    return Dialect::None;
}

// The native code a stand failure chose for a diagnostic record (its
// message carries it), or the dialect's own for a lock refused at once;
// false for any other record.
bool StandNativeCode(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, int& code)
{
    const auto real = Target<GetDiagRecWFn>("SQLGetDiagRecW");
    if (real == nullptr)
        return false;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[2048] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = real(type, handle, record, state, &native, message,
                              static_cast<SQLSMALLINT>(sizeof message / sizeof message[0]), &length);
    if (!Orvalin::Succeeded(rc))
        return false;
    try {
        if (FromSqlWide(state, SQL_NTS) == "55P03") {
            code = LockNotAvailableNativeCode(DialectOfHandle(type, handle));
            return code != 0;
        }
        // A value given for an identity column, refused as SQL Server refuses
        // it: in an insert without IDENTITY_INSERT (544), in an update (8102).
        if (FromSqlWide(state, SQL_NTS) == "428C9" && DialectOfHandle(type, handle) == Dialect::SqlServer) {
            code = FromSqlWide(message, SQL_NTS).find("updated") == std::string::npos ? 544 : 8102;
            return true;
        }
        return NativeCodeOf(FromSqlWide(message, SQL_NTS), code);
    } catch (const std::exception&) {
        return false;
    }
}

// Settings of a data source; a name that is not valid text has none.
DataSourceConfig ConfigOf(const SQLWCHAR* dsn, SQLLEN length, bool connectionString)
{
    try {
        const std::string text = FromSqlWide(dsn, length);
        return ReadDataSourceConfig(connectionString ? DsnFromConnectionString(text) : text);
    } catch (const std::exception&) {
        return {};
    }
}

// The commit mode the application sets; turning it on commits.
SQLRETURN SetConnectAttribute(const char* name, SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)>(name);
    if (real == nullptr || CallWait::Before("SQLSetConnectAttr", dbc) != SQL_SUCCESS)
        return SQL_ERROR;
    const SQLRETURN rc = real(dbc, attribute, value, length);
    ServerHold::Instance().At("SQLSetConnectAttrW");
    if (Orvalin::Succeeded(rc) && attribute == SQL_ATTR_AUTOCOMMIT) {
        std::lock_guard lock(Known().mutex);
        TransactionState& state = Known().transactions[dbc];
        const bool manual = reinterpret_cast<SQLULEN>(value) == SQL_AUTOCOMMIT_OFF;
        if (!manual)
            Known().TransactionEnded(dbc);
        state.manualCommit = manual;
    }
    return rc;
}

}  // namespace

#define KEL_ODBC_ENTRY(name, params, args) \
    extern "C" SQLRETURN SQL_API name params \
    { \
        static const auto real = Target<SQLRETURN(SQL_API*) params>(#name); \
        const SQLRETURN rc = real == nullptr ? SQL_ERROR : real args; \
        ServerHold::Instance().At(#name); \
        return rc; \
    }
#include "tests/stand/driver/ForwardedEntryPoints.inc"
#undef KEL_ODBC_ENTRY

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    const auto real = Target<AllocHandleFn>("SQLAllocHandle");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(type, input, output);
    if (type == SQL_HANDLE_STMT && Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        Known().statements[*output] = input;
    }
    if (type == SQL_HANDLE_DBC && Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        Known().environments[*output] = input;
    }
    if (type == SQL_HANDLE_STMT)
        ServerHold::Instance().At("SQLAllocHandle");
    return rc;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    const auto real = Target<FreeHandleFn>("SQLFreeHandle");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(type, handle);
    if (type == SQL_HANDLE_STMT)
        ServerHold::Instance().At("SQLFreeHandle");
    if (Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        if (type == SQL_HANDLE_STMT) {
            Known().statements.erase(handle);
            Known().outputs.erase(handle);
            Known().preparedDefinitions.erase(handle);
            Known().inputs.erase(handle);
        }
        if (type == SQL_HANDLE_DBC) {
            Known().connections.erase(handle);
            Known().environments.erase(handle);
            Known().transactions.erase(handle);
            Known().identityInserts.erase(handle);
            Known().testsSessions.erase(handle);
            Known().deploymentLocks.erase(handle);
        }
    }
    return rc;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT)>("SQLFreeStmt");
    if (real == nullptr || CallWait::Before("SQLFreeStmt", stmt, true) != SQL_SUCCESS)
        return SQL_ERROR;
    const SQLRETURN rc = real(stmt, option);
    ServerHold::Instance().At("SQLFreeStmt");
    if ((option == SQL_DROP || option == SQL_RESET_PARAMS) && Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        if (option == SQL_DROP) {
            Known().statements.erase(stmt);
            Known().preparedDefinitions.erase(stmt);
        }
        Known().outputs.erase(stmt);
        Known().inputs.erase(stmt);
    }
    return rc;
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt)
{
    static const auto real = Target<SQLRETURN(SQL_API*)(SQLHSTMT)>("SQLCancel");
    const SQLRETURN rc = real == nullptr ? SQL_ERROR : real(stmt);
    CallWait::Cancel(stmt);
    return rc;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc)
{
    static const auto real = Target<DisconnectFn>("SQLDisconnect");
    if (real == nullptr || CallWait::Before("SQLDisconnect", dbc) != SQL_SUCCESS)
        return SQL_ERROR;
    const SQLRETURN rc = real(dbc);
    ServerHold::Instance().At("SQLDisconnect");
    return rc;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count)
{
    static const auto real = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLSMALLINT*)>("SQLNumResultCols");
    if (real == nullptr || CallWait::Before("SQLNumResultCols", stmt, true) != SQL_SUCCESS)
        return SQL_ERROR;
    const SQLRETURN rc = real(stmt, count);
    ServerHold::Instance().At("SQLNumResultCols");
    return rc;
}

SQLRETURN SQL_API SQLConnectW(SQLHDBC dbc, SQLWCHAR* dsn, SQLSMALLINT dsnLength, SQLWCHAR* user, SQLSMALLINT userLength,
                              SQLWCHAR* password, SQLSMALLINT passwordLength)
{
    const auto real =
        Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT)>(
            "SQLConnectW");
    if (real == nullptr)
        return SQL_ERROR;
    const DataSourceConfig config = ConfigOf(dsn, dsnLength, false);
    const BusyConnect busy;
    return AfterConnect(dbc, real(dbc, dsn, dsnLength, user, userLength, password, passwordLength), config);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                    SQLSMALLINT outLength, SQLSMALLINT* outLengthNeeded, SQLUSMALLINT completion)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                 SQLSMALLINT*, SQLUSMALLINT)>("SQLDriverConnectW");
    if (real == nullptr)
        return SQL_ERROR;
    const DataSourceConfig config = ConfigOf(in, inLength, true);
    return AfterConnect(dbc, real(dbc, window, in, inLength, out, outLength, outLengthNeeded, completion), config);
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                             SQLSMALLINT* length)
{
    if (CallWait::Before("SQLGetInfo", dbc) != SQL_SUCCESS)
        return SQL_ERROR;
    const DataSourceConfig config = Known().ConfigOfConnection(dbc);
    if (const std::string* answer = ConfiguredInfo(config, type))
        return AnswerInfo(*answer, false, value, bufferLength, length);
    const auto real =
        Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)>("SQLGetInfo");
    return real == nullptr ? SQL_ERROR : real(dbc, type, value, bufferLength, length);
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                              SQLSMALLINT* length)
{
    if (CallWait::Before("SQLGetInfo", dbc) != SQL_SUCCESS)
        return SQL_ERROR;
    const DataSourceConfig config = Known().ConfigOfConnection(dbc);
    if (const std::string* answer = ConfiguredInfo(config, type))
        return AnswerInfo(*answer, true, value, bufferLength, length);
    const auto real =
        Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)>("SQLGetInfoW");
    return real == nullptr ? SQL_ERROR : real(dbc, type, value, bufferLength, length);
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                                   SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                                   SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                                 SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)>("SQLBindParameter");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(stmt, number, inputOutputType, valueType, parameterType, columnSize, decimalDigits, value,
                              bufferLength, indicator);
    if (Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        if (inputOutputType == SQL_PARAM_OUTPUT || inputOutputType == SQL_PARAM_INPUT_OUTPUT)
            Known().outputs[stmt][number] = {valueType, value, bufferLength, indicator};
        else
            Known().outputs[stmt].erase(number);
        if (inputOutputType == SQL_PARAM_INPUT)
            Known().inputs[stmt][number] = {valueType, parameterType, columnSize, decimalDigits,
                                            value,     bufferLength,  indicator};
        else
            Known().inputs[stmt].erase(number);
    }
    return rc;
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length)
{
    const auto real = Target<ExecDirectWFn>("SQLExecDirectW");
    if (real == nullptr)
        return SQL_ERROR;
    const GivenText given(text, length);
    const SQLRETURN done = UnderTransactionRules(stmt, DefinesDataOf(stmt, given), [&] {
        if (auto refused = RefusalOfForm(stmt, given))
            return real(stmt, reinterpret_cast<SQLWCHAR*>(refused->data()), SQL_NTS);
        if (auto refused = RefusalWithoutWritersShare(stmt, given))
            return real(stmt, reinterpret_cast<SQLWCHAR*>(refused->data()), SQL_NTS);
        if (const auto answered = AnswerCall(stmt, given))
            return *answered;
        if (const auto switched = SwitchIdentityInsert(stmt, given))
            return *switched;
        Kinds().Add(text, length);
        const EmptyTextsBoundAsNull nulls(stmt);
        SQLRETURN rc = SQL_ERROR;
        for (std::u16string& step : Steps(stmt, given)) {
            rc = real(stmt, reinterpret_cast<SQLWCHAR*>(step.data()), SQL_NTS);
            if (!Orvalin::Succeeded(rc) && rc != SQL_NO_DATA)
                break;
        }
        if (Orvalin::Succeeded(rc))
            NoteDeploymentLockStep(stmt, given);
        return rc;
    });
    ServerHold::Instance().SeeStatement(text, length);
    ServerHold::Instance().At("SQLExecDirectW");
    return done;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHSTMT)>("SQLExecute");
    if (real == nullptr)
        return SQL_ERROR;
    bool definition = false;
    {
        std::lock_guard lock(Known().mutex);
        const auto prepared = Known().preparedDefinitions.find(stmt);
        definition = prepared != Known().preparedDefinitions.end() && prepared->second;
    }
    return UnderTransactionRules(stmt, definition, [&] {
        const EmptyTextsBoundAsNull nulls(stmt);
        return real(stmt);
    });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return SetConnectAttribute("SQLSetConnectAttr", dbc, attribute, value, length);
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return SetConnectAttribute("SQLSetConnectAttrW", dbc, attribute, value, length);
}

// A transaction's end, of one connection or of every one of an environment.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    const auto real = Target<EndTranFn>("SQLEndTran");
    if (real == nullptr || (type == SQL_HANDLE_DBC && CallWait::Before("SQLEndTran", handle) != SQL_SUCCESS))
        return SQL_ERROR;
    const SQLRETURN rc = real(type, handle, completion);
    ServerHold::Instance().At("SQLEndTran");
    std::lock_guard lock(Known().mutex);
    for (auto& [dbc, state] : Known().transactions) {
        if ((type == SQL_HANDLE_DBC && dbc == handle) ||
            (type == SQL_HANDLE_ENV && Known().environments[dbc] == handle))
            Known().TransactionEnded(dbc);
    }
    return rc;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state,
                                 SQLINTEGER* native, SQLWCHAR* message, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* textLength)
{
    const auto real = Target<GetDiagRecWFn>("SQLGetDiagRecW");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(type, handle, record, state, native, message, bufferLength, textLength);
    int code = 0;
    if (Orvalin::Succeeded(rc) && native != nullptr && StandNativeCode(type, handle, record, code))
        *native = code;
    return rc;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                   SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT, SQLPOINTER,
                                                 SQLSMALLINT, SQLSMALLINT*)>("SQLGetDiagFieldW");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(type, handle, record, field, value, bufferLength, length);
    int code = 0;
    if (Orvalin::Succeeded(rc) && field == SQL_DIAG_NATIVE && value != nullptr &&
        StandNativeCode(type, handle, record, code))
        *static_cast<SQLINTEGER*>(value) = code;
    return rc;
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length)
{
    const auto real = Target<ExecDirectWFn>("SQLPrepareW");
    if (real == nullptr)
        return SQL_ERROR;
    const GivenText given(text, length);
    std::u16string sql = RefusalOfForm(stmt, given).value_or(Rewritten(stmt, given));
    const SQLRETURN rc = real(stmt, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS);
    ServerHold::Instance().SeeStatement(text, length);
    const bool definition = DefinesDataOf(stmt, given);
    std::lock_guard lock(Known().mutex);
    Known().preparedDefinitions[stmt] = definition;
    return rc;
}

SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC dbc, SQLWCHAR* in, SQLINTEGER inLength, SQLWCHAR* out, SQLINTEGER outChars,
                                SQLINTEGER* outLength)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)>(
        "SQLNativeSqlW");
    if (real == nullptr)
        return SQL_ERROR;
    std::u16string sql;
    try {
        sql = ToSqlWide(RewriteForDialect(Known().ConfigOfConnection(dbc).dialect, FromSqlWide(in, inLength)));
    } catch (const std::exception&) {
        return real(dbc, in, inLength, out, outChars, outLength);
    }
    return real(dbc, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS, out, outChars, outLength);
}

}  // extern "C"

#include "OdbcClientLib/VqOdbcDirectBackEnd.h"

#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcClientLib/SocketWaits.h"

#include <odbcinst.h>

#include <dlfcn.h>
#include <langinfo.h>
#include <link.h>

#include <clocale>
#include <cstring>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvalin {
namespace {

std::string LoaderMessage()
{
    const char* message = dlerror();
    return message != nullptr ? message : "unknown error";
}

SQLHANDLE Real(VqOdbcHandle handle)
{
    return reinterpret_cast<SQLHANDLE>(handle);
}

// An entry point found in neither library answers SQL_ERROR instead of being
// jumped to.
template <typename Function, typename... Args>
SQLRETURN Invoke(void* entry, Args... args)
{
    if (entry == nullptr)
        return SQL_ERROR;
    return reinterpret_cast<Function>(entry)(args...);
}

template <typename Function, typename Handle>
SQLRETURN InvokeAlloc(void* entry, Handle input, VqOdbcHandle* output)
{
    if (entry == nullptr)
        return SQL_ERROR;
    SQLHANDLE allocated = SQL_NULL_HANDLE;
    const SQLRETURN code = reinterpret_cast<Function>(entry)(input, &allocated);
    if (output != nullptr)
        *output = reinterpret_cast<VqOdbcHandle>(allocated);
    return code;
}

}  // namespace

#define VQ_ENTRY(name) m_table.entries[OdbcFunctionTable::name##Index]
#define VQ_CALL(name, ...) return Invoke<decltype(&::name)>(VQ_ENTRY(name), __VA_ARGS__)

VqOdbcDirectBackEnd::VqOdbcDirectBackEnd() : VqOdbcDirectBackEnd(DriverManagerLibrary, InstallerLibrary) {}

void VqOdbcDirectBackEnd::UseUtf8CharacterType()
{
    // The driver manager turns our UTF-16 texts into the process's character
    // set for drivers that only take narrow texts; in the "C" locale that is
    // Latin-1 and every other character is lost. The program's narrow texts
    // are UTF-8 throughout, so the character type follows.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

VqOdbcDirectBackEnd::VqOdbcDirectBackEnd(const char* driverManagerLibrary, const char* installerLibrary)
{
    UseUtf8CharacterType();
    // The libraries stay mapped after they are released: drivers loaded by
    // the driver manager may still run exit-time code of their own.
    m_table.driverManager = dlopen(driverManagerLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_table.driverManager == nullptr)
        throw std::runtime_error(std::string("Error loading ") + driverManagerLibrary + ": " + LoaderMessage());
    m_table.installer = dlopen(installerLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_table.installer == nullptr) {
        const std::string message = LoaderMessage();
        dlclose(m_table.driverManager);
        m_table.driverManager = nullptr;
        throw std::runtime_error(std::string("Error loading ") + installerLibrary + ": " + message);
    }
    // A name both libraries export is taken from the driver manager.
    static constexpr const char* names[] = {
#define VQ_ODBC_NAME(name) #name,
        VQ_ODBC_FUNCTION_TABLE(VQ_ODBC_NAME)
#undef VQ_ODBC_NAME
    };
    for (std::size_t i = 0; i < OdbcFunctionTable::Count; ++i) {
        void* address = dlsym(m_table.driverManager, names[i]);
        if (address == nullptr)
            address = dlsym(m_table.installer, names[i]);
        m_table.entries[i] = address;
    }
}

VqOdbcDirectBackEnd::~VqOdbcDirectBackEnd()
{
    if (m_table.driverManager != nullptr)
        dlclose(m_table.driverManager);
    if (m_table.installer != nullptr)
        dlclose(m_table.installer);
}

SQLRETURN VqOdbcDirectBackEnd::FreeEnv(VqOdbcHandle environment)
{
    VQ_CALL(SQLFreeEnv, Real(environment));
}
SQLRETURN VqOdbcDirectBackEnd::FreeConnect(VqOdbcHandle connection)
{
    Forget(connection);
    VQ_CALL(SQLFreeConnect, Real(connection));
}

SQLRETURN VqOdbcDirectBackEnd::AllocEnv(VqOdbcHandle* environment)
{
    if (VQ_ENTRY(SQLAllocEnv) == nullptr)
        return SQL_ERROR;
    SQLHENV allocated = SQL_NULL_HENV;
    const SQLRETURN code = reinterpret_cast<decltype(&::SQLAllocEnv)>(VQ_ENTRY(SQLAllocEnv))(&allocated);
    if (environment != nullptr)
        *environment = reinterpret_cast<VqOdbcHandle>(allocated);
    return code;
}

SQLRETURN VqOdbcDirectBackEnd::AllocConnect(VqOdbcHandle environment, VqOdbcHandle* connection)
{
    return InvokeAlloc<decltype(&::SQLAllocConnect)>(VQ_ENTRY(SQLAllocConnect), Real(environment), connection);
}

namespace {

// The driver manager's conversion of a connect text for a narrow driver reads
// past a short text's terminator; zero padding keeps every read inside memory
// we own.
constexpr std::size_t TextPadding = 64;

std::size_t UnitCount(const SQLWCHAR* text)
{
    std::size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

std::vector<SQLWCHAR> PaddedText(const SQLWCHAR* text)
{
    const std::size_t length = UnitCount(text);
    std::vector<SQLWCHAR> copy(length + TextPadding, 0);
    if (text != nullptr)
        std::copy(text, text + length, copy.begin());
    return copy;
}

// The UTF-8 form of a text, or nothing when it is not valid UTF-16 (a lone
// surrogate).
std::optional<std::string> Utf8Of(const SQLWCHAR* text)
{
    try {
        return Utf16ToUtf8(FromUtf16Units(reinterpret_cast<const char16_t*>(text), UnitCount(text)));
    } catch (const std::range_error&) {
        return std::nullopt;
    }
}

bool IsAscii(const SQLWCHAR* text)
{
    const std::size_t length = UnitCount(text);
    return std::all_of(text, text + length, [](SQLWCHAR unit) { return unit < 0x80; });
}

// A character beyond the Basic Multilingual Plane takes two code units.
bool HasSurrogates(const SQLWCHAR* text)
{
    const std::size_t length = UnitCount(text);
    return std::any_of(text, text + length, [](SQLWCHAR unit) { return unit >= 0xD800 && unit <= 0xDFFF; });
}

// Rewrites in place a name the driver manager wrote into `buffer` (one code
// unit per byte of its file) as the UTF-16 text those bytes encode, and its
// length in code units. UTF-16 never needs more units than UTF-8 has bytes, so
// the text always fits where its bytes were. Bytes that are not UTF-8 (a file
// written in Latin-1) keep the reading the driver manager gave them.
void FromDriverManagerName(SQLWCHAR* buffer, SQLSMALLINT capacity, SQLSMALLINT* length)
{
    if (buffer == nullptr || capacity <= 0)
        return;
    std::string bytes;
    bool plainAscii = true;
    for (SQLSMALLINT i = 0; i < capacity && buffer[i] != 0; ++i) {
        if (buffer[i] > 0xFF)
            return;
        plainAscii = plainAscii && buffer[i] < 0x80;
        bytes.push_back(static_cast<char>(buffer[i]));
    }
    if (plainAscii)
        return;
    // A name cut short to fit the buffer may end inside a character; the
    // characters before it are still read.
    const bool truncated = length != nullptr && *length >= capacity;
    const std::size_t mostCut = truncated ? 3 : 0;
    std::optional<std::wstring> text;
    for (std::size_t cut = 0; cut <= mostCut && cut < bytes.size() && !text; ++cut) {
        try {
            text = Utf8ToUtf16(std::string_view(bytes).substr(0, bytes.size() - cut));
        } catch (const std::range_error&) {
        }
    }
    if (!text)
        return;
    const std::u16string units = ToUtf16Units(*text);
    std::copy(units.begin(), units.end(), buffer);
    std::fill(buffer + units.size(), buffer + bytes.size(), SQLWCHAR{0});
    if (length != nullptr && !truncated)
        *length = static_cast<SQLSMALLINT>(units.size());
}

}  // namespace

// A data source name goes to two readers: unixODBC looks it up in odbc.ini
// before any driver is loaded, and then hands it to the driver, which reads
// its own settings from the same section. unixODBC's wide SQLConnectW reads
// one byte of odbc.ini per code unit, but hands a driver that takes UTF-16
// texts the units as they came: no one form serves both for a name outside
// ASCII, and the driver of a name that only the look-up understood falls back
// to its defaults (another server). The narrow SQLConnect is looked up by its
// UTF-8 bytes, which a narrow driver receives as they are and a UTF-16 driver
// as the driver manager's conversion of them. Wide calls on the connection go
// on as before, except that unixODBC then reads the diagnostics of a driver
// with both kinds of entry points through the narrow ones (converted as below,
// so only their characters beyond the Basic Multilingual Plane suffer). ASCII
// names, the same either way, keep the wide connect; so does a name that is
// not valid UTF-16, which no file can hold.
SQLRETURN VqOdbcDirectBackEnd::ConnectW(VqOdbcHandle connection, SQLWCHAR* serverName, SQLWCHAR* userName,
                                        SQLWCHAR* authentication)
{
    Forget(connection);
    const std::optional<std::string> server = IsAscii(serverName) ? std::nullopt : Utf8Of(serverName);
    if (!server) {
        // The user name and password go to the driver, through the
        // connection's character set (UTF-8, see the constructor) when it
        // takes narrow texts.
        std::vector<SQLWCHAR> wideServer = PaddedText(serverName);
        std::vector<SQLWCHAR> user = PaddedText(userName);
        std::vector<SQLWCHAR> password = PaddedText(authentication);
        const SQLRETURN code = Invoke<decltype(&::SQLConnectW)>(
            VQ_ENTRY(SQLConnectW), Real(connection), wideServer.data(), SQLSMALLINT{SQL_NTS}, user.data(),
            SQLSMALLINT{SQL_NTS}, password.data(), SQLSMALLINT{SQL_NTS});
        std::fill(password.begin(), password.end(), SQLWCHAR{0});
        return code;
    }
    // unixODBC converts to UTF-16 with a UCS-2 converter, which fails on a
    // character beyond the Basic Multilingual Plane and then hands the driver
    // the name one byte per unit: such a name cannot reach a driver that only
    // takes UTF-16 texts. Better no connection than one to another server.
    if (HasSurrogates(serverName) && DriverTakesOnlyWideConnect(*server)) {
        Refuse(connection, u"08001",
               u"[VqOdbc] The data source name \"" + ToUtf16Units(Utf8ToUtf16(*server)) +
                   u"\" has a character beyond the Basic Multilingual Plane, which the driver manager cannot pass to "
                   u"its driver (a driver that takes only UTF-16 texts): the driver would read the settings of "
                   u"another data source. Give the data source a name without such characters.");
        return SQL_ERROR;
    }
    // A user name or password that is not valid UTF-16 cannot log in either
    // way; it goes on to be refused by the driver.
    const auto narrow = [](const std::string& text) {
        std::vector<SQLCHAR> bytes(text.begin(), text.end());
        bytes.resize(bytes.size() + TextPadding, 0);
        return bytes;
    };
    std::string passwordText =
        Utf16ToUtf8Lossy(FromUtf16Units(reinterpret_cast<const char16_t*>(authentication), UnitCount(authentication)));
    std::vector<SQLCHAR> narrowServer = narrow(*server), password = narrow(passwordText);
    std::vector<SQLCHAR> user =
        narrow(Utf16ToUtf8Lossy(FromUtf16Units(reinterpret_cast<const char16_t*>(userName), UnitCount(userName))));
    std::fill(passwordText.begin(), passwordText.end(), '\0');
    const SQLRETURN code = Invoke<decltype(&::SQLConnectA)>(
        VQ_ENTRY(SQLConnectA), Real(connection), narrowServer.data(), SQLSMALLINT{SQL_NTS}, user.data(),
        SQLSMALLINT{SQL_NTS}, password.data(), SQLSMALLINT{SQL_NTS});
    std::fill(password.begin(), password.end(), SQLCHAR{0});
    return code;
}

bool VqOdbcDirectBackEnd::DriverTakesOnlyWideConnect(const std::string& dataSource) const
{
    void* entry = VQ_ENTRY(SQLGetPrivateProfileString);
    if (entry == nullptr)
        return false;
    const auto profile = [entry](const std::string& section, const char* key, const char* file) {
        std::array<char, 4096> value{};
        reinterpret_cast<decltype(&::SQLGetPrivateProfileString)>(entry)(section.c_str(), key, "", value.data(),
                                                                         static_cast<int>(value.size()), file);
        return std::string(value.data());
    };
    // As the driver manager finds the library: the data source's Driver is a
    // path, or the name of a driver whose Driver64 (else Driver) is.
    std::string library = profile(dataSource, "Driver", "ODBC.INI");
    if (!library.empty() && library.find('/') == std::string::npos) {
        std::string path = profile(library, "Driver64", "ODBCINST.INI");
        library = path.empty() ? profile(library, "Driver", "ODBCINST.INI") : path;
    }
    if (library.empty())
        return false;
    // The driver manager is about to load it anyway; it stays loaded.
    void* driver = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (driver == nullptr)
        return false;
    // The driver's own entry points, not those of a library it links.
    link_map* own = nullptr;
    const auto defines = [driver, &own](const char* name) {
        void* address = dlsym(driver, name);
        Dl_info info{};
        return address != nullptr && own != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
               own->l_name != nullptr && std::strcmp(info.dli_fname, own->l_name) == 0;
    };
    const bool wideOnly =
        dlinfo(driver, RTLD_DI_LINKMAP, &own) == 0 && defines("SQLConnectW") && !defines("SQLConnect");
    dlclose(driver);
    return wideOnly;
}

void VqOdbcDirectBackEnd::Refuse(VqOdbcHandle connection, std::u16string sqlState, std::u16string message)
{
    std::lock_guard lock(m_refusalsMutex);
    m_refusals[connection] = Refusal{std::move(sqlState), std::move(message), false};
}

void VqOdbcDirectBackEnd::Forget(VqOdbcHandle connection)
{
    std::lock_guard lock(m_refusalsMutex);
    m_refusals.erase(connection);
}

namespace {

// Writes `text` into a buffer of `capacity` characters, terminated and cut to
// fit; `length` gets the whole length. True when the text was cut.
template <typename Char, typename Text>
bool WriteText(const Text& text, Char* buffer, std::size_t capacity, SQLSMALLINT* length)
{
    if (length != nullptr)
        *length = static_cast<SQLSMALLINT>(text.size());
    if (buffer == nullptr || capacity == 0)
        return !text.empty();
    const std::size_t count = std::min(text.size(), capacity - 1);
    std::transform(text.begin(), text.begin() + count, buffer, [](auto c) { return static_cast<Char>(c); });
    buffer[count] = 0;
    return count < text.size();
}

std::string Narrow(const std::u16string& text)
{
    return Utf16ToUtf8(FromUtf16Units(text));
}

}  // namespace

template <typename Char>
SQLRETURN VqOdbcDirectBackEnd::WriteRecord(const Refusal& refusal, Char* sqlState, SQLINTEGER* nativeError,
                                           Char* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (nativeError != nullptr)
        *nativeError = 0;
    bool cut = false;
    if constexpr (sizeof(Char) == 1) {
        WriteText(Narrow(refusal.sqlState), sqlState, 6, nullptr);
        cut = WriteText(Narrow(refusal.message), message, messageMax > 0 ? messageMax : 0, messageLength);
    } else {
        WriteText(refusal.sqlState, sqlState, 6, nullptr);
        cut = WriteText(refusal.message, message, messageMax > 0 ? messageMax : 0, messageLength);
    }
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN VqOdbcDirectBackEnd::WriteField(const Refusal& refusal, SQLSMALLINT recordNumber, SQLSMALLINT identifier,
                                          SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                          bool wide)
{
    const auto integer = [value](SQLINTEGER number) {
        if (value != nullptr)
            std::memcpy(value, &number, sizeof number);
        return SQLRETURN{SQL_SUCCESS};
    };
    // Text fields count bytes, in both forms.
    const auto text = [&](const std::u16string& content) {
        bool cut = false;
        const std::size_t capacity = bufferLength > 0 ? static_cast<std::size_t>(bufferLength) : 0;
        if (wide) {
            cut = WriteText(content, static_cast<SQLWCHAR*>(value), capacity / sizeof(SQLWCHAR), stringLength);
            if (stringLength != nullptr)
                *stringLength = static_cast<SQLSMALLINT>(*stringLength * sizeof(SQLWCHAR));
        } else {
            cut = WriteText(Narrow(content), static_cast<SQLCHAR*>(value), capacity, stringLength);
        }
        return cut ? SQLRETURN{SQL_SUCCESS_WITH_INFO} : SQLRETURN{SQL_SUCCESS};
    };
    if (recordNumber == 0) {
        switch (identifier) {
            case SQL_DIAG_NUMBER:
                return integer(1);
            case SQL_DIAG_RETURNCODE:
                if (value != nullptr) {
                    const SQLRETURN code = SQL_ERROR;
                    std::memcpy(value, &code, sizeof code);
                }
                return SQL_SUCCESS;
            default:
                return SQL_ERROR;
        }
    }
    if (recordNumber != 1)
        return SQL_NO_DATA;
    switch (identifier) {
        case SQL_DIAG_SQLSTATE:
            return text(refusal.sqlState);
        case SQL_DIAG_MESSAGE_TEXT:
            return text(refusal.message);
        case SQL_DIAG_NATIVE:
            return integer(0);
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
            return text(u"ISO 9075");
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
            return text(u"");
        default:
            return SQL_ERROR;
    }
}

std::optional<VqOdbcDirectBackEnd::Refusal> VqOdbcDirectBackEnd::RefusalOf(SQLSMALLINT handleType, VqOdbcHandle handle,
                                                                           bool take)
{
    if (handleType != SQL_HANDLE_DBC)
        return std::nullopt;
    std::lock_guard lock(m_refusalsMutex);
    auto entry = m_refusals.find(handle);
    if (entry == m_refusals.end())
        return std::nullopt;
    Refusal refusal = entry->second;
    if (take)
        entry->second.taken = true;
    return refusal;
}

SQLRETURN VqOdbcDirectBackEnd::Disconnect(VqOdbcHandle connection)
{
    Forget(connection);
    VQ_CALL(SQLDisconnect, Real(connection));
}

SQLRETURN VqOdbcDirectBackEnd::FreeStmt(VqOdbcHandle statement, SQLUSMALLINT option)
{
    VQ_CALL(SQLFreeStmt, Real(statement), option);
}

SQLRETURN VqOdbcDirectBackEnd::DataSourcesW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* serverName,
                                            SQLSMALLINT serverNameMax, SQLSMALLINT* serverNameLength,
                                            SQLWCHAR* description, SQLSMALLINT descriptionMax,
                                            SQLSMALLINT* descriptionLength)
{
    const SQLRETURN code = Invoke<decltype(&::SQLDataSourcesW)>(VQ_ENTRY(SQLDataSourcesW), Real(environment), direction,
                                                                serverName, serverNameMax, serverNameLength,
                                                                description, descriptionMax, descriptionLength);
    if (Succeeded(code)) {
        // The description is the name of the data source's driver.
        FromDriverManagerName(serverName, serverNameMax, serverNameLength);
        FromDriverManagerName(description, descriptionMax, descriptionLength);
    }
    return code;
}

SQLRETURN VqOdbcDirectBackEnd::AllocStmt(VqOdbcHandle connection, VqOdbcHandle* statement)
{
    return InvokeAlloc<decltype(&::SQLAllocStmt)>(VQ_ENTRY(SQLAllocStmt), Real(connection), statement);
}

SQLRETURN VqOdbcDirectBackEnd::Fetch(VqOdbcHandle statement)
{
    VQ_CALL(SQLFetch, Real(statement));
}
SQLRETURN VqOdbcDirectBackEnd::RowCount(VqOdbcHandle statement, SQLLEN* rowCount)
{
    VQ_CALL(SQLRowCount, Real(statement), rowCount);
}
SQLRETURN VqOdbcDirectBackEnd::MoreResults(VqOdbcHandle statement)
{
    VQ_CALL(SQLMoreResults, Real(statement));
}
SQLRETURN VqOdbcDirectBackEnd::Cancel(VqOdbcHandle statement)
{
    VQ_CALL(SQLCancel, Real(statement));
}
void VqOdbcDirectBackEnd::EndWaitOf(pid_t thread)
{
    EndSocketWait(thread);
}
SQLRETURN VqOdbcDirectBackEnd::NumResultCols(VqOdbcHandle statement, SQLSMALLINT* columnCount)
{
    VQ_CALL(SQLNumResultCols, Real(statement), columnCount);
}
SQLRETURN VqOdbcDirectBackEnd::SetConnectOptionW(VqOdbcHandle connection, SQLUSMALLINT option, SQLULEN value)
{
    VQ_CALL(SQLSetConnectOptionW, Real(connection), option, value);
}

SQLRETURN VqOdbcDirectBackEnd::ErrorW(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement,
                                      SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                      SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    // SQLError hands out each record once.
    if (statement == 0 && connection != 0) {
        if (auto refusal = RefusalOf(SQL_HANDLE_DBC, connection, true))
            return refusal->taken ? SQLRETURN{SQL_NO_DATA}
                                  : WriteRecord(*refusal, sqlState, nativeError, message, messageMax, messageLength);
    }
    VQ_CALL(SQLErrorW, Real(environment), Real(connection), Real(statement), sqlState, nativeError, message, messageMax,
            messageLength);
}

SQLRETURN VqOdbcDirectBackEnd::ErrorA(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement,
                                      SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message,
                                      SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (statement == 0 && connection != 0) {
        if (auto refusal = RefusalOf(SQL_HANDLE_DBC, connection, true))
            return refusal->taken ? SQLRETURN{SQL_NO_DATA}
                                  : WriteRecord(*refusal, sqlState, nativeError, message, messageMax, messageLength);
    }
    VQ_CALL(SQLErrorA, Real(environment), Real(connection), Real(statement), sqlState, nativeError, message, messageMax,
            messageLength);
}

SQLRETURN VqOdbcDirectBackEnd::ExecDirectA(VqOdbcHandle statement, SQLCHAR* text, SQLINTEGER textLength)
{
    VQ_CALL(SQLExecDirectA, Real(statement), text, textLength);
}
SQLRETURN VqOdbcDirectBackEnd::ExecDirectW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    VQ_CALL(SQLExecDirectW, Real(statement), text, textLength);
}

SQLRETURN VqOdbcDirectBackEnd::BindCol(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType,
                                       SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    VQ_CALL(SQLBindCol, Real(statement), columnNumber, targetType, targetValue, bufferLength, indicator);
}

SQLRETURN VqOdbcDirectBackEnd::BindParameter(VqOdbcHandle statement, SQLUSMALLINT parameterNumber,
                                             SQLSMALLINT inputOutputType, SQLSMALLINT valueType,
                                             SQLSMALLINT parameterType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                                             SQLPOINTER parameterValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    VQ_CALL(SQLBindParameter, Real(statement), parameterNumber, inputOutputType, valueType, parameterType, columnSize,
            decimalDigits, parameterValue, bufferLength, indicator);
}

SQLRETURN VqOdbcDirectBackEnd::GetInfoA(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                                        SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    VQ_CALL(SQLGetInfoA, Real(connection), infoType, infoValue, bufferLength, stringLength);
}
SQLRETURN VqOdbcDirectBackEnd::GetInfoW(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                                        SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    VQ_CALL(SQLGetInfoW, Real(connection), infoType, infoValue, bufferLength, stringLength);
}

SQLRETURN VqOdbcDirectBackEnd::ColumnsW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                        SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                        SQLSMALLINT tableLength, SQLWCHAR* columnName, SQLSMALLINT columnLength)
{
    VQ_CALL(SQLColumnsW, Real(statement), catalogName, catalogLength, schemaName, schemaLength, tableName, tableLength,
            columnName, columnLength);
}
SQLRETURN VqOdbcDirectBackEnd::ColumnsA(VqOdbcHandle statement, SQLCHAR* catalogName, SQLSMALLINT catalogLength,
                                        SQLCHAR* schemaName, SQLSMALLINT schemaLength, SQLCHAR* tableName,
                                        SQLSMALLINT tableLength, SQLCHAR* columnName, SQLSMALLINT columnLength)
{
    VQ_CALL(SQLColumnsA, Real(statement), catalogName, catalogLength, schemaName, schemaLength, tableName, tableLength,
            columnName, columnLength);
}

SQLRETURN VqOdbcDirectBackEnd::DescribeParam(VqOdbcHandle statement, SQLUSMALLINT parameterNumber,
                                             SQLSMALLINT* dataType, SQLULEN* parameterSize, SQLSMALLINT* decimalDigits,
                                             SQLSMALLINT* nullable)
{
    VQ_CALL(SQLDescribeParam, Real(statement), parameterNumber, dataType, parameterSize, decimalDigits, nullable);
}

SQLRETURN VqOdbcDirectBackEnd::PrepareW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    VQ_CALL(SQLPrepareW, Real(statement), text, textLength);
}

SQLRETURN VqOdbcDirectBackEnd::ColAttributesW(VqOdbcHandle statement, SQLUSMALLINT columnNumber,
                                              SQLUSMALLINT fieldIdentifier, SQLPOINTER characterAttribute,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                              SQLLEN* numericAttribute)
{
    VQ_CALL(SQLColAttributesW, Real(statement), columnNumber, fieldIdentifier, characterAttribute, bufferLength,
            stringLength, numericAttribute);
}

SQLRETURN VqOdbcDirectBackEnd::DescribeColA(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLCHAR* columnName,
                                            SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                            SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    VQ_CALL(SQLDescribeColA, Real(statement), columnNumber, columnName, bufferLength, nameLength, dataType, columnSize,
            decimalDigits, nullable);
}
SQLRETURN VqOdbcDirectBackEnd::DescribeColW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLWCHAR* columnName,
                                            SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                            SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    VQ_CALL(SQLDescribeColW, Real(statement), columnNumber, columnName, bufferLength, nameLength, dataType, columnSize,
            decimalDigits, nullable);
}

SQLRETURN VqOdbcDirectBackEnd::TablesW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                       SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                       SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength)
{
    VQ_CALL(SQLTablesW, Real(statement), catalogName, catalogLength, schemaName, schemaLength, tableName, tableLength,
            tableType, tableTypeLength);
}

SQLRETURN VqOdbcDirectBackEnd::GetDiagRecW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                           SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                           SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (auto refusal = RefusalOf(handleType, handle, false)) {
        if (recordNumber < 1)
            return SQL_ERROR;
        return recordNumber > 1 ? SQLRETURN{SQL_NO_DATA}
                                : WriteRecord(*refusal, sqlState, nativeError, message, messageMax, messageLength);
    }
    VQ_CALL(SQLGetDiagRecW, handleType, Real(handle), recordNumber, sqlState, nativeError, message, messageMax,
            messageLength);
}
SQLRETURN VqOdbcDirectBackEnd::GetDiagRecA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                           SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message,
                                           SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (auto refusal = RefusalOf(handleType, handle, false)) {
        if (recordNumber < 1)
            return SQL_ERROR;
        return recordNumber > 1 ? SQLRETURN{SQL_NO_DATA}
                                : WriteRecord(*refusal, sqlState, nativeError, message, messageMax, messageLength);
    }
    VQ_CALL(SQLGetDiagRecA, handleType, Real(handle), recordNumber, sqlState, nativeError, message, messageMax,
            messageLength);
}

SQLRETURN VqOdbcDirectBackEnd::GetDiagFieldW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                             SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                             SQLSMALLINT* stringLength)
{
    if (auto refusal = RefusalOf(handleType, handle, false))
        return WriteField(*refusal, recordNumber, diagIdentifier, diagInfo, bufferLength, stringLength, true);
    VQ_CALL(SQLGetDiagFieldW, handleType, Real(handle), recordNumber, diagIdentifier, diagInfo, bufferLength,
            stringLength);
}
SQLRETURN VqOdbcDirectBackEnd::GetDiagFieldA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                             SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                             SQLSMALLINT* stringLength)
{
    if (auto refusal = RefusalOf(handleType, handle, false))
        return WriteField(*refusal, recordNumber, diagIdentifier, diagInfo, bufferLength, stringLength, false);
    VQ_CALL(SQLGetDiagFieldA, handleType, Real(handle), recordNumber, diagIdentifier, diagInfo, bufferLength,
            stringLength);
}

SQLRETURN VqOdbcDirectBackEnd::SetStmtAttrW(VqOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                            SQLINTEGER stringLength)
{
    VQ_CALL(SQLSetStmtAttrW, Real(statement), attribute, value, stringLength);
}

SQLRETURN VqOdbcDirectBackEnd::DriversW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                                        SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength,
                                        SQLWCHAR* attributes, SQLSMALLINT attributesMax, SQLSMALLINT* attributesLength)
{
    const SQLRETURN code = Invoke<decltype(&::SQLDriversW)>(VQ_ENTRY(SQLDriversW), Real(environment), direction,
                                                            description, descriptionMax, descriptionLength, attributes,
                                                            attributesMax, attributesLength);
    if (Succeeded(code))
        FromDriverManagerName(description, descriptionMax, descriptionLength);
    return code;
}

int VqOdbcDirectBackEnd::ConfigDataSourceW(void* parentWindow, std::uint16_t request, const SQLWCHAR* driver,
                                           const SQLWCHAR* attributes)
{
    void* entry = VQ_ENTRY(SQLConfigDataSourceW);
    if (entry == nullptr)
        return 0;
    return reinterpret_cast<decltype(&::SQLConfigDataSourceW)>(entry)(parentWindow, request, driver, attributes);
}

SQLRETURN VqOdbcDirectBackEnd::InstallerErrorW(std::uint16_t errorNumber, std::uint32_t* errorCode, SQLWCHAR* message,
                                               std::uint16_t messageMax, std::uint16_t* messageLength)
{
    static_assert(sizeof(DWORD) == sizeof(std::uint32_t), "installer error codes are 32-bit");
    VQ_CALL(SQLInstallerErrorW, errorNumber, reinterpret_cast<DWORD*>(errorCode), message, messageMax, messageLength);
}

SQLRETURN VqOdbcDirectBackEnd::EndTran(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT completionType)
{
    VQ_CALL(SQLEndTran, handleType, Real(handle), completionType);
}

SQLRETURN VqOdbcDirectBackEnd::GetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    VQ_CALL(SQLGetConnectAttrW, Real(connection), attribute, value, bufferLength, stringLength);
}
SQLRETURN VqOdbcDirectBackEnd::SetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER stringLength)
{
    VQ_CALL(SQLSetConnectAttrW, Real(connection), attribute, value, stringLength);
}
SQLRETURN VqOdbcDirectBackEnd::NumParams(VqOdbcHandle statement, SQLSMALLINT* parameterCount)
{
    VQ_CALL(SQLNumParams, Real(statement), parameterCount);
}

}  // namespace Orvalin

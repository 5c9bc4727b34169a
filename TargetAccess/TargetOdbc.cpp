#include "TargetAccess/TargetOdbc.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string_view>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin::TargetAccess {
namespace {

std::atomic<std::uint64_t> g_catalogChanges{0};

// The word (letters, digits and underscores) at `at` after any blanks;
// `at` moves past it.
std::wstring_view NextWord(const CString& text, std::size_t& at)
{
    while (at < text.size() && std::iswspace(text[at]))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && (std::iswalnum(text[at]) || text[at] == L'_'))
        ++at;
    return std::wstring_view(text).substr(start, at - start);
}

SQLRETURN SendUnits(SQLHSTMT statement, const std::u16string& units)
{
    // The driver only reads the text.
    const SQLRETURN code =
        VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(units.c_str())), SQL_NTS);
    // A statement the command's cancel ended has not failed: the cancel
    // ends the operation, and nothing reports or counts the statement.
    VqOdbc::ThrowIfCancelledCall(code);
    return code;
}

SQLRETURN SendText(SQLHSTMT statement, const CString& sql)
{
    return SendUnits(statement, ToUtf16Units(sql));
}

// The head of a text in UTF-16 units, for LeavesTablesAlone: its leading
// words, not the whole of a long text. A head of blanks only is counted as
// a change, as any text that is not known to leave the tables alone.
CString LeadingText(const std::u16string& units)
{
    constexpr std::size_t MostUnits = 256;
    return FromUtf16Units(units.data(), std::min(units.size(), MostUnits));
}

}  // namespace

bool LeavesTablesAlone(const CString& sql)
{
    std::size_t at = 0;
    const std::wstring_view first = NextWord(sql, at);
    if (EqualsIgnoreAsciiCase(first, L"COMMENT"))
        return true;
    if (!EqualsIgnoreAsciiCase(first, L"CREATE"))
        return false;
    // At most two qualifiers before INDEX.
    for (int words = 0; words < 3; ++words) {
        const std::wstring_view word = NextWord(sql, at);
        if (EqualsIgnoreAsciiCase(word, L"INDEX"))
            return true;
        if (!EqualsIgnoreAsciiCase(word, L"UNIQUE") && !EqualsIgnoreAsciiCase(word, L"CLUSTERED") &&
            !EqualsIgnoreAsciiCase(word, L"NONCLUSTERED") && !EqualsIgnoreAsciiCase(word, L"BITMAP"))
            return false;
    }
    return false;
}

SQLRETURN ExecuteText(SQLHSTMT statement, const TargetSql& sql)
{
    if (!LeavesTablesAlone(sql.Text()))
        g_catalogChanges.fetch_add(1, std::memory_order_relaxed);
    return SendText(statement, sql.Text());
}

SQLRETURN ExecuteUnits(SQLHSTMT statement, const TargetUnits& units)
{
    if (!LeavesTablesAlone(LeadingText(units.Units())))
        g_catalogChanges.fetch_add(1, std::memory_order_relaxed);
    return SendUnits(statement, units.Units());
}

SQLRETURN ExecuteCatalogRead(SQLHSTMT statement, const TargetSql& sql)
{
    return SendText(statement, sql.Text());
}

std::uint64_t CatalogChangeCount()
{
    return g_catalogChanges.load(std::memory_order_relaxed);
}

CString UnitsText(const SQLWCHAR* units, std::size_t capacity)
{
    std::size_t length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    return FromUtf16Units(reinterpret_cast<const char16_t*>(units), length);
}

CString InfoText(SQLHDBC connection, SQLUSMALLINT infoType, std::size_t bufferBytes, SQLRETURN* result)
{
    std::vector<SQLWCHAR> buffer(bufferBytes / sizeof(SQLWCHAR), 0);
    SQLSMALLINT length = 0;
    const SQLRETURN code = VqOdbc::SQLGetInfoW(connection, infoType, buffer.data(),
                                               static_cast<SQLSMALLINT>(buffer.size() * sizeof(SQLWCHAR)), &length);
    if (result != nullptr)
        *result = code;
    if (!OdbcSucceeded(code) || length <= 0)
        return {};
    return UnitsText(buffer.data(),
                     std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), buffer.size() - 1));
}

}  // namespace Orvalin::TargetAccess

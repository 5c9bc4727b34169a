/*
 * Matches the text of outgoing statements against the table names of the live watches and marks
 * those it finds. Constructor, destructor and NoteStatement share one mutex, so no watch can leave
 * the list while a statement is compared with it. The cheap tests come first: an atomic count and
 * a per-thread depth before the text is copied, then the shape of the text, and only then the lock
 * and the searches. A mark is never taken back, so a reader that starts afresh needs a new watch.
 */
#include "OdbcClientLib/WriteWatch.h"

#include <sqlext.h>

#include <algorithm>
#include <mutex>
#include <string_view>

namespace Orvalin::VqOdbc {
namespace {

std::mutex g_watchesMutex;
std::vector<WriteWatch*> g_watches;
// Follows the size of g_watches, so that NoteStatement can leave without the lock while no watch
// lives.
std::atomic<int> g_watchCount{0};
// A depth, not a flag: when an inner AccountedWrite ends, the outer one still holds.
thread_local int t_accountedDepth = 0;
// The head of a watched table's name that NoteStatement looks for first.
constexpr std::size_t TableHeadUnits = 3;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

}  // namespace

// Outside quotes, only blanks follow a semicolon.
bool IsLoneQuery(const std::u16string& lower)
{
    std::size_t at = 0;
    while (at < lower.size() && (IsBlank(lower[at]) || lower[at] == u'('))
        ++at;
    // An empty or all-blank text leaves `at` at the end, where compare finds nothing and the
    // answer is false.
    if (lower.compare(at, 6, u"select") != 0)
        return false;
    char16_t quote = 0;
    bool ended = false;
    for (; at < lower.size(); ++at) {
        const char16_t c = lower[at];
        if (quote != 0) {
            // A doubled quote closes and opens again, so in 'a'';b' the semicolon still counts as
            // quoted.
            if (c == quote)
                quote = 0;
        } else if (c == u'\'' || c == u'"') {
            if (ended)
                return false;
            quote = c;
        } else if (c == u';') {
            ended = true;
        } else if (ended && !IsBlank(c)) {
            return false;
        }
    }
    return true;
}

WriteWatch::WriteWatch(std::vector<std::u16string> tables) : m_tables(std::move(tables))
{
    const std::lock_guard lock(g_watchesMutex);
    g_watches.push_back(this);
    ++g_watchCount;
}

WriteWatch::~WriteWatch()
{
    const std::lock_guard lock(g_watchesMutex);
    g_watches.erase(std::remove(g_watches.begin(), g_watches.end(), this), g_watches.end());
    --g_watchCount;
}

AccountedWrite::AccountedWrite()
{
    ++t_accountedDepth;
}

AccountedWrite::~AccountedWrite()
{
    --t_accountedDepth;
}

std::u16string LoweredStatement(const SQLWCHAR* text, SQLINTEGER length)
{
    std::size_t units = 0;
    // SQL_NTS is itself negative, so it is tested first; other negative lengths give an empty
    // text.
    if (length == SQL_NTS) {
        while (text[units] != 0)
            ++units;
    } else if (length > 0) {
        units = static_cast<std::size_t>(length);
    }
    std::u16string lower(reinterpret_cast<const char16_t*>(text), units);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

bool NamesAnyTable(const std::u16string& lower, const std::vector<std::u16string>& tables)
{
    return std::any_of(tables.begin(), tables.end(),
                       [&lower](const std::u16string& table) { return lower.find(table) != std::u16string::npos; });
}

void NoteStatement(const SQLWCHAR* text, SQLINTEGER length)
{
    if (g_watchCount.load() == 0 || t_accountedDepth > 0 || text == nullptr)
        return;
    const std::u16string lower = LoweredStatement(text, length);
    if (IsLoneQuery(lower))
        return;
    const std::lock_guard lock(g_watchesMutex);
    // The watched tables share a few heads ("vq_"), which most statements
    // sent while a watch lives (a deployment's target statements) do not
    // hold at all: one search for each head tells, before one for each name.
    std::vector<std::u16string_view> absent;
    // If "vq_" is absent, the first such name records it and the rest skip their searches. The
    // views in `absent` point into the watches' own strings, which the lock keeps alive.
    const auto mayName = [&](const std::u16string& table) {
        const std::u16string_view head = std::u16string_view(table).substr(0, TableHeadUnits);
        if (std::find(absent.begin(), absent.end(), head) != absent.end())
            return false;
        if (lower.find(head) != std::u16string::npos)
            return true;
        absent.push_back(head);
        return false;
    };
    for (WriteWatch* watch : g_watches)
        if (std::any_of(watch->m_tables.begin(), watch->m_tables.end(), [&](const std::u16string& table) {
                return mayName(table) && lower.find(table) != std::u16string::npos;
            }))
            watch->m_touched = true;
}

}  // namespace Orvalin::VqOdbc

#include "DaoLib/Common/ColumnWidths.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::Dao {
namespace {
namespace ColumnWidthParts {

struct ColumnWidth {
    std::wstring_view table;
    std::wstring_view column;
    std::size_t width;
};

#define KEL_COLUMN_WIDTH(table, column, width) ColumnWidth{table, column, width},
constexpr ColumnWidth Unsorted[] = {
#include "DaoLib/ColumnWidths.inc"
};
#undef KEL_COLUMN_WIDTH

bool Before(const ColumnWidth& a, const ColumnWidth& b)
{
    return a.table != b.table ? a.table < b.table : a.column < b.column;
}

const std::array<ColumnWidth, std::size(Unsorted)>& Widths()
{
    static const std::array<ColumnWidth, std::size(Unsorted)> widths = [] {
        std::array<ColumnWidth, std::size(Unsorted)> sorted{};
        std::copy(std::begin(Unsorted), std::end(Unsorted), sorted.begin());
        std::sort(sorted.begin(), sorted.end(), Before);
        return sorted;
    }();
    return widths;
}

constexpr std::int32_t OracleRdbmsType = 5;

std::atomic<std::int32_t>& RepositoryRdbmsType()
{
    static std::atomic<std::int32_t> type{0};
    return type;
}

std::size_t Utf8Length(std::wstring_view value)
{
    std::size_t bytes = 0;
    for (const wchar_t c : value) {
        const auto code = static_cast<std::uint32_t>(c);
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : (code < 0x10000 || code > 0x10FFFF) ? 3 : 4;
    }
    return bytes;
}

// On Oracle, the text's bytes against the 4000 a literal or a VARCHAR2 holds.
void RequireOracleBytes(std::wstring_view table, std::wstring_view column, std::wstring_view value)
{
    if (RepositoryRdbmsType().load() != OracleRdbmsType || value.size() * 4 <= OracleTextBytes)
        return;
    const std::size_t bytes = Utf8Length(value);
    if (bytes > OracleTextBytes)
        throw ColumnWidthError("The value of " + Utf16ToUtf8(table) + "." + Utf16ToUtf8(column) + " is " +
                               std::to_string(bytes) + " bytes long in UTF-8 (" + std::to_string(Utf16Length(value)) +
                               " characters, counted in UTF-16 units); an Oracle repository takes at most " +
                               std::to_string(OracleTextBytes) + " bytes in one text");
}

}  // namespace ColumnWidthParts
}  // namespace

void SetRepositoryRdbmsForTextChecks(std::int32_t rdbmsType)
{
    ColumnWidthParts::RepositoryRdbmsType().store(rdbmsType);
}

std::optional<std::size_t> TextColumnWidth(std::wstring_view table, std::wstring_view column)
{
    using namespace ColumnWidthParts;
    const auto& widths = Widths();
    const ColumnWidth key{table, column, 0};
    const auto found = std::lower_bound(widths.begin(), widths.end(), key, Before);
    if (found == widths.end() || found->table != table || found->column != column)
        return std::nullopt;
    return found->width;
}

void RequireFitsColumn(std::wstring_view table, std::wstring_view column, std::wstring_view value)
{
    const std::optional<std::size_t> width = TextColumnWidth(table, column);
    if (!width)
        return;
    const std::size_t length = Utf16Length(value);
    if (length > *width)
        throw ColumnWidthError(
            "The value of " + Utf16ToUtf8(table) + "." + Utf16ToUtf8(column) + " is " + std::to_string(length) +
            " characters long, counted in UTF-16 units; the column takes at most " + std::to_string(*width));
    // A wider column is a large object, which takes longer texts in pieces.
    if (*width <= OracleTextBytes)
        ColumnWidthParts::RequireOracleBytes(table, column, value);
}

std::wstring QuotedColumnText(std::wstring_view table, std::wstring_view column, const std::wstring& value)
{
    RequireFitsColumn(table, column, value);
    ColumnWidthParts::RequireOracleBytes(table, column, value);
    return QuoteSqlString(value);
}

}  // namespace Orvalin::Dao

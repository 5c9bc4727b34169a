/*
 * Runs single steps on a statement the caller owns and supplies the SQL fragments that differ by
 * RDBMS. The query functions bind local buffers, fetch, copy the results out and leave the
 * statement closed and unbound through a BindingRemover. For generated keys, MadeKeyOf supplies
 * the insert's key texts, MadeKeyQuery the query that finds the key afterwards, and ReadBackKey
 * runs such a query. The time functions give either the server's current time as an expression or
 * a given timestamp as a quoted value.
 */
#include "DaoLib/Common/StatementSteps.h"

#include <algorithm>
#include <stdexcept>

#include "CommonLib/TextHelpers.h"
#include "DaoLib/Common/SqlValueTexts.h"

namespace Orvalin::Dao {
namespace {

// Leaves the statement closed and without the binding of a buffer that is
// about to go.
class BindingRemover {
public:
    explicit BindingRemover(Rdbms::IStatement& statement) : m_statement(statement) {}
    ~BindingRemover()
    {
        // The two steps are guarded apart so that the buffer is unbound even when closing the
        // cursor fails. Nothing may escape, as the destructor also runs while an exception is
        // passing through.
        try {
            m_statement.CloseCursor();
        } catch (...) {
        }
        try {
            m_statement.BindColumns({});
        } catch (...) {
        }
    }
    BindingRemover(const BindingRemover&) = delete;
    BindingRemover& operator=(const BindingRemover&) = delete;

private:
    Rdbms::IStatement& m_statement;
};

// Whether the query gave a first row into the buffers bound to it.
bool RunAndFetchFirst(Rdbms::IStatement& statement, const std::wstring& query)
{
    if (statement.ExecDirect(query) == Rdbms::SqlResult::NoData)
        return false;
    return statement.Fetch() != Rdbms::SqlResult::NoData;
}

}  // namespace

std::vector<std::wstring> ColumnNamesOf(const std::vector<Rdbms::ColumnBinding>& bindings)
{
    std::vector<std::wstring> names;
    names.reserve(bindings.size());
    for (const auto& binding : bindings)
        names.push_back(binding.ColumnName);
    return names;
}

bool ExecChanging(Rdbms::IStatement& statement, const std::wstring& sql)
{
    if (statement.ExecDirect(sql) == Rdbms::SqlResult::NoData)
        return false;
    // A count other than zero means the statement changed something; a statement that ran but
    // touched no row gives false.
    return statement.RowCount() != 0;
}

MadeKey MadeKeyOf(DaoClassVariant variant, const std::wstring& keyColumn, const std::wstring& sequence)
{
    // The first text goes in front of the column list and the second in front of the value list,
    // each with its own trailing comma. On Oracle, key column K and sequence S give "K, " and
    // "S.nextval, ". For the others both are empty, so the insert does not mention the key.
    switch (variant) {
        case DaoClassVariant::Oracle:
            return {keyColumn + L", ", sequence + L".nextval, "};
        case DaoClassVariant::Teradata:
            return {keyColumn + L", ", L"NULL, "};
        default:
            return {};
    }
}

std::wstring MadeKeyQuery(DaoClassVariant variant, const std::wstring& sequence, const std::wstring& teradataLookup)
{
    // Except for the Teradata lookup, these queries answer for the current session, so they must
    // run on the connection that did the insert and before another insert there makes a new key.
    // Oracle's currval also needs an earlier nextval in the same session.
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1";
        case DaoClassVariant::Oracle:
            return L"SELECT " + sequence + L".currval FROM dual";
        case DaoClassVariant::Teradata:
            return teradataLookup;
        default:
            return L"SELECT @@IDENTITY";
    }
}

std::optional<IntegerColumn> QuerySingleInteger(Rdbms::IStatement& statement, const std::wstring& query)
{
    IntegerColumn value;
    // Declared after the buffer so that it is destroyed first; the other query functions keep the
    // same order.
    BindingRemover remover(statement);
    statement.BindColumns({Rdbms::ColumnBinding{L"", &value, 1, 0}});
    if (!RunAndFetchFirst(statement, query))
        return std::nullopt;
    return value;
}

std::optional<IntegerColumn> QuerySingleIntegerAfterWrites(Rdbms::IStatement& statement, const std::wstring& request)
{
    IntegerColumn value;
    BindingRemover remover(statement);
    // The result is ignored on purpose: NoData may only mean that the first write touched no row,
    // and the select may still follow in the same request.
    statement.ExecDirect(request);
    // Skips the results of writes, which have no columns. For an insert followed by a select, the
    // first pass sees 0 columns, MoreResults moves on to the select, and the loop ends. A request
    // without any select ends with no value.
    while (statement.NumResultCols() == 0)
        if (statement.MoreResults() == Rdbms::SqlResult::NoData)
            return std::nullopt;
    // Bound only now, when the current result is the one that has columns to read.
    statement.BindColumns({Rdbms::ColumnBinding{L"", &value, 1, 0}});
    if (statement.Fetch() == Rdbms::SqlResult::NoData)
        return std::nullopt;
    return value;
}

std::vector<IntegerColumn> QueryIntegerRows(Rdbms::IStatement& statement, const std::wstring& query, std::size_t limit)
{
    std::vector<IntegerColumn> rows;
    // A limit of 0 returns before the query is run at all.
    if (limit == 0)
        return rows;
    IntegerColumn value;
    BindingRemover remover(statement);
    statement.BindColumns({Rdbms::ColumnBinding{L"", &value, 1, 0}});
    if (!RunAndFetchFirst(statement, query))
        return rows;
    rows.push_back(value);
    // The limit is tested before the fetch, so no row is read beyond it. Each fetch overwrites the
    // one buffer, which is why every row is copied into the list at once.
    while (rows.size() < limit && statement.Fetch() != Rdbms::SqlResult::NoData)
        rows.push_back(value);
    return rows;
}

std::optional<std::wstring> QuerySingleText(Rdbms::IStatement& statement, const std::wstring& query,
                                            const std::wstring& columnName, std::uint64_t width)
{
    TextColumn value;
    BindingRemover remover(statement);
    statement.BindColumns({Rdbms::ColumnBinding{columnName, &value, width, 0}});
    if (!RunAndFetchFirst(statement, query))
        return std::nullopt;
    return Rdbms::ToWString(value);
}

std::optional<std::vector<std::wstring>> QueryTextRow(Rdbms::IStatement& statement, const std::wstring& query,
                                                      std::size_t count, std::uint64_t width)
{
    // Sized in full before the addresses are taken; growing the vector later would move the
    // buffers away from their bindings.
    std::vector<TextColumn> values(count);
    std::vector<Rdbms::ColumnBinding> bindings;
    for (auto& value : values)
        bindings.push_back(Rdbms::ColumnBinding{L"", &value, width, 0});
    BindingRemover remover(statement);
    statement.BindColumns(bindings);
    if (!RunAndFetchFirst(statement, query))
        return std::nullopt;
    std::vector<std::wstring> texts;
    for (const auto& value : values)
        texts.push_back(Rdbms::ToWString(value));
    return texts;
}

std::int32_t QueryIntegerValue(Rdbms::IStatement& statement, const std::wstring& query, std::int32_t none)
{
    const auto value = QuerySingleInteger(statement, query);
    // The fallback stands for a missing row only. A row holding NULL still reaches Value(), which
    // throws.
    return value ? value->Value() : none;
}

std::int32_t ReadBackKey(Rdbms::IStatement& statement, const std::wstring& keyQuery)
{
    // Here -1 means that the key query returned no row.
    return QueryIntegerValue(statement, keyQuery, -1);
}

std::wstring CurrentTimeText(DaoClassVariant variant)
{
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"CURRENT TIMESTAMP";
        case DaoClassVariant::Oracle:
            return L"SYSDATE";
        case DaoClassVariant::SqlServer:
            return L"GETDATE()";
        case DaoClassVariant::Teradata:
            return L"CURRENT_TIMESTAMP";
        case DaoClassVariant::Base:
            break;
    }
    throw std::logic_error("The current time has no text without an RDBMS");
}

std::wstring BackDatedTimeText(DaoClassVariant variant)
{
    // The step back is not the same everywhere: one second on Teradata, one day on the others,
    // since subtracting 1 from SYSDATE or GETDATE() takes off a day. Base falls into the default
    // branch and throws in CurrentTimeText.
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"CURRENT TIMESTAMP - 1 DAY";
        case DaoClassVariant::Teradata:
            return L"CURRENT_TIMESTAMP - INTERVAL '1' SECOND";
        default:
            return CurrentTimeText(variant) + L" - 1";
    }
}

std::wstring NullTimestampText(DaoClassVariant variant)
{
    return variant == DaoClassVariant::Db2 ? L"CAST(NULL AS TIMESTAMP)" : L"NULL";
}

std::int32_t QuotedTimestampDigits(DaoClassVariant variant)
{
    return variant == DaoClassVariant::Teradata ? 6 : 7;
}

std::wstring TimestampValueText(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value)
{
    if (variant == DaoClassVariant::Oracle)
        return FormatOracleDateLiteral(value);
    // Teradata and SQL Server get milliseconds, Db2 seven digits. Oracle has returned above with
    // whole seconds.
    return InlineTimestampText(variant, value, variant == DaoClassVariant::Db2 ? 7 : 3);
}

std::wstring InlineTimestampText(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value, std::int32_t fractionWidth)
{
    // SQL Server gets the T between date and time and at most three fraction digits, whatever
    // width is asked for. A width of 7 is thus cut to 3 here, to 6 on Teradata, and stays 7 on
    // Db2.
    if (variant == DaoClassVariant::SqlServer)
        return L"'" + FormatTimestampLiteral(value, std::min(fractionWidth, 3), L'T') + L"'";
    return L"'" + FormatTimestampLiteral(value, std::min(fractionWidth, QuotedTimestampDigits(variant))) + L"'";
}

SQL_TIMESTAMP_STRUCT LocalTimestamp(std::int64_t secondsSince1970)
{
    // The fraction is copied without scaling, so it has to be in nanoseconds already, the unit
    // FormatTimestampLiteral reads.
    const TimestampFields fields = LocalTimeFields(secondsSince1970);
    SQL_TIMESTAMP_STRUCT timestamp{};
    timestamp.year = fields.year;
    timestamp.month = fields.month;
    timestamp.day = fields.day;
    timestamp.hour = fields.hour;
    timestamp.minute = fields.minute;
    timestamp.second = fields.second;
    timestamp.fraction = fields.fraction;
    return timestamp;
}

}  // namespace Orvalin::Dao

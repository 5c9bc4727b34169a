/*
 * Reads a single value through a buffer that lives on the caller's stack. Both readers check the
 * statement, bind their buffer through a BindingGuard, run the query and fetch one row. The guard
 * then closes the cursor and removes the binding, so the shared statement can serve the next
 * query.
 */
#include "DaoLib/Common/SingleValue.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Rows/ColumnTypes.h"

namespace Orvalin::Dao {
namespace {

// Removes the binding of a buffer that is about to go away, whatever way the
// read ends; a later fetch must never write into it.
class BindingGuard {
public:
    BindingGuard(const std::shared_ptr<Rdbms::IStatement>& statement, std::vector<Rdbms::ColumnBinding> bindings)
        : m_statement(statement)
    {
        m_statement->BindColumns(bindings);
    }
    ~BindingGuard()
    {
        // Closing and unbinding have separate try blocks so that a failed close does not skip the
        // unbinding. Errors are swallowed because an exception leaving a destructor, perhaps while
        // another is in flight, would end the program.
        try {
            m_statement->CloseCursor();
        } catch (...) {
        }
        try {
            m_statement->BindColumns({});
        } catch (...) {
        }
    }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    // A reference to the caller's pointer, not a share in the statement, so that pointer must
    // outlive the guard.
    const std::shared_ptr<Rdbms::IStatement>& m_statement;
};

// Whether the query produced a first row into the bound buffer.
bool RunAndFetchFirst(Rdbms::IStatement& statement, const std::wstring& sql)
{
    // A query that reports no data on execution ends here without a fetch.
    if (statement.ExecDirect(sql) == Rdbms::SqlResult::NoData)
        return false;
    return statement.Fetch() != Rdbms::SqlResult::NoData;
}

void RequireStatement(const std::shared_ptr<Rdbms::IStatement>& statement)
{
    if (!statement)
        throw std::runtime_error("Empty statement object used in iterator");
}

}  // namespace

std::wstring SelectList(const std::vector<Rdbms::ColumnBinding>& bindings)
{
    std::vector<std::wstring> names;
    names.reserve(bindings.size());
    for (const auto& binding : bindings)
        names.push_back(binding.ColumnName);
    return JoinWithCommaSpace(names);
}

std::optional<std::int32_t> ReadSingleInteger(const std::shared_ptr<Rdbms::IStatement>& statement,
                                              const std::wstring& sql)
{
    // Must come before the guard, whose constructor already dereferences the pointer.
    RequireStatement(statement);
    IntegerColumn value;
    // Declared after the buffer, so it is destroyed first and the binding is gone before the
    // buffer is. This holds too when Value() throws on NULL.
    BindingGuard guard(statement, {Rdbms::ColumnBinding{L"", &value, 1, 0}});
    if (!RunAndFetchFirst(*statement, sql))
        return std::nullopt;
    return value.Value();
}

std::optional<std::wstring> ReadSingleText(const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql,
                                           const std::wstring& columnName, std::uint64_t width)
{
    RequireStatement(statement);
    TextColumn value;
    BindingGuard guard(statement, {Rdbms::ColumnBinding{columnName, &value, width, 0}});
    if (!RunAndFetchFirst(*statement, sql))
        return std::nullopt;
    // The text is copied out before the guard and the buffer go. No row gives no value, while a
    // NULL in a fetched row gives an empty text, so callers can tell the two apart.
    return Rdbms::ToWString(value);
}

}  // namespace Orvalin::Dao

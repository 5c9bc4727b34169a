#pragma once
// Row sets: forward-only sequences of rows of one plain row type. A row set
// handed out by a data-access object is already on its first row (or at its
// end); consumers test AtEnd, read Current and call MoveNext. They live here,
// below the data-access library, so that the catalogue row sets need no more
// than this layer; the namespace stays the data-access library's, where every
// user of a row set names it.
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "RdbmsLib/IStatement.h"

namespace Orvalin::Dao {

template <typename Row>
class IRowSet {
public:
    virtual ~IRowSet() = default;
    virtual bool AtEnd() const = 0;
    virtual bool WasEmpty() const = 0;
    virtual bool FetchFirst() = 0;
    virtual bool MoveNext() = 0;
    virtual Row& Current() = 0;
    virtual const Row& Current() const = 0;
};

// Over an executed statement: the row's buffers are bound to the result
// columns once, and every fetch writes straight into them.
template <typename Row>
class RdbmsRowSet : public IRowSet<Row> {
public:
    using BindingsFunction = std::function<std::vector<Rdbms::ColumnBinding>(Row&)>;

    explicit RdbmsRowSet(std::shared_ptr<Rdbms::IStatement> statement)
        : RdbmsRowSet(std::move(statement), [](Row& row) { return Row::GetColumnBindings(row); })
    {}

    // For row types whose bindings need more than the row (a column prefix).
    RdbmsRowSet(std::shared_ptr<Rdbms::IStatement> statement, const BindingsFunction& bindings)
        : m_statement(std::move(statement))
    {
        if (!m_statement)
            throw std::runtime_error("Empty statement object used in iterator");
        m_statement->BindColumns(bindings(m_row));
    }

    ~RdbmsRowSet() override
    {
        // The statement may be shared; leave it closed and unbound whatever
        // happens here, and report nothing from a destructor.
        try {
            m_statement->CloseCursor();
        } catch (...) {
        }
        try {
            m_statement->BindColumns({});
        } catch (...) {
        }
    }

    RdbmsRowSet(const RdbmsRowSet&) = delete;
    RdbmsRowSet& operator=(const RdbmsRowSet&) = delete;

    bool AtEnd() const override { return m_atEnd; }
    bool WasEmpty() const override { return m_wasEmpty; }
    bool FetchFirst() override
    {
        const bool noData = m_statement->Fetch() == Rdbms::SqlResult::NoData;
        m_atEnd = noData;
        m_wasEmpty = noData;
        return m_atEnd;
    }
    bool MoveNext() override
    {
        if (m_atEnd)
            throw std::runtime_error("Reached the end of data -- can't move next");
        m_atEnd = m_statement->Fetch() == Rdbms::SqlResult::NoData;
        return m_atEnd;
    }
    Row& Current() override { return m_row; }
    const Row& Current() const override { return m_row; }

private:
    Row m_row{};
    std::shared_ptr<Rdbms::IStatement> m_statement;
    bool m_atEnd = false;
    bool m_wasEmpty = false;
};

// Runs nothing: what an operation returns when the SQL would need a list
// that is empty.
template <typename Row>
class EmptyRowSet : public IRowSet<Row> {
public:
    bool AtEnd() const override { return true; }
    bool WasEmpty() const override { return true; }
    bool FetchFirst() override { return true; }
    bool MoveNext() override { throw std::runtime_error("empty RowSet"); }
    Row& Current() override { throw std::runtime_error("empty RowSet"); }
    const Row& Current() const override { throw std::runtime_error("empty RowSet"); }
};

// Executes sql on the statement and returns its rows, positioned on the
// first, for a row type whose bindings need more than the row.
template <typename Row>
std::shared_ptr<IRowSet<Row>> MakeRdbmsRowSet(const std::shared_ptr<Rdbms::IStatement>& statement,
                                              const std::wstring& sql,
                                              const typename RdbmsRowSet<Row>::BindingsFunction& bindings)
{
    if (!statement)
        throw std::runtime_error("Empty statement object used in iterator");
    statement->ExecDirect(sql);
    auto rows = std::make_shared<RdbmsRowSet<Row>>(statement, bindings);
    rows->FetchFirst();
    return rows;
}

// The same for a row type that binds itself.
template <typename Row>
std::shared_ptr<IRowSet<Row>> MakeRdbmsRowSet(const std::shared_ptr<Rdbms::IStatement>& statement,
                                              const std::wstring& sql)
{
    return MakeRdbmsRowSet<Row>(statement, sql, [](Row& row) { return Row::GetColumnBindings(row); });
}

// Maps each row of another row set through a function. The inner row set has
// already been positioned by its maker.
template <typename Row, typename F>
auto TransformRowSet(std::shared_ptr<IRowSet<Row>> rows, F function)
    -> std::shared_ptr<IRowSet<std::decay_t<std::invoke_result_t<F&, const Row&>>>>
{
    using R = std::decay_t<std::invoke_result_t<F&, const Row&>>;

    class TransformRowSetImpl : public IRowSet<R> {
    public:
        TransformRowSetImpl(F function, std::shared_ptr<IRowSet<Row>> rows)
            : m_function(std::move(function)), m_rows(std::move(rows))
        {}
        bool AtEnd() const override { return m_rows->AtEnd(); }
        bool WasEmpty() const override { return m_rows->WasEmpty(); }
        bool FetchFirst() override
        {
            if (!m_rows->AtEnd())
                m_current = m_function(std::as_const(*m_rows).Current());
            return m_rows->AtEnd();
        }
        bool MoveNext() override
        {
            m_rows->MoveNext();
            if (!m_rows->AtEnd())
                m_current = m_function(std::as_const(*m_rows).Current());
            return m_rows->AtEnd();
        }
        R& Current() override
        {
            if (m_rows->AtEnd())
                throw std::runtime_error("At end of data");
            return *m_current;
        }
        const R& Current() const override
        {
            if (m_rows->AtEnd())
                throw std::runtime_error("At end of data");
            return *m_current;
        }

    private:
        F m_function;
        std::shared_ptr<IRowSet<Row>> m_rows;
        std::optional<R> m_current;
    };

    auto transformed = std::make_shared<TransformRowSetImpl>(std::move(function), std::move(rows));
    transformed->FetchFirst();
    return transformed;
}

// An input iterator over a row set; a default-constructed one is the end.
template <typename Row>
class RowSetIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = const Row*;
    using reference = const Row&;

    RowSetIterator() = default;
    explicit RowSetIterator(const std::shared_ptr<IRowSet<Row>>& rows) : m_rows(&rows), m_end(0) {}

    const Row& operator*() const
    {
        if (m_end)
            throw std::runtime_error("Dereferencing an end of data iterator");
        return std::as_const(**m_rows).Current();
    }
    const Row* operator->() const { return &**this; }
    RowSetIterator& operator++()
    {
        if (m_end)
            throw std::runtime_error("Incrementing an end of data iterator");
        (*m_rows)->MoveNext();
        return *this;
    }
    // Two end iterators are equal; an end iterator equals an iterator whose
    // row set is at its end; two iterators on row sets never compare equal.
    friend bool operator==(const RowSetIterator& a, const RowSetIterator& b)
    {
        if (a.m_end && b.m_end)
            return true;
        if (a.m_end)
            return (*b.m_rows)->AtEnd();
        if (b.m_end)
            return (*a.m_rows)->AtEnd();
        return false;
    }

private:
    const std::shared_ptr<IRowSet<Row>>* m_rows = nullptr;
    std::int32_t m_end = 1;
};

inline constexpr const char* MoreThanOneRowMessage =
    "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
    "(RowSet had more than one row)";

// The only row of a row set that must hold at most one; null when it has
// none. Valid while the row set lives and is not moved again.
template <typename Row>
Row* GetOnlyRow(const std::shared_ptr<IRowSet<Row>>& rows)
{
    if (rows->WasEmpty())
        return nullptr;
    Row* row = &rows->Current();
    rows->MoveNext();
    if (!rows->AtEnd())
        throw std::runtime_error(MoreThanOneRowMessage);
    return row;
}

inline constexpr const char* NoRowMessage =
    "The metadata doesn't contain a row we expected to find. Try validating the metadata.\n"
    "(RowSet was empty)";

// The one row of a row set that must hold exactly one.
template <typename Row>
Row ExactlyOneRow(const std::shared_ptr<IRowSet<Row>>& rows)
{
    if (Row* row = GetOnlyRow(rows))
        return *row;
    throw std::runtime_error(NoRowMessage);
}

// The first row of a row set that must not be empty.
template <typename Row>
Row FirstRow(const std::shared_ptr<IRowSet<Row>>& rows)
{
    if (rows->WasEmpty())
        throw std::runtime_error(NoRowMessage);
    return rows->Current();
}

template <typename Row>
std::optional<Row> ZeroOrOneRow(const std::shared_ptr<IRowSet<Row>>& rows)
{
    if (Row* row = GetOnlyRow(rows))
        return std::optional<Row>(*row);
    return std::nullopt;
}

}  // namespace Orvalin::Dao

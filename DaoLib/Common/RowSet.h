#pragma once
// Row sets: forward-only sequences of rows of one plain row type. A row set
// handed out by a data-access object is already on its first row (or at its
// end); consumers test AtEnd, read Current and call MoveNext.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "DaoLib/Common/Rdbms.h"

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
        : RdbmsRowSet(std::move(statement), [](Row& row) { return Row::GetColumnBindings(row); }) {}

    // For row types whose bindings need more than the row (a column prefix).
    RdbmsRowSet(std::shared_ptr<Rdbms::IStatement> statement, const BindingsFunction& bindings)
        : statement_(std::move(statement)) {
        if (!statement_) throw std::runtime_error("Empty statement object used in iterator");
        statement_->BindColumns(bindings(row_));
    }

    ~RdbmsRowSet() override {
        // The statement may be shared; leave it closed and unbound whatever
        // happens here, and report nothing from a destructor.
        try {
            statement_->CloseCursor();
        } catch (...) {
        }
        try {
            statement_->BindColumns({});
        } catch (...) {
        }
    }

    RdbmsRowSet(const RdbmsRowSet&) = delete;
    RdbmsRowSet& operator=(const RdbmsRowSet&) = delete;

    bool AtEnd() const override { return atEnd_; }
    bool WasEmpty() const override { return wasEmpty_; }
    bool FetchFirst() override {
        const bool noData = statement_->Fetch() == Rdbms::SqlResult::NoData;
        atEnd_ = noData;
        wasEmpty_ = noData;
        return atEnd_;
    }
    bool MoveNext() override {
        if (atEnd_) throw std::runtime_error("Reached the end of data -- can't move next");
        atEnd_ = statement_->Fetch() == Rdbms::SqlResult::NoData;
        return atEnd_;
    }
    Row& Current() override { return row_; }
    const Row& Current() const override { return row_; }

private:
    Row row_{};
    std::shared_ptr<Rdbms::IStatement> statement_;
    bool atEnd_ = false;
    bool wasEmpty_ = false;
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

// Executes sql on the statement and returns its rows, positioned on the first.
template <typename Row>
std::shared_ptr<IRowSet<Row>> MakeRdbmsRowSet(const std::shared_ptr<Rdbms::IStatement>& statement,
                                              const std::wstring& sql) {
    if (!statement) throw std::runtime_error("Empty statement object used in iterator");
    statement->ExecDirect(sql);
    auto rows = std::make_shared<RdbmsRowSet<Row>>(statement);
    rows->FetchFirst();
    return rows;
}

// Maps each row of another row set through a function. The inner row set has
// already been positioned by its maker.
template <typename Row, typename F>
auto TransformRowSet(std::shared_ptr<IRowSet<Row>> rows, F function)
    -> std::shared_ptr<IRowSet<std::decay_t<std::invoke_result_t<F&, const Row&>>>> {
    using R = std::decay_t<std::invoke_result_t<F&, const Row&>>;

    class TransformRowSetImpl : public IRowSet<R> {
    public:
        TransformRowSetImpl(F function, std::shared_ptr<IRowSet<Row>> rows)
            : function_(std::move(function)), rows_(std::move(rows)) {}
        bool AtEnd() const override { return rows_->AtEnd(); }
        bool WasEmpty() const override { return rows_->WasEmpty(); }
        bool FetchFirst() override {
            if (!rows_->AtEnd()) current_ = function_(std::as_const(*rows_).Current());
            return rows_->AtEnd();
        }
        bool MoveNext() override {
            rows_->MoveNext();
            if (!rows_->AtEnd()) current_ = function_(std::as_const(*rows_).Current());
            return rows_->AtEnd();
        }
        R& Current() override {
            if (rows_->AtEnd()) throw std::runtime_error("At end of data");
            return *current_;
        }
        const R& Current() const override {
            if (rows_->AtEnd()) throw std::runtime_error("At end of data");
            return *current_;
        }

    private:
        F function_;
        std::shared_ptr<IRowSet<Row>> rows_;
        std::optional<R> current_;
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
    explicit RowSetIterator(const std::shared_ptr<IRowSet<Row>>& rows) : rows_(&rows), end_(0) {}

    const Row& operator*() const {
        if (end_) throw std::runtime_error("Dereferencing an end of data iterator");
        return std::as_const(**rows_).Current();
    }
    const Row* operator->() const { return &**this; }
    RowSetIterator& operator++() {
        if (end_) throw std::runtime_error("Incrementing an end of data iterator");
        (*rows_)->MoveNext();
        return *this;
    }
    // Two end iterators are equal; an end iterator equals an iterator whose
    // row set is at its end; two iterators on row sets never compare equal.
    friend bool operator==(const RowSetIterator& a, const RowSetIterator& b) {
        if (a.end_ && b.end_) return true;
        if (a.end_) return (*b.rows_)->AtEnd();
        if (b.end_) return (*a.rows_)->AtEnd();
        return false;
    }

private:
    const std::shared_ptr<IRowSet<Row>>* rows_ = nullptr;
    std::int32_t end_ = 1;
};

inline constexpr const char* MoreThanOneRowMessage =
    "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
    "(RowSet had more than one row)";

// The only row of a row set that must hold at most one; null when it has
// none. Valid while the row set lives and is not moved again.
template <typename Row>
Row* GetOnlyRow(const std::shared_ptr<IRowSet<Row>>& rows) {
    if (rows->WasEmpty()) return nullptr;
    Row* row = &rows->Current();
    rows->MoveNext();
    if (!rows->AtEnd()) throw std::runtime_error(MoreThanOneRowMessage);
    return row;
}

template <typename Row>
std::optional<Row> ZeroOrOneRow(const std::shared_ptr<IRowSet<Row>>& rows) {
    if (Row* row = GetOnlyRow(rows)) return std::optional<Row>(*row);
    return std::nullopt;
}

}  // namespace Orvalin::Dao

#pragma once
// The result columns of a legacy read, bound to buffers of fixed width: texts
// as UTF-16 into a buffer of their width plus the terminator (a longer value
// is cut by the driver, which the reads accept), integers as 32-bit. A NULL
// reads as an empty text or 0.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

class MetaBoundColumns {
public:
    // Declared in select-list order; the result is the column's index.
    std::size_t AddText(std::size_t width);
    std::size_t AddInteger();

    std::size_t Count() const { return m_columns.size(); }

    // Binds the declared columns as columns 1 to n of the statement.
    void Bind(SQLHSTMT statement);

    // The values of the row fetched last.
    CString Text(std::size_t index) const;
    std::int32_t Integer(std::size_t index) const;
    bool IsNull(std::size_t index) const;

    // The values of the first `count` columns of the row fetched last, kept
    // as the buffers held them, to be put back by Load into columns declared
    // alike as if the row had been fetched again.
    struct HeldValue {
        bool null = true;
        SQLINTEGER integer = 0;
        // Without the terminator; most values are short enough to be held
        // in place, with nothing allocated.
        std::u16string units;
    };
    using HeldRow = std::vector<HeldValue>;
    using HeldRows = std::shared_ptr<const std::vector<HeldRow>>;
    HeldRow Hold(std::size_t count) const;
    // The columns read the row at `index` of `rows` in place, as if it had
    // been fetched; its values are not copied into the buffers, and the
    // rows are kept while the columns read them (until the next Load or
    // Bind), so that a value taken after the loop is still the last row's.
    void Load(const HeldRows& rows, std::size_t index);

private:
    // The held value the column reads, or null when it reads its buffer.
    const HeldValue* Loaded(std::size_t index) const;

    struct Column {
        bool text = false;
        std::size_t width = 0;
        // A text's value with its terminator: the width of the column and
        // its terminator once bound (Bind); empty until then, so that a read
        // the snapshot answers makes no buffer at all.
        std::vector<SQLWCHAR> units;
        SQLINTEGER integer = 0;
        SQLLEN indicator = SQL_NULL_DATA;
    };
    // A deque keeps the bound addresses while columns are added.
    std::deque<Column> m_columns;
    HeldRows m_held;
    const HeldRow* m_loaded = nullptr;
};

}  // namespace Orvalin

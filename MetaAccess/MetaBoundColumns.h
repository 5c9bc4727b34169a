#pragma once
// The result columns of a legacy read, bound to buffers of fixed width: texts
// as UTF-16 into a buffer of their width plus the terminator (a longer value
// is cut by the driver, which the reads accept), integers as 32-bit. A NULL
// reads as an empty text or 0.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <deque>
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
    HeldRow Hold(std::size_t count) const;
    void Load(const HeldRow& row);

private:
    struct Column {
        bool text = false;
        std::size_t width = 0;
        // A text's value with its terminator: the width of the column and
        // its terminator once bound (Bind); until then as long as the value
        // Load put there, so that a read the snapshot answers makes no buffer
        // of the column's full width.
        std::vector<SQLWCHAR> units;
        SQLINTEGER integer = 0;
        SQLLEN indicator = SQL_NULL_DATA;
    };
    // A deque keeps the bound addresses while columns are added.
    std::deque<Column> m_columns;
};

}  // namespace Orvalin

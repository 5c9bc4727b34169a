#pragma once
// Rows of the ODBC catalogue results (SQLTablesW, SQLColumnsW), members in the
// order of the standard result columns.
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/IStatement.h"

#include <cstdint>
#include <vector>

namespace Orvalin {

struct SQLTablesRow {
    Rdbms::WCharDataType TableCat;
    Rdbms::WCharDataType TableSchem;
    Rdbms::WCharDataType TableName;
    Rdbms::WCharDataType TableType;
    Rdbms::WCharDataType Remarks;

    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE 128; REMARKS 4000.
    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(SQLTablesRow& row);
};

struct SQLColumnsRow {
    Rdbms::WCharDataType TableCat;
    Rdbms::WCharDataType TableSchem;
    Rdbms::WCharDataType TableName;
    Rdbms::WCharDataType ColumnName;
    Rdbms::SShortDataType DataType;
    Rdbms::WCharDataType TypeName;
    Rdbms::SLongDataType ColumnSize;
    Rdbms::SLongDataType BufferLength;
    Rdbms::SShortDataType DecimalDigits;
    Rdbms::SShortDataType NumPrecRadix;
    Rdbms::SShortDataType Nullable;
    Rdbms::WCharDataType Remarks;
    Rdbms::WCharDataType ColumnDef;
    Rdbms::SShortDataType SqlDataType;
    Rdbms::SShortDataType SqlDatetimeSub;
    Rdbms::SLongDataType CharOctetLength;
    Rdbms::SLongDataType OrdinalPosition;
    Rdbms::WCharDataType IsNullable;

    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(SQLColumnsRow& row);
};

// A name length as ODBC's 16-bit length; above 32767 raises
// "<length> is out of range: > 32767".
SQLSMALLINT ToSqlSmallIntLength(std::uint64_t length);

}  // namespace Orvalin

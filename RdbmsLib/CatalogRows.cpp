/*
 * Ties the columns of the ODBC catalogue results to the fields of a row object, and narrows
 * lengths to the 16-bit type that ODBC calls take.
 */
#include "RdbmsLib/CatalogRows.h"

#include <stdexcept>
#include <string>

namespace Orvalin {

// The bindings hold addresses inside the row passed in, so it must outlive them and stay where it
// is.
std::vector<Rdbms::ColumnBinding> SQLTablesRow::GetColumnBindings(SQLTablesRow& row)
{
    return {
        {L"TABLE_CAT", &row.TableCat, 128, 0},   {L"TABLE_SCHEM", &row.TableSchem, 128, 0},
        {L"TABLE_NAME", &row.TableName, 128, 0}, {L"TABLE_TYPE", &row.TableType, 128, 0},
        {L"REMARKS", &row.Remarks, 4000, 0},
    };
}

std::vector<Rdbms::ColumnBinding> SQLColumnsRow::GetColumnBindings(SQLColumnsRow& row)
{
    // The entries stand in the order in which ODBC defines the SQLColumns result, so a new one
    // belongs at its column's place.
    return {
        {L"TABLE_CAT", &row.TableCat, 128, 0},
        {L"TABLE_SCHEM", &row.TableSchem, 128, 0},
        {L"TABLE_NAME", &row.TableName, 128, 0},
        {L"COLUMN_NAME", &row.ColumnName, 128, 0},
        {L"DATA_TYPE", &row.DataType, 1, 0},
        {L"TYPE_NAME", &row.TypeName, 128, 0},
        {L"COLUMN_SIZE", &row.ColumnSize, 1, 0},
        {L"BUFFER_LENGTH", &row.BufferLength, 1, 0},
        {L"DECIMAL_DIGITS", &row.DecimalDigits, 1, 0},
        {L"NUM_PREC_RADIX", &row.NumPrecRadix, 1, 0},
        {L"NULLABLE", &row.Nullable, 1, 0},
        {L"REMARKS", &row.Remarks, 4000, 0},
        {L"COLUMN_DEF", &row.ColumnDef, 4000, 0},
        {L"SQL_DATA_TYPE", &row.SqlDataType, 1, 0},
        {L"SQL_DATETIME_SUB", &row.SqlDatetimeSub, 1, 0},
        {L"CHAR_OCTET_LENGTH", &row.CharOctetLength, 1, 0},
        {L"ORDINAL_POSITION", &row.OrdinalPosition, 1, 0},
        {L"IS_NULLABLE", &row.IsNullable, 3, 0},
    };
}

// Throws rather than let a length wrap: 32767 passes, while 32768, cast unchecked, would typically
// become -32768. The parameter is unsigned, so no lower bound is tested.
SQLSMALLINT ToSqlSmallIntLength(std::uint64_t length)
{
    if (length > 32767)
        throw std::runtime_error(std::to_string(length) + " is out of range: > 32767");
    return static_cast<SQLSMALLINT>(length);
}

}  // namespace Orvalin

#pragma once
// What the table tests of the target operations share: the record of a table
// on a target, and the result columns of the column reads as a recorded data
// source answers them.
#include "MetaAccess/VqlRecords.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin::TargetAccess::Testing {

// A dimension dw.dbo.dim_o'ne read from the repository, not yet looked for on
// the target of the connection.
inline structVqlObject SampleTable(int connectionKey, int databaseType)
{
    structVqlObject table;
    table.found = true;
    table.objKey = 500;
    table.objType = 6;
    table.typeName = L"Dimension";
    table.connectionKey = connectionKey;
    table.dbType = databaseType;
    // A delimited name with a quote in it, which every catalog query takes
    // as a literal of the name the catalog holds.
    table.name = L"\"dim_o'ne\"";
    table.schema = L"dbo";
    table.database = L"dw";
    table.qualifiedName = L"dw.dbo.\"dim_o'ne\"";
    table.secondQualifiedName = L"dbo.\"dim_o'ne\"";
    table.terminator = L";";
    table.tablespace = L"FROM_REPOSITORY";
    return table;
}

// The eight columns of the catalog queries of the column reader.
inline Stand::RecordedSql& ColumnQueryColumns(Stand::RecordedSql& rule)
{
    return rule.Column(L"name", "varchar")
        .Column(L"type", "varchar")
        .Column(L"length", "integer")
        .Column(L"precision", "integer")
        .Column(L"scale", "integer")
        .Column(L"nullable", "varchar")
        .Column(L"default", "varchar")
        .Column(L"constraint", "varchar");
}

// The columns of the ODBC catalog call SQLColumns.
inline Stand::RecordedSql& CatalogCallColumns(Stand::RecordedSql& rule)
{
    return rule.Column(L"TABLE_CAT", "varchar")
        .Column(L"TABLE_SCHEM", "varchar")
        .Column(L"TABLE_NAME", "varchar")
        .Column(L"COLUMN_NAME", "varchar")
        .Column(L"DATA_TYPE", "smallint")
        .Column(L"TYPE_NAME", "varchar")
        .Column(L"COLUMN_SIZE", "integer")
        .Column(L"BUFFER_LENGTH", "integer")
        .Column(L"DECIMAL_DIGITS", "smallint")
        .Column(L"NUM_PREC_RADIX", "smallint")
        .Column(L"NULLABLE", "smallint")
        .Column(L"REMARKS", "varchar");
}

}  // namespace Orvalin::TargetAccess::Testing

#pragma once
// Row types of the binding model itself: the SQL Server server-property query,
// the header table of any object kind read through its column prefix, and the
// name and data type of an object's columns; and the rules that map an object
// type key to the tables that hold its header and its columns.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "DaoLib/Rows/RowModel.h"

// The engine edition query writes its own select list; these are its labels.
#define KEL_ROW_LIST_EngineEditionTableRow(X) \
    X(Col, ProductVersion, Text, 4000, _) \
    X(Col, EngineEdition, Int, 0, _) \
    X(Col, Edition, Text, 4000, _)

#define KEL_ROW_LIST_ObjTableTableRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(Pfx, table_name, Text, 64, 0) \
    X(PfxOr, display_name, Text, 256, kNoDisplayName) \
    X(Pfx, short_name, Text, 22, 0) \
    X(PfxOr, schema, Text, 64, kNotInSourceMappings) \
    X(Pfx, description, Text, 4000, 0) \
    X(PfxOr, active, Text, 1, kNotInSourceMappings) \
    X(PfxOr, build_key, Int, 0, kNoRoutineKeys) \
    X(PfxOr, update_key, Int, 0, kNoRoutineKeys) \
    X(PfxOr, author, Text, 64, kNotInSourceMappings) \
    X(PfxOr, type_ind, Text, 1, kNoTypeIndicator) \
    X(PfxOr, gen_spec, Text, 4000, kNotGenerated) \
    X(Pfx, attributes, Text, 4000, 0) \
    X(Pfx, doc_1, Text, 4000, 0) \
    X(Pfx, doc_2, Text, 4000, 0) \
    X(Pfx, doc_3, Text, 4000, 0) \
    X(Pfx, doc_4, Text, 4000, 0) \
    X(Pfx, doc_5, Text, 4000, 0) \
    X(Pfx, doc_6, Text, 4000, 0) \
    X(Pfx, doc_7, Text, 4000, 0) \
    X(Pfx, doc_8, Text, 4000, 0) \
    X(Pfx, doc_9, Text, 4000, 0) \
    X(Pfx, doc_10, Text, 4000, 0) \
    X(Pfx, doc_11, Text, 4000, 0) \
    X(Pfx, doc_12, Text, 4000, 0) \
    X(Pfx, doc_13, Text, 4000, 0) \
    X(Pfx, doc_14, Text, 4000, 0) \
    X(Pfx, doc_15, Text, 4000, 0) \
    X(Pfx, doc_16, Text, 4000, 0) \
    X(PfxOr, where, Text, 4000, kNotGenerated) \
    X(PfxOr, comments, Text, 256, kNotInSourceMappings)

// The routine keys of an object in the header table of its kind: script and
// procedure (load and export tables), build and update, and with the get key.
#define KEL_ROW_LIST_ObjTableScriptKeyProcedureKeyRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(Pfx, script_key, Int, 0, 0) \
    X(Pfx, procedure_key, Int, 0, 0)

#define KEL_ROW_LIST_ObjTableBuildKeyUpdateKeyRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(Pfx, build_key, Int, 0, 0) \
    X(Pfx, update_key, Int, 0, 0)

#define KEL_ROW_LIST_ObjTableBuildKeyUpdateKeyGetKeyRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(Pfx, build_key, Int, 0, 0) \
    X(Pfx, update_key, Int, 0, 0) \
    X(Pfx, get_key, Int, 0, 0)

namespace Orvalin::Dao {

// Table kinds whose header tables lack some of the columns that the others
// share. In their place the select list carries an expression, so a replaced
// text reads NULL and a replaced routine key reads 0.
inline constexpr ColumnReplacement kNoDisplayName{{L"et", L"lt", L"st", L"smt"}, L"CAST(NULL AS CHAR)"};
inline constexpr ColumnReplacement kNotInSourceMappings{{L"smt"}, L"CAST(NULL AS CHAR)"};
inline constexpr ColumnReplacement kNoRoutineKeys{{L"et", L"lt"}, L"0"};
inline constexpr ColumnReplacement kNoTypeIndicator{{L"et", L"lt", L"smt"}, L"CAST(NULL AS CHAR)"};
inline constexpr ColumnReplacement kNotGenerated{{L"et", L"lt"}, L"CAST(NULL AS CHAR)"};

// True for the header tables without a display name column: export, load,
// stage and source mapping ("et", "lt", "st", "smt"; exact comparison).
bool IsTableKindWithoutDisplayName(std::wstring_view prefix);

KEL_ROW(EngineEditionTableRow, KEL_ROW_LIST_EngineEditionTableRow)
KEL_PREFIXED_ROW(ObjTableTableRow, KEL_ROW_LIST_ObjTableTableRow)
KEL_PREFIXED_ROW(ObjTableScriptKeyProcedureKeyRow, KEL_ROW_LIST_ObjTableScriptKeyProcedureKeyRow)
KEL_PREFIXED_ROW(ObjTableBuildKeyUpdateKeyRow, KEL_ROW_LIST_ObjTableBuildKeyUpdateKeyRow)
KEL_PREFIXED_ROW(ObjTableBuildKeyUpdateKeyGetKeyRow, KEL_ROW_LIST_ObjTableBuildKeyUpdateKeyGetKeyRow)

// The name and data type of one column of an object, from the column table of
// the object's type. OLAP cubes and dimensions keep their columns in tables
// of their own whose names and widths differ; the members stay the same.
struct BasicColumnInfoRow {
    TextColumn col_name;
    TextColumn data_type;

    // std::logic_error "Object type does not correspond to a table in the
    // MetaData repository" for a key without a column table.
    static ColumnBindings GetColumnBindings(BasicColumnInfoRow& row, std::int32_t objectTypeKey);
};

// (table name, column prefix) of the table that holds the header rows, or the
// columns, of objects of the given type. The name is bare: callers put the
// repository's schema prefix in front. Other keys: std::logic_error.
std::pair<std::wstring, std::wstring> GetMetaTabTableNameAndColumnPrefix(std::int32_t objectTypeKey);
std::pair<std::wstring, std::wstring> GetMetaColTableNameAndColumnPrefix(std::int32_t objectTypeKey);

}  // namespace Orvalin::Dao

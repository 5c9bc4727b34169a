#pragma once
// The constant column lists of the repository: the optional columns of four
// tables, the source-mapping header table name and the column metadata tables
// with the object types whose columns they hold. Each is built on its first
// use (most runs use none); read-only afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

// One optional member per optional column, named after the column. The
// data-access interfaces take these as their OptionalColumns structs. The
// lists are the tails of the tables' row lists (Rows/), so a column, its kind
// and its place are written once; ot_storage_otions is spelled as the
// repository column is named.
#define KEL_OPTIONAL_MEMBER(form, member, kind, width, extra) KEL_OPTIONAL_MEMBER_##kind member;
#define KEL_OPTIONAL_MEMBER_Text std::optional<std::wstring>
#define KEL_OPTIONAL_MEMBER_Int std::optional<std::int32_t>

struct DbcConnectOptionalColumnValues {
    KEL_DBC_CONNECT_OPTIONAL_COLUMNS(KEL_OPTIONAL_MEMBER)
};
struct TableAttributesOptionalColumnValues {
    KEL_TABLE_ATTRIBUTES_OPTIONAL_COLUMNS(KEL_OPTIONAL_MEMBER)
};
struct ObjTypeOptionalColumnValues {
    KEL_OBJ_TYPE_OPTIONAL_COLUMNS(KEL_OPTIONAL_MEMBER)
};
struct DbcTargetOptionalColumnValues {
    KEL_DBC_TARGET_OPTIONAL_COLUMNS(KEL_OPTIONAL_MEMBER)
};

#undef KEL_OPTIONAL_MEMBER
#undef KEL_OPTIONAL_MEMBER_Text
#undef KEL_OPTIONAL_MEMBER_Int

const OptionalColumnList<DbcConnectOptionalColumnValues>& DbcConnectOptionalColumns();
const OptionalColumnList<TableAttributesOptionalColumnValues>& TableAttributesOptionalColumns();
const OptionalColumnList<ObjTypeOptionalColumnValues>& ObjTypeOptionalColumns();
const OptionalColumnList<DbcTargetOptionalColumnValues>& DbcTargetOptionalColumns();

extern const std::wstring SourceMappingTabTableName;

// Upper-case column metadata table name -> object type keys whose columns it holds.
const std::map<std::wstring, std::vector<std::int32_t>>& ColumnTableObjectTypes();

}  // namespace Orvalin::Dao

#pragma once
// Statement parts that the OLAP and cube tables share: the sub-selects that
// find an object or an OLAP dimension by name, the name forms of
// 4000-character columns, an object's items with the object's type and name,
// and the insert of an OLAP or cube database with its key read back.
#include <cstdint>
#include <string>
#include <string_view>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

// The lines of a sub-select of the key of the object with that name, in any
// letter case, each line after `indent`:
//   <indent>SELECT oo_obj_key
//   <indent>FROM <prefix>vq_obj_object
//   <indent>WHERE UPPER(oo_name) = UPPER('<name>')
std::wstring ObjectKeyByNameLines(std::wstring_view prefix, std::wstring_view indent, std::wstring_view name);

// The rows of the object with that name whose name column matches too, both
// in any letter case: "WHERE <keyColumn> = (\n", the lines of
// ObjectKeyByNameLines indented by four blanks, ")\nAND UPPER(<nameColumn>) =
// UPPER('<name>')". `nameColumn` may be an expression such as a cast.
std::wstring ObjectAndNameCondition(std::wstring_view prefix, std::wstring_view keyColumn, std::wstring_view objectName,
                                    std::wstring_view nameColumn, std::wstring_view name);

// The rest of a sub-select begun with "(\n": the key of the OLAP dimension of
// that name and source table, in any letter case, and the closing ")".
std::wstring OlapDimensionKeyLines(std::wstring_view prefix, std::wstring_view dimension,
                                   std::wstring_view sourceTable);

// A 4000-character name column upper-cased for a comparison: CHAR on Db2,
// the column as it stands on Oracle and Teradata, and on SQL Server the
// column cast as `sqlServerCast` says ("AS VARCHAR(4000)" or "as varchar(4000)").
std::wstring UpperLongColumn(DaoClassVariant variant, std::wstring_view column, std::wstring_view sqlServerCast);

// The items of one object (rows of `table` whose `keyColumn` holds its key)
// joined to the object's row: "SELECT <select list>\nFROM <prefix><table>,
// <prefix>vq_obj_object\nWHERE <keyColumn> = <key>\nAND <keyColumn> =
// oo_obj_key" and the terminator.
std::wstring ObjectItemsQuery(const Rdbms::IRepositorySettings& settings, const std::wstring& selectList,
                              std::wstring_view table, std::wstring_view keyColumn, std::int32_t key);

// The shape of a look-up of the OLAP items that a source table and column
// feed: two tables joined to each other and to the owning object.
struct SourceNameJoin {
    const wchar_t* firstTable;
    const wchar_t* secondTable;
    const wchar_t* tablesJoined;  // the condition joining the two tables
    const wchar_t* objectJoined;  // the condition joining the object
    const wchar_t* sourceTableColumn;
    const wchar_t* sourceColumnColumn;
    const wchar_t* objectKeyColumn;  // the key of the object to leave out
};

// "SELECT <select list>\nFROM <p><first>, <p><second>, <p>vq_obj_object\n",
// the two join conditions, the source table and column names compared in any
// letter case, and "AND <objectKeyColumn> NOT IN (<key>)", each condition on
// a line of its own, then the terminator.
std::wstring SourceNameJoinQuery(const Rdbms::IRepositorySettings& settings, const std::wstring& selectList,
                                 const SourceNameJoin& join, std::int32_t leftOutKey, std::wstring_view sourceTable,
                                 std::wstring_view sourceColumn);

// Inserts an OLAP or cube database (`table` vq_olap_db or vq_cube_db, whose
// columns begin with `columnPrefix`) with the name, the description and the
// current time as its times of creation and change; the RDBMS makes the key
// (the sequence <table>_seq on Oracle). Returns the key read back on the same
// statement, -1 when the read-back gives no row. Teradata names no key it
// made: the row is found again by its name and description, in any letter
// case.
std::int32_t InsertOlapDatabase(Rdbms::IStatement& statement, const Rdbms::IRepositorySettings& settings,
                                DaoClassVariant variant, const std::wstring& table, const std::wstring& columnPrefix,
                                const std::wstring& name, const std::wstring& description);

}  // namespace Orvalin::Dao

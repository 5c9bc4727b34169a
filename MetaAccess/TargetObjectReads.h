#pragma once
// The repository reads the target operations make of an index (its header
// and its columns) and of an object's comment texts. Each comes in two
// forms: the read of one object, which the target operations send, and the
// read of a list of keys, which a loop's object snapshot sends once and
// answers the reads of one object from (HeldObjectRecords.h). The read of a
// list selects the same columns as the read of one, then the key.
#include <cstddef>
#include <cstdint>

#include "CommonLib/CString.h"
#include "MetaAccess/MetaBoundColumns.h"

namespace Orvalin {

constexpr int IndexObjectTypeKey = 10;

// The columns of an index header read in select-list order, declared on
// `bound`: `full` for the index's creation, else the fewer of its drop.
struct IndexHeaderColumns {
    IndexHeaderColumns(MetaBoundColumns& bound, bool full);

    std::size_t name = 0, tableKey = 0, type = 0, keyType = 0, foreignFlag = 0, unique = 0;
    std::size_t tablespace = 0, initial = 0, next = 0, minExtents = 0, maxExtents = 0, pctIncrease = 0;
    std::size_t partitionType = 0, parallel = 0, clustered = 0, options = 0, bufferPool = 0, pctFree = 0;
    std::size_t hashBy = 0, hashOrderBy = 0, pctFree2 = 0, minPctUsed = 0, where = 0;
    std::size_t active = 0;
    std::size_t count = 0;
};

// The header read; `condition` follows "WHERE ih_index_key ".
CString IndexHeaderSql(bool full, const CString& condition, bool keyLast);

// The column rows of an index a read takes: all of them, or (on SQL Server
// targets) its key columns or its included ones.
enum class IndexColumnRows { All, Key, Included };

constexpr std::size_t IndexColumnWidth = 64;
// The column read of one index binds its three columns this wide.
constexpr std::size_t IndexColumnCount = 3;

// The column, foreign table and foreign column of the index's column rows
// by their number.
CString IndexColumnSql(std::int32_t indexKey, IndexColumnRows rows);
// The same of the indexes of the list, then the index key and whether the
// row is one of the key columns and whether one of the included ones (1 or
// 0, as the repository compares the flag for the read of one index);
// ordered by index, then as the read of one index orders its rows.
CString IndexColumnsInSql(const CString& keys);

constexpr std::size_t CommentDescriptionWidth = 256;
constexpr std::size_t CommentColumnNameWidth = 64;
constexpr std::size_t CommentSourceStrategyWidth = 2048;

// The object's description from its type's own table; `condition` follows
// "WHERE <prefix>_obj_key ".
CString CommentDescriptionSql(int objectType, const CString& condition, bool keyLast);
// Its columns' names and comment texts (their source strategies), in the
// order the repository returns them: the read has no ORDER BY.
CString CommentColumnsSql(int objectType, const CString& condition, bool keyLast);

}  // namespace Orvalin

#pragma once
// What the diagram and deployment code read of a table through the metadata
// access: its join relationships and its column list. CVqlMetaCom implements
// the interface; the records are plain values owned by the caller.
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

struct structVqlObject;
struct structVqlColumns;

// One pair of columns of a join.
struct TableRelationshipColumn {
    int joinKey = 0;
    int parentColumnKey = 0;
    int childColumnKey = 0;
    CString parentColumnName;
    CString childColumnName;

    bool operator==(const TableRelationshipColumn&) const = default;
};

// A join between a parent and a child table, all its parts together; keyed
// by the smallest join key of its parts.
struct TableRelationship {
    int relationshipKey = 0;
    int joinType = 0;
    bool priority = false;
    bool secondFlag = false;
    int parentObjectType = -1;
    int parentObjectKey = 0;
    int childObjectType = -1;
    int childObjectKey = 0;
    CString parentTableName;
    CString childTableName;
    std::vector<TableRelationshipColumn> columns;

    bool operator==(const TableRelationship&) const = default;
};

class ISpineDiagramDataAccess {
public:
    virtual ~ISpineDiagramDataAccess() = default;
    // The relationships in which the object is parent or child, in key
    // order; the vector is cleared first.
    virtual bool GetTableRelationships(int objectKey, std::vector<TableRelationship>& relationships) = 0;
    // The columns of the object (or of a source mapping: the list's objType
    // 69 and objKey the mapping's key) into entries 1 to count of the list.
    virtual bool GetColumnInfo(const structVqlObject& object, structVqlColumns& columns) = 0;
};

// The character set a column's attribute text holds ("CSET=0005;LATIN;"
// gives "LATIN"), or an empty text.
CString ExtractCharacterSet(const CString& attributes);

}  // namespace Orvalin

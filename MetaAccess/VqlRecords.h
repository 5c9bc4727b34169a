#pragma once
// The records that carry a repository object and its columns through the
// metadata access layer (CVqlMetaCom): plain values, filled by its reads and
// handed by value or reference to the code that builds and runs DDL.
#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <stdexcept>

#include "CommonLib/CString.h"
#include "MetaAccess/VqlConnectionRecords.h"

namespace Orvalin {

inline constexpr int VqlDocCount = 16;
using VqlDocs = std::array<CString, VqlDocCount>;

// One object of the repository (table, view, procedure, index, ... or a
// source mapping, object type 69) with the target it is deployed to and its
// names qualified for that target's database.
struct structVqlObject {
    bool found = false;       // a complete read; a basic read leaves it false
    int existsInTarget = -1;  // -1 not checked yet, 0 absent, 1 present
    int objKey = 0;           // 0 or less: look the object up by name
    int objType = 0;
    int connectionKey = 0;
    int targetKey = 0;
    int connectionDbType = -1;
    int dbType = -1;  // the database type names are built for
    CString terminator;
    CString typeName;
    CString name;
    CString shortName;
    CString displayName;
    CString description;
    CString database;
    CString tempDatabase;
    CString schema;
    CString owner;
    CString tablespace;
    CString tablespace2;
    CString qualifiedName;
    CString secondQualifiedName;
    CString schemaQualifiedName;
    bool artificialKeyUsesSequence = false;
    CString sequenceName;
    CString qualifiedSequenceName;
    CString artificialKeyColumn;
    CString artificialKeyDataType;
    int getKey = 0;
    int buildKey = 0;
    int updateKey = 0;
    int scriptKey = 0;
    CString typeInd;
    bool isHistoryType = false;
    bool isRangeType = false;
    bool isView = false;
    VqlDocs docs;
    int parentObjKey = -1;  // a source mapping's parent object
    int parentObjType = -1;
    CString parentName;
    CString parentTypeInd;

    // The qualified names of the object for its database type from its
    // database, schema and name; the parts are quoted when the target's
    // encapsulation text is two double quotes.
    void BuildQualifiedNames(structVqlTargetAttributes targetAttributes);

    bool operator==(const structVqlObject&) const = default;
};

// What CVqlMetaCom::GetObject is asked to read.
struct structVqlObjectLookup {
    // 0: the object whose key or name the record holds; 1: the record's
    // objKey is a source mapping key; anything else is refused.
    std::int32_t bySourceMapping = 0;
    bool quiet = false;      // no trace of a not-found text
    bool basicOnly = false;  // the object, target and connection values only
    // The database column falls back to the repository's current database.
    bool resolveDatabase = false;
};

// An object's stamp as its row holds it: the times its database object was
// created and last altered (an index keeps the one time it was built), each
// as the driver gives a time as text ("yyyy-mm-dd hh:mm:ss[.f...]"), empty
// for none.
struct VqlMetaTimestamps {
    CString created;
    CString modified;

    bool operator==(const VqlMetaTimestamps&) const = default;
};

// The stored definition of a view or dimension view.
struct structVqlViewInfo {
    CString typeInd;
    std::int32_t isUserDefined = 0;
    std::int32_t isFullStatement = 0;
    std::int32_t canReplace = 0;
    std::int32_t isDistinct = 0;
    CString viewWhere;
    CString definition;
    CString lockMode;

    bool operator==(const structVqlViewInfo&) const = default;
};

// An object that uses a procedure, and how.
struct ObjectProcedureUse {
    std::int32_t objType = 0;
    std::int32_t objKey = 0;
    CString name;
    bool isBuild = false;
    bool isUpdate = false;
    bool isProcedure = false;
    bool isGet = false;

    bool operator==(const ObjectProcedureUse&) const = default;
};

// One column of an object's column list.
struct structVqlColumn {
    int colKey = 0;
    CString colName;
    CString dataType;
    CString nullsFlag;  // upper case
    CString format;
    CString displayName;
    CString caseFlag;          // upper case
    CString caseSpecificText;  // "CASESPECIFIC", "NOT CASESPECIFIC", ... or empty
    bool compress = false;
    CString compressValue;
    CString defaultValue;
    // As a target's catalog gives them (TargetOperations::GetDbColumnInfo):
    // the data type's class, length, precision and scale, and the name of
    // the default constraint on SQL Server and PDW.
    int dataTypeClass = 0;
    int length = 0;
    int precision = 0;
    int scale = 0;
    CString defaultConstraintName;
    CString numericFlag;  // upper case
    CString sourceTable;
    CString sourceColumn;
    CString sourceStrategy;
    CString transformType;
    CString transformCode;
    CString sourceExpression;
    CString zeroKeyValue;
    CString characterSet;
    int joinKind = 0;  // 0 to 3
    int joinKindAsRead = 0;
    CString keyType;
    CString attributes;
    CString preJoinSource;
    bool additive = false;
    bool eul = false;
    bool artificialKey = false;
    bool partitionColumn = false;
    int clusterOrder = 0;
    int clusterSortOrder = 0;
    int skewOrder = 0;
    VqlDocs docs;

    bool operator==(const structVqlColumn&) const = default;
};

// The entries of a column list, numbered 0 to `Last`, each made when it is
// first written to: a list holds the entries it was filled with, not the
// thousands a full one would (megabytes made and cleared again for every
// table a deployment creates). An entry read before it was written reads as
// a new one. Entries keep their place while later ones are made.
template <std::size_t Last>
class VqlColumnEntries {
public:
    structVqlColumn& operator[](std::size_t index)
    {
        if (index > Last)
            throw std::out_of_range("column entry beyond the list's last");
        while (m_entries.size() <= index)
            m_entries.emplace_back();
        return m_entries[index];
    }

    const structVqlColumn& operator[](std::size_t index) const
    {
        if (index < m_entries.size())
            return m_entries[index];
        if (index > Last)
            throw std::out_of_range("column entry beyond the list's last");
        static const structVqlColumn unwritten;
        return unwritten;
    }

private:
    std::deque<structVqlColumn> m_entries;
};

// The ordered column list of one object: entries 1 to count, entry 0 never
// used. Only Create makes one.
struct structVqlColumns {
    static constexpr int MaxColumns = 2048;

    static std::unique_ptr<structVqlColumns> Create();

    bool filled = false;
    int objKey = 0;
    int objType = 0;  // 69 for a source mapping
    int dbType = -1;
    int count = 0;
    VqlColumnEntries<MaxColumns> columns;

private:
    structVqlColumns() = default;
};

}  // namespace Orvalin

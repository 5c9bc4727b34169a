#pragma once
// How a table-like object is stored in its target database: the table's
// properties from its attribute row of kind "T" (external and Hive storage,
// clustering and skew, file and row formats, tabular settings, numbered
// table properties) and the storage record built around them (extents,
// free space, Teradata and PDW indexes, distribution, partitioning, the
// options coded in the table's attribute text). CVqlMetaCom fills both from
// the repository; the target database operations fill a copy from the
// target's catalog and compare the two, so the declaration is one for both.
#include <map>

#include "CommonLib/CString.h"

namespace Orvalin {

// The properties of a table (CVqlMetaCom::GetTableProperties).
struct structVqlTableProperties {
    CString text;  // the whole attribute text
    int external = 0;
    CString externalLocation;
    int clustered = 0;
    int bucketCount = 0;
    int skewed = 0;
    int skewedAsDirectories = 0;
    CString skewValues;
    int firstRowIsHeader = 0;
    int tabularProcessingType = 0;
    int tabularHidden = 0;
    int native = 1;  // 0 when the text marks the table as not native
    CString storeFormat;
    CString storageHandlerClass;
    CString storageHandlerSerDeProperties;
    CString fileFormat;
    CString inputFormatClass;
    CString outputFormatClass;
    CString fieldDelimiter;
    CString escapeCharacter;
    CString nullText;
    CString lineDelimiter;
    CString serDeName;
    CString serDeProperties;
    CString rowFormatProperties;
    std::map<CString, CString> tableProperties;  // name to value

    bool operator==(const structVqlTableProperties&) const = default;
};

// The name the target database operations give the same record: the
// extended storage part of a storage record.
using structTableExtendedStorage = structVqlTableProperties;

// The storage of one table-like object. The caller sets objectKey,
// objectType and databaseType; CVqlMetaCom::GetTableStorage fills the rest.
struct structVqlTableStorage {
    bool loaded = false;
    int databaseType = 0;  // 0: the repository's RDBMS type
    int objectKey = 0;
    int objectType = 0;
    CString objectName;  // how a refusal of its values names the object; may be empty

    // The table's attribute text and what ParseTableAttributes decodes from it.
    CString attributes;
    int vardecimal = 0;
    int volatileTable = 0;
    int appendOnly = 0;
    int compressed = 0;
    CString indexBuildLog;
    CString dataCompression;
    CString orientation;
    int compressionLevel = 0;
    CString sequenceOption;
    int partitioned = 0;

    CString postFix;
    int initialKb = 0;
    int nextKb = 0;
    int minExtents = 0;
    int maxExtents = 0;
    int pctIncrease = 0;
    int pctFree = 0;
    CString bufferPool;  // "Keep", "Recycle", "Default" or "(None)"
    bool multiset = false;
    bool fallback = false;
    CString dataBlockSize;

    // The Teradata primary index or the PDW clustered index.
    int indexKey = 0;
    int hasIndex = 0;
    CString indexKind;
    int uniqueIndex = 0;
    CString indexName;
    CString indexColumns;

    CString distributionType;
    CString distributionColumns;
    CString organizeColumns;
    CString partitionFunction;
    CString partitionScheme;
    CString indexSpace;

    // Hive column lists, comma-separated.
    CString partitionColumns;
    CString clusterColumns;
    CString sortColumns;
    CString skewColumns;

    structVqlTableProperties properties;

    bool operator==(const structVqlTableStorage&) const = default;
};

// Decodes the record's attributes into the option fields and partitioned;
// every one of them is reset first.
void ParseTableAttributes(structVqlTableStorage& storage);

}  // namespace Orvalin

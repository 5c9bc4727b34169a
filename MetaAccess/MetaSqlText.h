#pragma once
// SQL texts written once for many object types and repository RDBMSs, with
// placeholders resolved here: the metadata table and column prefix of an
// object type ("vq_ZAAA_tab", "vq_ZAAA_col" and "vq_ZA"; a second set
// "vq_ZBBB_tab", "vq_ZBBB_col" and "vq_ZB"), the SQL functions that differ by
// RDBMS ("%VQNOW%", "%VQSUBSTRING%", "%VQCOALESCE%", "%VQLENGTH%" and
// "%VQNULL(type)%"), and the columns some metadata tables lack. Also the name
// of an object's sub-type. They read the session's schema prefix and RDBMS
// type (CommonLib/MetaSession.h).
#include "CommonLib/CString.h"

namespace Orvalin {

// The SQL function placeholders for an RDBMS type (-1: the repository's).
CString SqlFunctionPlaceholders(CString sql, int rdbmsType = -1);

// The placeholders of one set (1 or 2) for an object type: kind "TABLE" means
// its table metadata table, any other kind its column metadata table. A type
// without metadata tables leaves the text as it is.
CString ReplaceMetaPlaceholderSet(int set, const CString& schemaPrefix, CString sql, int objectType,
                                  const CString& kind);
// Set 1 with the session's schema prefix, then the SQL functions.
CString ResolveMetaTablePlaceholders(const CString& sql, int objectType, const CString& kind);
// Sets 1 and 2 with the session's schema prefix, then the SQL functions.
CString ResolveMetaTableAndColumnPlaceholders(const CString& sql, int objectType1, const CString& kind1,
                                              int objectType2, const CString& kind2);

// Blanks, in place, the columns that not every metadata table of the kind
// has ("CAST(NULL AS CHAR)", or 0 for keys); returns a copy of the result.
// The RDBMS type is not used.
CString NullMissingMetaColumns(CString& sql, int rdbmsType, const CString& kind);

// The display name of an object's sub-type from its type indicator; a
// database type of 0 is the repository's.
CString ObjectSubTypeName(int objectType, const CString& typeInd, int databaseType);

}  // namespace Orvalin

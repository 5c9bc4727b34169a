#pragma once
// Statement rewriting of the stand's forwarding driver.
//
// The stand answers for SQL Server, Oracle and Teradata with a PostgreSQL
// database. Most dialect differences are bridged by compatibility objects in
// the stand database (see StandCompat.sql): schemas named like the RDBMS
// expects, functions such as getdate(), scope_identity(), ident_current(),
// serverproperty(), nvl(), to_date() returning a timestamp, the view dual and
// a text "+" operator. Only constructs that PostgreSQL cannot parse at all are
// rewritten here; the whole table:
//
//   dialect     written by the program            sent to PostgreSQL
//   ----------  --------------------------------  ------------------------------
//   SqlServer   @@IDENTITY                        kel_stand_identity()
//   SqlServer   CONVERT(type, expr[, style])      CAST(expr AS type)  (style dropped)
//   SqlServer   ISNULL(a, b)                      COALESCE(a, b)  (ISNULL is a keyword there)
//   SqlServer   DATEDIFF(part, a, b)              kel_stand_datediff('part', a, b)
//   SqlServer   VARCHAR(MAX), NVARCHAR(MAX)       text
//   SqlServer   INFORMATION_SCHEMA.COLUMNS        public.kel_stand_information_schema_columns
//                                                 (names compared without case, as SQL Server does)
//   Oracle      name.NEXTVAL / a.name.NEXTVAL     nextval('name') / nextval('a.name');
//               (the same name again in one         currval('name'): Oracle draws one
//               statement)                          value per row)
//   Oracle      MERGE ... WHEN MATCHED THEN UPDATE   WHEN MATCHED AND (c) THEN DELETE
//               SET a DELETE WHERE c                 WHEN MATCHED THEN UPDATE SET a
//                                                    (c tested before the update)
//   Oracle      name.CURRVAL                      currval('name')
//   Oracle      SYSDATE                           LOCALTIMESTAMP(0)
//   Oracle      INSERT ALL INTO t (c) VALUES (a)  INSERT INTO t (c) VALUES (a), (b)
//               INTO t (c) VALUES (b) SELECT ...  (every row into the same table
//                                                 and columns; else unchanged)
//   Teradata    SESSION (the session number)      pg_backend_pid()
//   Teradata    CAST(x AS type FORMAT 'layout')   CAST(x AS type )  (layout dropped)
//   Db2         CURRENT TIMESTAMP                 CURRENT_TIMESTAMP
//   Db2         IDENTITY_VAL_LOCAL()              kel_stand_identity()
//
// Keywords match in any letter case. Text inside string literals, quoted
// identifiers and comments is never changed.
#include <string>
#include <string_view>

namespace Orvalin::Stand {

enum class Dialect { None, SqlServer, Oracle, Teradata, Db2 };

// "SqlServer", "Oracle", "Teradata", "Db2" (any case); anything else is None.
Dialect ParseDialect(std::string_view name);

// The statement as PostgreSQL must see it; UTF-8 in and out.
std::string RewriteForDialect(Dialect dialect, std::string_view sql);

}  // namespace Orvalin::Stand

#pragma once
// Statement rewriting of the stand's forwarding driver.
//
// The stand answers for SQL Server, Oracle and Teradata with a PostgreSQL
// database. Most dialect differences are bridged by compatibility objects in
// the stand database (see StandCompat.sql): schemas named like the RDBMS
// expects, functions such as getdate(), ident_current(),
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
//   SqlServer   OBJECT_ID(name)                   (SELECT OBJECT_ID(name))  (looked up once, not
//                                                 once per row of a dictionary view)
//   SqlServer   VARCHAR(MAX), NVARCHAR(MAX)       text
//   SqlServer   CHAR(n) as a function (not in a     chr(n)
//               table definition or after AS)
//   SqlServer   INFORMATION_SCHEMA.COLUMNS        public.kel_stand_information_schema_columns
//                                                 (names compared without case, as SQL Server does)
//   SqlServer   SCOPE_IDENTITY()                  kel_stand_identity() after an INSERT of the
//                                                 same request, else NULL (SqlServerRules.h)
//   SqlServer   'YYYY-MM-DD hh:mm:ss' and other   ROW('...')::public.kel_stand_date_text (read
//               date texts (not in definitions    as a day-first login reads them: SqlServerRules.h)
//               nor in a CONVERT with a style)
//   Oracle      name.NEXTVAL / a.name.NEXTVAL     nextval('name') / nextval('a.name');
//               (the same name again in one         currval('name'): Oracle draws one
//               statement)                          value per row)
//   Oracle      MERGE ... WHEN MATCHED THEN UPDATE   WHEN MATCHED AND (c) THEN DELETE
//               SET a DELETE WHERE c                 WHEN MATCHED THEN UPDATE SET a
//                                                    (c tested before the update)
//   Oracle      '' and N'' (an empty text)        NULL  (driver/OracleRules.h)
//   Oracle      name.CURRVAL                      currval('name')
//   Oracle      SYSDATE                           LOCALTIMESTAMP(0)
//   Oracle      INSERT ALL INTO t (c) VALUES (a)  INSERT INTO t (c) VALUES (a), (b)
//               INTO t (c) VALUES (b) SELECT ...  (every row into the same table
//                                                 and columns; else unchanged)
//   SqlServer   IDENTITY(s, i) (a column)         GENERATED ALWAYS AS IDENTITY
//                                                   (START WITH s INCREMENT BY i)
//   SqlServer   ALTER TABLE t ADD a x, b y        ALTER TABLE t ADD a x, ADD b y
//   SqlServer   ALTER TABLE t DROP COLUMN a, b    ALTER TABLE t DROP COLUMN a, DROP COLUMN b
//   SqlServer   ALTER TABLE t ALTER COLUMN c x    ALTER TABLE t ALTER COLUMN c TYPE x,
//               [NOT NULL] (one or more in a text)  ALTER COLUMN c SET|DROP NOT NULL; ...
//                                                 (no NOT NULL makes the column nullable)
//   SqlServer   DROP INDEX t.i                    DROP INDEX i
//   SqlServer   ALTER INDEX i ON t REBUILD        CALL public.kel_stand_rebuild_index('t', 'i')
//                                                 (refused for an index t does not have)
//   Oracle      in CREATE/ALTER TABLE: VARCHAR2(n  varchar(n), numeric, timestamp(0), text
//               [BYTE|CHAR]), NUMBER, DATE, CLOB
//   Oracle      ALTER TABLE t ADD (a x, b y)      ALTER TABLE t ADD a x, ADD b y
//   Oracle      ALTER TABLE t MODIFY (c x [NOT    ALTER TABLE t ALTER COLUMN c TYPE x
//               NULL|NULL], ...)                  [, ALTER COLUMN c SET|DROP NOT NULL], ...
//   Oracle      ALTER TABLE t DROP (a, b)         ALTER TABLE t DROP a, DROP b
//   Oracle      CREATE SEQUENCE ... NOCACHE       (NOCACHE left out: no cache is the default)
//   Oracle      CREATE TABLE t (cols) [PCTFREE n]  CREATE TABLE t (cols) [WITH (fillfactor =
//               [TABLESPACE x] [STORAGE (...)]       100 - n)] [TABLESPACE x]  (n up to 90;
//                                                    extents are the tablespace's)
//   Oracle      DROP TABLE t PURGE                DROP TABLE t
//   Oracle      ALTER INDEX i REBUILD             REINDEX INDEX i
//   Oracle      LOCK TABLE t IN <mode> MODE       a block that takes the lock waiting at
//               WAIT n                              most n seconds, then fails with 30006
//                                                   (NOWAIT: 54, none: waits as Oracle)
//   Teradata    CREATE [SET|MULTISET] TABLE t     CREATE TABLE t (cols);
//               [, options] (cols) [UNIQUE]         CREATE [UNIQUE] INDEX t_pi ON t (k)
//               PRIMARY INDEX [name] (k)            (the index DBC.IndicesV reports);
//               [, [UNIQUE] INDEX i (c) ...]        CREATE [UNIQUE] INDEX i ON t (c) ...
//               or NO PRIMARY INDEX [, ...]         (no index for it)
//   Teradata    RENAME TABLE d.a TO d.b           ALTER TABLE d.a RENAME TO b;
//                                                   ALTER INDEX IF EXISTS d.a_pi RENAME TO b_pi
//   Teradata    in CREATE TABLE: CHARACTER SET x  (left out), text
//               of a column, CLOB
//   Teradata    CAST(x AS CLOB [CHARACTER SET y])  CAST(x AS text)
//   Teradata    LOCK[ING] ROW FOR ACCESS          (left out)
//   Teradata    LOCK[ING] TABLE t FOR EXCLUSIVE   LOCK TABLE t IN EXCLUSIVE MODE [NOWAIT];
//               | WRITE [NOWAIT] statement          statement (NOWAIT refused: 7423, the
//                                                   transaction ended, rolled back)
//   Teradata    REPLACE VIEW                      CREATE OR REPLACE VIEW
//   Teradata    SESSION (the session number)      pg_backend_pid()
//   Teradata    CAST('text' AS TIMESTAMP[(p)] |    CAST('iso text' AS TIMESTAMP(p) | DATE): the
//               DATE FORMAT 'layout')              text as the layout reads it (ProductRules.h)
//   Teradata    a column's FORMAT 'x' in a table   (left out: how the column is shown)
//               definition
//   Db2         CURRENT TIMESTAMP                 CURRENT_TIMESTAMP
//   Db2         IDENTITY_VAL_LOCAL()              kel_stand_identity()
//
// SQL Server's SET IDENTITY_INSERT needs the session's state: the forwarding
// driver runs it and lets the inserts it allows through (SqlServerRules.h).
//
// A statement the product refuses and PostgreSQL would take becomes one
// that fails as the product's does (ProductRules.h). Keywords match in any
// letter case. Text inside string literals, quoted
// identifiers and comments is never changed. The definition rules cover the
// statement shapes of the repository definition files and of the ALTER
// statements a repository upgrade writes, and nothing more: a statement the
// stand needs a new rule for is first a reason to look at the program's SQL.
#include <string>
#include <string_view>

namespace Orvalin::Stand {

enum class Dialect { None, SqlServer, Oracle, Teradata, Db2 };

// "SqlServer", "Oracle", "Teradata", "Db2" (any case); anything else is None.
Dialect ParseDialect(std::string_view name);

// The statement as PostgreSQL must see it; UTF-8 in and out.
std::string RewriteForDialect(Dialect dialect, std::string_view sql);

// The same for a session of the tests themselves (SqlServerRules.h,
// TestsSessionMark), whose SQL Server login reads date texts year first.
std::string RewriteForTestsSession(Dialect dialect, std::string_view sql);

}  // namespace Orvalin::Stand

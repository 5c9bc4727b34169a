// The stand driver's statement rewrites, one dialect at a time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/stand/driver/DialectRewrite.h"
#include "tests/stand/driver/SqlServerRules.h"

using Orvalin::Stand::Dialect;
using Orvalin::Stand::RewriteForDialect;

namespace {

// One row of the table below: a statement and the text it must become in one dialect. The pointers
// are to string literals, which last as long as the program, so GoogleTest can copy and keep the
// cases without anything owning their texts.
struct RewriteCase {
    // The same words can need a rewrite in one dialect and none in another, so some appear under
    // two: '2024-03-05' is wrapped for SqlServer and left alone for Oracle, and
    // INFORMATION_SCHEMA.COLUMNS is replaced for SqlServer but not for Oracle. Under None even
    // @@IDENTITY stays.
    Dialect dialect;
    // Where `in` and `out` agree, in whole or in part, the row fixes what must be left alone:
    // look-alikes such as SESSION_USER and SYSDATE2, words inside literals and comments, calls
    // with another number of arguments such as DATEDIFF(x), and texts that break off, such as
    // CONVERT(broken. A rewrite made wider has to keep these as they are.
    const char* in;
    // Compared whole, so blanks and line ends count: taking NOCACHE out of a CREATE SEQUENCE
    // leaves the blank that stood before it. Names that go into helper literals matter too. Z_Key
    // becomes 'z_key' there, because PostgreSQL folds an unquoted column name to lower case but
    // does not fold a text argument. The index made for a Teradata primary index is named after
    // its table, so renaming vq_x_tmp also renames vq_x_tmp_pi.
    const char* out;
};

// Test names show the statement, not the bytes of the case.
void PrintTo(const RewriteCase& c, std::ostream* out)
{
    *out << std::string(c.in).substr(0, 48);
}

// The fixture holds nothing, since a case needs no more than one call on its own text. It gives
// the tests their parameter type, and its name is what ties TEST_P and INSTANTIATE_TEST_SUITE_P
// together.
class DialectRewrite : public ::testing::TestWithParam<RewriteCase> {};

// Only text is compared and nothing is sent to PostgreSQL. A passing row shows that the rewrite
// gives `out`, not that the server accepts it or that helpers such as public.kel_stand_identity()
// exist there.
TEST_P(DialectRewrite, GivesPostgreSqlText)
{
    // The result is a string, so contents are compared and not pointers. Some rows also fix an
    // order between rules: the style in CONVERT(datetime, '2024/03/05', 111) has to be seen before
    // the call becomes a CAST, which has no place for it. That literal therefore stays bare, while
    // the same one in a CONVERT with two arguments is wrapped as a kel_stand_date_text.
    EXPECT_EQ(RewriteForDialect(GetParam().dialect, GetParam().in), GetParam().out);
}

// Cases are numbered by position, so a row put in the middle renumbers those after it. Some
// expected texts rest on a calculation. PCTFREE 10 becomes fillfactor 100 - 10 = 90 and PCTFREE 0
// becomes 100; PCTFREE 95 would give 5, below PostgreSQL's least fillfactor of 10, and stays as
// written. '066/26' under 'DDD/YY' is day 66 of 1926: 31 days of January and 28 of February leave
// March 7. In a MERGE the DELETE branch goes before the UPDATE, because PostgreSQL runs only the
// first WHEN branch that applies to a row.
INSTANTIATE_TEST_SUITE_P(
    Table, DialectRewrite,
    ::testing::Values(
        // SQL Server
        RewriteCase{Dialect::SqlServer, "SELECT @@IDENTITY;", "SELECT kel_stand_identity();"},
        RewriteCase{Dialect::SqlServer, "select @@identity", "select kel_stand_identity()"},
        RewriteCase{Dialect::SqlServer,
                    "SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), SERVERPROPERTY('EngineEdition'), "
                    "CONVERT(CHAR(128), SERVERPROPERTY('Edition'));",
                    "SELECT CAST(SERVERPROPERTY('ProductVersion') AS CHAR(128)), SERVERPROPERTY('EngineEdition'), "
                    "CAST(SERVERPROPERTY('Edition') AS CHAR(128));"},
        RewriteCase{Dialect::SqlServer, "SELECT CONVERT(DATETIME, '2024/03/05', 111)",
                    "SELECT CAST('2024/03/05' AS DATETIME)"},
        RewriteCase{Dialect::SqlServer, "SELECT CONVERT(integer, CONVERT(varchar(10), x) + 'a')",
                    "SELECT CAST(CAST(x AS varchar(10)) + 'a' AS integer)"},
        RewriteCase{Dialect::SqlServer, "SELECT 'CONVERT(int, @@IDENTITY)' AS t -- @@IDENTITY\n",
                    "SELECT 'CONVERT(int, @@IDENTITY)' AS t -- @@IDENTITY\n"},
        RewriteCase{Dialect::SqlServer, "SELECT \"@@IDENTITY\", /* CONVERT(a, b) */ my_convert(a, b)",
                    "SELECT \"@@IDENTITY\", /* CONVERT(a, b) */ my_convert(a, b)"},
        RewriteCase{Dialect::SqlServer, "SELECT GETDATE(), IDENT_CURRENT('vq_wrk_sequence')",
                    "SELECT GETDATE(), IDENT_CURRENT('vq_wrk_sequence')"},
        RewriteCase{Dialect::SqlServer, "SELECT CONVERT(broken", "SELECT CONVERT(broken"},
        RewriteCase{Dialect::SqlServer,
                    "SELECT a.name FROM sysobjects b, syscolumns a WHERE b.id = OBJECT_ID(N'dbo.t') AND b.id = a.id",
                    "SELECT a.name FROM sysobjects b, syscolumns a WHERE b.id = (SELECT OBJECT_ID(N'dbo.t')) AND b.id "
                    "= a.id"},
        RewriteCase{Dialect::SqlServer, "SELECT object_id(ISNULL(@n, 'x')), OBJECT_ID(a, b), OBJECT_ID(",
                    "SELECT (SELECT OBJECT_ID(COALESCE(@n, 'x'))), OBJECT_ID(a, b), OBJECT_ID("},
        RewriteCase{Dialect::Oracle, "SELECT OBJECT_ID('t') FROM dual", "SELECT OBJECT_ID('t') FROM dual"},
        // SCOPE_IDENTITY() answers within the request of its INSERT only.
        RewriteCase{Dialect::SqlServer, "INSERT INTO t (a) VALUES (';');\nSELECT SCOPE_IDENTITY();",
                    "INSERT INTO t (a) VALUES (';');\nSELECT public.kel_stand_identity();"},
        RewriteCase{Dialect::SqlServer, "SELECT scope_identity ( );", "SELECT public.kel_stand_lone_scope_identity();"},
        RewriteCase{Dialect::SqlServer, "SELECT 'INSERT'; SELECT SCOPE_IDENTITY() -- INSERT",
                    "SELECT 'INSERT'; SELECT public.kel_stand_lone_scope_identity() -- INSERT"},
        // Date texts, to be read as the login reads them where a datetime is
        // wanted: never in a CONVERT with a style, nor N'', eight digits
        // alone or what is no whole date.
        RewriteCase{
            Dialect::SqlServer,
            "UPDATE t SET a = '2024-03-05 07:08:09.000', b = '2024-03-05T07:08:09.1234567', c = "
            "'5.3.2024', d = '20240305 07:08', e = N'2024-03-05', f = '20240305', g = '2024-03', h = "
            "'2024-3-5x', i = 'x2024-03-05', j = CONVERT(datetime, '2024/03/05', 111), k = CONVERT(datetime, "
            "'2024/03/05')",
            "UPDATE t SET a = ROW('2024-03-05 07:08:09.000')::public.kel_stand_date_text, b = "
            "ROW('2024-03-05T07:08:09.1234567')::public.kel_stand_date_text, c = "
            "ROW('5.3.2024')::public.kel_stand_date_text, d = ROW('20240305 07:08')::public.kel_stand_date_text, "
            "e = N'2024-03-05', f = '20240305', g = '2024-03', h = '2024-3-5x', i = 'x2024-03-05', j = "
            "CAST('2024/03/05' AS datetime), k = CAST(ROW('2024/03/05')::public.kel_stand_date_text AS "
            "datetime)"},
        RewriteCase{Dialect::SqlServer,
                    "SET XACT_ABORT ON;\nBEGIN TRANSACTION;\nINSERT INTO t (d) VALUES ('2024-03-05');\nCOMMIT "
                    "TRANSACTION;\nSET XACT_ABORT OFF;",
                    "INSERT INTO t (d) VALUES (ROW('2024-03-05')::public.kel_stand_date_text);\n"},
        RewriteCase{Dialect::SqlServer, "CREATE TABLE t (d datetime DEFAULT '2000-01-01')",
                    "CREATE TABLE t (d datetime DEFAULT '2000-01-01')"},
        RewriteCase{Dialect::Oracle, "UPDATE t SET a = '2024-03-05'", "UPDATE t SET a = '2024-03-05'"},
        RewriteCase{Dialect::Oracle, "SET IDENTITY_INSERT vq_obj_object ON", "SET IDENTITY_INSERT vq_obj_object ON"},
        RewriteCase{
            Dialect::SqlServer,
            "SELECT CONVERT(integer,DATEDIFF(mi,vq_active_date,GETDATE())/60), DATEDIFF( dd , a, b), DATEDIFF(x)",
            "SELECT CAST(kel_stand_datediff('mi',vq_active_date,GETDATE())/60 AS integer), "
            "kel_stand_datediff('dd', a, b), DATEDIFF(x)"},
        RewriteCase{Dialect::SqlServer, "LEN(CAST(a AS VARCHAR(MAX))), CAST(b AS nvarchar ( max )), VARCHAR(64)",
                    "LEN(CAST(a AS text)), CAST(b AS text), VARCHAR(64)"},
        RewriteCase{Dialect::SqlServer, "SELECT ISNULL(a.prec, 0), isnull (b, 1), x ISNULL",
                    "SELECT COALESCE(a.prec, 0), COALESCE (b, 1), x ISNULL"},
        RewriteCase{Dialect::SqlServer,
                    "Update vq_pro_line set pl_line = pl_line + char(10) where right(pl_line,1) <> CHAR( 13 )",
                    "Update vq_pro_line set pl_line = pl_line + chr(10) where right(pl_line,1) <> chr(13)"},
        RewriteCase{Dialect::SqlServer, "SELECT CAST(a AS char(10)), 'char(10)', char(x)",
                    "SELECT CAST(a AS char(10)), 'char(10)', char(x)"},
        RewriteCase{Dialect::SqlServer, "SELECT x.nextval, SYSDATE", "SELECT x.nextval, SYSDATE"},
        RewriteCase{Dialect::SqlServer,
                    "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = N'VQ_DIM_COL'",
                    "SELECT TABLE_NAME FROM public.kel_stand_information_schema_columns WHERE TABLE_NAME = "
                    "N'VQ_DIM_COL'"},
        RewriteCase{Dialect::SqlServer, "FROM information_schema.columns, INFORMATION_SCHEMA.TABLES, x.COLUMNS",
                    "FROM public.kel_stand_information_schema_columns, INFORMATION_SCHEMA.TABLES, x.COLUMNS"},
        RewriteCase{Dialect::Oracle, "FROM INFORMATION_SCHEMA.COLUMNS", "FROM INFORMATION_SCHEMA.COLUMNS"},
        // Oracle
        RewriteCase{Dialect::Oracle, "VALUES (vq_kel_api_audit_log_seq.nextval, 'a')",
                    "VALUES (nextval('vq_kel_api_audit_log_seq'), 'a')"},
        RewriteCase{Dialect::Oracle, "SELECT vq_obj_object_seq.CURRVAL FROM dual",
                    "SELECT currval('vq_obj_object_seq') FROM dual"},
        RewriteCase{Dialect::Oracle, "SELECT Scott.t_seq.NextVal FROM dual", "SELECT nextval('Scott.t_seq') FROM dual"},
        // One value per row: the same sequence named again reads the value drawn.
        RewriteCase{Dialect::Oracle, "VALUES (3, a_seq.nextval, A_SEQ.NEXTVAL, b_seq.nextval, 'a_seq.nextval')",
                    "VALUES (3, nextval('a_seq'), currval('A_SEQ'), nextval('b_seq'), 'a_seq.nextval')"},
        RewriteCase{Dialect::Oracle, "SET ph_updated = SYSDATE WHERE ph_obj_key = 5",
                    "SET ph_updated = LOCALTIMESTAMP(0) WHERE ph_obj_key = 5"},
        RewriteCase{Dialect::Oracle, "SELECT sysdate_col, 'x.nextval', SYSDATE2 FROM Scott.t",
                    "SELECT sysdate_col, 'x.nextval', SYSDATE2 FROM Scott.t"},
        RewriteCase{Dialect::Oracle, "SELECT @@IDENTITY", "SELECT @@IDENTITY"},
        RewriteCase{Dialect::Oracle,
                    "INSERT ALL\nINTO S.t (a, b)\nVALUES ('Y', -1)\nINTO S.t (a, b)\nVALUES ('x)', t_seq.nextval)\n"
                    "SELECT 1 FROM DUAL",
                    "INSERT INTO S.t (a, b) VALUES ('Y', -1), ('x)', nextval('t_seq'))"},
        RewriteCase{Dialect::Oracle, "insert all into t (a) values (1) select 1 from dual",
                    "INSERT INTO t (a) VALUES (1)"},
        // Rows into two tables, or without the closing select, stay as written.
        RewriteCase{Dialect::Oracle, "INSERT ALL INTO t (a) VALUES (1) INTO u (a) VALUES (2) SELECT 1 FROM DUAL",
                    "INSERT ALL INTO t (a) VALUES (1) INTO u (a) VALUES (2) SELECT 1 FROM DUAL"},
        RewriteCase{Dialect::Oracle, "INSERT ALL INTO t (a) VALUES (1)", "INSERT ALL INTO t (a) VALUES (1)"},
        RewriteCase{Dialect::Oracle,
                    "MERGE INTO Scott.t T USING ( SELECT k FROM Scott.u WHERE x = 1) S ON (T.k = S.k) "
                    "WHEN MATCHED THEN UPDATE set a = null DELETE WHERE 1=1 ",
                    "MERGE INTO Scott.t T USING ( SELECT k FROM Scott.u WHERE x = 1) S ON (T.k = S.k) "
                    "WHEN MATCHED AND (1=1) THEN DELETE WHEN MATCHED THEN UPDATE set a = null "},
        RewriteCase{Dialect::Oracle,
                    "MERGE INTO t USING u ON (t.k = u.k) WHEN MATCHED THEN UPDATE SET a = SYSDATE "
                    "DELETE WHERE (b = 'DELETE WHERE') WHEN NOT MATCHED THEN INSERT (k) VALUES (u.k)",
                    "MERGE INTO t USING u ON (t.k = u.k) WHEN MATCHED AND ((b = 'DELETE WHERE')) THEN DELETE "
                    "WHEN MATCHED THEN UPDATE SET a = LOCALTIMESTAMP(0) WHEN NOT MATCHED THEN INSERT (k) VALUES (u.k)"},
        RewriteCase{Dialect::Oracle, "MERGE INTO t USING u ON (t.k = u.k) WHEN MATCHED THEN UPDATE SET a = 1",
                    "MERGE INTO t USING u ON (t.k = u.k) WHEN MATCHED THEN UPDATE SET a = 1"},
        RewriteCase{Dialect::SqlServer,
                    "MERGE INTO dbo.t T USING ( SELECT k FROM dbo.u) AS S ON (T.k = S.k) WHEN MATCHED THEN DELETE ;",
                    "MERGE INTO dbo.t T USING ( SELECT k FROM dbo.u) AS S ON (T.k = S.k) WHEN MATCHED THEN DELETE ;"},
        // Teradata: the session number and the FORMAT phrase of a CAST; Db2
        // only what refusal tests might send.
        RewriteCase{Dialect::Teradata, "INSERT INTO DW.t VALUES (NULL, CURRENT_TIMESTAMP)",
                    "INSERT INTO DW.t VALUES (NULL, CURRENT_TIMESTAMP)"},
        RewriteCase{Dialect::Teradata,
                    "INSERT INTO DW.t (a, vs_session) VALUES (NULL, SESSION); SELECT MAX(a) FROM DW.t "
                    "WHERE vs_session = session",
                    "INSERT INTO DW.t (a, vs_session) VALUES (NULL, pg_backend_pid()); SELECT MAX(a) FROM DW.t "
                    "WHERE vs_session = pg_backend_pid()"},
        RewriteCase{Dialect::Teradata, "SELECT t.session, SESSION_USER, 'SESSION', session(1)",
                    "SELECT t.session, SESSION_USER, 'SESSION', session(1)"},
        // A CAST's text as its FORMAT layout reads it; a CAST of anything
        // but a literal keeps its layout, which PostgreSQL refuses.
        RewriteCase{Dialect::Teradata, "VALUES (CAST('2026-03-07' AS TIMESTAMP FORMAT 'Y4-MM-DD'), 'FORMAT')",
                    "VALUES (CAST('2026-03-07 00:00:00' AS TIMESTAMP(6)), 'FORMAT')"},
        RewriteCase{Dialect::Teradata,
                    "SELECT CAST(' Mar 07, 2026 ' AS DATE FORMAT 'MMMBDD,BY4'), CAST('066/26' AS date format "
                    "'DDD/YY'), cast('26-03-07 09:08:07.120' AS TIMESTAMP(3) FORMAT 'YY-MM-DDBHH:MI:SSDS(3)')",
                    "SELECT CAST('2026-03-07' AS DATE), CAST('1926-03-07' AS DATE), CAST('1926-03-07 09:08:07.120' "
                    "AS TIMESTAMP(3))"},
        RewriteCase{Dialect::Teradata, "SELECT CAST(CAST(a AS CHAR(10)) AS TIMESTAMP FORMAT 'Y4-MM-DD') FROM t",
                    "SELECT CAST(CAST(a AS CHAR(10)) AS TIMESTAMP FORMAT 'Y4-MM-DD') FROM t"},
        RewriteCase{Dialect::Teradata, "SELECT format, x FORMAT", "SELECT format, x FORMAT"},
        RewriteCase{Dialect::Teradata, "SET a = '2024-03-05 07:08:09.123456', b = '2024-03-05 07:08:09.1234567x'",
                    "SET a = '2024-03-05 07:08:09.123456', b = '2024-03-05 07:08:09.1234567x'"},
        RewriteCase{Dialect::SqlServer, "SET a = '2024-03-05 07:08:09.1234567'",
                    "SET a = ROW('2024-03-05 07:08:09.1234567')::public.kel_stand_date_text"},
        RewriteCase{Dialect::SqlServer, "SELECT SESSION", "SELECT SESSION"},
        RewriteCase{Dialect::Db2, "SET ph_updated = CURRENT TIMESTAMP, x = CURRENT  timestamp",
                    "SET ph_updated = CURRENT_TIMESTAMP, x = CURRENT_TIMESTAMP"},
        RewriteCase{Dialect::Db2, "SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1",
                    "SELECT kel_stand_identity() FROM SYSIBM.SYSDUMMY1"},
        RewriteCase{Dialect::Db2, "SELECT CURRENT TIMESTAMPS", "SELECT CURRENT TIMESTAMPS"},
        RewriteCase{Dialect::None, "SELECT @@IDENTITY, x.nextval", "SELECT @@IDENTITY, x.nextval"},
        // Definitions: SQL Server
        RewriteCase{Dialect::SqlServer,
                    "CREATE TABLE dbo.vq_x (\n  vx_key integer IDENTITY(1,1) NOT NULL,\n  vx_name varchar(64) NULL)",
                    "CREATE TABLE dbo.vq_x (\n  vx_key integer GENERATED ALWAYS AS IDENTITY (START WITH 1 "
                    "INCREMENT BY 1) NOT NULL,\n  vx_name varchar(64) NULL)"},
        RewriteCase{Dialect::SqlServer, "SELECT IDENTITY(int, 1, 1) AS k, 'IDENTITY(1,1)'",
                    "SELECT IDENTITY(int, 1, 1) AS k, 'IDENTITY(1,1)'"},
        RewriteCase{Dialect::SqlServer, "ALTER TABLE vq_x\nADD vx_a varchar(64),\nvx_b decimal(10, 2)",
                    "ALTER TABLE vq_x\nADD vx_a varchar(64),\nADD vx_b decimal(10, 2)"},
        RewriteCase{Dialect::SqlServer, "ALTER TABLE vq_x\nADD vx_a integer", "ALTER TABLE vq_x\nADD vx_a integer"},
        RewriteCase{Dialect::SqlServer, "ALTER TABLE vq_x\nDROP COLUMN vx_a,\nvx_b;",
                    "ALTER TABLE vq_x\nDROP COLUMN vx_a,\nDROP COLUMN vx_b;"},
        RewriteCase{Dialect::SqlServer,
                    "ALTER TABLE vq_x ALTER COLUMN vx_a varchar(128)\nALTER TABLE vq_x ALTER COLUMN vx_b integer NOT "
                    "NULL",
                    "ALTER TABLE vq_x ALTER COLUMN vx_a TYPE varchar(128), ALTER COLUMN vx_a DROP NOT NULL;\n"
                    "ALTER TABLE vq_x ALTER COLUMN vx_b TYPE integer, ALTER COLUMN vx_b SET NOT NULL"},
        RewriteCase{Dialect::SqlServer, "ALTER TABLE vq_x ALTER COLUMN vx_a decimal(12, 4) NULL;",
                    "ALTER TABLE vq_x ALTER COLUMN vx_a TYPE decimal(12, 4), ALTER COLUMN vx_a DROP NOT NULL;"},
        RewriteCase{Dialect::SqlServer, "DROP INDEX vq_obj_object.vq_obj_object_idx1", "DROP INDEX vq_obj_object_idx1"},
        RewriteCase{Dialect::SqlServer, "DROP INDEX dbo.vq_obj_object.vq_obj_object_idx1;",
                    "DROP INDEX dbo.vq_obj_object_idx1;"},
        RewriteCase{Dialect::SqlServer, "DROP INDEX vq_x_idx1", "DROP INDEX vq_x_idx1"},
        RewriteCase{Dialect::SqlServer, "ALTER INDEX vq_x_pk ON dbo.vq_x REBUILD",
                    "CALL public.kel_stand_rebuild_index('dbo.vq_x', 'vq_x_pk')"},
        RewriteCase{Dialect::SqlServer, "alter index VQ_X_PK on vq_x rebuild;",
                    "CALL public.kel_stand_rebuild_index('vq_x', 'VQ_X_PK');"},
        RewriteCase{Dialect::SqlServer, "ALTER INDEX vq_x_pk ON dbo.vq_x REBUILD WITH (ONLINE = ON)",
                    "ALTER INDEX vq_x_pk ON dbo.vq_x REBUILD WITH (ONLINE = ON)"},
        // Definitions: Oracle (type names only in table definitions)
        RewriteCase{Dialect::Oracle,
                    "CREATE TABLE vq_x (\n  vx_key INTEGER NOT NULL,\n  vx_name VARCHAR2(64),\n  vx_b VARCHAR2(8 "
                    "BYTE),\n  vx_amount NUMBER(10,2),\n  vx_n NUMBER,\n  vx_when DATE DEFAULT SYSDATE,\n  vx_text "
                    "CLOB\n) TABLESPACE USERS",
                    "CREATE TABLE vq_x (\n  vx_key INTEGER NOT NULL,\n  vx_name varchar(64),\n  vx_b varchar(8),\n  "
                    "vx_amount numeric(10,2),\n  vx_n numeric,\n  vx_when timestamp(0) DEFAULT LOCALTIMESTAMP(0),\n  "
                    "vx_text text\n) TABLESPACE USERS"},
        RewriteCase{Dialect::Oracle, "SELECT CAST(a AS DATE), 'VARCHAR2(1)' FROM vq_x WHERE number = 1",
                    "SELECT CAST(a AS DATE), 'VARCHAR2(1)' FROM vq_x WHERE number = 1"},
        RewriteCase{Dialect::Oracle, "ALTER TABLE vq_x\nADD (\nvx_a VARCHAR2(64),\nvx_b DATE\n)",
                    "ALTER TABLE vq_x\nADD vx_a varchar(64),\nADD vx_b timestamp(0)"},
        RewriteCase{Dialect::Oracle,
                    "ALTER TABLE vq_x\nMODIFY (\nvx_a VARCHAR2(128),\nvx_b NUMBER NOT NULL,\nvx_c "
                    "INTEGER NULL\n)",
                    "ALTER TABLE vq_x\nALTER COLUMN vx_a TYPE varchar(128),\nALTER COLUMN vx_b TYPE numeric, ALTER "
                    "COLUMN vx_b SET NOT NULL,\nALTER COLUMN vx_c TYPE INTEGER, ALTER COLUMN vx_c DROP NOT NULL"},
        RewriteCase{Dialect::Oracle, "ALTER TABLE vq_x\nDROP (\nvx_a,\nvx_b\n)",
                    "ALTER TABLE vq_x\nDROP vx_a,\nDROP vx_b"},
        RewriteCase{Dialect::Oracle, "ALTER TABLE vq_x RENAME COLUMN a TO b", "ALTER TABLE vq_x RENAME COLUMN a TO b"},
        RewriteCase{Dialect::Oracle, "CREATE SEQUENCE vq_x_seq START WITH 1 INCREMENT BY 1 NOCACHE\n",
                    "CREATE SEQUENCE vq_x_seq START WITH 1 INCREMENT BY 1 \n"},
        RewriteCase{Dialect::Oracle, "SELECT nocache FROM vq_x", "SELECT nocache FROM vq_x"},
        // Definitions: Oracle, a target table's physical attributes
        RewriteCase{Dialect::Oracle,
                    "CREATE TABLE kel_user.load_x (\n  a integer\n) \n PCTFREE 10 \nTABLESPACE users \nSTORAGE ( "
                    "INITIAL 64K  NEXT 64K  PCTINCREASE 0  BUFFER_POOL KEEP ) \n",
                    "CREATE TABLE kel_user.load_x (\n  a integer\n) WITH (fillfactor = 90) TABLESPACE users"},
        RewriteCase{Dialect::Oracle, "CREATE TABLE t (a integer) \n PCTFREE 0 \nSTORAGE ( PCTINCREASE 0 );",
                    "CREATE TABLE t (a integer) WITH (fillfactor = 100);"},
        RewriteCase{Dialect::Oracle, "CREATE TABLE t (a integer) PCTFREE 95", "CREATE TABLE t (a integer) PCTFREE 95"},
        RewriteCase{Dialect::Oracle, "CREATE TABLE t (a integer) PCTFREE 10 NOLOGGING",
                    "CREATE TABLE t (a integer) PCTFREE 10 NOLOGGING"},
        RewriteCase{Dialect::Oracle, "DROP TABLE kel_user.load_x PURGE;", "DROP TABLE kel_user.load_x;"},
        RewriteCase{Dialect::Oracle, "DROP TABLE purge", "DROP TABLE purge"},
        RewriteCase{Dialect::Oracle, "ALTER INDEX kel_user.VQ_X_PK REBUILD", "REINDEX INDEX kel_user.VQ_X_PK"},
        RewriteCase{Dialect::Oracle, "ALTER INDEX VQ_X_PK REBUILD TABLESPACE USERS",
                    "ALTER INDEX VQ_X_PK REBUILD TABLESPACE USERS"},
        // Definitions: Teradata
        RewriteCase{Dialect::Teradata,
                    "CREATE MULTISET TABLE kelrepo.vq_x ,NO FALLBACK ,\n     NO BEFORE JOURNAL,\n     CHECKSUM = "
                    "DEFAULT,\n     DEFAULT MERGEBLOCKRATIO\n     (\n      vx_key INTEGER NOT NULL,\n      vx_name "
                    "VARCHAR(64))\nUNIQUE PRIMARY INDEX vq_x_pk ( vx_key );",
                    "CREATE TABLE kelrepo.vq_x (\n      vx_key INTEGER NOT NULL,\n      vx_name VARCHAR(64));\n"
                    "CREATE UNIQUE INDEX vq_x_pi ON kelrepo.vq_x ( vx_key );"},
        RewriteCase{Dialect::Teradata, "CREATE SET TABLE kelrepo.vq_y (a INTEGER, b INTEGER) PRIMARY INDEX (a, b)",
                    "CREATE TABLE kelrepo.vq_y (a INTEGER, b INTEGER);\nCREATE INDEX vq_y_pi ON kelrepo.vq_y (a, b)"},
        RewriteCase{Dialect::Teradata, "CREATE TABLE kelrepo.vq_z (a INTEGER)",
                    "CREATE TABLE kelrepo.vq_z (a INTEGER)"},
        RewriteCase{Dialect::Teradata, "REPLACE PROCEDURE p ()\nBEGIN\n  DELETE FROM t;\n  DROP TABLE u;\nEND;",
                    "REPLACE PROCEDURE p ()\nBEGIN\n  DELETE FROM t;\n  DROP TABLE u;\nEND;"},
        RewriteCase{Dialect::Teradata,
                    "CREATE MULTISET TABLE dw.load_x  \n, NO FALLBACK  \n, FREESPACE = 0 PERCENT (\n  a integer) "
                    "\nNO PRIMARY INDEX \n",
                    "CREATE TABLE dw.load_x (\n  a integer)"},
        RewriteCase{Dialect::Teradata, "CREATE TABLE dw.t (a INTEGER, b INTEGER) NO PRIMARY INDEX, INDEX t_b (b);",
                    "CREATE TABLE dw.t (a INTEGER, b INTEGER);\nCREATE INDEX ON dw.t (b);"},
        RewriteCase{
            Dialect::Teradata,
            "CREATE TABLE kelrepo.vq_z (Z_Key INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1), b "
            "INTEGER)",
            "CREATE TABLE kelrepo.vq_z (Z_Key INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1), b "
            "INTEGER);\nCREATE TRIGGER vq_z_identity BEFORE INSERT ON kelrepo.vq_z FOR EACH ROW WHEN (NEW.z_key IS "
            "NULL) EXECUTE FUNCTION public.kel_stand_fill_identity('z_key', 'kelrepo.vq_z_z_key_seq')"},
        RewriteCase{Dialect::Teradata, "RENAME TABLE kelrepo.vq_x_tmp TO kelrepo.vq_x",
                    "ALTER TABLE kelrepo.vq_x_tmp RENAME TO vq_x;\nALTER INDEX IF EXISTS kelrepo.vq_x_tmp_pi RENAME TO "
                    "vq_x_pi"},
        RewriteCase{Dialect::Teradata,
                    "REPLACE VIEW kelrepo.vq_pro_header\n(a,\nb)\nAS LOCK ROW FOR ACCESS\nSELECT a,\nb\nFROM "
                    "kelrepo.vq_zt_pro_header",
                    "CREATE OR REPLACE VIEW kelrepo.vq_pro_header\n(a,\nb)\nAS SELECT a,\nb\nFROM "
                    "kelrepo.vq_zt_pro_header"},
        RewriteCase{
            Dialect::Teradata,
            "CREATE MULTISET TABLE kelrepo.vq_w\n(\n    a VARCHAR(64) CHARACTER SET UNICODE NOT NULL,\n    b "
            "CLOB CHARACTER SET UNICODE\n)\nPRIMARY INDEX (a),\nINDEX vq_w_idx1 (b),\nUNIQUE INDEX vq_w_idx2 "
            "(a, b)",
            "CREATE TABLE kelrepo.vq_w (\n    a VARCHAR(64)  NOT NULL,\n    b text \n);\nCREATE INDEX vq_w_pi "
            "ON kelrepo.vq_w (a);\nCREATE INDEX ON kelrepo.vq_w (b);\nCREATE UNIQUE INDEX ON kelrepo.vq_w (a, b)"},
        RewriteCase{Dialect::Teradata,
                    "CREATE MULTISET TABLE dw.t  \n, NO FALLBACK (\n  q decimal(5,0) FORMAT 'ZZ9', d TIMESTAMP(0) "
                    "FORMAT 'YYYY-MM-DD') \nNO PRIMARY INDEX \n",
                    "CREATE TABLE dw.t (\n  q decimal(5,0) , d TIMESTAMP(0) )"},
        RewriteCase{Dialect::Teradata, "SELECT a FROM t WHERE b = 'CHARACTER SET UNICODE' AND c = clob",
                    "SELECT a FROM t WHERE b = 'CHARACTER SET UNICODE' AND c = clob"},
        RewriteCase{Dialect::Teradata, "CREATE VIEW kelrepo.vq_v AS\nLOCKING ROW FOR ACCESS\nSELECT a FROM t",
                    "CREATE VIEW kelrepo.vq_v AS\nSELECT a FROM t"},
        RewriteCase{Dialect::Teradata, "SELECT lock, 'LOCK ROW FOR ACCESS' FROM t",
                    "SELECT lock, 'LOCK ROW FOR ACCESS' FROM t"},
        // A table lock before a statement: PostgreSQL's lock of the same mode first.
        RewriteCase{Dialect::Teradata,
                    "LOCKING TABLE kelrepo.vq_deploy_lock FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM "
                    "kelrepo.vq_deploy_lock;",
                    "LOCK TABLE kelrepo.vq_deploy_lock IN EXCLUSIVE MODE NOWAIT;\nSELECT COUNT(*) FROM "
                    "kelrepo.vq_deploy_lock;"},
        RewriteCase{Dialect::Teradata, "lock table t for exclusive SELECT SESSION",
                    "LOCK TABLE t IN EXCLUSIVE MODE;\nSELECT pg_backend_pid()"},
        // An access lock, which only an exclusive one waits for: PostgreSQL's
        // row share lock, before a request of row writes too.
        RewriteCase{Dialect::Teradata,
                    "LOCKING TABLE kelrepo.vq_deploy_writers FOR ACCESS\nINSERT INTO t (a) VALUES (1);\nDELETE FROM t "
                    "WHERE b = SESSION",
                    "LOCK TABLE kelrepo.vq_deploy_writers IN ROW SHARE MODE;\nINSERT INTO t (a) VALUES (1);\nDELETE "
                    "FROM t WHERE b = pg_backend_pid();\n"},
        // A write lock stops the other writers and lets plain readers go on.
        RewriteCase{Dialect::Teradata,
                    "LOCKING TABLE kelrepo.vq_obj_object FOR WRITE\nSELECT COUNT(*) FROM kelrepo.vq_obj_object WHERE "
                    "1 = 0;",
                    "LOCK TABLE kelrepo.vq_obj_object IN EXCLUSIVE MODE;\nSELECT COUNT(*) FROM kelrepo.vq_obj_object "
                    "WHERE 1 = 0;"},
        RewriteCase{Dialect::Teradata, "LOCKING TABLE t FOR READ SELECT 1", "LOCKING TABLE t FOR READ SELECT 1"},
        RewriteCase{Dialect::Teradata, "LOCKING TABLE t FOR EXCLUSIVE NOWAIT", "LOCKING TABLE t FOR EXCLUSIVE NOWAIT"},
        RewriteCase{Dialect::SqlServer, "REPLACE VIEW v AS SELECT 1", "REPLACE VIEW v AS SELECT 1"},
        // The first piece of a long text made a large object.
        RewriteCase{Dialect::Teradata, "UPDATE t SET c = CAST('a' AS CLOB CHARACTER SET UNICODE) || 'b' WHERE k = 1",
                    "UPDATE t SET c = CAST('a' AS text) || 'b' WHERE k = 1"},
        RewriteCase{Dialect::Teradata, "SELECT cast('a' as clob), 'AS CLOB' FROM t",
                    "SELECT cast('a' as text), 'AS CLOB' FROM t"},
        // A request of several row writes in each form (one text, which
        // PostgreSQL runs in one implicit transaction), each write rewritten
        // on its own; anything else in such a shape is no request.
        RewriteCase{Dialect::Oracle,
                    "BEGIN\nINSERT INTO t (a, b) VALUES (s.nextval, 'x;y');\nUPDATE u SET c = s.currval;\nEND;",
                    "INSERT INTO t (a, b) VALUES (nextval('s'), 'x;y');\nUPDATE u SET c = currval('s');\n"},
        RewriteCase{Dialect::Oracle,
                    "BEGIN\nLOCK TABLE kel_user.vq_deploy_writers IN ROW SHARE MODE;\nINSERT INTO t (a) VALUES "
                    "(s.nextval);\nEND;",
                    "LOCK TABLE kel_user.vq_deploy_writers IN ROW SHARE MODE;\nINSERT INTO t (a) VALUES "
                    "(nextval('s'));\n"},
        RewriteCase{Dialect::Oracle, "BEGIN kel_step(1); END;", "BEGIN kel_step(1); END;"},
        RewriteCase{Dialect::SqlServer,
                    "SET XACT_ABORT ON;\nBEGIN TRANSACTION;\nINSERT INTO t (a) VALUES (ISNULL(1, 2));\nDELETE FROM u;\n"
                    "COMMIT TRANSACTION;\nSET XACT_ABORT OFF;",
                    "INSERT INTO t (a) VALUES (COALESCE(1, 2));\nDELETE FROM u;\n"},
        RewriteCase{Dialect::SqlServer, "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;\nSET XACT_ABORT OFF;",
                    "DO $$BEGIN END$$"},
        RewriteCase{Dialect::Teradata, "INSERT INTO t (a) VALUES (1);\nDELETE FROM t WHERE b = SESSION",
                    "INSERT INTO t (a) VALUES (1);\nDELETE FROM t WHERE b = pg_backend_pid();\n"},
        RewriteCase{Dialect::Db2, "BEGIN ATOMIC\nINSERT INTO t (a) VALUES (CURRENT TIMESTAMP);\nDELETE FROM u;\nEND",
                    "INSERT INTO t (a) VALUES (CURRENT_TIMESTAMP);\nDELETE FROM u;\n"},
        // Oracle: an empty text is NULL wherever it stands, written N'' too;
        // a literal that holds a quote or a blank is no empty text.
        RewriteCase{Dialect::Oracle,
                    "SELECT k FROM t WHERE UPPER(n) = UPPER('') AND i = N'' AND q = '''' AND b = ' ' OR c=''",
                    "SELECT k FROM t WHERE UPPER(n) = UPPER(NULL) AND i = NULL AND q = '''' AND b = ' ' OR c=NULL"},
        RewriteCase{Dialect::Oracle, "INSERT INTO t (a, b) VALUES ('',''); -- ''\nUPDATE t SET a = 'x'||''",
                    "INSERT INTO t (a, b) VALUES (NULL,NULL); -- ''\nUPDATE t SET a = 'x'||NULL"},
        RewriteCase{Dialect::Oracle, "BEGIN\nINSERT INTO t (a) VALUES (s.nextval||'');\nEND;",
                    "INSERT INTO t (a) VALUES (nextval('s')||NULL);\n"},
        RewriteCase{Dialect::Oracle, "SELECT \"''\", ''a FROM dual", "SELECT \"''\", NULL a FROM dual"},
        RewriteCase{Dialect::SqlServer, "SELECT '' FROM t WHERE a = N''", "SELECT '' FROM t WHERE a = N''"},
        // An unterminated literal leaves the rest of the text alone.
        RewriteCase{Dialect::SqlServer, "SELECT 'abc @@IDENTITY", "SELECT 'abc @@IDENTITY"},
        RewriteCase{Dialect::SqlServer, "SELECT 'it''s', @@IDENTITY", "SELECT 'it''s', kel_stand_identity()"}));

// One statement that must be refused. The row holds the code but neither the SQLSTATE nor the
// message, so a change to a message's wording does not touch this table; the tests of
// WithIdentityInsert further down compare two refusals in full.
struct RefusalCase {
    // The dialect decides the code as well as the rule: a table without a column is 102 for
    // SqlServer, 904 for Oracle, 3707 for Teradata and -104 for Db2.
    Dialect dialect;
    // Several texts sit close to ones the rewrite table accepts, so the two tables mark a border
    // together. FREESPACE = 76 PERCENT is refused here and 0 PERCENT passes there; NO FALLBACK
    // needs the comma before it; NO PRIMARY INDEX is refused for a SET table and passes for a
    // MULTISET one.
    const char* in;
    // Signed, because a Db2 code can be negative: std::to_string(-104) puts the minus sign into
    // the expected call.
    int native;  // of the refusal the statement becomes
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// its type, and this type needs an overload of its own beside the one for RewriteCase. Without it
// the struct would be shown as raw bytes, pointer values included. substr takes a text shorter
// than 48 characters whole.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << std::string(c.in).substr(0, 48);
}

// A fixture apart from DialectRewrite, because a parameterised suite has a single parameter type,
// and these rows carry a code where the others carry a text.
class DialectRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A statement the product refuses becomes one that fails with its code.
TEST_P(DialectRefusal, FailsWithTheProductsCode)
{
    // Ends with the comma and the opening quote of the next argument, so the code has to match to
    // its last digit: an expected 370 could not pass on a result of 3706. For the first row the
    // start is SELECT public.kel_stand_refuse(102, followed by a blank and a quote.
    const std::string refusal = "SELECT public.kel_stand_refuse(" + std::to_string(GetParam().native) + ", '";
    // Compares only as much of the result as the expected start is long; a shorter result is taken
    // whole and simply differs. Since the refusal has to stand at the very beginning, it must
    // replace the whole request: for an INSERT followed by a CREATE TABLE, a result that still
    // began with the INSERT would fail.
    EXPECT_EQ(RewriteForDialect(GetParam().dialect, GetParam().in).substr(0, refusal.size()), refusal);
}

// The codes of a CAST with a layout tell apart why it fails. 6760 goes with a text that does not
// fit: '2026-3-7' has one digit where MM wants two, and 'extra' is left over. 2665 goes with one
// that fits but names no day: 2025 has no February 29, and no year has a day 367. 3530 goes with
// the layout itself, such as one with a Q in it, or HH:MI for a DATE. The last row has seven
// fraction digits; six pass in the rewrite table, and so do seven with an x behind them.
INSTANTIATE_TEST_SUITE_P(
    Table, DialectRefusal,
    ::testing::Values(
        // A table without a column, in every form.
        RefusalCase{Dialect::SqlServer, "CREATE TABLE dbo.t (\n) \nON ts \n", 102},
        RefusalCase{Dialect::Oracle, "create table t ( /* none */ ) PCTFREE 10", 904},
        RefusalCase{Dialect::Teradata, "CREATE SET TABLE t  \n, NO FALLBACK (\n) \nPRIMARY INDEX (a)", 3707},
        RefusalCase{Dialect::Db2, "CREATE TABLE t ()", -104},
        // Teradata: a SET table without a primary index, an option or a
        // character set it does not know.
        RefusalCase{Dialect::Teradata, "CREATE SET TABLE t (a integer) NO PRIMARY INDEX, INDEX t_a (a)", 3706},
        RefusalCase{Dialect::Teradata, "CREATE TABLE t NO FALLBACK (a integer)", 3706},
        RefusalCase{Dialect::Teradata, "CREATE TABLE t, FREESPACE = 76 PERCENT (a integer)", 3706},
        RefusalCase{Dialect::Teradata, "CREATE TABLE t, DATABLOCKSIZE = 64K (a integer)", 3706},
        RefusalCase{Dialect::Teradata, "CREATE TABLE t, NO FALLBACK, FAST (a integer)", 3706},
        RefusalCase{Dialect::Teradata, "CREATE TABLE t (a CHAR(1) CHARACTER SET UTF8)", 3706},
        // Teradata: a definition in a request of several statements.
        RefusalCase{Dialect::Teradata, "INSERT INTO t VALUES (1);\nCREATE TABLE u (a integer);", 3576},
        RefusalCase{Dialect::Teradata, "DELETE FROM t; COMMENT ON TABLE t IS 'x'", 3576},
        // Teradata: a text its layout does not read, a layout it does not
        // know, a time finer than a TIMESTAMP.
        RefusalCase{Dialect::Teradata, "VALUES (CAST('2026-3-7' AS TIMESTAMP FORMAT 'Y4-MM-DD'))", 6760},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('2026-03-07 extra' AS TIMESTAMP FORMAT 'Y4-MM-DD'))", 6760},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('2025-02-29' AS DATE FORMAT 'Y4-MM-DD'))", 2665},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('2026-367' AS DATE FORMAT 'Y4-DDD'))", 2665},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('24:00' AS TIMESTAMP FORMAT 'HH:MI'))", 6760},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('2026-03-07' AS TIMESTAMP FORMAT 'Y4-MM-DDQ'))", 3530},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('09:08' AS DATE FORMAT 'HH:MI'))", 3530},
        RefusalCase{Dialect::Teradata, "VALUES (CAST('07.120' AS TIMESTAMP FORMAT 'SSDS(3)'))", 3530},
        RefusalCase{Dialect::Teradata, "INSERT INTO t VALUES (1);\nUPDATE t SET b = '2024-03-05 07:08:09.1234567'",
                    6760}));

// A Teradata character literal holds at most 31,000 characters, however
// many bytes they take; a doubled quote is one. Longer texts go in pieces.
TEST(DialectRefusal, TeradataCountsTheCharactersOfALiteral)
{
    // Builds a literal, quotes included, from `characters` repeats of one character. That
    // character is passed as a string and not as a char because it may take several bytes: 31,000
    // repeats of a three-byte one put 93,000 bytes between the quotes.
    const auto literal = [](std::size_t characters, const std::string& character) {
        std::string text = "'";
        for (std::size_t i = 0; i < characters; ++i)
            text += character;
        // Nothing is escaped on the way, so `character` must not be a quote itself. The cases that
        // want a doubled quote put it in afterwards with insert(1, ...), right behind the opening
        // quote.
        return text + "'";
    };
    // Stops after the comma and the blank, which is enough to hold the whole number. What follows,
    // the SQLSTATE and the message, is not compared in this test.
    const std::string refusal = "SELECT public.kel_stand_refuse(3738, ";
    // Holds std::string and not pointers as the table cases do, because these texts are put
    // together at run time and something has to own them.
    struct Case {
        std::string sql;
        // Speaks of the whole text: one literal over the limit is enough to refuse the statement,
        // wherever it stands, be it a SET value, a VALUES list or a column's DEFAULT.
        bool refused;
    };
    // The rows come in pairs around the limit. 31,000 three-byte characters pass although they
    // take 93,000 bytes, so a count of bytes would fail that row. With a doubled quote put in,
    // 30,999 + 1 = 31,000 passes and 31,000 + 1 = 31,001 does not; counting both quotes would
    // refuse the first of these as well. The joined pieces make 31,000 + 31,000 + 9,000 = 71,000
    // characters and pass, since the limit holds for a literal and not for the value built from
    // several. The LOCKING row shows that a lock modifier does not hide the literal behind it.
    const Case cases[] = {
        {"UPDATE t SET c = " + literal(31000, "x"), false},
        {"UPDATE t SET c = " + literal(31001, "x"), true},
        {"INSERT INTO t (c) VALUES (" + literal(31000, "\xE2\x82\xAC") + ")", false},
        {"INSERT INTO t (c) VALUES (" + literal(31001, "\xC3\xA9") + ")", true},
        {"SELECT " + literal(30999, "x").insert(1, "''") + " FROM t", false},
        {"SELECT " + literal(31000, "x").insert(1, "''") + " FROM t", true},
        // Pieces of 31,000 join to any length; names and comments are no
        // literals; a definition's literal is held to the same limit.
        {"UPDATE t SET c = CAST(" + literal(31000, "x") + " AS CLOB CHARACTER SET UNICODE) || " + literal(31000, "x") +
             " || " + literal(9000, "x"),
         false},
        {"SELECT 1 AS \"" + std::string(40000, 'x') + "\" FROM t -- " + literal(40000, "x"), false},
        {"CREATE TABLE t (c VARCHAR(10) DEFAULT " + literal(31001, "x") + ")", true},
        {"LOCKING TABLE d.w FOR ACCESS\nUPDATE t SET c = " + literal(31001, "x"), true},
    };
    for (const Case& c : cases) {
        // Names the case in a failure. The text is cut to 60 characters because most of these are
        // over 30,000 long and would drown the message; the start tells the kind of statement,
        // though not the two sides of a pair.
        SCOPED_TRACE(c.sql.substr(0, 60));
        // Kept in a variable because it is needed twice: for the check, and for its first 80
        // characters in the failure message.
        const std::string out = RewriteForDialect(Dialect::Teradata, c.sql);
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the refusal and does not search through tens of thousands of characters. Comparing
        // it with `refused` checks both directions: a long literal must be refused and a permitted
        // one must not be.
        EXPECT_EQ(out.rfind(refusal, 0) == 0, c.refused) << out.substr(0, 80);
        // The other forms have limits of their own, or none.
        if (c.sql.rfind("LOCKING", 0) != 0) {
            // The result is 0 only when the text begins with Teradata's refusal; any other text
            // gives npos. So this says that the SQL Server form does not apply the 3738 limit, and
            // nothing about what it makes of the text. The LOCKING case is left out, being a form
            // of Teradata's own.
            EXPECT_NE(RewriteForDialect(Dialect::SqlServer, c.sql).rfind(refusal, 0), 0u);
        }
    }
}

// What a SQL Server session's SET IDENTITY_INSERT lets through: the inserts
// into its table, each statement of a request on its own, take their keys;
// one without the identity column, or without a column list, fails as SQL
// Server fails it.
TEST(SqlServerIdentityInsert, OnlyItsTablesInsertsNamingTheIdentityTakeTheirKeys)
{
    using Orvalin::Stand::ParseIdentityInsert;
    using Orvalin::Stand::WithIdentityInsert;
    // One input for all that is tolerated around a switch: a blank in front, lower case, brackets
    // and a terminator. Trimming and taking the semicolon off leave the four words set,
    // identity_insert, [dbo].[vq_fact_col] and on.
    const auto change = ParseIdentityInsert(" set identity_insert [dbo].[vq_fact_col] on;");
    // ASSERT and not EXPECT, because the next lines read through the optional: going on with an
    // empty one would be undefined behaviour and not a failed check.
    ASSERT_TRUE(change.has_value());
    // The schema stays in the name and only the brackets go. Leaving the schema out is SameTable's
    // part, when an insert's table is compared with this one.
    EXPECT_EQ(change->table, "dbo.vq_fact_col");
    // The last word was written in lower case. The parser takes ON or OFF in any case and stores
    // whether it was ON, so OFF would give a switch with `on` false and not an empty result.
    EXPECT_TRUE(change->on);
    // Nine words when split at blanks, and the fourth is "ON;" with its semicolon, since only a
    // terminator at the very end is taken off. The request is therefore no switch, and its INSERT
    // is not lost behind one.
    EXPECT_FALSE(ParseIdentityInsert("SET IDENTITY_INSERT vq_fact_col ON; INSERT INTO t VALUES (1)").has_value());
    // Has the right four words, but the quote in the third is neither a word character nor a dot,
    // so the name check turns it down.
    EXPECT_FALSE(ParseIdentityInsert("SET IDENTITY_INSERT 'x' ON").has_value());

    // The table is given with its schema and the column in lower case, while the cases below write
    // both in other ways, so a match has to come from the comparison rules and not from equal
    // text. `everyTable` is not named and keeps its default, false.
    const Orvalin::Stand::IdentityInsertOn on{"dbo.vq_fact_col", "fc_col_key"};
    struct Case {
        // May be a whole request of several statements; the rewrite cuts it at its top-level
        // semicolons and looks at each INSERT INTO on its own.
        const char* in;
        // For a refused insert this is the full query, SQLSTATE and message included. The message
        // is itself a SQL literal, which is why the quotes around the table's name are doubled in
        // it.
        const char* out;
    };
    // In the first case FC_COL_KEY matches fc_col_key in another letter case, and the clause lands
    // right behind the closing parenthesis. In the second, [fc_col_key] matches without its
    // brackets, the line end before SELECT stays after the clause, and the insert into vq_fact_tab
    // is left alone. The third has a column list without the identity column, hence 545. In the
    // fourth the word after the table is VALUES and not a parenthesised list, hence 8101. Both
    // messages name vq_fact_col without dbo, the last part of on.table. The fifth inserts into
    // another table.
    const Case cases[] = {
        {"INSERT INTO vq_fact_col (fc_obj_key, FC_COL_KEY) VALUES (1, 2)",
         "INSERT INTO vq_fact_col (fc_obj_key, FC_COL_KEY) OVERRIDING SYSTEM VALUE VALUES (1, 2)"},
        {"SET XACT_ABORT ON;\nBEGIN TRANSACTION;\ninsert into dbo.vq_fact_col ([fc_col_key])\nSELECT 1;\n"
         "INSERT INTO vq_fact_tab (ft_obj_key) VALUES (1);\nCOMMIT TRANSACTION;\nSET XACT_ABORT OFF;",
         "SET XACT_ABORT ON;\nBEGIN TRANSACTION;\ninsert into dbo.vq_fact_col ([fc_col_key]) OVERRIDING SYSTEM VALUE\n"
         "SELECT 1;\nINSERT INTO vq_fact_tab (ft_obj_key) VALUES (1);\nCOMMIT TRANSACTION;\nSET XACT_ABORT OFF;"},
        {"INSERT INTO vq_fact_col (fc_obj_key) VALUES (1)",
         "SELECT public.kel_stand_refuse(545, '23000', 'Explicit value must be specified for identity column in "
         "table ''vq_fact_col'' either when IDENTITY_INSERT is set to ON or when a replication user is inserting "
         "into a NOT FOR REPLICATION identity column.')"},
        {"INSERT INTO vq_fact_col VALUES (1, 2)",
         "SELECT public.kel_stand_refuse(8101, '42000', 'An explicit value for the identity column in table "
         "''vq_fact_col'' can only be specified when a column list is used and IDENTITY_INSERT is ON.')"},
        {"INSERT INTO vq_view_col (vc_col_key) VALUES (1)", "INSERT INTO vq_view_col (vc_col_key) VALUES (1)"},
    };
    // WithIdentityInsert keeps nothing between calls, so all cases share one `on` and their order
    // does not matter. The input is added to a failure because the index of the case would not be
    // shown.
    for (const Case& c : cases)
        EXPECT_EQ(WithIdentityInsert(c.in, on), c.out) << c.in;
    // A default IdentityInsertOn has an empty table and `everyTable` false, which is a session
    // that has the switch on for no table. The text comes back as it was, even though it names an
    // identity column.
    EXPECT_EQ(WithIdentityInsert(cases[0].in, {}), cases[0].in);

    // A test's own session writes the keys it gives into every table, and
    // its login reads date texts year first.
    EXPECT_EQ(Orvalin::Stand::RewriteForTestsSession(Dialect::SqlServer,
                                                     "UPDATE t SET a = '2024-03-05', b = "
                                                     "SCOPE_IDENTITY()"),
              "UPDATE t SET a = '2024-03-05', b = public.kel_stand_lone_scope_identity()");
    // The mark is compared after trimming and after taking one terminator off, in any letter case.
    // The blanks between its words have to be as in TestsSessionMark, since the rest is compared
    // as one text.
    EXPECT_TRUE(Orvalin::Stand::IsTestsSessionMark(" set KEL_STAND.tests_session = ON;"));
    // The value is part of the mark: the same setting turned off is not recognised, so a check for
    // the setting's name alone would fail here.
    EXPECT_FALSE(Orvalin::Stand::IsTestsSessionMark("SET kel_stand.tests_session = off"));
    // With `everyTable` set, the empty table and column are not looked at for an insert that has a
    // column list: it gets the clause without a check of its columns. The second insert has no
    // list, falls through to the comparison with the empty table name, matches nothing and stays
    // as written. It is not refused with 8101, as it would be for a table named in `on`.
    EXPECT_EQ(WithIdentityInsert("INSERT INTO vq_obj_object (oo_obj_key) VALUES (7); INSERT INTO t VALUES (1)",
                                 {"", "", true}),
              "INSERT INTO vq_obj_object (oo_obj_key) OVERRIDING SYSTEM VALUE VALUES (7); INSERT INTO t VALUES (1)");
}

// The names are written here in lower, mixed and upper case, so the lookup has to ignore case.
TEST(DialectRewriteNames, ParseDialectKnowsTheFourNames)
{
    EXPECT_EQ(Orvalin::Stand::ParseDialect("sqlserver"), Dialect::SqlServer);
    EXPECT_EQ(Orvalin::Stand::ParseDialect("Oracle"), Dialect::Oracle);
    EXPECT_EQ(Orvalin::Stand::ParseDialect("TERADATA"), Dialect::Teradata);
    EXPECT_EQ(Orvalin::Stand::ParseDialect("Db2"), Dialect::Db2);
    // An unknown name gives None and not an error. A misspelt dialect would thus go unnoticed at
    // this point, and under None RewriteForDialect leaves SQL Server's @@IDENTITY and Oracle's
    // x.nextval as they are, which the last row before the definitions in the rewrite table shows.
    EXPECT_EQ(Orvalin::Stand::ParseDialect("Postgres"), Dialect::None);
}

}  // namespace

-- Compatibility objects of the repository test stand: what SQL Server,
-- Oracle and Teradata statements of the program expect to find and
-- PostgreSQL lacks. Preferred over statement rewriting in the stand driver;
-- the few rewrites that remain are listed in driver/DialectRewrite.h.

-- Last identity value of this session, NULL when none was made yet
-- (SQL Server @@IDENTITY, and SCOPE_IDENTITY() after an INSERT of the same
-- request: the driver's rewrite; Db2 IDENTITY_VAL_LOCAL()).
CREATE FUNCTION public.kel_stand_identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RETURN NULL;
END $$;

-- Fails with an error of the RDBMS the data source stands in for: its native
-- code (driver/RoutineRecord.h, NativeCodeOf), SQLSTATE and message; also a
-- statement the product refuses (driver/ProductRules.h).
CREATE FUNCTION public.kel_stand_refuse(native integer, state text, message text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'kel_stand_native=%; %', native, message USING ERRCODE = state;
END $$;

-- SQL Server IDENT_CURRENT('table'): the last identity value made for the
-- table by any session; identity tables draw from their identity column's
-- sequence, or from the sequence <table>_seq or the one their identity
-- trigger names. As on SQL Server, a value written into an identity column
-- above the last one made counts as the last.
CREATE FUNCTION public.ident_current(table_name text) RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  seq regclass;
  identity_column name;
  result bigint;
BEGIN
  IF to_regclass(table_name) IS NOT NULL THEN
    SELECT pg_get_serial_sequence(table_name, a.attname)::regclass, a.attname INTO seq, identity_column
    FROM pg_attribute a WHERE a.attrelid = to_regclass(table_name) AND a.attidentity <> '' LIMIT 1;
  END IF;
  IF seq IS NULL THEN
    seq := to_regclass(table_name || '_seq');
  END IF;
  IF seq IS NULL AND to_regclass(table_name) IS NOT NULL THEN
    SELECT to_regclass(split_part(encode(t.tgargs, 'escape'), '\000', 2)) INTO seq
    FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
    WHERE t.tgrelid = to_regclass(table_name) AND t.tgname = c.relname || '_identity' LIMIT 1;
  END IF;
  IF seq IS NULL THEN
    RETURN NULL;
  END IF;
  EXECUTE format('SELECT last_value FROM %s', seq) INTO result;
  IF identity_column IS NOT NULL THEN
    EXECUTE format('SELECT GREATEST(%s, MAX(%I)) FROM %s', result, identity_column, to_regclass(table_name))
      INTO result;
  END IF;
  RETURN result;
END $$;

-- SET IDENTITY_INSERT t OFF: a key inserted explicitly above the identity's
-- last value becomes its last value, as SQL Server makes it at the insert,
-- so that the next generated key follows it.
CREATE FUNCTION public.kel_stand_reseed_identity(table_name text) RETURNS void LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  tab regclass := to_regclass(table_name);
  col name;
  seq regclass;
  largest bigint;
  last bigint;
BEGIN
  IF tab IS NULL THEN
    RETURN;
  END IF;
  SELECT a.attname, pg_get_serial_sequence(table_name, a.attname)::regclass INTO col, seq
  FROM pg_attribute a WHERE a.attrelid = tab AND a.attidentity <> '' LIMIT 1;
  IF seq IS NULL THEN
    SELECT split_part(encode(t.tgargs, 'escape'), '\000', 1), to_regclass(split_part(encode(t.tgargs, 'escape'), '\000', 2))
    INTO col, seq
    FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
    WHERE t.tgrelid = tab AND t.tgname = c.relname || '_identity' LIMIT 1;
  END IF;
  IF seq IS NULL THEN
    RETURN;
  END IF;
  EXECUTE format('SELECT max(%I) FROM %s', col, tab) INTO largest;
  EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %s', seq) INTO last;
  IF largest IS NOT NULL AND largest > last THEN
    PERFORM setval(seq, largest);
  END IF;
END $$;

-- SQL Server's SET IDENTITY_INSERT <table> ON|OFF (the driver runs this for
-- it and keeps the session's table, `table_on`, empty when none): refused
-- for a table that does not exist or has no identity, and, ON, while another
-- table's is on in the session; OFF moves the identity past the keys given.
-- Answers the table's identity column.
CREATE FUNCTION public.kel_stand_identity_insert(table_name text, switch_on boolean, table_on text)
RETURNS text LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  tab regclass := to_regclass(table_name);
  col name;
BEGIN
  IF tab IS NULL THEN
    PERFORM public.kel_stand_refuse(1088, '42S02', format(
      'Cannot find the object "%s" because it does not exist or you do not have permissions.', table_name));
  END IF;
  SELECT a.attname INTO col FROM pg_attribute a WHERE a.attrelid = tab AND a.attidentity <> '' LIMIT 1;
  IF col IS NULL THEN
    PERFORM public.kel_stand_refuse(8106, '42000', format(
      'Table ''%s'' does not have the identity property. Cannot perform SET operation.', table_name));
  END IF;
  IF switch_on AND table_on <> '' AND to_regclass(table_on) IS DISTINCT FROM tab THEN
    PERFORM public.kel_stand_refuse(8107, '42000', format(
      'IDENTITY_INSERT is already ON for table ''%s.%s''. Cannot perform SET operation for table ''%s''.',
      current_database(), table_on, table_name));
  END IF;
  IF NOT switch_on THEN
    PERFORM public.kel_stand_reseed_identity(table_name);
  END IF;
  RETURN col;
END $$;

-- Fills an identity column left NULL (Teradata inserts NULL for it); the
-- arguments are the column name and its sequence. Its triggers run it only
-- for such a row (WHEN NEW.<column> IS NULL): the row's copy into JSON costs
-- more than the insert of a row of many columns.
CREATE FUNCTION public.kel_stand_fill_identity() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF to_jsonb(NEW) ->> TG_ARGV[0] IS NULL THEN
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval(TG_ARGV[1]::regclass)));
  END IF;
  RETURN NEW;
END $$;

CREATE FUNCTION public.getdate() RETURNS timestamp LANGUAGE sql VOLATILE AS
  $$ SELECT LOCALTIMESTAMP(3)::timestamp $$;

-- SQL Server and Oracle take whole days from a time with "-" (GETDATE() - 1,
-- SYSDATE - 1).
CREATE FUNCTION public.kel_stand_minus_days(value timestamp, days integer) RETURNS timestamp LANGUAGE sql
  IMMUTABLE AS $$ SELECT value - days * interval '1 day' $$;
CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = public.kel_stand_minus_days);

-- SERVERPROPERTY answers from a table, so that a test can make the stand
-- look like another SQL Server edition.
CREATE TABLE public.kel_stand_server_property (name varchar(128) PRIMARY KEY, value varchar(128));
INSERT INTO public.kel_stand_server_property VALUES
  ('ProductVersion', '15.0.2000.5'), ('EngineEdition', '3'), ('Edition', 'Enterprise Edition (64-bit)');
CREATE FUNCTION public.serverproperty(property text) RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT value FROM public.kel_stand_server_property WHERE lower(name) = lower(property) $$;

-- SQL Server types, string and date functions.
CREATE DOMAIN public.datetime AS timestamp(3);
-- How a SQL Server login whose language reads dates day first (British,
-- German, French, ...; the stand's SQL Server session is one) reads a text as
-- a datetime. The same for every language: 'YYYY-MM-DDThh:mm:ss[.fff]' and
-- 'YYYYMMDD[ hh:mm:ss[.fff]]'. Read day first: 'YYYY-MM-DD[ time]' as year,
-- day, month (also with / or .), and 'DD/MM/YYYY[ time]'. A datetime holds
-- at most 3 fraction digits: a text with more is refused (241), as is one
-- that is no date (241); a day or month out of range is refused (242).
-- The driver hands such texts over as kel_stand_date_text, which stays the
-- text where a text is wanted (driver/SqlServerRules.h).
CREATE TYPE public.kel_stand_date_text AS (value text);
-- What the SQL Server session sent that depends on the session: each date
-- text read as a datetime by the login's language (also when a day-first
-- login happens to read it as the same day) and each SCOPE_IDENTITY() of a
-- request without an INSERT. A test that ran the program can ask for none.
-- (No serial: a sequence drawn here would be the session's last identity.)
CREATE TABLE public.kel_stand_session_dependence (rule text NOT NULL, detail text NOT NULL);
CREATE FUNCTION public.kel_stand_lone_scope_identity() RETURNS numeric LANGUAGE sql VOLATILE AS $$
  INSERT INTO public.kel_stand_session_dependence VALUES ('SCOPE_IDENTITY() without an INSERT in its request', '');
  SELECT CAST(NULL AS numeric)
$$;
CREATE FUNCTION public.kel_stand_day_first_datetime(date_text public.kel_stand_date_text) RETURNS timestamp
LANGUAGE plpgsql VOLATILE STRICT AS $$
DECLARE
  value text := btrim(date_text.value);
  parts text[];
  clock text;
  y int;
  mo int;
  d int;
  h int := 0;
  mi int := 0;
  s int := 0;
  fraction numeric := 0;
BEGIN
  parts := regexp_match(value, '^(\d{4})-(\d{2})-(\d{2})T(.+)$');
  IF parts IS NOT NULL THEN
    y := parts[1]; mo := parts[2]; d := parts[3]; clock := parts[4];
  ELSE
    parts := regexp_match(value, '^(\d{4})(\d{2})(\d{2})(?:\s+(.+))?$');
    IF parts IS NOT NULL THEN
      y := parts[1]; mo := parts[2]; d := parts[3]; clock := parts[4];
    ELSE
      INSERT INTO public.kel_stand_session_dependence VALUES ('date text read by the login''s language', value);
      parts := regexp_match(value, '^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:\s+(.+))?$');
      IF parts IS NOT NULL THEN
        y := parts[1]; d := parts[3]; mo := parts[4]; clock := parts[5];
      ELSE
        parts := regexp_match(value, '^(\d{1,2})([-/.])(\d{1,2})\2(\d{4})(?:\s+(.+))?$');
        IF parts IS NULL THEN
          PERFORM public.kel_stand_refuse(241, '22007',
            'Conversion failed when converting date and/or time from character string.');
        END IF;
        d := parts[1]; mo := parts[3]; y := parts[4]; clock := parts[5];
      END IF;
    END IF;
  END IF;
  IF clock IS NOT NULL THEN
    parts := regexp_match(clock, '^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:([.:])(\d+))?)?$');
    IF parts IS NULL OR length(parts[5]) > 3 THEN
      PERFORM public.kel_stand_refuse(241, '22007',
        'Conversion failed when converting date and/or time from character string.');
    END IF;
    h := parts[1]; mi := parts[2]; s := COALESCE(parts[3], '0');
    IF parts[5] IS NOT NULL THEN
      fraction := CASE WHEN parts[4] = '.' THEN ('0.' || parts[5])::numeric ELSE parts[5]::numeric / 1000 END;
    END IF;
  END IF;
  IF mo NOT BETWEEN 1 AND 12 OR d < 1 OR y < 1753 OR h > 23 OR mi > 59 OR s > 59
     OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN
    PERFORM public.kel_stand_refuse(242, '22008',
      'The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.');
  END IF;
  RETURN make_timestamp(y, mo, d, h, mi, s + fraction);
END $$;
-- SQL Server's date type reads 'YYYY-MM-DD' the same for every language.
CREATE FUNCTION public.kel_stand_date_text_date(date_text public.kel_stand_date_text) RETURNS date
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CAST(date_text.value AS date) $$;
CREATE FUNCTION public.kel_stand_date_text_text(date_text public.kel_stand_date_text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT date_text.value $$;
CREATE FUNCTION public.kel_stand_date_text_varchar(date_text public.kel_stand_date_text) RETURNS varchar
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CAST(date_text.value AS varchar) $$;
CREATE FUNCTION public.kel_stand_date_text_bpchar(date_text public.kel_stand_date_text) RETURNS bpchar
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CAST(date_text.value AS bpchar) $$;
CREATE CAST (public.kel_stand_date_text AS timestamp)
  WITH FUNCTION public.kel_stand_day_first_datetime(public.kel_stand_date_text) AS IMPLICIT;
CREATE CAST (public.kel_stand_date_text AS text)
  WITH FUNCTION public.kel_stand_date_text_text(public.kel_stand_date_text) AS IMPLICIT;
-- Only for values stored: implicit, they would make comparisons ambiguous.
CREATE CAST (public.kel_stand_date_text AS date)
  WITH FUNCTION public.kel_stand_date_text_date(public.kel_stand_date_text) AS ASSIGNMENT;
CREATE CAST (public.kel_stand_date_text AS varchar)
  WITH FUNCTION public.kel_stand_date_text_varchar(public.kel_stand_date_text) AS ASSIGNMENT;
CREATE CAST (public.kel_stand_date_text AS bpchar)
  WITH FUNCTION public.kel_stand_date_text_bpchar(public.kel_stand_date_text) AS ASSIGNMENT;
CREATE FUNCTION public.charindex(search text, value text) RETURNS int LANGUAGE sql IMMUTABLE AS
  $$ SELECT strpos(value, search) $$;
CREATE FUNCTION public.len(value text) RETURNS int LANGUAGE sql IMMUTABLE AS
  $$ SELECT length(rtrim(value)) $$;
-- DATEDIFF counts the boundaries of the date part crossed from a to b.
CREATE FUNCTION public.kel_stand_datediff(part text, a timestamp, b timestamp) RETURNS int LANGUAGE sql IMMUTABLE AS $$
  SELECT CAST(CASE
    WHEN lower(part) IN ('year', 'yy', 'yyyy') THEN extract(year FROM b) - extract(year FROM a)
    WHEN lower(part) IN ('month', 'mm', 'm') THEN
      (extract(year FROM b) * 12 + extract(month FROM b)) - (extract(year FROM a) * 12 + extract(month FROM a))
    WHEN lower(part) IN ('day', 'dd', 'd') THEN CAST(b AS date) - CAST(a AS date)
    WHEN lower(part) IN ('hour', 'hh') THEN
      (extract(epoch FROM date_trunc('hour', b)) - extract(epoch FROM date_trunc('hour', a))) / 3600
    WHEN lower(part) IN ('minute', 'mi', 'n') THEN
      (extract(epoch FROM date_trunc('minute', b)) - extract(epoch FROM date_trunc('minute', a))) / 60
    WHEN lower(part) IN ('second', 'ss', 's') THEN
      extract(epoch FROM date_trunc('second', b)) - extract(epoch FROM date_trunc('second', a))
  END AS int) $$;

-- SQL Server's current database and the session's default schema.
CREATE FUNCTION public.db_name() RETURNS varchar(128) LANGUAGE sql STABLE AS
  $$ SELECT CAST(current_database() AS varchar(128)) $$;
CREATE FUNCTION public.schema_name() RETURNS varchar(128) LANGUAGE sql STABLE AS
  $$ SELECT CAST(current_schema() AS varchar(128)) $$;

-- SQL Server's file groups of the current database: the stand's has only
-- PRIMARY.
CREATE VIEW public.sysfilegroups AS SELECT CAST('PRIMARY' AS varchar(128)) AS groupname;

-- Oracle's LOCK TABLE t IN <mode> MODE WAIT n (driver/DialectRewrite.h):
-- the lock waits at most n seconds (none: as NOWAIT), then fails as Oracle
-- fails (ORA-30006); the session's lock timeout is as it was after it.
CREATE FUNCTION public.kel_stand_lock_table_wait(table_name text, lock_mode text, seconds integer) RETURNS void
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  previous text := current_setting('lock_timeout');
BEGIN
  BEGIN
    IF seconds <= 0 THEN
      EXECUTE format('LOCK TABLE %s IN %s MODE NOWAIT', table_name, lock_mode);
    ELSE
      PERFORM set_config('lock_timeout', (seconds::bigint * 1000) || 'ms', true);
      EXECUTE format('LOCK TABLE %s IN %s MODE', table_name, lock_mode);
      PERFORM set_config('lock_timeout', previous, true);
    END IF;
  EXCEPTION WHEN lock_not_available THEN
    PERFORM set_config('lock_timeout', previous, true);
    PERFORM public.kel_stand_refuse(30006, 'HY000', 'ORA-30006: resource busy; acquire with WAIT timeout expired');
  END;
END $$;

-- SQL Server's application locks owned by the session (sp_getapplock and
-- sp_releaseapplock, called as {? = call ...}; driver/RoutineRecord.h):
-- PostgreSQL's advisory locks of the session, which end with it (a backend
-- whose client has gone keeps them while it still runs a statement), keyed
-- by the resource name. Exclusive and Shared locks of the session only; a
-- timeout of 0 asks once (-1: another session holds it), a positive one
-- waits that many milliseconds at most (-1 when it ran out), a negative one
-- waits. A release gives back the session's exclusive lock, else its shared
-- one.
CREATE FUNCTION public.sp_getapplock(resource text, lock_mode text, lock_owner text DEFAULT 'Transaction',
                                     lock_timeout integer DEFAULT -1) RETURNS integer LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  shared boolean := lower(lock_mode) = 'shared';
  previous text;
BEGIN
  IF lower(lock_mode) NOT IN ('exclusive', 'shared') OR lower(lock_owner) <> 'session' THEN
    RAISE EXCEPTION 'sp_getapplock: the stand emulates Exclusive and Shared locks of the Session';
  END IF;
  IF lock_timeout = 0 THEN
    IF shared THEN
      RETURN CASE WHEN pg_try_advisory_lock_shared(hashtext(resource)) THEN 0 ELSE -1 END;
    END IF;
    RETURN CASE WHEN pg_try_advisory_lock(hashtext(resource)) THEN 0 ELSE -1 END;
  END IF;
  IF lock_timeout > 0 THEN
    previous := current_setting('lock_timeout');
    PERFORM set_config('lock_timeout', lock_timeout || 'ms', true);
  END IF;
  BEGIN
    IF shared THEN
      PERFORM pg_advisory_lock_shared(hashtext(resource));
    ELSE
      PERFORM pg_advisory_lock(hashtext(resource));
    END IF;
  EXCEPTION WHEN lock_not_available THEN
    IF lock_timeout > 0 THEN
      PERFORM set_config('lock_timeout', previous, true);
    END IF;
    RETURN -1;
  END;
  IF lock_timeout > 0 THEN
    PERFORM set_config('lock_timeout', previous, true);
  END IF;
  RETURN 0;
END $$;
CREATE FUNCTION public.sp_releaseapplock(resource text, lock_owner text DEFAULT 'Transaction') RETURNS integer
  LANGUAGE sql VOLATILE SET client_min_messages = error AS
  $$ SELECT CASE WHEN pg_advisory_unlock(hashtext(resource)) OR pg_advisory_unlock_shared(hashtext(resource))
                 THEN 0 ELSE -999 END $$;

-- SQL Server string concatenation with "+".
CREATE OPERATOR public.+ (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat);

-- Oracle.
CREATE VIEW public.dual AS SELECT CAST('X' AS varchar(1)) AS dummy;
CREATE FUNCTION public.nvl(value anyelement, fallback anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE AS
  $$ SELECT COALESCE(value, fallback) $$;
-- Oracle's TO_DATE keeps the time of day; the Oracle data source searches
-- this schema before pg_catalog.
CREATE SCHEMA kel_oracle_compat;
CREATE FUNCTION kel_oracle_compat.to_date(value text, format text) RETURNS timestamp LANGUAGE sql STABLE AS
  $$ SELECT CAST(to_timestamp(value, format) AS timestamp) $$;
-- NVL of two texts: an empty text is NULL there, NVL('', 'x') of two
-- untyped arguments among them.
CREATE FUNCTION kel_oracle_compat.nvl(value text, fallback text) RETURNS text LANGUAGE sql IMMUTABLE AS
  $$ SELECT COALESCE(value, fallback) $$;
CREATE FUNCTION kel_oracle_compat.instr(value text, search text) RETURNS int LANGUAGE sql IMMUTABLE AS
  $$ SELECT strpos(value, search) $$;
CREATE FUNCTION kel_oracle_compat.decode(value anyelement, search anyelement, result anycompatible,
                                         fallback anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE WHEN value IS NOT DISTINCT FROM search THEN result ELSE fallback END $$;
-- Oracle's concatenation passes over a NULL side ('a' || NULL is 'a'), and
-- an empty result is NULL, as every empty text is there (driver/OracleRules.h).
CREATE FUNCTION kel_oracle_compat.kel_stand_concat(a text, b text) RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT NULLIF(concat(a, b), '') $$;
CREATE FUNCTION kel_oracle_compat.kel_stand_concat_any(a anynonarray, b text) RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT NULLIF(concat(a, b), '') $$;
CREATE FUNCTION kel_oracle_compat.kel_stand_any_concat(a text, b anynonarray) RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT NULLIF(concat(a, b), '') $$;
CREATE OPERATOR kel_oracle_compat.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = kel_oracle_compat.kel_stand_concat);
CREATE OPERATOR kel_oracle_compat.|| (LEFTARG = anynonarray, RIGHTARG = text,
                                      FUNCTION = kel_oracle_compat.kel_stand_concat_any);
CREATE OPERATOR kel_oracle_compat.|| (LEFTARG = text, RIGHTARG = anynonarray,
                                      FUNCTION = kel_oracle_compat.kel_stand_any_concat);
-- SQL Server's functions, text "+" and system tables are no Oracle's: the
-- Oracle form finds these first and fails as Oracle does (ORA-00904 invalid
-- identifier, ORA-01722 invalid number, ORA-00942 table or view does not
-- exist).
CREATE FUNCTION kel_oracle_compat.kel_stand_invalid_identifier(name text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'kel_stand_native=904; ORA-00904: "%": invalid identifier', upper(name) USING ERRCODE = '42000';
END $$;
CREATE FUNCTION kel_oracle_compat.getdate() RETURNS timestamp LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('getdate'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.scope_identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('scope_identity'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.ident_current(table_name text) RETURNS bigint LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('ident_current'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.charindex(search text, value text) RETURNS int LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('charindex'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.len(value text) RETURNS int LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('len'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.db_name() RETURNS varchar(128) LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('db_name'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.schema_name() RETURNS varchar(128) LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('schema_name'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.serverproperty(property text) RETURNS text LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('serverproperty'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.object_id(name text) RETURNS int LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('object_id'); RETURN NULL; END $$;
CREATE FUNCTION kel_oracle_compat.columnproperty(id int, column_name text, property text) RETURNS int
  LANGUAGE plpgsql VOLATILE AS
  $$ BEGIN PERFORM kel_oracle_compat.kel_stand_invalid_identifier('columnproperty'); RETURN NULL; END $$;
-- Oracle adds two texts as numbers.
CREATE FUNCTION kel_oracle_compat.kel_stand_text_plus(a text, b text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN CAST(a AS numeric) + CAST(b AS numeric);
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'kel_stand_native=1722; ORA-01722: invalid number' USING ERRCODE = '22018';
END $$;
CREATE OPERATOR kel_oracle_compat.+ (LEFTARG = text, RIGHTARG = text, FUNCTION = kel_oracle_compat.kel_stand_text_plus);
-- A table Oracle does not have: a query of it fails whatever it asks.
CREATE FUNCTION kel_oracle_compat.kel_stand_table_absent(name text) RETURNS SETOF int LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION 'kel_stand_native=942; ORA-00942: table or view does not exist (%)', upper(name) USING ERRCODE = '42P01';
END $$;
-- (The views of SQL Server's system tables are shadowed after they are made, below.)
-- A long text written in pieces, each a literal Oracle takes.
CREATE FUNCTION kel_oracle_compat.to_clob(value text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT value $$;
-- A statement Oracle refuses before running any of it (driver/OracleRules.h).
CREATE FUNCTION public.kel_stand_oracle_refusal(native_code int, message text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'kel_stand_native=%; %', native_code, message USING ERRCODE = '42000';
END $$;

-- Stored routines: the stand driver records them here instead of compiling
-- them (driver/RoutineRecord.h); sysobjects, OBJECT_ID, all_objects,
-- all_source and all_errors show them. A test scripts a compile fault with a
-- row of kel_stand_compile_fault and a {call} answer with a row of
-- kel_stand_call_answer (names compared without case; a row may answer only
-- the calls whose argument text matches its pattern).
CREATE SEQUENCE public.kel_stand_routine_id START WITH 1000000000;
CREATE TABLE public.kel_stand_routine (
  id int NOT NULL DEFAULT nextval('public.kel_stand_routine_id') PRIMARY KEY,
  schema_name text NOT NULL, name text NOT NULL, kind text NOT NULL, source text NOT NULL, status text NOT NULL);
CREATE UNIQUE INDEX kel_stand_routine_name ON public.kel_stand_routine (lower(schema_name), lower(name));
CREATE TABLE public.kel_stand_routine_error (
  schema_name text NOT NULL, name text NOT NULL, line int NOT NULL, position int NOT NULL, text text NOT NULL);
CREATE TABLE public.kel_stand_compile_fault (name text PRIMARY KEY, native_code int NOT NULL, message text NOT NULL);
-- arguments: NULL answers every call of the name; else a POSIX regular
-- expression the call's argument text (as written, markers included) must
-- match. A row whose pattern matches comes before a row without one.
CREATE TABLE public.kel_stand_call_answer (name text NOT NULL, result_code int NOT NULL, message text NOT NULL,
                                           arguments text);
CREATE UNIQUE INDEX kel_stand_call_answer_key ON public.kel_stand_call_answer (lower(name), coalesce(arguments, ''));

CREATE TABLE public.kel_stand_call (id serial PRIMARY KEY, name text NOT NULL, arguments text NOT NULL);

-- A procedure call: recorded, and answered with its scripted result (the
-- name without its schema, the pattern of its arguments), else 0 and ''.
CREATE FUNCTION public.kel_stand_call(p_name text, p_arguments text, OUT result_message text, OUT result_code int)
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  INSERT INTO public.kel_stand_call (name, arguments) VALUES (p_name, p_arguments);
  SELECT a.message, a.result_code INTO result_message, result_code FROM public.kel_stand_call_answer a
  WHERE lower(a.name) = lower(regexp_replace(p_name, '^.*\.', ''))
    AND (a.arguments IS NULL OR p_arguments ~ a.arguments)
  ORDER BY a.arguments IS NULL
  LIMIT 1;
  IF NOT FOUND THEN
    result_message := '';
    result_code := 0;
  END IF;
END $$;

CREATE FUNCTION public.kel_stand_fault(routine text) RETURNS public.kel_stand_compile_fault LANGUAGE sql STABLE AS
  $$ SELECT * FROM public.kel_stand_compile_fault WHERE lower(name) = lower(routine) $$;

-- Records the routine's state after a compile: valid, or invalid with the
-- scripted fault's message as its error.
CREATE PROCEDURE public.kel_stand_set_compiled(p_schema text, p_name text) LANGUAGE plpgsql AS $$
DECLARE
  fault public.kel_stand_compile_fault := public.kel_stand_fault(p_name);
BEGIN
  DELETE FROM public.kel_stand_routine_error e WHERE lower(e.schema_name) = lower(p_schema) AND lower(e.name) = lower(p_name);
  UPDATE public.kel_stand_routine r SET status = CASE WHEN fault.name IS NULL THEN 'VALID' ELSE 'INVALID' END
  WHERE lower(r.schema_name) = lower(p_schema) AND lower(r.name) = lower(p_name);
  IF fault.name IS NOT NULL THEN
    INSERT INTO public.kel_stand_routine_error VALUES (p_schema, p_name, 1, 1, fault.message);
  END IF;
END $$;

CREATE PROCEDURE public.kel_stand_create_routine(p_schema text, p_name text, p_kind text, p_source text, p_replace boolean)
LANGUAGE plpgsql AS $$
DECLARE
  target text := COALESCE(p_schema, current_schema());
BEGIN
  IF NOT p_replace AND EXISTS (SELECT 1 FROM public.kel_stand_routine r
                               WHERE lower(r.schema_name) = lower(target) AND lower(r.name) = lower(p_name)) THEN
    RAISE EXCEPTION 'There is already an object named ''%'' in the database.', p_name USING ERRCODE = '42723';
  END IF;
  DELETE FROM public.kel_stand_routine r WHERE lower(r.schema_name) = lower(target) AND lower(r.name) = lower(p_name);
  INSERT INTO public.kel_stand_routine (schema_name, name, kind, source, status) VALUES (target, p_name, p_kind, p_source, 'VALID');
  CALL public.kel_stand_set_compiled(target, p_name);
END $$;

CREATE PROCEDURE public.kel_stand_compile_routine(p_schema text, p_name text) LANGUAGE plpgsql AS $$
DECLARE
  target text := COALESCE(p_schema, current_schema());
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public.kel_stand_routine r
                 WHERE lower(r.schema_name) = lower(target) AND lower(r.name) = lower(p_name)) THEN
    RAISE EXCEPTION 'kel_stand_native=4043; object % does not exist', upper(p_name) USING ERRCODE = '42883';
  END IF;
  CALL public.kel_stand_set_compiled(target, p_name);
END $$;

-- Fails, after the routine was recorded, when a compile fault is scripted.
CREATE PROCEDURE public.kel_stand_compile_result(p_name text) LANGUAGE plpgsql AS $$
DECLARE
  fault public.kel_stand_compile_fault := public.kel_stand_fault(p_name);
BEGIN
  IF fault.name IS NOT NULL THEN
    RAISE EXCEPTION 'kel_stand_native=%; %', fault.native_code, fault.message USING ERRCODE = '42000';
  END IF;
END $$;

CREATE PROCEDURE public.kel_stand_drop_routine(p_schema text, p_name text, p_must_exist boolean) LANGUAGE plpgsql AS $$
DECLARE
  target text := COALESCE(p_schema, current_schema());
BEGIN
  DELETE FROM public.kel_stand_routine r WHERE lower(r.schema_name) = lower(target) AND lower(r.name) = lower(p_name);
  IF NOT FOUND AND p_must_exist THEN
    RAISE EXCEPTION 'Procedure ''%'' does not exist.', p_name USING ERRCODE = '42883';
  END IF;
  DELETE FROM public.kel_stand_routine_error e WHERE lower(e.schema_name) = lower(target) AND lower(e.name) = lower(p_name);
END $$;

-- Teradata refuses CREATE VIEW of a view that exists with its error 3804.
CREATE PROCEDURE public.kel_stand_view_absent(p_view text) LANGUAGE plpgsql AS $$
BEGIN
  IF to_regclass(p_view) IS NOT NULL THEN
    RAISE EXCEPTION 'kel_stand_native=-3804; View ''%'' already exists.', p_view USING ERRCODE = '42P07';
  END IF;
END $$;

-- Oracle's procedures that come with the database (package.procedure), and
-- a call of the Oracle form (driver/RoutineRecord.h): a procedure called for
-- a return value ({?=call p(...)}) fails with PLS-00222, a function called
-- without one with PLS-00221, as the block Oracle runs for the call fails to
-- compile; any other call is recorded and answered as kel_stand_call does.
CREATE TABLE public.kel_stand_supplied_procedure (name text PRIMARY KEY);
INSERT INTO public.kel_stand_supplied_procedure VALUES
  ('dbms_session.set_identifier'), ('dbms_session.clear_identifier'), ('dbms_application_info.set_module'),
  ('dbms_application_info.set_client_info'), ('dbms_output.put_line'), ('dbms_lock.sleep'),
  ('dbms_stats.gather_table_stats'), ('dbms_utility.compile_schema');
CREATE FUNCTION public.kel_stand_routine_kind(p_name text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM public.kel_stand_supplied_procedure s WHERE s.name = lower(p_name))
              THEN 'PROCEDURE'
              ELSE (SELECT r.kind FROM public.kel_stand_routine r
                    WHERE lower(r.schema_name || '.' || r.name) = lower(p_name)
                       OR (lower(r.name) = lower(p_name) AND r.schema_name = current_schema())
                    LIMIT 1) END $$;
CREATE FUNCTION public.kel_stand_oracle_call(p_name text, p_arguments text, p_return_value boolean,
                                             OUT result_message text, OUT result_code int)
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  kind text := public.kel_stand_routine_kind(p_name);
  plain text := upper(regexp_replace(p_name, '^.*\.', ''));
BEGIN
  IF p_return_value AND kind = 'PROCEDURE' THEN
    RAISE EXCEPTION 'kel_stand_native=6550; ORA-06550: line 1, column 13:%PLS-00222: no function with name ''%'' exists in this scope',
      chr(10), plain USING ERRCODE = '42000';
  END IF;
  IF NOT p_return_value AND kind = 'FUNCTION' THEN
    RAISE EXCEPTION 'kel_stand_native=6550; ORA-06550: line 1, column 7:%PLS-00221: ''%'' is not a procedure or is undefined',
      chr(10), plain USING ERRCODE = '42000';
  END IF;
  SELECT c.result_message, c.result_code INTO result_message, result_code
  FROM public.kel_stand_call(p_name, p_arguments) c;
END $$;

-- SQL Server's ALTER INDEX i ON t REBUILD: the index is one of that table's,
-- else SQL Server finds nothing to rebuild.
CREATE PROCEDURE public.kel_stand_rebuild_index(p_table text, p_index text) LANGUAGE plpgsql AS $$
DECLARE
  found_index regclass;
BEGIN
  SELECT i.indexrelid::regclass INTO found_index
  FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid
  WHERE i.indrelid = to_regclass(p_table) AND lower(c.relname) = lower(p_index);
  IF found_index IS NULL THEN
    RAISE EXCEPTION 'Cannot find the object "%" because it does not exist or you do not have permissions.', p_index
      USING ERRCODE = '42704';
  END IF;
  EXECUTE format('REINDEX INDEX %s', found_index);
END $$;

-- The routines of the schemas the data source reaches (its search path).
CREATE VIEW public.kel_stand_routines AS
SELECT r.* FROM public.kel_stand_routine r
WHERE lower(r.schema_name) = ANY (SELECT lower(s) FROM unnest(current_schemas(false)) s);

-- Data dictionaries. The program reads each RDBMS's own catalogue to compare
-- the repository with its definition; these views answer the same questions
-- from PostgreSQL's catalogue, with the names, letter case and type codes of
-- the RDBMS in question. Identity columns are those an identity trigger fills.
CREATE VIEW public.kel_stand_identity_columns AS
SELECT n.nspname AS schema_name, c.relname AS table_name,
       split_part(encode(t.tgargs, 'escape'), '\000', 1) AS column_name
FROM pg_trigger t
JOIN pg_class c ON c.oid = t.tgrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE t.tgname = c.relname || '_identity';

-- Columns of a domain (SQL Server's datetime) are described by the domain's
-- base type and width; identity columns are those an identity trigger fills
-- or that PostgreSQL fills itself (GENERATED ... AS IDENTITY).
CREATE VIEW public.kel_stand_columns AS
SELECT n.nspname::text AS schema_name, c.relname::text AS table_name, c.oid::int AS table_id,
       a.attname::text AS column_name, a.attnum::int AS column_id, t.typname::text AS type_name, a.atttypid::int AS type_id,
       CASE WHEN t.typname IN ('varchar', 'bpchar') AND m.typmod > 0 THEN m.typmod - 4 END AS char_length,
       CASE WHEN t.typname = 'numeric' AND m.typmod > 0 THEN ((m.typmod - 4) >> 16) & 65535 END AS numeric_precision,
       CASE WHEN t.typname = 'numeric' AND m.typmod > 0 THEN (m.typmod - 4) & 65535 END AS numeric_scale,
       NOT a.attnotnull AS nullable,
       a.attidentity <> '' OR EXISTS (SELECT 1 FROM public.kel_stand_identity_columns i
               WHERE i.schema_name = n.nspname AND i.table_name = c.relname AND i.column_name = a.attname) AS is_identity
FROM pg_attribute a
JOIN pg_class c ON c.oid = a.attrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
JOIN pg_type d ON d.oid = a.atttypid
JOIN pg_type t ON t.oid = CASE WHEN d.typtype = 'd' THEN d.typbasetype ELSE d.oid END
CROSS JOIN LATERAL (SELECT CASE WHEN d.typtype = 'd' THEN d.typtypmod ELSE a.atttypmod END AS typmod) m
WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v', 'p')
  AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_toast%';

-- Indexes of the tables, numbered within their table the way SQL Server
-- numbers them (the primary key first), with their key columns in order.
CREATE VIEW public.kel_stand_index_columns AS
SELECT n.nspname::text AS schema_name, c.relname::text AS table_name, c.oid::int AS table_id,
       i.relname::text AS index_name, x.indisunique AS is_unique, x.indisprimary AS is_primary,
       (dense_rank() OVER (PARTITION BY c.oid ORDER BY x.indisprimary DESC, x.indexrelid))::int AS index_number,
       a.attname::text AS column_name, a.attnum::int AS column_id, k.ord::int AS column_position
FROM pg_index x
JOIN pg_class i ON i.oid = x.indexrelid
JOIN pg_class c ON c.oid = x.indrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum
WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_toast%';

-- SQL Server: sysobjects, syscolumns, systypes, OBJECT_ID, COLUMNPROPERTY.
CREATE VIEW public.sysobjects AS
SELECT c.oid::int AS id, c.relname::varchar(128) AS name,
       CAST(CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END AS char(2)) AS type,
       CAST(CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END AS char(2)) AS xtype, n.oid::int AS uid
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE c.relkind IN ('r', 'v', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
UNION ALL
SELECT r.id, r.name::varchar(128), CAST(CASE r.kind WHEN 'FUNCTION' THEN 'FN' ELSE 'P' END AS char(2)),
       CAST(CASE r.kind WHEN 'FUNCTION' THEN 'FN' ELSE 'P' END AS char(2)), to_regnamespace(r.schema_name)::oid::int
FROM public.kel_stand_routines r;

CREATE VIEW public.syscolumns AS
SELECT table_id AS id, column_name::varchar(128) AS name, column_id::smallint AS colid, type_id AS xusertype,
       CAST(CASE WHEN char_length IS NOT NULL THEN char_length
                 WHEN type_name = 'text' THEN -1
                 WHEN type_name = 'numeric' THEN numeric_precision
                 WHEN type_name = 'int4' THEN 10 WHEN type_name = 'int2' THEN 5 WHEN type_name = 'int8' THEN 19
                 WHEN type_name = 'timestamp' THEN 23 WHEN type_name = 'float8' THEN 53 END AS smallint) AS prec,
       CAST(CASE WHEN type_name = 'numeric' THEN numeric_scale WHEN type_name = 'timestamp' THEN 3
                 WHEN type_name IN ('int2', 'int4', 'int8') THEN 0 END AS int) AS scale,
       CAST(CASE WHEN char_length IS NOT NULL THEN char_length WHEN type_name = 'text' THEN -1
                 WHEN type_name = 'int4' THEN 4 WHEN type_name = 'int2' THEN 2
                 WHEN type_name IN ('int8', 'timestamp', 'float8') THEN 8 WHEN type_name = 'numeric' THEN 9
                 ELSE 16 END AS smallint) AS length,
       CAST(CASE WHEN nullable THEN 1 ELSE 0 END AS int) AS isnullable
FROM public.kel_stand_columns;

-- SQL Server calls numeric columns decimal, lists its datetime type (the
-- stand's domain) under its own name, and its varchar(max) (the stand's
-- text) as a varchar of length -1.
CREATE VIEW public.systypes AS
SELECT t.oid::int AS xusertype,
       CAST(CASE t.typname WHEN 'varchar' THEN 'varchar' WHEN 'bpchar' THEN 'char' WHEN 'int4' THEN 'int'
                 WHEN 'int2' THEN 'smallint' WHEN 'int8' THEN 'bigint' WHEN 'timestamp' THEN 'datetime'
                 WHEN 'numeric' THEN 'decimal' WHEN 'float8' THEN 'float' WHEN 'text' THEN 'varchar'
                 ELSE t.typname::text END AS varchar(128)) AS name
FROM pg_type t
WHERE t.typname IN ('varchar', 'bpchar', 'int4', 'int2', 'int8', 'timestamp', 'numeric', 'float8', 'text')
   OR t.oid = 'public.datetime'::regtype;

-- sysindexes and sysindexkeys of the SQL Server data source: the indexes of
-- the schemas it reaches (its search path but public). status bit 2 marks a
-- unique index, 2048 a primary key.
CREATE VIEW public.sysindexes AS
SELECT DISTINCT table_id AS id, index_number::smallint AS indid, index_name::varchar(128) AS name,
       (CASE WHEN is_unique THEN 2 ELSE 0 END + CASE WHEN is_primary THEN 2048 ELSE 0 END)::int AS status
FROM public.kel_stand_index_columns
WHERE schema_name = ANY (current_schemas(false)) AND schema_name <> 'public';
CREATE VIEW public.sysindexkeys AS
SELECT table_id AS id, index_number::smallint AS indid, column_id::smallint AS colid, column_position::smallint AS keyno
FROM public.kel_stand_index_columns
WHERE schema_name = ANY (current_schemas(false)) AND schema_name <> 'public';

-- OBJECT_ID: a table or view, else a recorded routine (its name may be
-- bracketed, [my proc]).
CREATE FUNCTION public.object_id(name text) RETURNS int LANGUAGE plpgsql STABLE AS $$
DECLARE
  plain text := replace(replace(name, '[', ''), ']', '');
  result int;
BEGIN
  BEGIN
    result := to_regclass(name)::oid::int;
  EXCEPTION WHEN others THEN
    result := NULL;
  END;
  IF result IS NULL THEN
    SELECT r.id INTO result FROM public.kel_stand_routine r
    WHERE lower(r.schema_name || '.' || r.name) = lower(plain)
       OR (lower(r.name) = lower(plain) AND r.schema_name = current_schema());
  END IF;
  RETURN result;
END $$;
CREATE FUNCTION public.columnproperty(id int, column_name text, property text) RETURNS int LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN lower(property) <> 'isidentity' THEN NULL
              ELSE (SELECT CASE WHEN c.is_identity THEN 1 ELSE 0 END FROM public.kel_stand_columns c
                    WHERE c.table_id = id AND lower(c.column_name) = lower(columnproperty.column_name)) END $$;

-- SQL Server INFORMATION_SCHEMA.COLUMNS (the driver sends it here): the
-- columns of the current database, which for the SQL Server form are the
-- schemas of its search path but the stand's own, with names that compare
-- without regard to case, as under SQL Server's default collation.
CREATE COLLATION public.kel_stand_ignore_case (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
CREATE VIEW public.kel_stand_information_schema_columns AS
SELECT current_database()::varchar(128) AS table_catalog,
       schema_name::varchar(128) COLLATE public.kel_stand_ignore_case AS table_schema,
       table_name::varchar(128) COLLATE public.kel_stand_ignore_case AS table_name,
       column_name::varchar(128) COLLATE public.kel_stand_ignore_case AS column_name,
       column_id AS ordinal_position,
       CAST(CASE WHEN nullable THEN 'YES' ELSE 'NO' END AS varchar(3)) AS is_nullable,
       char_length AS character_maximum_length
FROM public.kel_stand_columns
WHERE schema_name = ANY (current_schemas(false)) AND schema_name <> 'public';

-- SQL Server's system tables, absent on Oracle (kel_stand_table_absent).
CREATE VIEW kel_oracle_compat.sysobjects AS
  SELECT s.* FROM public.sysobjects s RIGHT JOIN kel_oracle_compat.kel_stand_table_absent('sysobjects') a ON true;
CREATE VIEW kel_oracle_compat.syscolumns AS
  SELECT s.* FROM public.syscolumns s RIGHT JOIN kel_oracle_compat.kel_stand_table_absent('syscolumns') a ON true;
CREATE VIEW kel_oracle_compat.systypes AS
  SELECT s.* FROM public.systypes s RIGHT JOIN kel_oracle_compat.kel_stand_table_absent('systypes') a ON true;
CREATE VIEW kel_oracle_compat.sysindexes AS
  SELECT s.* FROM public.sysindexes s RIGHT JOIN kel_oracle_compat.kel_stand_table_absent('sysindexes') a ON true;
CREATE VIEW kel_oracle_compat.sysindexkeys AS
  SELECT s.* FROM public.sysindexkeys s RIGHT JOIN kel_oracle_compat.kel_stand_table_absent('sysindexkeys') a ON true;
CREATE VIEW kel_oracle_compat.sysfilegroups AS
  SELECT s.* FROM public.sysfilegroups s RIGHT JOIN kel_oracle_compat.kel_stand_table_absent('sysfilegroups') a ON true;

-- Oracle: all_tables, all_views, all_tab_columns, user_tab_columns,
-- all_ind_columns, all_objects, user_users (names upper case, as Oracle
-- stores them).
-- The tables and views, as the existence check of a target object and the
-- storage read of an Oracle table ask for them. A table lies in the
-- tablespace PostgreSQL keeps it in (the default one reads USERS, the
-- default tablespace of the stand's user); its extents are left to the
-- tablespace (NULL) and its free space is what its fill factor leaves.
CREATE VIEW kel_oracle_compat.all_tables AS
SELECT upper(n.nspname)::varchar(128) AS owner, upper(c.relname)::varchar(128) AS table_name,
       upper(COALESCE(t.spcname, 'USERS'))::varchar(30) AS tablespace_name,
       CAST(NULL AS int) AS initial_extent, CAST(NULL AS int) AS next_extent, CAST(NULL AS int) AS min_extents,
       CAST(NULL AS int) AS max_extents, CAST(NULL AS int) AS pct_increase,
       100 - COALESCE(substring(array_to_string(c.reloptions, ',') FROM 'fillfactor=([0-9]+)')::int, 100) AS pct_free
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_tablespace t ON t.oid = c.reltablespace
WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
  AND n.nspname NOT LIKE 'pg\_toast%';

CREATE VIEW kel_oracle_compat.all_views AS
SELECT upper(schemaname)::varchar(128) AS owner, upper(viewname)::varchar(128) AS view_name,
       length(definition) AS text_length, definition::text AS text
FROM pg_views
WHERE schemaname NOT IN ('pg_catalog', 'information_schema');

CREATE VIEW kel_oracle_compat.all_tab_columns AS
SELECT upper(schema_name)::varchar(128) AS owner, upper(table_name)::varchar(128) AS table_name,
       upper(column_name)::varchar(128) AS column_name,
       CAST(CASE type_name WHEN 'varchar' THEN 'VARCHAR2' WHEN 'bpchar' THEN 'CHAR' WHEN 'timestamp' THEN 'DATE'
                 WHEN 'float8' THEN 'FLOAT' WHEN 'text' THEN 'CLOB'
                 WHEN 'numeric' THEN 'NUMBER' WHEN 'int2' THEN 'NUMBER' WHEN 'int4' THEN 'NUMBER' WHEN 'int8' THEN 'NUMBER'
                 ELSE upper(type_name) END AS varchar(128)) AS data_type,
       CASE WHEN char_length IS NOT NULL THEN char_length WHEN type_name = 'timestamp' THEN 7
            WHEN type_name = 'text' THEN 4000 ELSE 22 END AS data_length,
       COALESCE(char_length, 0) AS char_length,
       -- Oracle's INTEGER is a NUMBER without precision and with scale 0.
       CASE type_name WHEN 'numeric' THEN numeric_precision END AS data_precision,
       CASE WHEN type_name = 'numeric' THEN numeric_scale WHEN type_name IN ('int2', 'int4', 'int8') THEN 0 END AS data_scale,
       CAST(CASE WHEN type_name IN ('varchar', 'bpchar', 'text') THEN 'CHAR_CS' END AS varchar(44)) AS character_set_name,
       column_id, CAST(CASE WHEN nullable THEN 'Y' ELSE 'N' END AS varchar(1)) AS nullable, CAST(NULL AS text) AS data_default
FROM public.kel_stand_columns;

-- Oracle sorts names by their bytes.
CREATE VIEW kel_oracle_compat.user_tab_columns AS
SELECT table_name COLLATE "C" AS table_name, column_name COLLATE "C" AS column_name, data_type, data_length, char_length, data_precision, data_scale, character_set_name,
       column_id, nullable, data_default
FROM kel_oracle_compat.all_tab_columns
WHERE owner = upper(current_user);

CREATE VIEW kel_oracle_compat.all_ind_columns AS
SELECT upper(schema_name)::varchar(128) AS index_owner, upper(index_name)::varchar(128) AS index_name,
       upper(schema_name)::varchar(128) AS table_owner, upper(table_name)::varchar(128) AS table_name,
       upper(column_name)::varchar(128) AS column_name, column_position
FROM public.kel_stand_index_columns;

CREATE VIEW kel_oracle_compat.all_indexes AS
SELECT DISTINCT upper(schema_name)::varchar(128) AS owner, upper(index_name)::varchar(128) AS index_name,
       CAST('NORMAL' AS varchar(27)) AS index_type, upper(schema_name)::varchar(128) AS table_owner,
       upper(table_name)::varchar(128) AS table_name,
       CAST(CASE WHEN is_unique THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS varchar(9)) AS uniqueness,
       CAST('VALID' AS varchar(8)) AS status
FROM public.kel_stand_index_columns;

CREATE VIEW kel_oracle_compat.all_sequences AS
SELECT upper(schemaname)::varchar(128) AS sequence_owner, upper(sequencename)::varchar(128) AS sequence_name,
       min_value, max_value, increment_by, CAST(CASE WHEN cycle THEN 'Y' ELSE 'N' END AS varchar(1)) AS cycle_flag,
       cache_size, COALESCE(last_value + increment_by, start_value) AS last_number
FROM pg_sequences;

-- Oracle's views of the stored routines (names upper case); the source
-- begins with the routine's kind, its lines end with a line feed.
CREATE VIEW kel_oracle_compat.all_objects AS
SELECT upper(schema_name)::varchar(128) AS owner, upper(name)::varchar(128) AS object_name,
       kind::varchar(23) AS object_type, status::varchar(7) AS status
FROM public.kel_stand_routine;

CREATE VIEW kel_oracle_compat.all_source AS
SELECT upper(r.schema_name)::varchar(128) AS owner, upper(r.name)::varchar(128) AS name, r.kind::varchar(12) AS type,
       l.line::int AS line, (l.text || chr(10))::varchar(4000) AS text
FROM public.kel_stand_routine r
CROSS JOIN LATERAL regexp_split_to_table(regexp_replace(r.source, '^\s*create\s+(or\s+replace\s+)?', '', 'i'), '\r?\n')
  WITH ORDINALITY AS l(text, line);

CREATE VIEW kel_oracle_compat.all_errors AS
SELECT upper(e.schema_name)::varchar(128) AS owner, upper(e.name)::varchar(128) AS name, r.kind::varchar(12) AS type,
       e.line AS sequence, e.line, e.position, e.text::varchar(4000) AS text, CAST('ERROR' AS varchar(9)) AS attribute
FROM public.kel_stand_routine_error e
JOIN public.kel_stand_routine r ON lower(r.schema_name) = lower(e.schema_name) AND lower(r.name) = lower(e.name);

CREATE VIEW kel_oracle_compat.user_users AS
SELECT CAST(current_user AS varchar(128)) AS username, CAST('USERS' AS varchar(30)) AS default_tablespace;

-- Teradata: the DBC views (names compared as stored, lower case here).
CREATE SCHEMA dbc;
CREATE VIEW dbc.columnsv AS
SELECT schema_name::varchar(128) AS databasename, table_name::varchar(128) AS tablename,
       column_name::varchar(128) AS columnname,
       CAST(CASE type_name WHEN 'varchar' THEN 'CV' WHEN 'bpchar' THEN 'CF' WHEN 'int4' THEN 'I' WHEN 'int2' THEN 'I2'
                 WHEN 'int8' THEN 'I8' WHEN 'timestamp' THEN 'TS' WHEN 'numeric' THEN 'D' WHEN 'float8' THEN 'F'
                 WHEN 'text' THEN 'CO' ELSE '??' END AS char(2)) AS columntype,
       -- In bytes: the repository's character columns are UNICODE, two bytes a
       -- character, and its CLOBs of the largest UNICODE size.
       CASE WHEN char_length IS NOT NULL THEN char_length * 2 WHEN type_name = 'text' THEN 2097088000
            WHEN type_name = 'int4' THEN 4 WHEN type_name = 'int2' THEN 2
            WHEN type_name IN ('int8', 'float8', 'numeric') THEN 8 WHEN type_name = 'timestamp' THEN 26 END AS columnlength,
       numeric_precision AS decimaltotaldigits, numeric_scale AS decimalfractionaldigits, column_id AS columnid,
       CAST(CASE WHEN is_identity THEN 'GD' END AS char(2)) AS idcoltype,
       CAST(CASE WHEN nullable THEN 'Y' ELSE 'N' END AS char(1)) AS nullable
FROM public.kel_stand_columns;
CREATE VIEW dbc.columns AS SELECT * FROM dbc.columnsv;

-- Stored routines are listed as Teradata lists them: kind P or F.
CREATE VIEW dbc.tablesv AS
SELECT n.nspname::varchar(128) AS databasename, c.relname::varchar(128) AS tablename,
       CAST(CASE c.relkind WHEN 'v' THEN 'V' ELSE 'T' END AS char(1)) AS tablekind
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE c.relkind IN ('r', 'v', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
UNION ALL
SELECT r.schema_name::varchar(128), r.name::varchar(128),
       CAST(CASE r.kind WHEN 'FUNCTION' THEN 'F' ELSE 'P' END AS char(1))
FROM public.kel_stand_routine r;
CREATE VIEW dbc.tables AS SELECT * FROM dbc.tablesv;

CREATE VIEW dbc.databases AS
SELECT nspname::varchar(128) AS databasename FROM pg_namespace
WHERE nspname NOT IN ('pg_catalog', 'information_schema') AND nspname NOT LIKE 'pg\_%';
-- A user's default database: the database (schema) a session of that user
-- starts in when its data source names none. The stand's login has one of
-- its own, kel_login, which holds no repository table, so that a statement
-- that leaves out the repository's database misses it; the other users
-- have none (NULL: their own).
CREATE SCHEMA kel_login;
CREATE VIEW dbc.users AS
SELECT rolname::varchar(128) AS username,
       CAST(CASE WHEN rolname = current_user THEN 'kel_login' END AS varchar(128)) AS defaultdatabase
FROM pg_roles WHERE rolcanlogin;

-- The primary index of a table is the index <table>_pi that a Teradata
-- definition makes (its PRIMARY INDEX), else the table's primary key.
CREATE VIEW dbc.indicesv AS
SELECT i.schema_name::varchar(128) AS databasename, i.table_name::varchar(128) AS tablename,
       i.column_name::varchar(128) AS columnname, CAST('P' AS char(1)) AS indextype,
       CAST(CASE WHEN i.is_unique THEN 'Y' ELSE 'N' END AS char(1)) AS uniqueflag, i.column_position AS columnposition,
       1 AS indexnumber
FROM public.kel_stand_index_columns i
WHERE i.index_name = i.table_name || '_pi'
   OR (i.is_primary AND NOT EXISTS (SELECT 1 FROM public.kel_stand_index_columns p
                                    WHERE p.table_id = i.table_id AND p.index_name = p.table_name || '_pi'));

CREATE VIEW dbc.statsv AS
SELECT CAST(NULL AS varchar(128)) AS databasename, CAST(NULL AS varchar(128)) AS tablename,
       CAST(NULL AS varchar(128)) AS columnname
WHERE false;

-- @after-tables
-- Teradata: a repository there holds the procedure headers and lines and the
-- script and template lines in the work tables vq_zt_*, and vq_pro_header,
-- vq_pro_line, vq_pro_line_v, vq_scr_line and vq_tem_line are views over
-- them, so that a header written into vq_zt_pro_header is read back through
-- vq_pro_header. The stand's Teradata database does the same.
DROP TABLE kelrepo.vq_pro_header;
CREATE VIEW kelrepo.vq_pro_header AS SELECT * FROM kelrepo.vq_zt_pro_header;
DROP TABLE kelrepo.vq_pro_line;
CREATE VIEW kelrepo.vq_pro_line AS SELECT * FROM kelrepo.vq_zt_pro_line;
DROP TABLE kelrepo.vq_pro_line_v;
CREATE VIEW kelrepo.vq_pro_line_v AS SELECT * FROM kelrepo.vq_zt_pro_line_v;
DROP TABLE kelrepo.vq_scr_line;
CREATE VIEW kelrepo.vq_scr_line AS SELECT * FROM kelrepo.vq_zt_scr_line;
DROP TABLE kelrepo.vq_tem_line;
CREATE VIEW kelrepo.vq_tem_line AS SELECT * FROM kelrepo.vq_zt_tem_line;

-- Compatibility objects of the repository test stand: what SQL Server,
-- Oracle and Teradata statements of the program expect to find and
-- PostgreSQL lacks. Preferred over statement rewriting in the stand driver;
-- the few rewrites that remain are listed in driver/DialectRewrite.h.

-- Last identity value of this session, NULL when none was made yet
-- (SQL Server @@IDENTITY and SCOPE_IDENTITY(), Db2 IDENTITY_VAL_LOCAL()).
CREATE FUNCTION public.kel_stand_identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RETURN NULL;
END $$;
CREATE FUNCTION public.scope_identity() RETURNS bigint LANGUAGE sql VOLATILE AS
  $$ SELECT public.kel_stand_identity() $$;

-- SQL Server IDENT_CURRENT('table'): the last identity value made for the
-- table by any session; identity tables draw from the sequence <table>_seq.
CREATE FUNCTION public.ident_current(table_name text) RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  seq regclass := to_regclass(table_name || '_seq');
  result bigint;
BEGIN
  IF seq IS NULL THEN
    RETURN NULL;
  END IF;
  EXECUTE format('SELECT last_value FROM %s', seq) INTO result;
  RETURN result;
END $$;

-- Fills an identity column left NULL (Teradata inserts NULL for it); the
-- arguments are the column name and its sequence.
CREATE FUNCTION public.kel_stand_fill_identity() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF to_jsonb(NEW) ->> TG_ARGV[0] IS NULL THEN
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval(TG_ARGV[1]::regclass)));
  END IF;
  RETURN NEW;
END $$;

CREATE FUNCTION public.getdate() RETURNS timestamp LANGUAGE sql VOLATILE AS
  $$ SELECT LOCALTIMESTAMP(3)::timestamp $$;

-- SERVERPROPERTY answers from a table, so that a test can make the stand
-- look like another SQL Server edition.
CREATE TABLE public.kel_stand_server_property (name varchar(128) PRIMARY KEY, value varchar(128));
INSERT INTO public.kel_stand_server_property VALUES
  ('ProductVersion', '15.0.2000.5'), ('EngineEdition', '3'), ('Edition', 'Enterprise Edition (64-bit)');
CREATE FUNCTION public.serverproperty(property text) RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT value FROM public.kel_stand_server_property WHERE lower(name) = lower(property) $$;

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

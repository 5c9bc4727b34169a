-- The widths of text columns as the products count them. PostgreSQL's
-- varchar(n) counts code points; SQL Server's nvarchar, and the program,
-- count UTF-16 units, in which a character outside the Basic Multilingual
-- Plane takes two. Every table made in a stand database, by the stand's own
-- schema or by the program's definitions, that has varchar or char columns
-- gets a row trigger that refuses a value taking more UTF-16 units than its
-- column's width, so that the stand refuses what the product refuses; the
-- column's own type still refuses what PostgreSQL counts as too long, so
-- the stand is nowhere more lenient. Run by the cluster's administrator:
-- an event trigger needs one.
--
-- A row trigger rather than a CHECK of each column: PostgreSQL makes the
-- expression of every CHECK of a table anew for each statement that writes
-- to it, which for tables of forty text columns cost more than the
-- statement itself. The trigger's function is one for every table, in C
-- (StandWidths.c, loaded from the path psql's variable widths_library
-- gives): it reads the widths from the table's description as it is, and
-- costs a session no compilation, as a PL/pgSQL function of each table
-- would. It refuses as the CHECKs would: with check_violation, naming the
-- check "kel_utf16_<column number>_<width>", after the key an identity
-- trigger gives (it fires after the tables' "vq_..._identity", by its
-- name), and leaving a row that also has a null in a NOT NULL column to
-- PostgreSQL, which refuses that first. A table given its widths, or new
-- ones, checks the rows it already holds, as adding a CHECK does.

-- Whether the value takes no more UTF-16 units than the width (a null value
-- does), counted as the trigger counts.
CREATE FUNCTION public.kel_stand_utf16_fits(value text, width integer) RETURNS boolean
LANGUAGE c IMMUTABLE PARALLEL SAFE AS :'widths_library', 'kel_stand_utf16_fits';

-- The row trigger's function of every table.
CREATE FUNCTION public.kel_stand_utf16_widths() RETURNS trigger LANGUAGE c
  AS :'widths_library', 'kel_stand_utf16_widths';

-- Gives the table the trigger of its columns' widths, or takes it away when
-- no column has a width. The trigger's argument names the checks it stands
-- for: a table whose checks are unchanged keeps it, and its rows are not
-- checked again.
CREATE FUNCTION public.kel_stand_set_utf16_widths(tab oid) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  col record;
  checks text[] := '{}';
  widths integer[] := '{}';
  stored text[] := '{}';
  signature text;
  violated boolean;
BEGIN
  -- In the order of the checks' names, which is the order PostgreSQL checks
  -- a table's CHECKs in.
  FOR col IN SELECT a.attname, a.atttypmod - 4 AS width, 'kel_utf16_' || a.attnum || '_' || (a.atttypmod - 4) AS check_name
             FROM pg_attribute a
             WHERE a.attrelid = tab AND a.attnum > 0 AND NOT a.attisdropped
               AND a.atttypid IN ('varchar'::regtype, 'bpchar'::regtype) AND a.atttypmod > 4
             ORDER BY ('kel_utf16_' || a.attnum || '_' || (a.atttypmod - 4)) COLLATE "C"
  LOOP
    checks := checks || col.check_name;
    widths := widths || col.width;
    stored := stored || format('%I::text', col.attname);
  END LOOP;
  IF cardinality(checks) = 0 THEN
    IF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = tab AND tgname = 'widths_in_utf16_units') THEN
      EXECUTE format('DROP TRIGGER widths_in_utf16_units ON %s', tab::regclass);
    END IF;
    RETURN;
  END IF;
  signature := array_to_string(checks, ' ');
  IF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = tab AND tgname = 'widths_in_utf16_units'
             AND tgargs = convert_to(signature, 'UTF8') || '\x00'::bytea) THEN
    RETURN;
  END IF;
  EXECUTE format('CREATE OR REPLACE TRIGGER widths_in_utf16_units BEFORE INSERT OR UPDATE ON %s '
                 'FOR EACH ROW EXECUTE FUNCTION public.kel_stand_utf16_widths(%L)', tab::regclass, signature);
  -- The rows it holds, as adding the CHECKs would check them.
  EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s)', tab::regclass) INTO violated;
  FOR i IN 1 .. CASE WHEN violated THEN cardinality(checks) ELSE 0 END LOOP
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s WHERE NOT public.kel_stand_utf16_fits(%s, %s))',
                   tab::regclass, stored[i], widths[i])
      INTO violated;
    IF violated THEN
      RAISE EXCEPTION 'check constraint "%" of relation "%" is violated by some row', checks[i],
        (SELECT relname FROM pg_class WHERE oid = tab)
        USING ERRCODE = 'check_violation', TABLE = (SELECT relname FROM pg_class WHERE oid = tab),
              CONSTRAINT = checks[i];
    END IF;
  END LOOP;
END $$;

CREATE FUNCTION public.kel_stand_add_utf16_widths() RETURNS event_trigger LANGUAGE plpgsql AS $$
DECLARE
  command record;
BEGIN
  -- A column renamed is named as the column of its table.
  FOR command IN SELECT DISTINCT objid FROM pg_event_trigger_ddl_commands()
                 WHERE object_type IN ('table', 'table column')
  LOOP
    PERFORM public.kel_stand_set_utf16_widths(command.objid);
  END LOOP;
END $$;

CREATE EVENT TRIGGER kel_stand_utf16_widths ON ddl_command_end
  WHEN TAG IN ('CREATE TABLE', 'ALTER TABLE', 'CREATE TABLE AS', 'SELECT INTO')
  EXECUTE FUNCTION public.kel_stand_add_utf16_widths();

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
-- statement itself, while a trigger's function is compiled once a session.
-- The trigger refuses as the CHECKs would: with check_violation, naming the
-- check "kel_utf16_<column number>_<width>", after the key an identity
-- trigger gives (it fires after the tables' "vq_..._identity", by its
-- name), and leaving a row that
-- also has a null in a NOT NULL column to PostgreSQL, which refuses that
-- first. A table given its widths, or new ones, checks the rows it already
-- holds, as adding a CHECK does.

-- Whether the value takes no more UTF-16 units than the width. A UTF-8
-- value takes at least as many bytes as it has UTF-16 units, so a value
-- whose bytes fit needs no count.
CREATE FUNCTION public.kel_stand_utf16_fits(value text, width integer) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT value IS NULL OR octet_length(value) <= width
    OR char_length(value) + char_length(regexp_replace(value, '[^\U00010000-\U0010FFFF]', '', 'g')) <= width
$$;

-- The refusal of a row whose texts' bytes exceed some column's width: the
-- first check, by name, that a text does not fit in UTF-16 units.
CREATE FUNCTION public.kel_stand_refuse_utf16_widths(tab regclass, checks text[], columns text[], widths integer[],
                                                     texts text[]) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  relation record;
BEGIN
  FOR i IN 1 .. cardinality(checks) LOOP
    IF NOT public.kel_stand_utf16_fits(texts[i], widths[i]) THEN
      SELECT c.relname, n.nspname INTO relation
      FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = tab;
      RAISE EXCEPTION 'new row for relation "%" violates check constraint "%"', relation.relname, checks[i]
        USING ERRCODE = 'check_violation', SCHEMA = relation.nspname, TABLE = relation.relname,
              COLUMN = columns[i], CONSTRAINT = checks[i],
              DETAIL = format('The value of %s takes %s UTF-16 units, more than its width of %s.', columns[i],
                              char_length(texts[i])
                                + char_length(regexp_replace(texts[i], '[^\U00010000-\U0010FFFF]', '', 'g')),
                              widths[i]);
    END IF;
  END LOOP;
END $$;

-- The trigger's function of a table: its name.
CREATE FUNCTION public.kel_stand_utf16_widths_function(tab oid) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT 'kel_stand_utf16_widths_' || tab
$$;

-- Gives the table the trigger of its columns' widths as they are now, or
-- takes it away when no column has a width; unchanged when it has them.
CREATE FUNCTION public.kel_stand_set_utf16_widths(tab oid) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  schema_name name := CASE WHEN (SELECT relpersistence FROM pg_class WHERE oid = tab) = 't'
                           THEN 'pg_temp' ELSE 'public' END;
  function_name text := public.kel_stand_utf16_widths_function(tab);
  col record;
  guard text[] := '{}';
  nulls text[] := '{}';
  checks text[] := '{}';
  columns text[] := '{}';
  widths integer[] := '{}';
  texts text[] := '{}';
  stored text[] := '{}';
  body text;
  existing text;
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
    guard := guard || format('octet_length(NEW.%I::text) > %s', col.attname, col.width);
    checks := checks || col.check_name;
    columns := columns || col.attname::text;
    widths := widths || col.width;
    texts := texts || format('NEW.%I::text', col.attname);
    stored := stored || format('%I::text', col.attname);
  END LOOP;
  SELECT p.prosrc INTO existing FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
  WHERE p.proname = function_name AND (n.nspname = schema_name OR n.oid = pg_my_temp_schema());
  IF cardinality(checks) = 0 THEN
    IF existing IS NOT NULL THEN
      EXECUTE format('DROP TRIGGER IF EXISTS widths_in_utf16_units ON %s', tab::regclass);
      EXECUTE format('DROP FUNCTION %I.%I()', schema_name, function_name);
    END IF;
    RETURN;
  END IF;
  SELECT array_agg(format('NEW.%I IS NULL', a.attname) ORDER BY a.attnum) INTO nulls
  FROM pg_attribute a WHERE a.attrelid = tab AND a.attnum > 0 AND NOT a.attisdropped AND a.attnotnull;
  body := format(E'\nBEGIN\n  IF %s THEN\n', array_to_string(guard, ' OR '));
  IF nulls IS NOT NULL THEN
    body := body || format(E'    IF %s THEN\n      RETURN NEW;\n    END IF;\n', array_to_string(nulls, ' OR '));
  END IF;
  body := body || format(E'    PERFORM public.kel_stand_refuse_utf16_widths(TG_RELID, %L, %L, %L, ARRAY[%s]);\n',
                         checks, columns, widths, array_to_string(texts, ', '))
               || E'  END IF;\n  RETURN NEW;\nEND\n';
  IF existing IS NOT DISTINCT FROM body
     AND EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = tab AND tgname = 'widths_in_utf16_units') THEN
    RETURN;
  END IF;
  EXECUTE format('CREATE OR REPLACE FUNCTION %I.%I() RETURNS trigger LANGUAGE plpgsql AS %L',
                 schema_name, function_name, body);
  EXECUTE format('CREATE OR REPLACE TRIGGER widths_in_utf16_units BEFORE INSERT OR UPDATE ON %s '
                 'FOR EACH ROW EXECUTE FUNCTION %I.%I()', tab::regclass, schema_name, function_name);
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

-- A table dropped takes its trigger with it; its function goes too.
CREATE FUNCTION public.kel_stand_drop_utf16_widths() RETURNS event_trigger LANGUAGE plpgsql AS $$
DECLARE
  dropped record;
BEGIN
  FOR dropped IN SELECT p.oid::regprocedure AS function
                 FROM pg_event_trigger_dropped_objects() d
                 JOIN pg_proc p ON p.proname = public.kel_stand_utf16_widths_function(d.objid)
                 WHERE d.object_type = 'table'
  LOOP
    EXECUTE format('DROP FUNCTION IF EXISTS %s', dropped.function);
  END LOOP;
END $$;

CREATE EVENT TRIGGER kel_stand_utf16_widths_dropped ON sql_drop
  WHEN TAG IN ('DROP TABLE', 'DROP SCHEMA', 'DROP OWNED')
  EXECUTE FUNCTION public.kel_stand_drop_utf16_widths();

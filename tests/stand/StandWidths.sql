-- The widths of text columns as the products count them. PostgreSQL's
-- varchar(n) counts code points; SQL Server's nvarchar, and the program,
-- count UTF-16 units, in which a character outside the Basic Multilingual
-- Plane takes two. Every table made in a stand database, by the stand's own
-- schema or by the program's definitions, gets for each of its varchar and
-- char columns a CHECK that its value takes no more UTF-16 units than the
-- column's width, so that the stand refuses what the product refuses; the
-- column's own type still refuses what PostgreSQL counts as too long, so
-- the stand is nowhere more lenient. Run by the cluster's administrator:
-- an event trigger needs one.

-- The value's length in UTF-16 units. A UTF-8 value takes at least as many
-- bytes as it has UTF-16 units, so a value whose bytes fit needs no count.
CREATE FUNCTION public.kel_stand_utf16_fits(value text, width integer) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT value IS NULL OR octet_length(value) <= width
    OR char_length(value) + char_length(regexp_replace(value, '[^\U00010000-\U0010FFFF]', '', 'g')) <= width
$$;

CREATE FUNCTION public.kel_stand_add_utf16_widths() RETURNS event_trigger LANGUAGE plpgsql AS $$
DECLARE
  command record;
  col record;
  old record;
  wanted text;
  clauses text[];
BEGIN
  -- The constraints this adds run through the trigger again.
  IF current_setting('kel_stand.adding_widths', true) = 'on' THEN
    RETURN;
  END IF;
  PERFORM set_config('kel_stand.adding_widths', 'on', true);
  FOR command IN SELECT DISTINCT objid FROM pg_event_trigger_ddl_commands() WHERE object_type = 'table'
  LOOP
    clauses := '{}';
    FOR col IN SELECT a.attnum, a.attname, a.atttypmod - 4 AS width
               FROM pg_attribute a
               WHERE a.attrelid = command.objid AND a.attnum > 0 AND NOT a.attisdropped
                 AND a.atttypid IN ('varchar'::regtype, 'bpchar'::regtype) AND a.atttypmod > 4
    LOOP
      wanted := 'kel_utf16_' || col.attnum || '_' || col.width;
      PERFORM 1 FROM pg_constraint WHERE conrelid = command.objid AND conname = wanted;
      IF NOT FOUND THEN
        -- A column made wider or narrower keeps no check of its old width.
        FOR old IN SELECT conname FROM pg_constraint
                   WHERE conrelid = command.objid AND conname LIKE 'kel\_utf16\_' || col.attnum || '\_%'
        LOOP
          clauses := clauses || format('DROP CONSTRAINT %I', old.conname);
        END LOOP;
        clauses := clauses || format('ADD CONSTRAINT %I CHECK (public.kel_stand_utf16_fits(%I, %s))',
                                     wanted, col.attname, col.width);
      END IF;
    END LOOP;
    IF cardinality(clauses) > 0 THEN
      EXECUTE format('ALTER TABLE %s ', command.objid::regclass) || array_to_string(clauses, ', ');
    END IF;
  END LOOP;
  PERFORM set_config('kel_stand.adding_widths', 'off', true);
END $$;

CREATE EVENT TRIGGER kel_stand_utf16_widths ON ddl_command_end
  WHEN TAG IN ('CREATE TABLE', 'ALTER TABLE', 'CREATE TABLE AS', 'SELECT INTO')
  EXECUTE FUNCTION public.kel_stand_add_utf16_widths();

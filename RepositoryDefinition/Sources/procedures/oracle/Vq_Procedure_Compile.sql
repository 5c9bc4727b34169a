CREATE OR REPLACE PROCEDURE Vq_Procedure_Compile (p_name IN VARCHAR2)
AS
BEGIN
    -- The name is bound as an identifier, never pasted as SQL.
    EXECUTE IMMEDIATE 'ALTER PROCEDURE ' || DBMS_ASSERT.SIMPLE_SQL_NAME(p_name) || ' COMPILE';
END;

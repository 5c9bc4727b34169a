CREATE OR REPLACE PROCEDURE update_dss_source_system (
    p_sequence IN NUMBER,
    p_job_name IN VARCHAR2,
    p_task_name IN VARCHAR2,
    p_job_id IN NUMBER,
    p_task_id IN NUMBER,
    p_return_msg OUT VARCHAR2,
    p_status OUT NUMBER)
AS
    -- Business keys that name no source system take key 0: the table must
    -- hold that row. It is added when missing and never changed after.
    -- Status 1 means done, -2 failed with the message.
    v_tables NUMBER;
BEGIN
    SELECT COUNT(*) INTO v_tables FROM user_tables WHERE table_name = 'DSS_SOURCE_SYSTEM';
    IF v_tables = 0 THEN
        p_status := 1;
        p_return_msg := 'No dss_source_system table: nothing to update';
        RETURN;
    END IF;
    EXECUTE IMMEDIATE
        'INSERT INTO dss_source_system (dss_source_system_key, source_system_name, dss_update_time)'
        || ' SELECT 0, ''Default'', SYSDATE FROM dual'
        || ' WHERE NOT EXISTS (SELECT 1 FROM dss_source_system WHERE dss_source_system_key = 0)';
    COMMIT;
    p_status := 1;
    p_return_msg := 'dss_source_system holds the default source system';
EXCEPTION
    WHEN OTHERS THEN
        ROLLBACK;
        p_status := -2;
        p_return_msg := SUBSTR(SQLERRM, 1, 256);
END update_dss_source_system;

CREATE OR REPLACE PROCEDURE update_dss_fact_table (
    p_sequence IN NUMBER,
    p_job_name IN VARCHAR2,
    p_task_name IN VARCHAR2,
    p_job_id IN NUMBER,
    p_task_id IN NUMBER,
    p_return_msg OUT VARCHAR2,
    p_status OUT NUMBER)
AS
    -- Rollup fact tables find their fact table by its row here: every fact
    -- table of the repository (object type 5) without a row gets one, keyed
    -- after the largest key in use.
    -- Status 1 means done, -2 failed with the message.
    v_tables NUMBER;
BEGIN
    SELECT COUNT(*) INTO v_tables FROM user_tables WHERE table_name = 'DSS_FACT_TABLE';
    IF v_tables = 0 THEN
        p_status := 1;
        p_return_msg := 'No dss_fact_table table: nothing to update';
        RETURN;
    END IF;
    EXECUTE IMMEDIATE
        'INSERT INTO dss_fact_table (dss_fact_table_key, fact_table_name, dss_update_time)'
        || ' SELECT (SELECT NVL(MAX(dss_fact_table_key), 0) FROM dss_fact_table)'
        || ' + ROW_NUMBER() OVER (ORDER BY o.oo_name), o.oo_name, SYSDATE'
        || ' FROM vq_obj_object o'
        || ' WHERE o.oo_type_key = 5'
        || ' AND NOT EXISTS (SELECT 1 FROM dss_fact_table f WHERE UPPER(f.fact_table_name) = UPPER(o.oo_name))';
    p_return_msg := 'dss_fact_table updated: ' || TO_CHAR(SQL%ROWCOUNT) || ' fact tables added';
    COMMIT;
    p_status := 1;
EXCEPTION
    WHEN OTHERS THEN
        ROLLBACK;
        p_status := -2;
        p_return_msg := SUBSTR(SQLERRM, 1, 256);
END update_dss_fact_table;

CREATE PROCEDURE _DATABASE_update_dss_fact_table (
    IN p_sequence INTEGER,
    IN p_job_name VARCHAR(256),
    IN p_task_name VARCHAR(256),
    IN p_job_id INTEGER,
    IN p_task_id INTEGER,
    OUT p_return_msg VARCHAR(256),
    OUT p_status INTEGER)
BEGIN
    -- Rollup fact tables find their fact table by its row here: every fact
    -- table of the repository (object type 5) without a row gets one, keyed
    -- after the largest key in use.
    -- Status 1 means done, -2 failed with the message.
    DECLARE v_tables INTEGER DEFAULT 0;
    DECLARE v_sql VARCHAR(2000);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET p_status = -2;
        SET p_return_msg = 'update_dss_fact_table failed with SQLSTATE ' || SQLSTATE;
    END;

    SELECT COUNT(*) INTO v_tables
    FROM DBC.TablesV
    WHERE DatabaseName = TRIM(TRAILING '.' FROM '_DATABASE_')
    AND TableName = 'dss_fact_table';
    IF v_tables = 0 THEN
        SET p_status = 1;
        SET p_return_msg = 'No dss_fact_table table: nothing to update';
    ELSE
        SET v_sql = 'INSERT INTO _DATABASE_dss_fact_table (dss_fact_table_key, fact_table_name, dss_update_time)'
            || ' SELECT m.max_key + ROW_NUMBER() OVER (ORDER BY o.oo_name), o.oo_name, CURRENT_TIMESTAMP(0)'
            || ' FROM _DATABASE_vq_obj_object o'
            || ' CROSS JOIN (SELECT COALESCE(MAX(dss_fact_table_key), 0) AS max_key FROM _DATABASE_dss_fact_table) m'
            || ' WHERE o.oo_type_key = 5'
            || ' AND NOT EXISTS (SELECT 1 FROM _DATABASE_dss_fact_table f'
            || ' WHERE UPPER(f.fact_table_name) = UPPER(o.oo_name));';
        CALL DBC.SysExecSQL(v_sql);
        SET p_status = 1;
        SET p_return_msg = 'dss_fact_table holds a row for every fact table';
    END IF;
END;

CREATE PROCEDURE _DATABASE_update_dss_source_system (
    IN p_sequence INTEGER,
    IN p_job_name VARCHAR(256),
    IN p_task_name VARCHAR(256),
    IN p_job_id INTEGER,
    IN p_task_id INTEGER,
    OUT p_return_msg VARCHAR(256),
    OUT p_status INTEGER)
BEGIN
    -- Business keys that name no source system take key 0: the table must
    -- hold that row. It is added when missing and never changed after.
    -- Status 1 means done, -2 failed with the message.
    DECLARE v_tables INTEGER DEFAULT 0;
    DECLARE v_sql VARCHAR(2000);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET p_status = -2;
        SET p_return_msg = 'update_dss_source_system failed with SQLSTATE ' || SQLSTATE;
    END;

    SELECT COUNT(*) INTO v_tables
    FROM DBC.TablesV
    WHERE DatabaseName = TRIM(TRAILING '.' FROM '_DATABASE_')
    AND TableName = 'dss_source_system';
    IF v_tables = 0 THEN
        SET p_status = 1;
        SET p_return_msg = 'No dss_source_system table: nothing to update';
    ELSE
        SET v_sql = 'INSERT INTO _DATABASE_dss_source_system'
            || ' (dss_source_system_key, source_system_name, dss_update_time)'
            || ' SELECT 0, ''Default'', CURRENT_TIMESTAMP(0)'
            || ' WHERE NOT EXISTS (SELECT 1 FROM _DATABASE_dss_source_system WHERE dss_source_system_key = 0);';
        CALL DBC.SysExecSQL(v_sql);
        SET p_status = 1;
        SET p_return_msg = 'dss_source_system holds the default source system';
    END IF;
END;

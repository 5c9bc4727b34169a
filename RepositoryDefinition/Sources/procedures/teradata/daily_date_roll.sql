CREATE PROCEDURE _DATABASE_daily_date_roll (
    IN p_sequence INTEGER,
    IN p_job_name VARCHAR(256),
    IN p_task_name VARCHAR(256),
    IN p_job_id INTEGER,
    IN p_task_id INTEGER,
    OUT p_return_msg VARCHAR(256),
    OUT p_status INTEGER)
BEGIN
    -- Moves the date dimension on to today: every day learns how many days
    -- it lies from today and only today is the current day. Rows already
    -- right are left alone, so a second run in a day changes nothing.
    -- Status 1 means done, -2 failed with the message.
    DECLARE v_tables INTEGER DEFAULT 0;
    DECLARE v_sql VARCHAR(2000);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET p_status = -2;
        SET p_return_msg = 'daily_date_roll failed with SQLSTATE ' || SQLSTATE;
    END;

    SELECT COUNT(*) INTO v_tables
    FROM DBC.TablesV
    WHERE DatabaseName = TRIM(TRAILING '.' FROM '_DATABASE_')
    AND TableName = 'dim_date';
    IF v_tables = 0 THEN
        SET p_status = 1;
        SET p_return_msg = 'No dim_date table: nothing to roll';
    ELSE
        SET v_sql = 'UPDATE _DATABASE_dim_date'
            || ' SET day_offset = calendar_date - CURRENT_DATE,'
            || ' current_day_ind = CASE WHEN calendar_date = CURRENT_DATE THEN ''Y'' ELSE ''N'' END'
            || ' WHERE day_offset IS NULL OR day_offset <> calendar_date - CURRENT_DATE'
            || ' OR current_day_ind IS NULL'
            || ' OR current_day_ind <> CASE WHEN calendar_date = CURRENT_DATE THEN ''Y'' ELSE ''N'' END;';
        CALL DBC.SysExecSQL(v_sql);
        SET p_status = 1;
        SET p_return_msg = 'dim_date rolled to ' || CAST(CAST(CURRENT_DATE AS FORMAT 'YYYY-MM-DD') AS CHAR(10));
    END IF;
END;

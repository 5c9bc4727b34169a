CREATE PROCEDURE _DATABASE_update_dim_date (
    IN p_sequence INTEGER,
    IN p_job_name VARCHAR(256),
    IN p_task_name VARCHAR(256),
    IN p_job_id INTEGER,
    IN p_task_id INTEGER,
    OUT p_return_msg VARCHAR(256),
    OUT p_status INTEGER)
BEGIN
    -- Gives the date dimension one row for every day from the first of
    -- January ten years back to the last of December five years ahead,
    -- adding only the days it lacks. The table comes with the starting
    -- application, so it is reached through dynamic SQL: the procedure
    -- compiles before the table exists and then does nothing.
    -- Status 1 means done, -2 failed with the message.
    DECLARE v_tables INTEGER DEFAULT 0;
    DECLARE v_first_year INTEGER;
    DECLARE v_sql VARCHAR(2000);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET p_status = -2;
        SET p_return_msg = 'update_dim_date failed with SQLSTATE ' || SQLSTATE;
    END;

    SELECT COUNT(*) INTO v_tables
    FROM DBC.TablesV
    WHERE DatabaseName = TRIM(TRAILING '.' FROM '_DATABASE_')
    AND TableName = 'dim_date';
    IF v_tables = 0 THEN
        SET p_status = 1;
        SET p_return_msg = 'No dim_date table: nothing to update';
    ELSE
        SET v_first_year = EXTRACT(YEAR FROM CURRENT_DATE) - 10;
        SET v_sql = 'INSERT INTO _DATABASE_dim_date'
            || ' (dim_date_key, calendar_date, calendar_year, calendar_month, day_of_month, day_offset, current_day_ind)'
            || ' SELECT EXTRACT(YEAR FROM c.calendar_date) * 10000 + EXTRACT(MONTH FROM c.calendar_date) * 100'
            || ' + EXTRACT(DAY FROM c.calendar_date), c.calendar_date,'
            || ' EXTRACT(YEAR FROM c.calendar_date), EXTRACT(MONTH FROM c.calendar_date),'
            || ' EXTRACT(DAY FROM c.calendar_date), c.calendar_date - CURRENT_DATE,'
            || ' CASE WHEN c.calendar_date = CURRENT_DATE THEN ''Y'' ELSE ''N'' END'
            || ' FROM sys_calendar.calendar c'
            || ' WHERE c.year_of_calendar BETWEEN ' || TRIM(v_first_year) || ' AND ' || TRIM(v_first_year + 15)
            || ' AND NOT EXISTS (SELECT 1 FROM _DATABASE_dim_date x WHERE x.calendar_date = c.calendar_date);';
        CALL DBC.SysExecSQL(v_sql);
        SET p_status = 1;
        SET p_return_msg = 'dim_date holds every day from ' || TRIM(v_first_year) || ' to ' || TRIM(v_first_year + 15);
    END IF;
END;

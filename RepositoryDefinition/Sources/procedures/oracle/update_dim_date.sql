CREATE OR REPLACE PROCEDURE update_dim_date (
    p_sequence IN NUMBER,
    p_job_name IN VARCHAR2,
    p_task_name IN VARCHAR2,
    p_job_id IN NUMBER,
    p_task_id IN NUMBER,
    p_return_msg OUT VARCHAR2,
    p_status OUT NUMBER)
AS
    -- Gives the date dimension one row for every day from the first of
    -- January ten years back to the last of December five years ahead,
    -- adding only the days it lacks. The table comes with the starting
    -- application, so it is reached through dynamic SQL: the procedure
    -- compiles before the table exists and then does nothing.
    -- Status 1 means done, -2 failed with the message.
    v_tables NUMBER;
    v_first DATE;
    v_last DATE;
    v_today DATE;
BEGIN
    SELECT COUNT(*) INTO v_tables FROM user_tables WHERE table_name = 'DIM_DATE';
    IF v_tables = 0 THEN
        p_status := 1;
        p_return_msg := 'No dim_date table: nothing to update';
        RETURN;
    END IF;
    v_today := TRUNC(SYSDATE);
    v_first := ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), -120);
    v_last := ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), 72) - 1;
    EXECUTE IMMEDIATE
        'INSERT INTO dim_date'
        || ' (dim_date_key, calendar_date, calendar_year, calendar_month, day_of_month, day_offset, current_day_ind)'
        || ' SELECT TO_NUMBER(TO_CHAR(d.calendar_date, ''YYYYMMDD'')), d.calendar_date,'
        || ' EXTRACT(YEAR FROM d.calendar_date), EXTRACT(MONTH FROM d.calendar_date),'
        || ' EXTRACT(DAY FROM d.calendar_date), d.calendar_date - :today,'
        || ' CASE WHEN d.calendar_date = :today THEN ''Y'' ELSE ''N'' END'
        || ' FROM (SELECT :first + LEVEL - 1 AS calendar_date FROM dual'
        || ' CONNECT BY LEVEL <= :last - :first + 1) d'
        || ' WHERE NOT EXISTS (SELECT 1 FROM dim_date x WHERE x.calendar_date = d.calendar_date)'
        USING v_today, v_today, v_first, v_last, v_first;
    p_return_msg := 'dim_date updated: ' || TO_CHAR(SQL%ROWCOUNT) || ' days added';
    COMMIT;
    p_status := 1;
EXCEPTION
    WHEN OTHERS THEN
        ROLLBACK;
        p_status := -2;
        p_return_msg := SUBSTR(SQLERRM, 1, 256);
END update_dim_date;

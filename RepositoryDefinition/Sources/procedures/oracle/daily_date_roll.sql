CREATE OR REPLACE PROCEDURE daily_date_roll (
    p_sequence IN NUMBER,
    p_job_name IN VARCHAR2,
    p_task_name IN VARCHAR2,
    p_job_id IN NUMBER,
    p_task_id IN NUMBER,
    p_return_msg OUT VARCHAR2,
    p_status OUT NUMBER)
AS
    -- Moves the date dimension on to today: every day learns how many days
    -- it lies from today and only today is the current day. Rows already
    -- right are left alone, so a second run in a day changes nothing.
    -- Status 1 means done, -2 failed with the message.
    v_tables NUMBER;
    v_today DATE;
BEGIN
    SELECT COUNT(*) INTO v_tables FROM user_tables WHERE table_name = 'DIM_DATE';
    IF v_tables = 0 THEN
        p_status := 1;
        p_return_msg := 'No dim_date table: nothing to roll';
        RETURN;
    END IF;
    v_today := TRUNC(SYSDATE);
    EXECUTE IMMEDIATE
        'UPDATE dim_date'
        || ' SET day_offset = calendar_date - :today,'
        || ' current_day_ind = CASE WHEN calendar_date = :today THEN ''Y'' ELSE ''N'' END'
        || ' WHERE day_offset IS NULL OR day_offset <> calendar_date - :today'
        || ' OR current_day_ind IS NULL'
        || ' OR current_day_ind <> CASE WHEN calendar_date = :today THEN ''Y'' ELSE ''N'' END'
        USING v_today, v_today, v_today, v_today;
    p_return_msg := 'dim_date rolled to ' || TO_CHAR(v_today, 'YYYY-MM-DD') || ': '
        || TO_CHAR(SQL%ROWCOUNT) || ' days changed';
    COMMIT;
    p_status := 1;
EXCEPTION
    WHEN OTHERS THEN
        ROLLBACK;
        p_status := -2;
        p_return_msg := SUBSTR(SQLERRM, 1, 256);
END daily_date_roll;

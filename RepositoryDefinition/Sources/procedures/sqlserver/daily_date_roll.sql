CREATE PROCEDURE dbo.daily_date_roll
    @p_sequence INT,
    @p_job_name VARCHAR(256),
    @p_task_name VARCHAR(256),
    @p_job_id INT,
    @p_task_id INT,
    @p_return_msg VARCHAR(256) OUTPUT,
    @p_status INT OUTPUT
AS
BEGIN
    -- Moves the date dimension on to today: every day learns how many days
    -- it lies from today and only today is the current day. Rows already
    -- right are left alone, so a second run in a day changes nothing.
    -- Status 1 means done, -2 failed with the message.
    SET NOCOUNT ON
    DECLARE @v_today DATE
    DECLARE @v_rolled INT
    BEGIN TRY
        IF OBJECT_ID(N'dbo.dim_date', N'U') IS NULL
        BEGIN
            SELECT @p_status = 1, @p_return_msg = 'No dim_date table: nothing to roll'
            RETURN 0
        END
        SET @v_today = CAST(GETDATE() AS DATE)
        UPDATE dbo.dim_date
        SET day_offset = DATEDIFF(DAY, @v_today, calendar_date),
            current_day_ind = CASE WHEN calendar_date = @v_today THEN 'Y' ELSE 'N' END
        WHERE day_offset IS NULL
           OR day_offset <> DATEDIFF(DAY, @v_today, calendar_date)
           OR current_day_ind IS NULL
           OR current_day_ind <> CASE WHEN calendar_date = @v_today THEN 'Y' ELSE 'N' END
        SET @v_rolled = @@ROWCOUNT
        SELECT @p_status = 1,
               @p_return_msg = 'dim_date rolled to ' + CONVERT(VARCHAR(10), @v_today, 120) + ': '
                   + CONVERT(VARCHAR(12), @v_rolled) + ' days changed'
    END TRY
    BEGIN CATCH
        SELECT @p_status = -2, @p_return_msg = LEFT(ERROR_MESSAGE(), 256)
    END CATCH
    RETURN 0
END

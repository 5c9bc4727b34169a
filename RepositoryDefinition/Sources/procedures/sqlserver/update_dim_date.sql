CREATE PROCEDURE dbo.update_dim_date
    @p_sequence INT,
    @p_job_name VARCHAR(256),
    @p_task_name VARCHAR(256),
    @p_job_id INT,
    @p_task_id INT,
    @p_return_msg VARCHAR(256) OUTPUT,
    @p_status INT OUTPUT
AS
BEGIN
    -- Gives the date dimension one row for every day from the first of
    -- January ten years back to the last of December five years ahead,
    -- adding only the days it lacks. The table comes with the starting
    -- application: before that is deployed there is nothing to do.
    -- Status 1 means done, -2 failed with the message.
    SET NOCOUNT ON
    DECLARE @v_first DATE
    DECLARE @v_last DATE
    DECLARE @v_added INT
    BEGIN TRY
        IF OBJECT_ID(N'dbo.dim_date', N'U') IS NULL
        BEGIN
            SELECT @p_status = 1, @p_return_msg = 'No dim_date table: nothing to update'
            RETURN 0
        END
        SET @v_first = DATEFROMPARTS(YEAR(GETDATE()) - 10, 1, 1)
        SET @v_last = DATEFROMPARTS(YEAR(GETDATE()) + 5, 12, 31)
        ;WITH days (calendar_date) AS (
            SELECT @v_first
            UNION ALL
            SELECT DATEADD(DAY, 1, calendar_date) FROM days WHERE calendar_date < @v_last
        )
        INSERT INTO dbo.dim_date
            (dim_date_key, calendar_date, calendar_year, calendar_month, day_of_month, day_offset, current_day_ind)
        SELECT YEAR(d.calendar_date) * 10000 + MONTH(d.calendar_date) * 100 + DAY(d.calendar_date),
               d.calendar_date,
               YEAR(d.calendar_date),
               MONTH(d.calendar_date),
               DAY(d.calendar_date),
               DATEDIFF(DAY, CAST(GETDATE() AS DATE), d.calendar_date),
               CASE WHEN d.calendar_date = CAST(GETDATE() AS DATE) THEN 'Y' ELSE 'N' END
        FROM days d
        WHERE NOT EXISTS (SELECT 1 FROM dbo.dim_date x WHERE x.calendar_date = d.calendar_date)
        OPTION (MAXRECURSION 0)
        SET @v_added = @@ROWCOUNT
        SELECT @p_status = 1,
               @p_return_msg = 'dim_date updated: ' + CONVERT(VARCHAR(12), @v_added) + ' days added'
    END TRY
    BEGIN CATCH
        SELECT @p_status = -2, @p_return_msg = LEFT(ERROR_MESSAGE(), 256)
    END CATCH
    RETURN 0
END

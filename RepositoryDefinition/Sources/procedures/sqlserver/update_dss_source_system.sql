CREATE PROCEDURE dbo.update_dss_source_system
    @p_sequence INT,
    @p_job_name VARCHAR(256),
    @p_task_name VARCHAR(256),
    @p_job_id INT,
    @p_task_id INT,
    @p_return_msg VARCHAR(256) OUTPUT,
    @p_status INT OUTPUT
AS
BEGIN
    -- Business keys that name no source system take key 0: the table must
    -- hold that row. It is added when missing and never changed after.
    -- Status 1 means done, -2 failed with the message.
    SET NOCOUNT ON
    BEGIN TRY
        IF OBJECT_ID(N'dbo.dss_source_system', N'U') IS NULL
        BEGIN
            SELECT @p_status = 1, @p_return_msg = 'No dss_source_system table: nothing to update'
            RETURN 0
        END
        IF NOT EXISTS (SELECT 1 FROM dbo.dss_source_system WHERE dss_source_system_key = 0)
            INSERT INTO dbo.dss_source_system (dss_source_system_key, source_system_name, dss_update_time)
            VALUES (0, 'Default', GETDATE())
        SELECT @p_status = 1, @p_return_msg = 'dss_source_system holds the default source system'
    END TRY
    BEGIN CATCH
        SELECT @p_status = -2, @p_return_msg = LEFT(ERROR_MESSAGE(), 256)
    END CATCH
    RETURN 0
END

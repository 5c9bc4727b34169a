CREATE PROCEDURE dbo.update_dss_fact_table
    @p_sequence INT,
    @p_job_name VARCHAR(256),
    @p_task_name VARCHAR(256),
    @p_job_id INT,
    @p_task_id INT,
    @p_return_msg VARCHAR(256) OUTPUT,
    @p_status INT OUTPUT
AS
BEGIN
    -- Rollup fact tables find their fact table by its row here: every fact
    -- table of the repository (object type 5) without a row gets one, keyed
    -- after the largest key in use.
    -- Status 1 means done, -2 failed with the message.
    SET NOCOUNT ON
    DECLARE @v_added INT
    BEGIN TRY
        IF OBJECT_ID(N'dbo.dss_fact_table', N'U') IS NULL
        BEGIN
            SELECT @p_status = 1, @p_return_msg = 'No dss_fact_table table: nothing to update'
            RETURN 0
        END
        INSERT INTO dbo.dss_fact_table (dss_fact_table_key, fact_table_name, dss_update_time)
        SELECT (SELECT COALESCE(MAX(dss_fact_table_key), 0) FROM dbo.dss_fact_table)
                   + ROW_NUMBER() OVER (ORDER BY o.oo_name),
               o.oo_name,
               GETDATE()
        FROM dbo.vq_obj_object o
        WHERE o.oo_type_key = 5
          AND NOT EXISTS (SELECT 1 FROM dbo.dss_fact_table f WHERE UPPER(f.fact_table_name) = UPPER(o.oo_name))
        SET @v_added = @@ROWCOUNT
        SELECT @p_status = 1,
               @p_return_msg = 'dss_fact_table updated: ' + CONVERT(VARCHAR(12), @v_added) + ' fact tables added'
    END TRY
    BEGIN CATCH
        SELECT @p_status = -2, @p_return_msg = LEFT(ERROR_MESSAGE(), 256)
    END CATCH
    RETURN 0
END

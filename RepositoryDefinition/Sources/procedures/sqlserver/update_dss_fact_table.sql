CREATE PROCEDURE update_dss_fact_table
AS
BEGIN
    -- The date dimension and the DSS tables arrive with the starting
    -- application; until it is deployed there is nothing to maintain.
    SET NOCOUNT ON
    RETURN 0
END

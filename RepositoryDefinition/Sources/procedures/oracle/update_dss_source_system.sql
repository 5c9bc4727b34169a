CREATE OR REPLACE PROCEDURE update_dss_source_system
AS
BEGIN
    -- The date dimension and the DSS tables arrive with the starting
    -- application; until it is deployed there is nothing to maintain.
    NULL;
END;

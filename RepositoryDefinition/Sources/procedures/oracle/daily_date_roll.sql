CREATE OR REPLACE PROCEDURE daily_date_roll
AS
BEGIN
    -- The date dimension and the DSS tables arrive with the starting
    -- application; until it is deployed there is nothing to maintain.
    NULL;
END;

CREATE PROCEDURE daily_date_roll ()
BEGIN
    -- The date dimension and the DSS tables arrive with the starting
    -- application; until it is deployed there is nothing to maintain.
    DECLARE v_rows INTEGER DEFAULT 0;
END;

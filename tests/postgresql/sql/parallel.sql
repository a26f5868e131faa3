-- A million rows read in a parallel plan: every worker makes its own runtime, and the exact
-- sum of the numerics is the sum of the amounts written.

CREATE TABLE amounts AS
SELECT i, v, (CASE WHEN v < 0 THEN '-' ELSE '' END) || 'US$' || to_char(abs(v), 'FM999,999,990.00') AS amount
FROM (SELECT i, ((i::bigint * 7919) % 1000000000) * (CASE WHEN i % 3 = 0 THEN -0.01 ELSE 0.01 END) AS v
      FROM generate_series(1, 1000000) AS i) AS s;
ANALYZE amounts;
SELECT amount, v FROM amounts WHERE i IN (1, 3, 126, 999999) ORDER BY i;

SET force_parallel_mode = on;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 4;

-- The plan as it ran, without the figures that change between runs.
CREATE FUNCTION pg_temp.plan_of(query text) RETURNS SETOF text LANGUAGE plpgsql AS $$
DECLARE line text;
BEGIN
  FOR line IN EXECUTE 'EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) ' || query LOOP
    IF line ~ 'Aggregate|Gather|Workers|Parallel' THEN
      RETURN NEXT regexp_replace(line, ' \(actual .*\)', '');
    END IF;
  END LOOP;
END $$;
SELECT pg_temp.plan_of($$SELECT sum(monread_numeric(amount, 'NLMNLUSD', 'en_US.UTF-8')) FROM amounts$$);

SELECT sum(monread_numeric(amount, 'NLMNLUSD', 'en_US.UTF-8')) AS read_total,
       sum(v) AS written_total,
       sum(monread_numeric(amount, 'NLMNLUSD', 'en_US.UTF-8')) = sum(v) AS exact,
       count(monread(amount, 'NLMNLUSD', 'en_US.UTF-8')) AS values_read
FROM amounts;

-- The amounts of tests/default_reads.tsv (run_regression.sh copies it to data/): with no mode
-- given, each reads as NULL (refused) or its one true value, never the wrong number the strict
-- read gives.
\getenv abs_srcdir PG_ABS_SRCDIR
\set cases :abs_srcdir '/data/default_reads.tsv'
CREATE TABLE default_reads (locale text, informat text, field text, strict text, by_default text, note text);
COPY default_reads FROM :'cases' WITH (FORMAT csv, DELIMITER E'\t', HEADER true);

-- "." is no value; the numbers are written as monread writes them, as float8 is shown.
SELECT locale, informat, field,
       coalesce(monread(field, informat, locale)::text, '.') AS by_default,
       coalesce(monread(field, informat, locale, mode => 'strict')::text, '.') AS strict
FROM default_reads ORDER BY locale, informat, field;

-- Each function read without a mode, and strictly, against the list: every case as listed.
SELECT count(*) AS cases,
       count(*) FILTER (WHERE coalesce(monread(field, informat, locale)::text, '.') = by_default
                          AND coalesce(monread_numeric(field, informat, locale)::float8::text, '.') = by_default
                          AND (SELECT coalesce(content, '.') FROM monread_explain(field, informat, locale)
                               WHERE stage = 'result') = by_default)
         AS read_by_default_as_listed,
       count(*) FILTER (WHERE coalesce(monread(field, informat, locale, 'strict')::text, '.') = strict
                          AND coalesce(monread_numeric(field, informat, locale, 'strict')::float8::text, '.') = strict)
         AS read_strictly_as_listed
FROM default_reads;

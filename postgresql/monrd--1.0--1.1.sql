-- monrd 1.0 to 1.1: the default of the mode arguments becomes 'lenient', so that a read without
-- a mode is guarded; mode => 'strict' still gives the host's read. CREATE OR REPLACE keeps each
-- function, with its grants and the views and functions that call it: PostgreSQL fills a
-- default in when a query is planned, so those read guarded from the update on.
\echo Use "ALTER EXTENSION monrd UPDATE TO '1.1'" to load this file. \quit

CREATE OR REPLACE FUNCTION monread(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'lenient')
RETURNS float8
AS 'MODULE_PATHNAME', 'monread_float8'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

CREATE OR REPLACE FUNCTION monread_numeric(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'lenient')
RETURNS numeric
AS 'MODULE_PATHNAME', 'monread_numeric'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

CREATE OR REPLACE FUNCTION monread_explain(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'lenient',
                                           OUT step int, OUT stage text, OUT item text, OUT content text,
                                           OUT hex text, OUT status int)
RETURNS SETOF record
AS 'MODULE_PATHNAME', 'monread_explain'
LANGUAGE C STABLE STRICT PARALLEL SAFE ROWS 20;

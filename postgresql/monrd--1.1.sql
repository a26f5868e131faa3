-- The SQL surface of monrd 1.1. Reads are guarded by default (mode 'lenient'); 'strict' is the
-- host's read on request. monrd--1.0--1.1.sql brings a 1.0 installation here.
\echo Use "CREATE EXTENSION monrd" to load this file. \quit

-- amount read with an input format ('NLMNLEUR', 'NLMNIUSD12.2', ...) in the monetary conventions
-- of locale ('de_DE.UTF-8'; '' for the session's lc_monetary); NULL when the field holds no
-- number or the guard refuses it. mode: 'lenient' (the default: the text prepared in the
-- locale's conventions, and refused unless it is plainly an amount in them), 'auto' (the same,
-- no locale consulted), or 'strict' (exactly what the host would read, wrong numbers included
-- when the text was written in other conventions).
CREATE FUNCTION monread(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'lenient')
RETURNS float8
AS 'MODULE_PATHNAME', 'monread_float8'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- The same read as a numeric, exact at the format's decimals: 1234.50 for NLMNLEUR.
CREATE FUNCTION monread_numeric(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'lenient')
RETURNS numeric
AS 'MODULE_PATHNAME', 'monread_numeric'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- What the read asked for and what it got, one row per step.
CREATE FUNCTION monread_explain(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'lenient',
                                OUT step int, OUT stage text, OUT item text, OUT content text,
                                OUT hex text, OUT status int)
RETURNS SETOF record
AS 'MODULE_PATHNAME', 'monread_explain'
LANGUAGE C STABLE STRICT PARALLEL SAFE ROWS 20;

-- The input formats of the loaded modules.
CREATE FUNCTION monread_formats(OUT name text, OUT currency text, OUT module text,
                                OUT min_width int, OUT max_width int,
                                OUT default_width int, OUT default_decimals int)
RETURNS SETOF record
AS 'MODULE_PATHNAME', 'monread_formats'
LANGUAGE C STABLE STRICT PARALLEL SAFE ROWS 80;

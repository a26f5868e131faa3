-- The SQL surface of monrd 1.0.
\echo Use "CREATE EXTENSION monrd" to load this file. \quit

-- amount read with an input format ('NLMNLEUR', 'NLMNIUSD12.2', ...) in the monetary conventions
-- of locale ('de_DE.UTF-8'; '' for the session's lc_monetary); NULL when the field holds no
-- number. mode: 'strict' (the text as it stands), 'lenient', or 'auto' (no locale consulted).
CREATE FUNCTION monread(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'strict')
RETURNS float8
AS 'MODULE_PATHNAME', 'monread_float8'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- The same read as a numeric, exact at the format's decimals: 1234.50 for NLMNLEUR.
CREATE FUNCTION monread_numeric(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'strict')
RETURNS numeric
AS 'MODULE_PATHNAME', 'monread_numeric'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- What the read asked for and what it got, one row per step.
CREATE FUNCTION monread_explain(amount text, format text, locale text DEFAULT '', mode text DEFAULT 'strict',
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

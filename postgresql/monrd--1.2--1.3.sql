-- monrd 1.2 to 1.3: reads of a column of any currency, monread_any (value float8, currency
-- text), monread_any_numeric (value numeric, currency text) and monread_any_explain. The
-- functions of 1.2 stay as they are.
\echo Use "ALTER EXTENSION monrd UPDATE TO '1.3'" to load this file. \quit

-- A field of any currency as a row: its value and its currency ('EUR'), both NULL when the
-- field gives no value. The currency is the one the field's forms name ('€', 'US$', 'CHF',
-- 'EUR'); a form several currencies write ('$', 'kr', '¥') is decided by default_currency, else
-- by the locale's own currency, else the field is refused. locale: its conventions and its
-- currency; '' for none, the conventions worked out from each field (the session's
-- lc_monetary is not taken). mode: the read settings ('lenient', 'auto', 'bank_markers'; a
-- read of any currency is always guarded, so 'strict' is an error). default_currency: '' for
-- none.
CREATE TYPE monread_any_reading AS (value float8, currency text);
CREATE TYPE monread_any_exact AS (value numeric, currency text);

CREATE FUNCTION monread_any(amount text, locale text, mode text DEFAULT 'lenient',
                            default_currency text DEFAULT '')
RETURNS monread_any_reading
AS 'MODULE_PATHNAME', 'monread_any_float8'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- The same with the value as a numeric, exact at least at the currency's minor units.
CREATE FUNCTION monread_any_numeric(amount text, locale text, mode text DEFAULT 'lenient',
                                    default_currency text DEFAULT '')
RETURNS monread_any_exact
AS 'MODULE_PATHNAME', 'monread_any_numeric'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- Which currency forms the read found and why it chose a currency, one row per step.
CREATE FUNCTION monread_any_explain(amount text, locale text, mode text DEFAULT 'lenient',
                                    default_currency text DEFAULT '',
                                    OUT step int, OUT stage text, OUT item text, OUT content text,
                                    OUT hex text, OUT status int)
RETURNS SETOF record
AS 'MODULE_PATHNAME', 'monread_any_explain'
LANGUAGE C STABLE STRICT PARALLEL SAFE ROWS 10;

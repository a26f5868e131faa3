-- monrd 1.1 to 1.2: the mode arguments take the read settings, a mode and options as words
-- ('lenient, bank_markers', 'strict'; 'auto' and 'automatic' alike), read by the library, and
-- monread_settings() lists the words. The functions keep their signatures, so the views and
-- functions that call them, and their grants, stay as they are.
\echo Use "ALTER EXTENSION monrd UPDATE TO '1.2'" to load this file. \quit

CREATE FUNCTION monread_settings(OUT name text, OUT is_mode boolean, OUT summary text)
RETURNS SETOF record
AS 'MODULE_PATHNAME', 'monread_settings'
LANGUAGE C STABLE STRICT PARALLEL SAFE ROWS 8;

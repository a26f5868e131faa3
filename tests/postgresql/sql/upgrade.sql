-- A database made with monrd 1.0, whose reads without a mode were strict, brought to 1.1 by
-- ALTER EXTENSION monrd UPDATE: from then on a read without a mode is guarded, in the views
-- that read without one too, and mode => 'strict' still gives the host's read.
CREATE EXTENSION monrd VERSION '1.0';
SELECT extversion FROM pg_extension WHERE extname = 'monrd';

CREATE TABLE ledger (id int, amount text, format text);
INSERT INTO ledger VALUES (1, '1.234,56 €', 'NLMNLEUR'), (2, '1,234.56 €', 'NLMNLEUR'),
                          (3, 'USD 1.50', 'NLMNIUSD'), (4, 'n/a', 'NLMNLEUR');
CREATE VIEW ledger_values AS
SELECT id, amount, monread(amount, format, 'de_DE.UTF-8') AS value,
       monread_numeric(amount, format, 'de_DE.UTF-8') AS exact
FROM ledger;
-- Who may read is the database's business: the update keeps it.
REVOKE EXECUTE ON FUNCTION monread(text, text, text, text) FROM PUBLIC;
SELECT proacl FROM pg_proc WHERE proname = 'monread';

-- 1.0: the strict read, wrong numbers included.
SELECT * FROM ledger_values ORDER BY id;
SELECT proname, pg_get_function_arguments(oid) FROM pg_proc WHERE proname LIKE 'monread%' ORDER BY proname;

ALTER EXTENSION monrd UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'monrd';

-- 1.1: guarded by default, the view included; the arguments as a fresh 1.1 has them
-- (reading.sql), the grants as they were.
SELECT * FROM ledger_values ORDER BY id;
SELECT proname, pg_get_function_arguments(oid) FROM pg_proc WHERE proname LIKE 'monread%' ORDER BY proname;
SELECT proname, provolatile, proisstrict, proparallel, proretset, prorows
FROM pg_proc WHERE proname LIKE 'monread%' ORDER BY proname;
SELECT proacl FROM pg_proc WHERE proname = 'monread';
SELECT stage, item FROM monread_explain('1,234.56 €', 'NLMNLEUR', 'de_DE.UTF-8') WHERE stage IN ('prepared', 'result');

-- The host's read on request, and every mode the argument took under 1.0, in any case.
SELECT id, amount, monread(amount, format, 'de_DE.UTF-8', mode => 'strict') AS strict,
       monread_numeric(amount, format, 'de_DE.UTF-8', 'strict') AS strict_exact
FROM ledger ORDER BY id;
SELECT mode, monread('1,234.56 €', 'NLMNLEUR', 'de_DE.UTF-8', mode => mode)
FROM (VALUES ('strict'), ('STRICT'), ('lenient'), ('Lenient'), ('auto'), ('automatic'), ('AUTO')) AS m(mode);
SELECT monread('1 €', 'NLMNLEUR', 'de_DE.UTF-8', mode => 'fuzzy');

-- Nothing more to update.
ALTER EXTENSION monrd UPDATE;

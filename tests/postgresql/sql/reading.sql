-- The first test of the UTF-8 suite: the later ones use the extension it creates.
-- Reading text columns: values, missing values, formats and locales that change from row to
-- row, the errors of bad arguments, and what the functions declare. Reads without a mode are
-- guarded; beside them, mode => 'strict' shows what the host itself reads.
CREATE EXTENSION monrd;
SELECT extversion FROM pg_extension WHERE extname = 'monrd';

CREATE TABLE ledger (id int, amount text);
INSERT INTO ledger VALUES (1, '1.234,56 €'), (2, '-0,99 €'), (3, '12 EUR'), (4, ''), (5, NULL);
SELECT id, amount, monread(amount, 'NLMNLEUR', 'de_DE.UTF-8') FROM ledger ORDER BY id;
SELECT id, amount, monread_numeric(amount, 'NLMNLEUR', 'de_DE.UTF-8') FROM ledger ORDER BY id;
SELECT id, amount, monread(amount, 'NLMNLEUR', 'de_DE.UTF-8', mode => 'strict') FROM ledger ORDER BY id;
SELECT monread('USD 1,234.56-', 'NLMNIUSD', 'en_US.UTF-8');

-- One row per case: the double, and the numeric at the format's decimals, read by default and
-- strictly.
SELECT n, field, format, locale,
       monread(field, format, locale) AS value,
       monread_numeric(field, format, locale) AS exact,
       monread(field, format, locale, 'strict') AS strict_value,
       monread_numeric(field, format, locale, 'strict') AS strict_exact
FROM (VALUES
  (1,  '1.234,56 €',              'NLMNLEUR',     'de_DE.UTF-8'),
  (2,  '-0,99 €',                 'NLMNLEUR',     'de_DE.UTF-8'),
  (3,  '9.999.999,99 €',          'NLMNLEUR',     'de_DE.UTF-8'),
  (4,  '12.345.678.901.234,56 €', 'NLMNLEUR',     'de_DE.UTF-8'),  -- beyond float8's 15 digits
  (5,  '1,234 €',                 'NLMNLEUR',     'de_DE.UTF-8'),  -- more places than the format's:
                                                                     -- kept strictly, refused guarded
  (6,  E'1\u202f234,50 €',         'NLMNLEUR',     'fr_FR.UTF-8'),  -- U+202F between groups
  (7,  'US$12.5',                 'NLMNLUSD',     'en_US.UTF-8'),
  (8,  'USD 1,234.56-',           'NLMNIUSD',     'en_US.UTF-8'),
  (9,  '(USD 5)',                 'NLMNIUSD',     'en_US.UTF-8'),
  (10, '-$1,234.56',              'NLMNLUSD',     'en_US.UTF-8'),
  (11, '￥1,235',                 'NLMNLJPY',     'ja_JP.UTF-8'),  -- no decimals: numeric scale 0
  (12, '12345',                   'NLMNLEUR4.',   'de_DE.UTF-8'),  -- the first 4 bytes
  (13, '12345',                   'NLMNLEUR12.0', 'de_DE.UTF-8'),
  (14, '1,50 €',                  'nlmnleur12.2', 'de_DE.UTF-8'),  -- names in any case
  (15, 'CHF 1’234.50',            'NLMNICHF',     'de_CH.UTF-8'),
  (16, '',                        'NLMNLEUR',     'de_DE.UTF-8'),  -- empty: NULL
  (17, 'n/a',                     'NLMNLEUR',     'de_DE.UTF-8'),  -- no number: NULL
  (18, '12 €',                    'NLMNIEUR',     'de_DE.UTF-8')   -- the euro sign is no code to a
                                                                     -- strict read
) AS cases(n, field, format, locale)
ORDER BY n;

-- A field stored compressed: a strict read reads its first 32 bytes, a guarded one sees the
-- whole field and refuses one longer than 128 bytes; explained with its whole length.
CREATE TABLE long_fields (id int, amount text);
INSERT INTO long_fields VALUES (1, '1.234,56 €' || repeat(' ', 100000)), (2, repeat('12', 50000));
SELECT id, pg_column_compression(amount) IS NOT NULL AS compressed, length(amount),
       monread(amount, 'NLMNLEUR', 'de_DE.UTF-8', 'strict') AS strict,
       monread(amount, 'NLMNLEUR4.', 'de_DE.UTF-8', 'strict') AS strict_4,
       monread(amount, 'NLMNLEUR', 'de_DE.UTF-8') AS guarded,
       monread(amount, 'NLMNLEUR4.', 'de_DE.UTF-8') AS guarded_4
FROM long_fields ORDER BY id;
SELECT item FROM long_fields, monread_explain(amount, 'NLMNLEUR', 'de_DE.UTF-8', 'strict')
WHERE id = 2 AND stage = 'field';
SELECT stage, item FROM long_fields, monread_explain(amount, 'NLMNLEUR', 'de_DE.UTF-8')
WHERE id = 2 AND stage IN ('field', 'result');

-- NULL in, NULL out, whichever argument it is.
SELECT monread(NULL, 'NLMNLEUR', 'de_DE.UTF-8') IS NULL AS null_amount,
       monread('1 €', NULL, 'de_DE.UTF-8') IS NULL AS null_format,
       monread_numeric('1 €', 'NLMNLEUR', NULL) IS NULL AS null_locale,
       monread('1 €', 'NLMNLEUR', 'de_DE.UTF-8', NULL) IS NULL AS null_mode;

-- An empty locale is the session's lc_monetary (here C, which has no grouping: the guarded read
-- refuses what the strict one reads).
SELECT monread('1,234.56', 'NLMNIUSD', mode => 'strict') =
       monread('1,234.56', 'NLMNIUSD', current_setting('lc_monetary'), 'strict') AS session_locale,
       monread('1,234.56', 'NLMNIUSD') IS NULL
       AND monread('1,234.56', 'NLMNIUSD', current_setting('lc_monetary')) IS NULL AS both_refused,
       monread('1234', 'NLMNIUSD') = monread('1234', 'NLMNIUSD', current_setting('lc_monetary'))
       AS session_locale_guarded;

-- Format and locale change from row to row: every row is read with its own.
CREATE TABLE mixed (id int, amount text, format text, locale text);
INSERT INTO mixed VALUES
  (1, '1.234,56 €',   'NLMNLEUR', 'de_DE.UTF-8'),
  (2, '1,234.56',     'NLMNIUSD', 'en_US.UTF-8'),
  (3, '1.234,56 €',   'NLMNLEUR', 'de_DE.UTF-8'),
  (4, '1.234,56',     'NLMNIUSD', 'en_US.UTF-8'),
  (5, E'1\u202f234,56 kr', 'NLMNLSEK', 'sv_SE.UTF-8'),
  (6, '1.234,56 €',   'NLMNLEUR2.', 'de_DE.UTF-8');
SELECT id, amount, format, locale, monread(amount, format, locale),
       monread(amount, format, locale, 'strict') AS strict
FROM mixed ORDER BY id;

-- Bad arguments: an SQL error with the runtime's message and its own SQLSTATE.
CREATE FUNCTION pg_temp.error_of(statement text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  -- The locale message names the folders searched, which differ from run to run.
  RETURN SQLSTATE || ': ' || split_part(SQLERRM, ': not a locale', 1);
END $$;
SELECT statement, pg_temp.error_of(statement) FROM (VALUES
  ($$SELECT monread('1 €', 'NLMNLEUX', 'de_DE.UTF-8')$$),
  ($$SELECT monread('1 €', 'NLMNLEURO', 'de_DE.UTF-8')$$),
  ($$SELECT monread('1 €', 'NLMNLEUR99.', 'de_DE.UTF-8')$$),
  ($$SELECT monread('1 €', 'NLMNLEUR12.40', 'de_DE.UTF-8')$$),
  ($$SELECT monread('1 €', 'NLMNLEUR', 'xx_XX.UTF-8')$$),
  ($$SELECT monread_numeric('1 €', 'NLMNLEUR', 'de_DE.UTF-8', mode => 'fuzzy')$$),
  ($$SELECT * FROM monread_explain('1 €', 'NLMNLEUX', 'de_DE.UTF-8')$$),
  ($$SELECT monread(amount, CASE WHEN id = 3 THEN 'NLMNLEUX' ELSE format END, locale) FROM mixed$$)
) AS cases(statement);
-- After an error the session reads on.
SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8');

-- Exact from the field's digits, far beyond the doubles that hold every cent; null rather than
-- rounded where the digits do not fit in 63 bits; «Rs.45» is 45, its dot the form's.
SELECT amount, monread_numeric(amount, format, locale) AS exact
FROM (VALUES ('74025307160194,01 €', 'NLMNLEUR', 'de_DE.UTF-8'),
             ('90071992547409,90 €', 'NLMNLEUR', 'de_DE.UTF-8'),
             ('92233720368547758,08 €', 'NLMNLEUR', 'de_DE.UTF-8'),
             ('Rs.45', 'NLMNLINR', 'en_IN.UTF-8'),
             ('$5 $100.00', 'NLMNLUSD', 'en_US.UTF-8')) AS cases(amount, format, locale);

-- The catalogue.
SELECT module, count(*), min(name), max(name) FROM monread_formats() GROUP BY module ORDER BY module;
SELECT * FROM monread_formats() WHERE name IN ('NLMNLEUR', 'NLMNIJPY', 'NLMNLAED') ORDER BY name;

-- What the functions declare: stable, strict, safe in parallel plans; their arguments with the
-- defaults (upgrade.sql shows the same after ALTER EXTENSION monrd UPDATE from 1.0).
SELECT proname, provolatile, proisstrict, proparallel, proretset, prorows
FROM pg_proc WHERE proname LIKE 'monread%' ORDER BY proname;
SELECT proname, pg_get_function_arguments(oid) FROM pg_proc WHERE proname LIKE 'monread%' ORDER BY proname;

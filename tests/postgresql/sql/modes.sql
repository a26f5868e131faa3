-- The read modes: lenient prepares the text in the locale's conventions, automatic works them
-- out from the text; both refuse (NULL) what is not an amount in those conventions.

SELECT n, field, format, locale, mode,
       monread(field, format, locale, mode => mode) AS value,
       monread_numeric(field, format, locale, mode => mode) AS exact
FROM (VALUES
  (1,  E'1.234,56\u00a0€', 'NLMNLEUR', 'de_DE.UTF-8', 'strict'),   -- U+00A0 before the sign: NULL
  (2,  E'1.234,56\u00a0€', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient'),
  (3,  E'\u22121.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient'),  -- U+2212
  (4,  '€ 1.234,56',    'NLMNIEUR', 'de_DE.UTF-8', 'lenient'),  -- the sign in a code read
  (5,  '256.216,39 €',  'NLMNLEUR', 'en_US.UTF-8', 'strict'),   -- the wrong locale misreads
  (6,  '256.216,39 €',  'NLMNLEUR', 'en_US.UTF-8', 'lenient'),  -- and the guard refuses
  (7,  '1e-2',          'NLMNLUSD', 'en_US.UTF-8', 'lenient'),  -- no exponents
  (8,  '1.234,56 €',    'NLMNLEUR', '',            'auto'),
  (9,  '1,234.56',      'NLMNIUSD', '',            'automatic'),
  (10, '1.234',         'NLMNLEUR', '',            'auto'),     -- point or grouping? refused
  (11, '1.234',         'NLMNLJPY', '',            'auto'),     -- no decimals: grouping
  (12, '-12,5',         'NLMNLEUR', 'xx',          'AUTO')      -- the locale is not looked at
) AS cases(n, field, format, locale, mode)
ORDER BY n;

SELECT stage, starts_with(item, 'refused') AS refused, CASE WHEN stage = 'result' THEN content END AS value
FROM monread_explain(E'1.234,56\u00a0€', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient')
WHERE stage IN ('prepared', 'result') ORDER BY step;
SELECT monread(E'1.234,56\u00a0€', 'NLMNLEUR', 'de_DE.UTF-8', mode => 'lenient');
SELECT monread('1.234,56 €', 'NLMNLEUR', mode => 'auto');

-- The mode argument takes the read settings as words: a mode and options, in any order and case.
SELECT monread('1.234,56 DR', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient, bank_markers') AS debit,
       monread('CR 1.234,56', 'NLMNLEUR', 'de_DE.UTF-8', mode => 'BANK_MARKERS') AS credit,
       monread('1.234,56 DR', 'NLMNLEUR', 'de_DE.UTF-8') AS without_the_option,
       monread_numeric('(1.234,56 €)', 'NLMNLEUR', 'de_DE.UTF-8', 'bank_markers, strict') AS strict_with_markers;
SELECT monread('€1,234.56', 'NLMNLEUR', 'de_DE.UTF-8', 'automatic') AS automatic,
       monread('€1,234.56', 'NLMNLEUR', 'de_DE.UTF-8', 'Auto') AS auto;
SELECT name, is_mode FROM monread_settings() ORDER BY is_mode DESC, name;
-- The examples of docs/postgresql.md.
SELECT monread('1.234,56 DR', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient, bank_markers');
SELECT name, is_mode, summary FROM monread_settings();

-- PENDING: guarded reads in a LATIN9 database, which take its text once prepared reads widen a
-- field in the database's encoding to UTF-8. Until then the lenient and automatic reads give NULL.
-- The euro sign is the byte A4, NBSP A0; the strict read shows what each field must give.
SET client_encoding = 'UTF8';
CREATE EXTENSION monrd;
SELECT getdatabaseencoding();

SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8', mode => 'lenient');

SELECT n, field, convert_to(field, 'LATIN9') AS bytes, locale, mode,
       monread(field, 'NLMNLEUR', locale, mode => mode) AS value,
       monread_numeric(field, 'NLMNLEUR', locale, mode => mode) AS exact
FROM (VALUES
  (1, '1.234,56 €',      'de_DE.UTF-8',       'strict'),
  (2, '1.234,56 €',      'de_DE.UTF-8',       'lenient'),
  (3, '1.234,56 €',      'de_DE.ISO-8859-15', 'strict'),
  (4, '1.234,56 €',      'de_DE.ISO-8859-15', 'lenient'),
  (5, '1.234,56 €',      '',                  'auto'),
  (6, E'1\u00a0234,56 €', 'de_DE.UTF-8',       'lenient'),  -- NBSP between groups
  (7, E'1\u00a0234,56 €', 'de_DE.ISO-8859-15', 'lenient'),
  (8, E'1\u00a0234,56 €', '',                  'auto'),
  (9, '-0,99 €',         'de_DE.UTF-8',       'lenient')
) AS cases(n, field, locale, mode)
ORDER BY n;

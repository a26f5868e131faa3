-- PENDING: guarded reads in a LATIN1 database, which take its text once prepared reads widen a
-- field in the database's encoding to UTF-8. Until then the lenient and automatic reads of any
-- byte above 7F give NULL. Latin-1 has no euro sign (the code stands in); NBSP is A0, £ A3. The
-- strict read shows what each field must give.
SET client_encoding = 'UTF8';
CREATE EXTENSION monrd;
SELECT getdatabaseencoding();

SELECT n, field, convert_to(field, 'LATIN1') AS bytes, format, locale, mode,
       monread(field, format, locale, mode => mode) AS value,
       monread_numeric(field, format, locale, mode => mode) AS exact
FROM (VALUES
  (1, '1.234,56 EUR',      'NLMNLEUR', 'de_DE.UTF-8', 'strict'),
  (2, '1.234,56 EUR',      'NLMNLEUR', 'de_DE.UTF-8', 'lenient'),
  (3, E'1\u00a0234,56 EUR', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient'),  -- NBSP between groups
  (4, E'1\u00a0234,56 EUR', 'NLMNLEUR', '',            'auto'),
  (5, '£12.50',            'NLMNLGBP', 'en_GB.UTF-8', 'strict'),
  (6, '£12.50',            'NLMNLGBP', 'en_GB.UTF-8', 'lenient'),
  (7, '£1,234.50',         'NLMNLGBP', '',            'auto')
) AS cases(n, field, format, locale, mode)
ORDER BY n;

-- PENDING: guarded reads in a WIN1252 database, which take its text once prepared reads widen a
-- field in the database's encoding to UTF-8. Until then the lenient and automatic reads give NULL.
-- The euro sign is the byte 80, NBSP A0, the en dash 96; the strict read shows what each field
-- must give.
SET client_encoding = 'UTF8';
CREATE EXTENSION monrd;
SELECT getdatabaseencoding();

SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8', mode => 'lenient');

SELECT n, field, convert_to(field, 'WIN1252') AS bytes, locale, mode,
       monread(field, 'NLMNLEUR', locale, mode => mode) AS value,
       monread_numeric(field, 'NLMNLEUR', locale, mode => mode) AS exact
FROM (VALUES
  (1, '1.234,56 €',      'de_DE.UTF-8', 'strict'),
  (2, '1.234,56 €',      'de_DE.UTF-8', 'lenient'),
  (3, '1.234,56 €',      '',            'auto'),
  (4, E'1\u00a0234,56 €', 'de_DE.UTF-8', 'lenient'),  -- NBSP between groups
  (5, E'1\u00a0234,56 €', '',            'auto'),
  (6, '–12,50 €',        'de_DE.UTF-8', 'strict'),   -- an en dash: NULL, as it stands
  (7, '–12,50 €',        'de_DE.UTF-8', 'lenient')   -- the minus sign people type
) AS cases(n, field, locale, mode)
ORDER BY n;

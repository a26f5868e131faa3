-- Reads in several locales and modes, NULL where a field has no amount, errors as SQL errors.
.nullvalue NULL
.headers on
CREATE TABLE cases(id INTEGER PRIMARY KEY, amount TEXT, format TEXT, locale TEXT, options TEXT);
INSERT INTO cases(amount, format, locale, options) VALUES
  ('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8', ''),
  ('−1 234,56 €', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient'),
  ('1,234.56 €', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient'),
  ('1,234.56 €', 'NLMNLEUR', 'de_DE.UTF-8', 'strict'),
  ('USD 1,234.56-', 'NLMNIUSD', 'en_US.UTF-8', 'STRICT'),
  ('$1,234.5', 'NLMNLUSD', 'en_US.UTF-8', ''),
  ('1.234,56 DR', 'NLMNIEUR', 'de_DE.UTF-8', 'bank_markers'),
  ('1.234,56 DR', 'nlmnieur', 'de_DE.UTF-8', 'lenient, bank_markers'),
  ('€1,234.56', 'NLMNLEUR', NULL, 'auto'),
  ('1.234', 'NLMNLEUR', '', 'automatic'),
  ('¥1.252', 'NLMNLJPY', 'de_DE.UTF-8', 'auto'),
  ('1 234,56 €', 'NLMNLEUR', 'fr_FR.UTF-8', ''),
  ('12345', 'NLMNLEUR4.', 'de_DE.UTF-8', 'strict'),
  ('12345', 'NLMNLEUR4.', 'de_DE.UTF-8', ''),
  ('', 'NLMNLEUR', 'de_DE.UTF-8', ''),
  ('keine', 'NLMNLEUR', 'de_DE.UTF-8', 'strict'),
  (NULL, 'NLMNLEUR', 'de_DE.UTF-8', ''),
  (12, 'NLMNLEUR', 'de_DE.UTF-8', '');
SELECT id, amount, options, monread(amount, format, locale, options) AS value,
       monread_minor_units(amount, format, locale, options) AS minor_units
  FROM cases ORDER BY id;
-- The three-argument form reads lenient.
SELECT monread('1,5', 'NLMNLEUR', 'en_US.UTF-8') AS refused, monread('1,5', 'NLMNLEUR', 'de_DE.UTF-8') AS read;
-- Minor units are exact, or NULL for more non-zero decimals than the currency has: ar_AE
-- writes AED with three decimals, ISO 4217 gives it two.
SELECT monread_minor_units('$0.125', 'NLMNLUSD', 'en_US.UTF-8') AS too_many,
       monread('د.إ. 1.505', 'NLMNLAED', 'ar_AE.UTF-8') AS aed,
       monread_minor_units('د.إ. 1.505', 'NLMNLAED', 'ar_AE.UTF-8') AS aed_fils,
       monread_minor_units('د.إ. 1.500', 'NLMNLAED', 'ar_AE.UTF-8') AS fils,
       monread_minor_units('¥1,235', 'NLMNLJPY', NULL, 'auto') AS yen;

-- Errors: the API's messages.
SELECT monread('1', 'NLMNLEUX', 'de_DE.UTF-8');
SELECT monread('1', 'NLMNLEUR40.', 'de_DE.UTF-8');
SELECT monread('1', 'NLMNLEUR', 'xx_YY.UTF-8');
SELECT monread('1', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient, fast');
SELECT monread('1', 'NLMNLEUR', 'de_DE.UTF-8', 'strict auto');
SELECT monread('1', 'NLMNLEUR', '');
SELECT monread('1', 'NLMNLEUR', NULL);
SELECT monread('1', NULL, 'de_DE.UTF-8');
SELECT monread('1', 'NLMNLEUR', 'de_DE.UTF-8', NULL);
SELECT monread('1');
-- An error in one row is the statement's error.
SELECT monread(amount, CASE id WHEN 3 THEN 'NLMNLEUX' ELSE format END, locale) FROM cases;

-- A LATIN9 database: its text is read in LATIN9, the euro sign is the byte A4. A strict read
-- strips it; a guarded read takes the text as the Unicode it stands for.
SET client_encoding = 'UTF8';
CREATE EXTENSION monrd;
SELECT getdatabaseencoding();

CREATE TABLE ledger (id int, amount text);
INSERT INTO ledger VALUES (1, '1.234,56 €'), (2, '-0,99 €'), (3, '£12.50'), (4, 'JPY 1,235'), (5, '');
SELECT id, amount, convert_to(amount, 'LATIN9') AS bytes,
       monread(amount, format, locale, 'strict') AS strict,
       monread_numeric(amount, format, locale, 'strict') AS strict_numeric,
       monread(amount, format, locale) AS guarded
FROM ledger JOIN (VALUES
  (1, 'NLMNLEUR', 'de_DE.ISO-8859-15'),
  (2, 'NLMNLEUR', 'de_DE.ISO-8859-15'),
  (3, 'NLMNLGBP', 'en_GB.UTF-8'),
  (4, 'NLMNLJPY', 'ja_JP.UTF-8'),  -- the yen sign has no byte in LATIN9: its code is stripped
  (5, 'NLMNLEUR', 'de_DE.ISO-8859-15')
) AS how(id, format, locale) USING (id)
ORDER BY id;

SELECT step, stage, item, content, hex
FROM monread_explain('1.234,56 €', 'NLMNLEUR', 'de_DE.ISO-8859-15', 'strict')
WHERE stage IN ('field', 'input format', 'symbol', 'result');
SELECT item, content, hex FROM monread_explain('JPY 1,235', 'NLMNLJPY', 'ja_JP.UTF-8', 'strict') WHERE stage = 'symbol';
SELECT monread('1.234,56 EUR', 'NLMNLEUR', 'de_DE.ISO-8859-15') AS guarded_code;

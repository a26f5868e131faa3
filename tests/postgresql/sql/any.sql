-- A column of mixed currencies read into value and currency: the currency the field's forms
-- name, a shared form decided by the default currency, else the locale, else refused.
CREATE TABLE mixed_currencies (id int, amount text);
INSERT INTO mixed_currencies VALUES (1, '1.234,56 €'), (2, 'CHF 99.–'), (3, 'USD 1,234.56'), (4, '$5.00'),
                         (5, '5,00 kr'), (6, '¥1,200'), (7, '12'), (8, '5 € $3'), (9, ''), (10, NULL),
                         (11, 'n/a');
SELECT id, amount, (monread_any(amount, '')).* FROM mixed_currencies ORDER BY id;
SELECT id, amount, (monread_any(amount, 'en_US.UTF-8')).* FROM mixed_currencies ORDER BY id;
SELECT id, amount, (monread_any(amount, '', default_currency => 'usd')).* FROM mixed_currencies ORDER BY id;

-- Shared forms under locales that decide them, and the default currency before the locale.
SELECT locale, amount, (monread_any(amount, locale)).*
FROM (VALUES ('en_US.UTF-8', '$5.00'), ('en_AU.UTF-8', '$5.00'), ('ja_JP.UTF-8', '¥1,200'),
             ('zh_CN.UTF-8', '¥1,200'), ('sv_SE.UTF-8', '5,00 kr')) AS t(locale, amount);
SELECT (monread_any('$5.00', 'en_AU.UTF-8', 'lenient', 'CAD')).*;

-- Exact, at the currency's minor units.
SELECT amount, (monread_any_numeric(amount, '')).*
FROM (VALUES ('12,5 €'), ('¥1,200'), ('USD 0.1'), ('x')) AS t(amount);

-- The conventions from each field, and the read options.
SELECT (monread_any('1.234,56 €', '', 'auto')).*, (monread_any('1.234,56 € DR', '', 'lenient, bank_markers')).*;

-- Why: the forms found and how the currency was chosen.
SELECT step, stage, item, content FROM monread_any_explain('$5.00', 'en_AU.UTF-8');
SELECT stage, item FROM monread_any_explain('$5.00', '') WHERE stage IN ('candidates', 'currency', 'result');

-- Errors: a strict read, an unknown default currency, a locale that cannot be had.
SELECT monread_any('5 €', '', 'strict');
SELECT monread_any('5 €', '', 'lenient', 'XYZ');
DO $$
BEGIN
  PERFORM monread_any('5 €', 'xx_XX.UTF-8');
EXCEPTION WHEN OTHERS THEN
  RAISE NOTICE '%', SQLSTATE;
END $$;

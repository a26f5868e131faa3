-- A column of mixed currencies: monread_any_value and monread_any_currency, the currency the
-- field's forms name, a shared form decided by the default currency, else the locale, else
-- NULL; every form deterministic, since none follows the environment.
.nullvalue NULL
CREATE TABLE mixed(id INTEGER, amount TEXT);
INSERT INTO mixed VALUES (1, '1.234,56 €'), (2, 'CHF 99.–'), (3, 'USD 1,234.56'), (4, '$5.00'),
                         (5, '5,00 kr'), (6, '¥1,200'), (7, '12'), (8, '5 € $3'), (9, ''), (10, NULL);
SELECT id, monread_any_value(amount), monread_any_currency(amount) FROM mixed ORDER BY id;
SELECT id, monread_any_value(amount, 'en_US.UTF-8'), monread_any_currency(amount, 'en_US.UTF-8') FROM mixed ORDER BY id;
SELECT id, monread_any_value(amount, NULL, '', 'usd'), monread_any_currency(amount, '', 'lenient', 'USD') FROM mixed ORDER BY id;
WITH t(locale, amount) AS (VALUES ('en_US.UTF-8', '$5.00'), ('en_AU.UTF-8', '$5.00'), ('ja_JP.UTF-8', '¥1,200'),
                                  ('zh_CN.UTF-8', '¥1,200'), ('sv_SE.UTF-8', '5,00 kr'))
SELECT locale, monread_any_value(amount, locale), monread_any_currency(amount, locale) FROM t;
SELECT monread_any_currency('$5.00', 'en_AU.UTF-8', 'lenient', 'CAD');
SELECT monread_any_value('1.234,56 € DR', NULL, 'auto, bank_markers');
CREATE TABLE ledger(amount TEXT,
                    value REAL GENERATED ALWAYS AS (monread_any_value(amount)),
                    currency TEXT GENERATED ALWAYS AS (monread_any_currency(amount, 'en_US.UTF-8')));
CREATE INDEX ledger_currency ON ledger(monread_any_currency(amount));
INSERT INTO ledger(amount) VALUES ('1.234,56 €'), ('£12 GBP'), ('$5');
SELECT amount, value, currency FROM ledger;
SELECT monread_any_value();
SELECT monread_any_value('5 €', '', 'strict');
SELECT monread_any_value('5 €', '', NULL);
SELECT monread_any_currency('5 €', '', '', 'XYZ');
SELECT monread_any_value('5 €', '', '', 'EUR', 'extra');

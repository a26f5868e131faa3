-- The forms that name their locale are deterministic: an index expression, a generated column
-- and a CHECK may use them. Those that take the environment's may not.
.nullvalue NULL
CREATE TABLE ledger(amount TEXT,
                    value REAL GENERATED ALWAYS AS (monread(amount, 'NLMNLEUR', 'de_DE.UTF-8')) STORED,
                    cents INTEGER GENERATED ALWAYS AS (monread_minor_units(amount, 'NLMNLEUR', 'de_DE.UTF-8', 'lenient')),
                    CHECK (amount = '' OR monread(amount, 'NLMNLEUR', 'de_DE.UTF-8') IS NOT NULL));
CREATE INDEX ledger_value ON ledger(monread(amount, 'NLMNLEUR', 'de_DE.UTF-8', 'strict'));
INSERT INTO ledger(amount) VALUES ('1.234,56 €'), ('-0,99 €'), ('');
INSERT INTO ledger(amount) VALUES ('1,234.56 €');
SELECT amount, value, cents FROM ledger ORDER BY value;
SELECT amount FROM ledger WHERE monread(amount, 'NLMNLEUR', 'de_DE.UTF-8', 'strict') > 0;
EXPLAIN QUERY PLAN SELECT amount FROM ledger WHERE monread(amount, 'NLMNLEUR', 'de_DE.UTF-8', 'strict') > 0;
CREATE INDEX by_environment ON ledger(monread(amount, 'NLMNLEUR'));
CREATE TABLE env(amount TEXT, value REAL GENERATED ALWAYS AS (monread(amount, 'NLMNLEUR')));
CREATE TABLE env_units(amount TEXT, value INTEGER GENERATED ALWAYS AS (monread_minor_units(amount, 'NLMNLEUR')));
-- A view may use either.
CREATE VIEW env_view AS SELECT monread(amount, 'NLMNLEUR') AS value FROM ledger;

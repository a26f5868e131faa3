-- The explanation as rows, and the input formats as a table.
.nullvalue NULL
.headers on
SELECT * FROM monread_explain('12 EUR', 'NLMNIEUR', 'de_DE.UTF-8', 'strict');
SELECT step, stage, item, content, hex, status FROM monread_explain('1,5', 'NLMNLEUR', 'en_US.UTF-8');
-- A field cut inside a character: its bytes are no text, the hex column has them.
SELECT step, stage, content, hex FROM monread_explain('12€', 'NLMNLEUR3.', 'de_DE.UTF-8', 'strict') WHERE step = 1;
SELECT count(*) FROM monread_explain(NULL, 'NLMNLEUR', 'de_DE.UTF-8');
-- Once per row of a join, with the row's arguments.
SELECT c.id, e.content AS result FROM (SELECT 1 AS id, '5 €' AS amount UNION ALL SELECT 2, 'x') AS c,
       monread_explain(c.amount, 'NLMNLEUR', 'de_DE.UTF-8', 'strict') AS e
 WHERE e.stage = 'result' ORDER BY c.id;
SELECT * FROM monread_explain('1', 'NLMNLEUX', 'de_DE.UTF-8');
SELECT * FROM monread_explain;
SELECT * FROM monread_formats WHERE name IN ('NLMNLEUR', 'NLMNIJPY', 'NLMNLAED');
SELECT module, count(*), min(name), max(name) FROM monread_formats GROUP BY module ORDER BY module;
CREATE VIRTUAL TABLE mine USING monread_formats;

-- What a read asked for and what it got, as rows.

SELECT * FROM monread_explain('12 EUR', 'NLMNIEUR', 'de_DE.UTF-8');
SELECT * FROM monread_explain('12 €', 'NLMNIEUR', 'de_DE.UTF-8');
SELECT * FROM monread_explain('', 'NLMNLEUR', 'de_DE.UTF-8');
SELECT step, stage, item, content FROM monread_explain(E'1\u202f234,50 €', 'NLMNLEUR', 'fr_FR.UTF-8')
WHERE stage IN ('convention', 'symbol', 'result');
-- A field cut inside the euro sign: its bytes are no text, the hexadecimal shows them.
SELECT step, stage, item, content, hex
FROM monread_explain(repeat('9', 30) || ' €', 'NLMNLEUR', 'de_DE.UTF-8') WHERE stage = 'field';

-- What a read asked for and what it got, as rows: the host's own read (strict), then the default,
-- guarded read, which explains the text it prepared.

SELECT * FROM monread_explain('12 EUR', 'NLMNIEUR', 'de_DE.UTF-8', 'strict');
SELECT * FROM monread_explain('12 €', 'NLMNIEUR', 'de_DE.UTF-8', 'strict');
SELECT * FROM monread_explain('', 'NLMNLEUR', 'de_DE.UTF-8', 'strict');
SELECT step, stage, item, content FROM monread_explain(E'1\u202f234,50 €', 'NLMNLEUR', 'fr_FR.UTF-8', 'strict')
WHERE stage IN ('convention', 'symbol', 'result');
-- A field cut inside the euro sign: its bytes are no text, the hexadecimal shows them.
SELECT step, stage, item, content, hex
FROM monread_explain(repeat('9', 30) || ' €', 'NLMNLEUR', 'de_DE.UTF-8', 'strict') WHERE stage = 'field';

SELECT * FROM monread_explain('12 €', 'NLMNIEUR', 'de_DE.UTF-8');
SELECT stage, item, content FROM monread_explain('1,234.56 €', 'NLMNLEUR', 'de_DE.UTF-8')
WHERE stage IN ('prepared', 'result');

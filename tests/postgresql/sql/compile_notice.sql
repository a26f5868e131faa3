-- A locale that is neither the system's nor in monrd.locale_path is compiled on first use into
-- the server's cache (the test cluster's own): the client is told so while it waits, once.
SELECT monread('£1,234.56', 'NLMNLGBP', 'cy_GB.UTF-8');
SELECT monread('£7', 'NLMNLGBP', 'cy_GB.UTF-8');
-- glibc's other spelling of the codeset is the same compiled locale: nothing is compiled
SELECT monread('£8', 'NLMNLGBP', 'cy_GB.utf8');
-- a spelling glibc would not resolve is refused before anything is compiled
DO $$
BEGIN
  PERFORM monread('£9', 'NLMNLGBP', 'cy_GB.UTF--8');
EXCEPTION WHEN OTHERS THEN
  RAISE NOTICE '%: %', SQLSTATE, substring(SQLERRM from 'the C library .*');
END $$;

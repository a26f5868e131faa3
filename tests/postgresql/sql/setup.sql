-- A runtime that cannot be set up: modules that cannot be loaded are an error outside the
-- server (SQLSTATE 58000) with the runtime's message, not one of the server's configuration
-- file. The session's runtime is made on its first read, so this runs in a session of its own;
-- once the setting names the modules again, the same session reads.
SET monrd.module_path = '/nonexistent/monrd-modules';
DO $$
BEGIN
  PERFORM monread('1 €', 'NLMNLEUR', 'de_DE.UTF-8');
  RAISE NOTICE 'no error';
EXCEPTION WHEN OTHERS THEN
  RAISE NOTICE '%: %', SQLSTATE, SQLERRM;
END $$;
RESET monrd.module_path;
SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8');

# The PostgreSQL server's development files, as its pg_config tells them (package
# postgresql-server-dev-15 on Debian). Without them the extension is not built.
find_program(MONRD_PG_CONFIG NAMES pg_config PATHS /usr/lib/postgresql/15/bin)
if(NOT MONRD_PG_CONFIG)
  message(STATUS "pg_config not found: the PostgreSQL extension is not built")
  set(MONRD_HAVE_POSTGRESQL OFF)
  return()
endif()

function(monrd_pg_config var option)
  execute_process(COMMAND ${MONRD_PG_CONFIG} ${option} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${var} ${value} PARENT_SCOPE)
endfunction()
monrd_pg_config(MONRD_PG_INCLUDEDIR_SERVER --includedir-server)
monrd_pg_config(MONRD_PG_PKGLIBDIR --pkglibdir)
monrd_pg_config(MONRD_PG_SHAREDIR --sharedir)
monrd_pg_config(MONRD_PG_BINDIR --bindir)
monrd_pg_config(MONRD_PG_VERSION --version)

if(NOT EXISTS ${MONRD_PG_INCLUDEDIR_SERVER}/postgres.h)
  message(STATUS "${MONRD_PG_VERSION}: no server headers in ${MONRD_PG_INCLUDEDIR_SERVER} "
                 "(postgresql-server-dev): the PostgreSQL extension is not built")
  set(MONRD_HAVE_POSTGRESQL OFF)
  return()
endif()
message(STATUS "${MONRD_PG_VERSION}: building the PostgreSQL extension")
set(MONRD_HAVE_POSTGRESQL ON)

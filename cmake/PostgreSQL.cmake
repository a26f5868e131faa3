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

# Where the extension installs, relative to the install prefix: the server's own folders relative
# to the server's prefix (the part its bindir, pkglibdir and sharedir share, "/usr" on Debian).
# Installed with that prefix (--prefix /usr), the extension lands where the server reads it;
# installed with any other, it lands in the same layout under that prefix, which is what a server
# installed there reads, and what a staging folder or package needs.
set(pg_prefix ${MONRD_PG_PKGLIBDIR})
foreach(dir ${MONRD_PG_BINDIR} ${MONRD_PG_SHAREDIR})
  while(NOT "${dir}/" MATCHES "^${pg_prefix}/")
    get_filename_component(pg_prefix ${pg_prefix} DIRECTORY)
  endwhile()
endforeach()
set(MONRD_PG_PREFIX ${pg_prefix} CACHE INTERNAL "The PostgreSQL server's prefix")
file(RELATIVE_PATH pkglibdir ${MONRD_PG_PREFIX} ${MONRD_PG_PKGLIBDIR})
file(RELATIVE_PATH sharedir ${MONRD_PG_PREFIX} ${MONRD_PG_SHAREDIR})
set(MONRD_PG_INSTALL_PKGLIBDIR ${pkglibdir} CACHE STRING
    "Where the extension's library installs, relative to the prefix")
set(MONRD_PG_INSTALL_SHAREDIR ${sharedir} CACHE STRING
    "Where the extension's sharedir (its extension/ folder) installs, relative to the prefix")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL MONRD_PG_PREFIX)
  message(STATUS "The PostgreSQL component installs into <prefix>/${MONRD_PG_INSTALL_PKGLIBDIR}: "
                 "for the server of ${MONRD_PG_CONFIG}, install it with --prefix ${MONRD_PG_PREFIX}")
endif()

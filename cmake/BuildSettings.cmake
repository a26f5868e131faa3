# Texts and numbers the modules carry in their image and version records. Fixed defaults, so
# that two builds of the same sources give the same bytes; override them with -D.
set(MONRD_BUILD_TREE "/build/monrd" CACHE STRING "Build tree path recorded in the version record")
set(MONRD_BUILD_MACHINE "monrd-build" CACHE STRING "Build machine recorded in the version record")
set(MONRD_IDENT19 "monrd-9.04-modules1" CACHE STRING "19-character identifier of the version record")
set(MONRD_LEGAL_NOTICE
    "Copyright (c) 2018-2026, The monrd authors. Monetary input format modules. MIT licensed."
    CACHE STRING "Legal notice of the image record: one line of exactly 88 characters")

# Per module: 8-character identifier, 36-character identifier, pcn value, build time.
set(MONRDLOC_IDENT8 "monrdloc" CACHE STRING "")
set(MONRDINT_IDENT8 "monrdint" CACHE STRING "")
set(MONRDLOC_IDENT36 "4b1d2c9e-6a0f-4e57-9b1a-3c5d7e9f0a21" CACHE STRING "")
set(MONRDINT_IDENT36 "8e3f5a7c-1b2d-4c6e-8f0a-2b4d6f8a0c13" CACHE STRING "")
set(MONRDLOC_PCN_VALUE 5127 CACHE STRING "pcn record bytes 64-71 of monrdloc")
set(MONRDINT_PCN_VALUE 5128 CACHE STRING "pcn record bytes 64-71 of monrdint")
set(MONRDLOC_BUILD_TIME 1578682737 CACHE STRING "")
set(MONRDINT_BUILD_TIME 1578682731 CACHE STRING "")
set(MONRDLOC_BUILD_TIME_TEXT "Fri Jan 10 13:58:57 EST 2020" CACHE STRING "")
set(MONRDINT_BUILD_TIME_TEXT "Fri Jan 10 13:58:51 EST 2020" CACHE STRING "")

function(monrd_check_length var expected)
  string(LENGTH "${${var}}" actual)
  if(NOT actual EQUAL expected)
    message(FATAL_ERROR "${var} must be ${expected} characters, not ${actual}: \"${${var}}\"")
  endif()
endfunction()
monrd_check_length(MONRD_IDENT19 19)
monrd_check_length(MONRD_LEGAL_NOTICE 88)
foreach(m MONRDLOC MONRDINT)
  monrd_check_length(${m}_IDENT8 8)
  monrd_check_length(${m}_IDENT36 36)
endforeach()

# The locales the runtime and the tests read, compiled with localedef from the system's locale
# sources (package "locales") into ${MONRD_LOCALE_DIR}, one directory per locale. The machine
# need not have them installed, and no root is needed: localedef writes a locale into a
# directory when its output name holds a "/".
#
# This file is also the build step for one locale: run in script mode
#   cmake -DLOCALEDEF=... -DI18N_DIR=... -DINPUT=fr_FR -DCHARMAP=UTF-8 -DOUTPUT=<dir>/fr_FR.UTF-8
#         -DSTAMP=... -P Locales.cmake
# it compiles the locale and fails, naming it, unless the result is whole (every category the
# runtime opens, none empty); it puts the locale in place only then.

if(CMAKE_SCRIPT_MODE_FILE)
  get_filename_component(name ${OUTPUT} NAME)
  get_filename_component(folder ${OUTPUT} DIRECTORY)
  # Compiled beside its place under a name no locale has, and renamed into place only once it is
  # whole: a program reading the folder while the build runs finds the locale whole or not at all.
  set(partial ${folder}/.partial-${name})
  file(REMOVE_RECURSE ${partial})
  # -c: localedef exits 1 on mere warnings (characters a charmap lacks, for instance) and
  # would write nothing without it; whether the result is usable is checked below.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env I18NPATH=${I18N_DIR}
            ${LOCALEDEF} -c -i ${INPUT} -f ${CHARMAP} ${partial}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(empty)
  foreach(category LC_CTYPE LC_NUMERIC LC_MONETARY LC_TIME LC_COLLATE)
    set(size 0)
    if(EXISTS ${partial}/${category})
      file(SIZE ${partial}/${category} size)
    endif()
    if(size EQUAL 0)
      list(APPEND empty ${category})
    endif()
  endforeach()
  if(NOT rc MATCHES "^[01]$" OR empty)
    file(REMOVE_RECURSE ${partial})
    message(FATAL_ERROR "locale ${name} could not be built (localedef -i ${INPUT} -f ${CHARMAP}, "
                        "exit ${rc}, missing or empty: ${empty}):\n${out}")
  endif()
  file(REMOVE_RECURSE ${OUTPUT})
  file(RENAME ${partial} ${OUTPUT})
  file(TOUCH ${STAMP})
  return()
endif()

# Source locale and charmap of each locale the package ships; its name is <source>.<charmap>.
set(MONRD_SHIPPED_LOCALES
  en_US:UTF-8 en_GB:UTF-8 en_IN:UTF-8 de_DE:UTF-8 de_CH:UTF-8 fr_FR:UTF-8 fr_CH:UTF-8
  it_IT:UTF-8 es_ES:UTF-8 nl_NL:UTF-8 sv_SE:UTF-8 da_DK:UTF-8 nb_NO:UTF-8 fi_FI:UTF-8
  pl_PL:UTF-8 cs_CZ:UTF-8 hu_HU:UTF-8 ru_RU:UTF-8 tr_TR:UTF-8 pt_BR:UTF-8 ja_JP:UTF-8
  ko_KR:UTF-8 zh_CN:UTF-8 zh_TW:UTF-8 th_TH:UTF-8 ar_AE:UTF-8 he_IL:UTF-8
  # single-byte locales, for data in those encodings
  de_DE:ISO-8859-15 en_US:ISO-8859-1)
# And the ones the build compiles for its tests only: the amounts every door's default read is
# tested on (tests/default_reads.tsv). The tests compile more (the currency locales).
set(MONRD_TEST_ONLY_LOCALES en_ZA:UTF-8 bg_BG:UTF-8)
set(MONRD_LOCALES ${MONRD_SHIPPED_LOCALES} ${MONRD_TEST_ONLY_LOCALES})
# Their names, as the runtime is asked for them ("de_DE.UTF-8"); the tests check every one.
list(TRANSFORM MONRD_LOCALES REPLACE ":" "." OUTPUT_VARIABLE MONRD_LOCALE_NAMES)
list(TRANSFORM MONRD_SHIPPED_LOCALES REPLACE ":" "." OUTPUT_VARIABLE MONRD_SHIPPED_LOCALE_NAMES)

set(MONRD_I18N_DIR /usr/share/i18n CACHE PATH "Locale sources for localedef (locales/, charmaps/)")
find_program(MONRD_LOCALEDEF localedef)
if(NOT MONRD_LOCALEDEF)
  message(FATAL_ERROR "localedef not found: the build compiles its locales with it "
                      "(install the package \"locales\", or set MONRD_LOCALEDEF)")
endif()

set(stamp_dir ${CMAKE_BINARY_DIR}/locale-stamps)
file(MAKE_DIRECTORY ${MONRD_LOCALE_DIR} ${stamp_dir})
set(stamps)
foreach(entry IN LISTS MONRD_LOCALES)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 input)
  list(GET parts 1 charmap)
  set(name ${input}.${charmap})

  set(source ${MONRD_I18N_DIR}/locales/${input})
  set(charmap_file ${MONRD_I18N_DIR}/charmaps/${charmap}.gz)
  if(NOT EXISTS ${charmap_file})
    set(charmap_file ${MONRD_I18N_DIR}/charmaps/${charmap})
  endif()
  if(NOT EXISTS ${source} OR NOT EXISTS ${charmap_file})
    message(FATAL_ERROR "locale ${name}: no locale source ${source} or charmap ${charmap} under "
                        "${MONRD_I18N_DIR}/charmaps (install the package \"locales\", or set "
                        "MONRD_I18N_DIR)")
  endif()

  set(stamp ${stamp_dir}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLOCALEDEF=${MONRD_LOCALEDEF} -DI18N_DIR=${MONRD_I18N_DIR}
            -DINPUT=${input} -DCHARMAP=${charmap} -DOUTPUT=${MONRD_LOCALE_DIR}/${name}
            -DSTAMP=${stamp} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${source} ${charmap_file} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Locale ${name}"
    VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()

add_custom_target(monrd_locales ALL DEPENDS ${stamps})

# Every glibc locale whose currency is one of the 40, as "<source>:<code>" in the global property
# MONRD_CURRENCY_LOCALES (a ";"-list), and the target monrd_currency_locales that compiles into
# ${MONRD_LOCALE_DIR} the ones the build does not compile already (MONRD_LOCALES). Included by
# the prepared-read tests and by the fuzz targets, which need them in a build without tests too.
include_guard(GLOBAL)

if(NOT MONRD_I18N_DIR)
  set(MONRD_I18N_DIR /usr/share/i18n CACHE PATH "Locale sources for localedef (locales/, charmaps/)")
endif()
if(NOT MONRD_LOCALEDEF)
  find_program(MONRD_LOCALEDEF localedef)
  if(NOT MONRD_LOCALEDEF)
    message(FATAL_ERROR "localedef not found: the currency locales are compiled with it "
                        "(install the package \"locales\", or set MONRD_LOCALEDEF)")
  endif()
endif()

file(STRINGS ${PROJECT_SOURCE_DIR}/modules/currency/currency_list.def currency_lines REGEX "^CURRENCY")
set(currencies)
foreach(line IN LISTS currency_lines)
  string(REGEX REPLACE "^CURRENCY\\(([A-Z]+),.*" "\\1" code "${line}")
  list(APPEND currencies ${code})
endforeach()
file(GLOB locale_sources RELATIVE ${MONRD_I18N_DIR}/locales ${MONRD_I18N_DIR}/locales/*_*)
set(currency_locales)
set(stamps)
set(stamp_dir ${CMAKE_BINARY_DIR}/currency-locale-stamps)
file(MAKE_DIRECTORY ${stamp_dir} ${MONRD_LOCALE_DIR})
foreach(source IN LISTS locale_sources)
  if(source MATCHES "@")
    continue()  # variants: the plain locale stands for them
  endif()
  file(STRINGS ${MONRD_I18N_DIR}/locales/${source} code_line REGEX "^int_curr_symbol" LIMIT_COUNT 1)
  if(NOT code_line)
    continue()
  endif()
  string(REGEX MATCHALL "<U00[0-9A-F][0-9A-F]>" units "${code_line}")
  set(code "")
  foreach(unit IN LISTS units)
    string(SUBSTRING ${unit} 4 2 hex)
    math(EXPR value "0x${hex}")
    string(ASCII ${value} char)
    string(APPEND code ${char})
  endforeach()
  if(NOT units)
    string(REGEX REPLACE "^int_curr_symbol[ \t]+\"([A-Z]+).*" "\\1" code "${code_line}")
  endif()
  string(STRIP "${code}" code)
  if(NOT code IN_LIST currencies)
    continue()
  endif()
  list(APPEND currency_locales "${source}:${code}")
  if("${source}:UTF-8" IN_LIST MONRD_LOCALES)
    continue()
  endif()
  set(stamp ${stamp_dir}/${source}.UTF-8.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLOCALEDEF=${MONRD_LOCALEDEF} -DI18N_DIR=${MONRD_I18N_DIR}
            -DINPUT=${source} -DCHARMAP=UTF-8 -DOUTPUT=${MONRD_LOCALE_DIR}/${source}.UTF-8
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/Locales.cmake
    DEPENDS ${MONRD_I18N_DIR}/locales/${source}
    COMMENT "Locale ${source}.UTF-8 (a currency locale, for the prepared-read tests)"
    VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()
add_custom_target(monrd_currency_locales ALL DEPENDS ${stamps})
if(TARGET monrd_locales)
  add_dependencies(monrd_currency_locales monrd_locales)
endif()
set_property(GLOBAL PROPERTY MONRD_CURRENCY_LOCALES "${currency_locales}")

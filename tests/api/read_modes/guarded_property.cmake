# The guarded-read property's generator, reference and check (monrd_guarded_property), shared by
# guarded_property_test and the fuzz target guarded_property_fuzz. The reference reads glibc's
# conventions of every currency locale, so the library brings their compilation with it.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/currency_locales.cmake)
find_package(ICU REQUIRED COMPONENTS uc)

# The locales lenient cases read in (property_locales.def), compiled where neither the build's
# own list nor the currency locales have them (en_IN copies its monetary section from hi_IN).
get_property(currency_locales GLOBAL PROPERTY MONRD_CURRENCY_LOCALES)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/property_locales.def property_lines REGEX "^PROPERTY_LOCALE")
set(property_stamps)
foreach(line IN LISTS property_lines)
  string(REGEX REPLACE "^PROPERTY_LOCALE\\(([A-Za-z_@]+)\\).*" "\\1" source "${line}")
  if("${source}:UTF-8" IN_LIST MONRD_LOCALES OR currency_locales MATCHES "(^|;)${source}:")
    continue()
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/currency-locale-stamps/${source}.UTF-8.property.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLOCALEDEF=${MONRD_LOCALEDEF} -DI18N_DIR=${MONRD_I18N_DIR}
            -DINPUT=${source} -DCHARMAP=UTF-8 -DOUTPUT=${MONRD_LOCALE_DIR}/${source}.UTF-8
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/Locales.cmake
    DEPENDS ${MONRD_I18N_DIR}/locales/${source}
    COMMENT "Locale ${source}.UTF-8 (for the guarded-read property)"
    VERBATIM)
  list(APPEND property_stamps ${stamp})
endforeach()
add_custom_target(monrd_property_locales DEPENDS ${property_stamps})

add_library(monrd_guarded_property STATIC
  ${CMAKE_CURRENT_LIST_DIR}/amount_facts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/amount_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/amount_pieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/amount_reference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guarded_property.cpp)
target_include_directories(monrd_guarded_property PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(monrd_guarded_property PUBLIC monrd_api ICU::uc)
list(JOIN currency_locales "," property_locale_list)
target_compile_definitions(monrd_guarded_property PUBLIC
  MONRD_PROPERTY_LOCALE_DIR="${MONRD_LOCALE_DIR}"
  MONRD_PROPERTY_CURRENCY_LOCALES="${property_locale_list}")
add_dependencies(monrd_guarded_property monrd_currency_locales monrd_property_locales)

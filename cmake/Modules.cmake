# How a loadable module is built: the shared code of host/, text/, currency/ and monetary/
# compiled into each module on its own, plus the module's reader core. No exceptions, no RTTI,
# nothing exported but the names of the module's export list, and every reference bound to the
# module's own definitions.

set(MONRD_MODULE_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fvisibility=hidden
    -fvisibility-inlines-hidden -fno-gnu-unique)
# The readers' loops move a few bytes each; turned into calls of memcpy or memmove they would
# cost more than the moves.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MONRD_MODULE_COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND MONRD_MODULE_COMPILE_OPTIONS -Werror=global-constructors -Werror=exit-time-destructors)
  list(REMOVE_ITEM MONRD_MODULE_COMPILE_OPTIONS -fno-gnu-unique)
endif()

set(MONRD_SHARED_SOURCES
  ${PROJECT_SOURCE_DIR}/host/service_stubs.S
  ${PROJECT_SOURCE_DIR}/host/module_entry.cpp
  ${PROJECT_SOURCE_DIR}/host/family_registration.cpp
  ${PROJECT_SOURCE_DIR}/host/family_tables.cpp
  ${PROJECT_SOURCE_DIR}/text/wzstlen.cpp
  ${PROJECT_SOURCE_DIR}/text/min.cpp
  ${PROJECT_SOURCE_DIR}/text/wzstpos.cpp
  ${PROJECT_SOURCE_DIR}/text/wzstndx.cpp
  ${PROJECT_SOURCE_DIR}/text/wzstdel.cpp
  ${PROJECT_SOURCE_DIR}/text/wzstjls.cpp
  ${PROJECT_SOURCE_DIR}/text/zifmcma.cpp
  ${PROJECT_SOURCE_DIR}/currency/lconv_monetary.cpp
  ${PROJECT_SOURCE_DIR}/monetary/normaliser.cpp
  ${PROJECT_SOURCE_DIR}/monetary/locale_conventions.cpp
  ${PROJECT_SOURCE_DIR}/monetary/remove_symbol.cpp
  ${PROJECT_SOURCE_DIR}/monetary/rewrite_separators.cpp
  ${PROJECT_SOURCE_DIR}/monetary/rewrite_sign.cpp
)

# monrd_add_module(NAME monrdloc FAMILY L CORE nlmnyloc SOURCES ...)
function(monrd_add_module)
  cmake_parse_arguments(M "" "NAME;FAMILY;CORE" "SOURCES" ${ARGN})
  string(TOUPPER ${M_NAME} upper)
  string(TOLOWER ${M_FAMILY} family_lower)
  set(gen ${CMAKE_BINARY_DIR}/gen/${M_NAME})

  # Settings header: identity of this module and the build's texts.
  set(MODULE_NAME ${M_NAME})
  set(MODULE_UPPER ${upper})
  set(MODULE_FAMILY ${M_FAMILY})
  set(MODULE_FAMILY_LOWER ${family_lower})
  set(MODULE_CORE ${M_CORE})
  set(MODULE_ITEM_PREFIX "@NLMN${M_FAMILY}")
  set(MODULE_IDENT8 ${${upper}_IDENT8})
  set(MODULE_IDENT36 ${${upper}_IDENT36})
  set(MODULE_PCN_VALUE ${${upper}_PCN_VALUE})
  set(MODULE_BUILD_TIME ${${upper}_BUILD_TIME})
  set(MODULE_BUILD_TIME_TEXT ${${upper}_BUILD_TIME_TEXT})
  configure_file(${PROJECT_SOURCE_DIR}/host/module_settings.h.in ${gen}/module_settings.h @ONLY)

  # Export list: the template expanded by the C preprocessor over the currency list.
  set(map ${gen}/exports.map)
  add_custom_command(OUTPUT ${map}
    COMMAND ${CMAKE_C_COMPILER} -E -P -x c -I${PROJECT_SOURCE_DIR} -I${gen}
            ${PROJECT_SOURCE_DIR}/host/exports.map.in -o ${map}
    DEPENDS ${PROJECT_SOURCE_DIR}/host/exports.map.in ${PROJECT_SOURCE_DIR}/currency/currency_list.def
            ${gen}/module_settings.h
    COMMENT "Export list of ${M_NAME}")
  add_custom_target(${M_NAME}_exports DEPENDS ${map})

  add_library(${M_NAME} SHARED ${MONRD_SHARED_SOURCES} ${M_SOURCES})
  add_dependencies(${M_NAME} ${M_NAME}_exports)
  set_target_properties(${M_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${M_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${MONRD_MODULE_DIR}
    LINK_DEPENDS ${map})
  target_include_directories(${M_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${gen})
  target_compile_options(${M_NAME} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${MONRD_MODULE_COMPILE_OPTIONS}>)
  target_link_options(${M_NAME} PRIVATE
    -Wl,--version-script=${map} -Wl,-Bsymbolic -Wl,-e,mcn_main -Wl,--build-id=none)
  # Every reference resolved at link time, except in sanitizer builds, whose runtime the host
  # program brings.
  if(NOT MONRD_SANITIZE)
    target_link_options(${M_NAME} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

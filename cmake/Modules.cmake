# How a loadable module is built: the rooms under modules/ (binding, text, comma_reader,
# currency, monetary) are object libraries compiled once with the modules' options and linked
# into each module whole, with the module's own reader core and tables. No exceptions, no RTTI,
# nothing exported but the names of the module's export list, and every reference bound to the
# module's own definitions. Tests link the same object libraries.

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

# The readers' steps live in rooms of their own; link-time optimisation lets the compiler fold them
# into the one read they make (each step a call of its own cost a tenth of a read), in the
# optimised builds only, so that debug and sanitizer builds keep every step to step through.
include(CheckIPOSupported)
check_ipo_supported(RESULT MONRD_MODULE_IPO OUTPUT ipo_message LANGUAGES C CXX)
function(monrd_module_optimise target)
  if(MONRD_MODULE_IPO AND NOT MONRD_SANITIZE)
    set_target_properties(${target} PROPERTIES
      INTERPROCEDURAL_OPTIMIZATION_RELEASE ON INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
  endif()
endfunction()

# Every target whose code ends up inside a module; the fuzz build instruments them all.
# (global property MONRD_MODULE_CODE_TARGETS)

# monrd_module_library(NAME SOURCES...): one room of the modules' shared code.
function(monrd_module_library name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${MONRD_MODULE_COMPILE_OPTIONS}>)
  monrd_module_optimise(${name})
  set_property(GLOBAL APPEND PROPERTY MONRD_MODULE_CODE_TARGETS ${name})
endfunction()

# monrd_add_module(NAME monrdloc FAMILY L CORE nlmnyloc SOURCES ... LIBRARIES ...
#                  [TARGET target] [OUTPUT_DIRECTORY dir])
# TARGET and OUTPUT_DIRECTORY build a second module of the same name elsewhere (the tests' reference
# build); by default the target is the module's name and the file goes to the build's module folder.
function(monrd_add_module)
  cmake_parse_arguments(M "" "NAME;FAMILY;CORE;TARGET;OUTPUT_DIRECTORY" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT M_TARGET)
    set(M_TARGET ${M_NAME})
  endif()
  if(NOT M_OUTPUT_DIRECTORY)
    set(M_OUTPUT_DIRECTORY ${MONRD_MODULE_DIR})
  endif()
  string(TOUPPER ${M_NAME} upper)
  string(TOLOWER ${M_FAMILY} family_lower)
  set(gen ${CMAKE_BINARY_DIR}/gen/${M_TARGET})
  set(binding ${PROJECT_SOURCE_DIR}/modules/binding)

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
  configure_file(${binding}/module_settings.h.in ${gen}/module_settings.h @ONLY)

  # Export list: the template expanded by the C preprocessor over the currency and service lists.
  set(map ${gen}/exports.map)
  add_custom_command(OUTPUT ${map}
    COMMAND ${CMAKE_C_COMPILER} -E -P -x c -I${PROJECT_SOURCE_DIR} -I${gen}
            ${binding}/exports.map.in -o ${map}
    DEPENDS ${binding}/exports.map.in ${PROJECT_SOURCE_DIR}/modules/currency/currency_list.def
            ${PROJECT_SOURCE_DIR}/contract/services.def ${gen}/module_settings.h
    COMMENT "Export list of ${M_NAME}")
  add_custom_target(${M_TARGET}_exports DEPENDS ${map})

  # The parts that carry the module's name: its entry and image records, its family tables.
  add_library(${M_TARGET} SHARED ${binding}/module_entry.cpp ${binding}/family_tables.cpp ${M_SOURCES})
  target_link_libraries(${M_TARGET} PRIVATE ${M_LIBRARIES})
  add_dependencies(${M_TARGET} ${M_TARGET}_exports)
  set_target_properties(${M_TARGET} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${M_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIRECTORY}
    LINK_DEPENDS ${map})
  target_include_directories(${M_TARGET} PRIVATE ${PROJECT_SOURCE_DIR} ${gen})
  target_compile_options(${M_TARGET} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${MONRD_MODULE_COMPILE_OPTIONS}>)
  target_link_options(${M_TARGET} PRIVATE
    -Wl,--version-script=${map} -Wl,-Bsymbolic -Wl,-e,mcn_main -Wl,--build-id=none)
  # Every reference resolved at link time, except in sanitizer builds, whose runtime the host
  # program brings.
  if(NOT MONRD_SANITIZE)
    target_link_options(${M_TARGET} PRIVATE -Wl,-z,defs)
  endif()
  monrd_module_optimise(${M_TARGET})
  set_property(GLOBAL APPEND PROPERTY MONRD_MODULE_CODE_TARGETS ${M_TARGET})
endfunction()

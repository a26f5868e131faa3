# The reference readers and the side-by-side runner, for the differential test and for
# fuzz/differential_fuzz.cpp (included by both; built once).
include_guard(GLOBAL)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(MONRD_REFERENCE_MODULE_DIR ${CMAKE_BINARY_DIR}/reference-modules CACHE INTERNAL "")
monrd_module_library(monrd_reference_readers
  ${here}/reference/normaliser.cpp ${here}/reference/locale_conventions.cpp ${here}/reference/remove_symbol.cpp
  ${here}/reference/rewrite_separators.cpp ${here}/reference/rewrite_sign.cpp ${here}/reference/zifmcma.cpp)
target_include_directories(monrd_reference_readers PRIVATE ${PROJECT_SOURCE_DIR}/tests)

set(shared monrd_binding monrd_text monrd_currency monrd_reference_readers)
monrd_add_module(NAME monrdloc TARGET monrdloc_reference OUTPUT_DIRECTORY ${MONRD_REFERENCE_MODULE_DIR}
  FAMILY L CORE nlmnyloc LIBRARIES ${shared} SOURCES
  ${here}/reference/nlmnyloc.cpp ${here}/reference/local_symbol.cpp ${PROJECT_SOURCE_DIR}/modules/monrdloc/input_formats.cpp)
monrd_add_module(NAME monrdint TARGET monrdint_reference OUTPUT_DIRECTORY ${MONRD_REFERENCE_MODULE_DIR}
  FAMILY I CORE nlmnyint LIBRARIES ${shared} SOURCES
  ${here}/reference/nlmnyint.cpp ${PROJECT_SOURCE_DIR}/modules/monrdint/input_formats.cpp)

# The side-by-side runner on the fake host, shared with the fuzz target.
include(${PROJECT_SOURCE_DIR}/tests/support/fake_host/fake_host.cmake)
add_library(monrd_side_by_side STATIC ${here}/side_by_side.cpp)
target_include_directories(monrd_side_by_side PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(monrd_side_by_side PUBLIC monrd_fake_host ${CMAKE_DL_LIBS})
add_dependencies(monrd_side_by_side monrdloc monrdint monrdloc_reference monrdint_reference)


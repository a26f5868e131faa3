# The one fake host of the tests and the fuzz targets (fake_host.h), and its services under their
# own names for module code linked without the stubs. Included by tests/ and by fuzz/; built once.
include_guard(GLOBAL)
set(fake_host_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(monrd_fake_host STATIC ${fake_host_dir}/fake_host.cpp ${fake_host_dir}/fuzz_scenario.cpp)
target_include_directories(monrd_fake_host PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(monrd_fake_host PUBLIC monrd_host)
add_library(monrd_fake_host_named_services OBJECT ${fake_host_dir}/named_services.cpp)
target_include_directories(monrd_fake_host_named_services PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)

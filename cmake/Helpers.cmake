# veltrona_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose include root is the project's source root, so that
# headers are included by their path in the layout ("platform/foundation/MainLoop.h").
function(veltrona_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VELTRONA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# veltrona_test(NAME SOURCES ... DEPS ...)
# A GoogleTest executable; each test case becomes a CTest test so that CTest
# runs them in parallel.
function(veltrona_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRONA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELTRONA_RESOURCE_DIR="${VELTRONA_RESOURCE_DIR}"
    VELTRONA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRONA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELTRONA_RESOURCES=${VELTRONA_RESOURCE_DIR}")
endfunction()

# veltrona_bench(NAME SOURCES ... DEPS ...)
function(veltrona_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRONA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE VELTRONA_RESOURCE_DIR="${VELTRONA_RESOURCE_DIR}")
endfunction()

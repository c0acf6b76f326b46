# veltrona_include_root(ROOT_NAME FOLDER)
# An include directory in the build tree that holds only FOLDER (a folder of
# the source tree, linked in), under its path from the project root; headers
# are included by that path ("platform/foundation/MainLoop.h"). Sets
# VELTRONA_INCLUDE_ROOT in the caller to the directory.
function(veltrona_include_root root_name folder)
  file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}" "${folder}")
  set(_root "${PROJECT_BINARY_DIR}/include/${root_name}")
  get_filename_component(_parent "${_root}/${_relative}" DIRECTORY)
  file(MAKE_DIRECTORY "${_parent}")
  file(CREATE_LINK "${folder}" "${_root}/${_relative}" SYMBOLIC)
  set(VELTRONA_INCLUDE_ROOT "${_root}" PARENT_SCOPE)
endfunction()

# veltrona_library(NAME [SHARED] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library of the folder it is declared in (SHARED: a shared one, for
# the platform layer that both the program and the media engines' module use,
# so that its process-wide objects exist once). Its include root holds
# that folder alone, so a library sees its own headers and those of the
# libraries it links (DEPS are public: whoever links it sees them too), and an
# include of a layer it does not link fails to compile. cmake/check_layers.py
# checks the same rule header by header. With VELTRONA_UNITY_BATCHES its
# sources are compiled in batches (_veltrona_unity_sources).
function(veltrona_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  veltrona_include_root(${name} "${CMAKE_CURRENT_SOURCE_DIR}")
  _veltrona_unity_sources(${name} _compiled "${VELTRONA_INCLUDE_ROOT}" ${ARG_SOURCES})
  if(ARG_SHARED)
    add_library(${name} SHARED ${_compiled})
  else()
    add_library(${name} STATIC ${_compiled})
  endif()
  set_property(TARGET ${name} PROPERTY VELTRONA_BATCHED_SOURCES ${_batched})
  target_include_directories(${name} PUBLIC "${VELTRONA_INCLUDE_ROOT}")
  target_compile_options(${name} PRIVATE ${VELTRONA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# veltrona_test(NAME SOURCES ... DEPS ...)
# A GoogleTest executable; each test case becomes a CTest test so that CTest
# runs them in parallel (one process per test). Its own sources are compiled
# with VELTRONA_TEST_COMPILE_OPTIONS and, with VELTRONA_UNITY_BATCHES, in
# batches (_veltrona_unity_sources).
function(veltrona_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _veltrona_unity_sources(${name} _compiled "${PROJECT_BINARY_DIR}/include/tests" ${ARG_SOURCES})
  add_executable(${name} ${_compiled})
  set_property(TARGET ${name} PROPERTY VELTRONA_BATCHED_SOURCES ${_batched})
  if(_batched)
    # GCC warns of a test class of external linkage whose fixture is in an
    # unnamed namespace once the test's file is included by a batch.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_compile_options(${name} PRIVATE ${VELTRONA_WARNINGS} ${VELTRONA_TEST_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_main)
  target_compile_definitions(${name} PRIVATE
    VELTRONA_RESOURCE_DIR="${VELTRONA_RESOURCE_DIR}"
    VELTRONA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRONA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELTRONA_RESOURCES=${VELTRONA_RESOURCE_DIR}")
endfunction()

# _veltrona_unity_sources(NAME OUT INCLUDE_ROOT SOURCE...): what the target
# compiles. With VELTRONA_UNITY_BATCHES its C++ sources go into batch files that
# cmake/unity_batches.py writes at build time (keeping apart the sources
# whose file-local names would clash), about eight to a batch, and the
# batches are compiled instead: the headers, templates and inline functions
# the sources share are compiled once a batch. Each source is still checked
# by the layer check (the target's VELTRONA_BATCHED_SOURCES, set from
# _batched in the caller). Sources are included through the target's include
# root, so that the batches read the same in every clone.
function(_veltrona_unity_sources name out include_root)
  set(_cpp "")
  set(_other "")
  foreach(_source IN LISTS ARGN)
    get_filename_component(_path "${_source}" ABSOLUTE)
    # A source with compile settings of its own is compiled alone, as is one
    # marked SKIP_UNITY_BUILD_INCLUSION (its headers leave macros defined
    # that would break the sources after it).
    get_source_file_property(_definitions "${_path}" COMPILE_DEFINITIONS)
    get_source_file_property(_options "${_path}" COMPILE_OPTIONS)
    get_source_file_property(_alone "${_path}" SKIP_UNITY_BUILD_INCLUSION)
    if(_path MATCHES "\\.(cpp|cc)$" AND NOT _definitions AND NOT _options AND NOT _alone)
      list(APPEND _cpp "${_path}")
    else()
      list(APPEND _other "${_source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _cpp)
  list(LENGTH _cpp _count)
  if(NOT VELTRONA_UNITY_BATCHES OR _count LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    set(_batched "" PARENT_SCOPE)
    return()
  endif()
  # As many batches as sources, so that sources that all clash (a
  # registration of the same name in each) still find one each; most stay
  # empty.
  set(_batches ${_count})
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}.batches")
  set(_files "")
  math(EXPR _last "${_batches} - 1")
  foreach(_n RANGE ${_last})
    list(APPEND _files "${_dir}/batch${_n}.cpp")
  endforeach()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${_files}
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/unity_batches.py"
            "${_dir}" ${_batches} "${include_root}" "${PROJECT_SOURCE_DIR}" ${_cpp}
    DEPENDS "${PROJECT_SOURCE_DIR}/cmake/unity_batches.py" ${_cpp}
    DEPFILE "${_dir}/batches.d"
    COMMENT "Batching the sources of ${name}"
    VERBATIM)
  set(${out} ${_files} ${_other} PARENT_SCOPE)
  set(_batched ${_cpp} PARENT_SCOPE)
endfunction()

# veltrona_bench(NAME SOURCES ... DEPS ...)
function(veltrona_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRONA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE VELTRONA_RESOURCE_DIR="${VELTRONA_RESOURCE_DIR}")
endfunction()

# veltrona_build_before_executables(TARGET): every executable of the project
# depends on the target (a module the programs load at run time).
function(veltrona_build_before_executables target)
  _veltrona_targets_below("${PROJECT_SOURCE_DIR}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      add_dependencies(${_target} ${target})
    endif()
  endforeach()
endfunction()

# Compiler settings shared by every target of the project.

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# lld links the programs in a fraction of the default linker's time: the
# sanitized test programs, each linking most of the project, take a cold
# build's longest steps after the compiler's, and a warm build is mostly
# linking.
find_program(VELTRONA_LLD NAMES ld.lld REQUIRED)
add_link_options(-fuse-ld=lld)

# Warnings for our own code; generated sources opt out through veltrona_generated().
set(VELTRONA_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Clang checks the lock annotations (platform/foundation/ThreadAnnotations.h).
  list(APPEND VELTRONA_WARNINGS -Wthread-safety -Werror=thread-safety)
endif()

# The test programs' own code: most of the build's cost (each test expands
# into much code) and little of the tests' running time. It is compiled
# without optimisation wherever the build optimises (for the sanitizers'
# sake, or in the optimised configuration of the tests); the libraries and
# programs it tests keep the build's optimisation.
set(VELTRONA_TEST_COMPILE_OPTIONS -O0)

# The optimised configuration of the tests (RelWithDebInfo): line tables, as
# in the sanitized builds below, are all its backtraces need.
string(APPEND CMAKE_CXX_FLAGS_RELWITHDEBINFO " -g1")
string(APPEND CMAKE_C_FLAGS_RELWITHDEBINFO " -g1")

if(VELTRONA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
  # Keep sanitized builds reasonably fast. Line tables are all the
  # sanitizers' reports need; full debug information would triple the
  # build's size on disk and its link time.
  string(APPEND CMAKE_CXX_FLAGS_DEBUG " -O1 -g1")
  string(APPEND CMAKE_C_FLAGS_DEBUG " -O1 -g1")
endif()

if(VELTRONA_TSAN)
  if(VELTRONA_SANITIZE)
    message(FATAL_ERROR "VELTRONA_TSAN and VELTRONA_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Line tables, as above: enough for the checker's reports.
  string(APPEND CMAKE_CXX_FLAGS_DEBUG " -O1 -g1")
  string(APPEND CMAKE_C_FLAGS_DEBUG " -O1 -g1")
endif()

# Sourced by the scripts: build settings shared by scripts/test and scripts/run,
# so that both use one build directory and ccache serves every clone.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELTRONA_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
jobs="${VELTRONA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The thread configuration: clang with its lock analysis as errors and
# ThreadSanitizer, building only the tests of the threaded layers (service
# core and transport with its call signalling, HTTP client, IM facade with
# its calls and meetings, the voice and video engines, the sandbox's servers
# with its IM service and media relay); tsan_test_dirs are where they run.
tsan_dir="${VELTRONA_TSAN_BUILD_DIR:-$root/build-tsan}"
tsan_test_dirs=(tests/servicecore tests/net tests/clientlib tests/media tests/tools)
tsan_targets=(servicecore_tests servicecore_client_tests net_tests clientlib_tests media_tests video_tests tools_tests resources)
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt}"

configure_and_build_tsan() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRONA_TSAN=ON >/dev/null
  cmake --build "$tsan_dir" -j "$jobs" --target "${tsan_targets[@]}"
}

# The thread stage's tests in one folder of tsan_test_dirs. Mesa's software
# renderer (the video display's GL), built without ThreadSanitizer, draws on
# the calling thread alone: its worker threads wait on fences the checker
# cannot see.
run_tsan_tests() {
  (cd "$tsan_dir/$1" && LP_NUM_THREADS=0 ctest --output-on-failure -j "$jobs" --timeout 300)
}

# The optimised configuration: the libraries and programs optimised as in
# the build a user runs (-O2, assertions off, no sanitizers), for what only
# optimised code shows (a race that faster code opens, undefined behaviour a
# sanitizer build's memory layout hides). It builds the tests of the
# threaded layers and of the messaging screens with the calls, whose walks
# and two-terminal runs drive the optimised application; opt_test_dirs are
# where they run.
opt_dir="${VELTRONA_OPT_BUILD_DIR:-$root/build-opt}"
opt_test_dirs=("${tsan_test_dirs[@]}" tests/messaging)
opt_targets=("${tsan_targets[@]}" messaging_tests meeting_tests)

configure_and_build_opt() {
  cmake -S "$root" -B "$opt_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRONA_SANITIZE=OFF >/dev/null
  cmake --build "$opt_dir" -j "$jobs" --target "${opt_targets[@]}"
}

# The optimised stage's tests in one folder of opt_test_dirs.
run_opt_tests() {
  (cd "$opt_dir/$1" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

configure_and_build() {
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRONA_SANITIZE=ON "$@" >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}

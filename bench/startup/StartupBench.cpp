// Start to first screen: the application runs a script that shows its first
// screen and quits, in a data directory of its own that an earlier start has
// filled (the state of every start after the first). The peer is a C++
// hello-world; the application's case prints its ratio to it (x_peer) and
// the largest resident size of one start.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    bool succeeded = false;
    double maxResidentMiB = 0;
};

// Runs the program with its output thrown away and waits for it.
Run runOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.maxResidentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double peerSecondsPerStart = 0;

double secondsPerIteration(std::chrono::steady_clock::time_point start, benchmark::State& state) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(state.iterations());
}

void BM_StartToFirstScreen_Peer_HelloWorld(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!runOnce({HELLO_WORLD}).succeeded) state.SkipWithError("the hello-world failed");
    }
    peerSecondsPerStart = secondsPerIteration(start, state);
}
BENCHMARK(BM_StartToFirstScreen_Peer_HelloWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToFirstScreen_Application(benchmark::State& state) {
    const fs::path directory = fs::temp_directory_path() / ("veltrona-startup-" + std::to_string(::getpid()));
    fs::create_directories(directory / "data");
    const fs::path script = directory / "first-screen.txt";
    std::ofstream(script) << "show\nquit\n";
    const std::vector<std::string> command{VELTRONA_APP, "--data-dir", (directory / "data").string(), "--script",
                                           script.string()};
    if (!runOnce(command).succeeded) state.SkipWithError("the application did not start");

    Run last;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        last = runOnce(command);
        if (!last.succeeded) state.SkipWithError("the application did not show its first screen");
    }
    if (peerSecondsPerStart > 0) state.counters["x_peer"] = secondsPerIteration(start, state) / peerSecondsPerStart;
    state.counters["max_resident_MiB"] = last.maxResidentMiB;
    fs::remove_all(directory);
}
BENCHMARK(BM_StartToFirstScreen_Application)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Start to first screen: the time from starting the application until its
// first screen is printed, running a script that shows the screen and quits,
// in a data directory of its own that an earlier start has filled (the state
// of every start after the first). The peer is a C++ hello-world, timed
// until its line is printed; the application's case prints its ratio to it
// (x_peer) and the largest resident size of one run.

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
    double secondsToOutput = 0;  // until the awaited output arrived
    double maxResidentMiB = 0;
};

// Runs the program, times it until its standard output holds the marker the
// given number of times, then lets it end and waits for it.
Run runOnce(const std::vector<std::string>& command, const std::string& marker, int times) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int output[2];
    if (::pipe(output) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (!spawned) {
        ::close(output[0]);
        return run;
    }
    std::string text;
    bool seen = false;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (seen) continue;
        int found = 0;
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size())) ++found;
        if (found >= times) {
            seen = true;
            run.secondsToOutput = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
        run.succeeded = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.maxResidentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    return run;
}

double peerSecondsPerStart = 0;

void BM_StartToFirstScreen_Peer_HelloWorld(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        Run run = runOnce({HELLO_WORLD}, "hello, world\n", 1);
        if (!run.succeeded) state.SkipWithError("the hello-world failed");
        state.SetIterationTime(run.secondsToOutput);
        total += run.secondsToOutput;
    }
    peerSecondsPerStart = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToFirstScreen_Peer_HelloWorld)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StartToFirstScreen_Application(benchmark::State& state) {
    const fs::path directory = fs::temp_directory_path() / ("veltrona-startup-" + std::to_string(::getpid()));
    fs::create_directories(directory / "data");
    const fs::path script = directory / "first-screen.txt";
    std::ofstream(script) << "show\nquit\n";
    // As scripts/run leaves it: the server certificates checked against the build's authority.
    std::ofstream(directory / "data" / "settings.json")
        << R"({"CERTIFICATE_AUTHORITY_FILE": ")" << VELTRONA_RESOURCE_DIR << R"(/certs/ca.pem"})";
    const std::vector<std::string> command{VELTRONA_APP, "--data-dir", (directory / "data").string(), "--script",
                                           script.string()};
    // The screen is printed between two lines of dashes.
    const std::string marker = "----\n";
    if (!runOnce(command, marker, 2).succeeded) state.SkipWithError("the application did not start");

    Run last;
    double total = 0;
    for (auto _ : state) {
        last = runOnce(command, marker, 2);
        if (!last.succeeded) state.SkipWithError("the application did not show its first screen");
        state.SetIterationTime(last.secondsToOutput);
        total += last.secondsToOutput;
    }
    const double secondsPerStart = total / static_cast<double>(state.iterations());
    if (peerSecondsPerStart > 0) state.counters["x_peer"] = secondsPerStart / peerSecondsPerStart;
    state.counters["max_resident_MiB"] = last.maxResidentMiB;
    fs::remove_all(directory);
}
BENCHMARK(BM_StartToFirstScreen_Application)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

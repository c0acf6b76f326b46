// scripts/run ended by a signal, with what the test build made: SIGTERM to
// the run, or SIGINT to its process group as Ctrl-C in a terminal sends it,
// ends the application and the sandbox with it; a run that joined another's
// sandbox ends its application and leaves that sandbox running.

#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool within(std::chrono::seconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The application and the sandbox a run started: its children by name.
struct Children {
    std::optional<pid_t> application, sandbox;
};

Children childrenOf(pid_t parent) {
    Children found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The parent follows the name in parentheses: "PID (NAME) STATE PPID ...".
        const std::string stat = firstLine(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        pid_t ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) != 1 || ppid != parent) continue;
        const std::string command = firstLine(entry.path() / "comm");
        const pid_t pid = std::stoi(name);
        if (command == "veltrona") found.application = pid;
        if (command.starts_with("veltrona-sandbo")) found.sandbox = pid;
    }
    return found;
}

// A scripts/run in a process group of its own, as a terminal's job, with
// the signals a shell gives a job and its output in a file. Whatever is
// left of the group when the test ends is killed.
class BackgroundRun {
public:
    BackgroundRun(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
        std::vector<std::string> words = {"/usr/bin/env", "VELTRONA_SKIP_BUILD=1",
                                          "VELTRONA_BUILD_DIR=" VELTRONA_BINARY_DIR,
                                          VELTRONA_SOURCE_DIR "/scripts/run"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundRun() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        if (!status_) ::waitpid(pid_, nullptr, 0);
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    pid_t pid() const { return pid_; }
    // Waits until the run has started the children it is expected to.
    bool started(bool withSandbox) {
        return pid_ > 0 && within(std::chrono::seconds(120), [&] {
                   children_ = childrenOf(pid_);
                   return children_.application && children_.sandbox.has_value() == withSandbox;
               });
    }
    const Children& children() const { return children_; }
    // The run's exit status, once it has ended within the limit.
    std::optional<int> ended(std::chrono::seconds limit) {
        within(limit, [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            return status_.has_value();
        });
        return status_;
    }

private:
    pid_t pid_ = -1;
    Children children_;
    std::optional<int> status_;
};

// The walk of a run that stays on the start screen until it is ended.
std::filesystem::path waitingWalk(const std::filesystem::path& directory) {
    const auto walk = directory / "waiting.txt";
    std::ofstream(walk) << "await \"此文字不会出现\" 600\n";
    return walk;
}

TEST(RunScriptSignalTest, ASignalEndsTheApplicationAndTheSandboxTogether) {
    struct Case {
        const char* name;
        int signal;
        bool toProcessGroup;
    };
    const Case cases[] = {
        {"SIGTERM to the run", SIGTERM, false},
        {"Ctrl-C: SIGINT to the run's process group", SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foundation_test::TemporaryDirectory home;
        BackgroundRun run(
            {"--data-dir", (home.path() / "data").string(), "--script", waitingWalk(home.path()).string()},
            home.path() / "run.out");
        ASSERT_TRUE(run.started(true)) << firstLine(home.path() / "run.out");
        const Children children = run.children();
        ASSERT_EQ(::kill(c.toProcessGroup ? -run.pid() : run.pid(), c.signal), 0);
        const auto status = run.ended(std::chrono::seconds(60));
        ASSERT_TRUE(status) << "the run did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + c.signal) << "status " << *status;
        EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return !alive(*children.application); }))
            << "the application is left running";
        EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return !alive(*children.sandbox); }))
            << "the sandbox is left running";
    }
}

TEST(RunScriptSignalTest, ASignalEndsAJoinedApplicationAndLeavesTheSandboxItJoined) {
    foundation_test::TemporaryDirectory home;
    const auto first = home.path() / "first";
    const auto walk = waitingWalk(home.path());
    BackgroundRun started({"--data-dir", first.string(), "--script", walk.string()}, home.path() / "first.out");
    ASSERT_TRUE(started.started(true));
    BackgroundRun joined(
        {"--join", first.string(), "--data-dir", (home.path() / "second").string(), "--script", walk.string()},
        home.path() / "second.out");
    ASSERT_TRUE(joined.started(false)) << firstLine(home.path() / "second.out");
    const pid_t application = *joined.children().application;

    ASSERT_EQ(::kill(joined.pid(), SIGTERM), 0);
    const auto status = joined.ended(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "the joined run did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << "status " << *status;
    EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return !alive(application); }));
    EXPECT_TRUE(alive(*started.children().sandbox)) << "the first run's sandbox stays";
    EXPECT_TRUE(alive(*started.children().application));
}

}  // namespace

// The veltrona-sandbox program as scripts start it: a child process that
// prints the ports it and its IM service listen on, answers one request,
// takes an admin command from "veltrona-sandbox admin", and stops on SIGTERM.

#include "PushMsg.pb.h"
#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/MainLoop.h"
#include "wire/PayloadScrambler.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/SandboxClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace {

// The child, killed if a test ends before stopping it.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments) {
        int fds[2];
        // Both ends close on exec, so the child keeps only the copy that dup2 puts on its standard
        // output, and a second child does not inherit the first one's pipe.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // The pointers borrow from arguments, which outlives the spawn call. The cast is needed
        // only because posix_spawn takes char* entries; it does not write through them.
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // argv[0] is used as a path, without a search through PATH. Failure is the returned error
        // number, not errno.
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held a write end, reading would never reach end of file after the child
        // had gone.
        close(fds[1]);
        output_ = fds[0];
        if (rc != 0) throw std::runtime_error("cannot start " + arguments[0]);
    }
    ~ChildProcess() {
        // stop() sets pid_ to 0 once the child is reaped. Without this test, kill(0, ...) would
        // signal the test's own process group.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
    }

    // One line of the child's standard output, waiting at most the time given.
    std::optional<std::string> readLine(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            // Waits in steps of 50 ms so that the deadline is looked at again even when the child
            // prints nothing.
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            // One byte at a time, so nothing beyond the newline is taken and the next line stays
            // in the pipe for the next call. End of file or an error drops a partial line.
            if (read(output_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
        return std::nullopt;
    }

    // Sends the signal and waits at most the time given; the exit status, or
    // nothing when the child did not end in time.
    std::optional<int> stop(int signal, double seconds) {
        kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                // This is the raw wait status, so callers must take it apart with WIFEXITED and
                // WEXITSTATUS.
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = 0;
    int output_ = -1;
};

const char* const kSandbox = VELTRONA_BINARY_DIR "/tools/sandbox/veltrona-sandbox";

TEST(SandboxExecutableTest, ListensAnswersAndStopsOnRequest) {
    auto& loop = platform::MainLoop::shared();
    // The child process runs in real time, so waits on the shared loop must not use a virtual
    // clock.
    loop.setVirtualClock(false);
    loop.reset();
    // Declared before the child and so destroyed after it: the child is dead before the directory
    // holding its database is removed.
    sandboxtest::TemporaryDirectory directory;
    // Port 0 lets the system choose a free port, which is why the test has to read the number from
    // the output.
    ChildProcess child({kSandbox, "--port", "0", "--db", (directory.path() / "sandbox.sqlite").string(), "--certs",
                        testsupport::HTTPSFixtureServer::certificateDirectory().string()});

    auto line = child.readLine(20);
    ASSERT_TRUE(line.has_value());
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_TRUE(line->starts_with(prefix)) << *line;
    const int port = std::stoi(line->substr(prefix.size()));
    EXPECT_GT(port, 0);
    {
        sandboxtest::SandboxClient client("https://127.0.0.1:" + std::to_string(port) + "/hollowmere/api");
        auto reply = client.send(platform::HTTPMethod::POST, "/users/loginInfo",
                                 {{"userName", "13800138000"},
                                  {"password", sandboxtest::passwordDigest("27935184")},
                                  {"platform", "ios"},
                                  {"versionType", "enterprise"}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(*ResponseParser::parsePublicResponseParams(reply.json)->success);
        EXPECT_EQ(reply.json["userId"].stringValue(), "10001");
    }

    line = child.readLine(20);
    ASSERT_TRUE(line.has_value());
    const std::string imPrefix = "im listening on 127.0.0.1:";
    ASSERT_TRUE(line->starts_with(imPrefix)) << *line;
    imtest::WireClient im(std::stoi(line->substr(imPrefix.size())));
    // Logged in before the admin command runs, so that the message has an open connection to be
    // pushed to.
    ASSERT_EQ(
        im.loginWithSignature("810002", "3f1c9e07d25ab86e4c0f71d93a2e58b6", "b05d7c2e913fa84e6d27c0f5e18b3a94").code,
        200u);
    const std::filesystem::path adminFile = directory.path() / "sandbox-admin";
    ASSERT_TRUE(std::filesystem::exists(adminFile));
    {
        ChildProcess admin(
            {kSandbox, "admin", "--admin-file", adminFile.string(), "message", "810001", "810002", "来自脚本"});
        EXPECT_TRUE(admin.readLine(20).has_value());
        // Signal 0 delivers nothing, so this only waits for the admin command to end by itself.
        auto status = admin.stop(0, 20);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    auto pushed = im.pushes(19, 1);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(imtest::WireClient::payload<PushMsgInner>(pushed[0], std::string(kDefaultPayloadKey))->msgcontent(),
              "来自脚本");
    auto status = child.stop(SIGTERM, 10);
    ASSERT_TRUE(status.has_value());
    // Tells a program that handled SIGTERM and returned from one that the signal killed; the exit
    // status has a meaning only in the first case.
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "sandbox.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(adminFile)) << "a stopped sandbox takes no commands";
    loop.reset();
}

}  // namespace

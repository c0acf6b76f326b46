// The window on a display of its own (Xvfb, started here): a real pointer
// click (xdotool) on the form's button reaches the button through the
// window, and the screen changes; typed keys reach the field being edited.
// Without a display the same program falls back to the terminal, and
// it maps the display libraries only when it opens a window.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard output on a pipe; killed when dropped.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int extraFd = -1) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraFd);
        std::vector<char*> args, env;
        for (auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> all = environment;
        for (char** variable = environ; *variable; ++variable) all.emplace_back(*variable);
        for (auto& variable : all) env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = out[0];
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }
    bool started() const { return pid_ > 0; }
    // Reads what it printed until the pattern shows or the seconds pass.
    std::optional<std::smatch> readUntil(const std::regex& pattern, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (std::regex_search(printed_, match_, pattern)) return match_;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd input{output_, POLLIN, 0};
            if (::poll(&input, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            const auto n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return std::regex_search(printed_, match_, pattern) ? std::optional(match_) : std::nullopt;
            printed_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // The exit status once it ended within the seconds, else empty.
    std::optional<int> waitForExit(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            readUntil(std::regex("$^"), 0.05);
        }
        return std::nullopt;
    }
    const std::string& printed() const { return printed_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = false;
    std::string printed_;
    std::smatch match_;
};

// Xvfb on a free display number, which it tells through a pipe.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int numbers[2];
        if (::pipe(numbers) != 0) return;
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen", "0",
                                                 "900x1500x24", "-nolisten", "tcp"},
                        std::vector<std::string>{}, numbers[1]);
        ::close(numbers[1]);
        pollfd ready{numbers[0], POLLIN, 0};
        char text[16] = {};
        if (::poll(&ready, 1, 20000) > 0 && ::read(numbers[0], text, sizeof text - 1) > 0) {
            name_ = ":" + std::string(text).substr(0, std::string(text).find('\n'));
        }
        ::close(numbers[0]);
    }
    const std::string& name() const { return name_; }

private:
    std::optional<Child> server_;
    std::string name_;
};

// xdotool reads the text it types in the locale's encoding: the caller's
// locale (none at all, say) does not count.
std::string xdotool(const std::string& display, const std::string& arguments) {
    return testsupport::runCommand("DISPLAY=" + display + " LC_ALL=C.UTF-8 timeout 20 xdotool " + arguments + " 2>&1")
        .output;
}

// A click of the first button at a point of the window, in the display's pixels.
void clickAt(const std::string& display, const std::string& window, double x, double y) {
    xdotool(display, "mousemove --window " + window + " " + std::to_string(static_cast<int>(x)) + " " +
                         std::to_string(static_cast<int>(y)) + " click 1");
}

TEST(WindowTest, ARealClickOnTheButtonChangesTheScreen) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    foundation_test::TemporaryDirectory folder;
    const auto script = folder.path() / "walk.txt";
    const auto picture = folder.path() / "alert.png";
    std::ofstream(script) << "show frames\n"
                             "await \"请输入姓名\" 60\n"
                             "snap "
                          << picture.string()
                          << "\n"
                             "pick \"确定\"\n"
                             "await \"王小明\" 60\n"
                             "quit\n";
    Child form({FORM_WINDOW, "--window", "--script", script.string()}, {"DISPLAY=" + display.name()});
    ASSERT_TRUE(form.started());
    const auto button =
        form.readUntil(std::regex(R"(button \[提交\] \(([0-9.]+),([0-9.]+) ([0-9.]+)x([0-9.]+)\))"), 60);
    ASSERT_TRUE(button) << form.printed();
    const std::string window = xdotool(display.name(), "search --sync --onlyvisible --name Veltrona");
    ASSERT_FALSE(window.empty());
    const std::string id = window.substr(0, window.find('\n'));
    // The window shows the points at twice their size on this display.
    const double x = (std::stod((*button)[1]) + std::stod((*button)[3]) / 2) * 2;
    const double y = (std::stod((*button)[2]) + std::stod((*button)[4]) / 2) * 2;
    // A loaded machine may lose the click while it still maps the window:
    // the click is repeated until the alert shows and the script goes on to
    // its picture (a few times at most).
    bool alerted = false;
    for (int attempt = 0; attempt < 6 && !alerted; ++attempt) {
        clickAt(display.name(), id, x, y);
        alerted = form.readUntil(std::regex("> snap "), 10).has_value();
    }
    ASSERT_TRUE(alerted) << form.printed();
    // The alert is gone once the script goes on past its button; the name
    // field takes typed keys.
    ASSERT_TRUE(form.readUntil(std::regex("> await \"王小明\""), 60)) << form.printed();
    const auto field = form.readUntil(std::regex(R"(field <姓名> \(([0-9.]+),([0-9.]+) ([0-9.]+)x([0-9.]+)\))"), 1);
    ASSERT_TRUE(field);
    // A loaded machine may take the keys before the click has focused the
    // field, or lose one while xdotool maps a key for a Chinese character:
    // the click and the typing are repeated until the name shows (a few
    // times at most).
    std::optional<int> status;
    for (int attempt = 0; attempt < 6 && !status; ++attempt) {
        clickAt(display.name(), id, (std::stod((*field)[1]) + 20) * 2, (std::stod((*field)[2]) + 10) * 2);
        xdotool(display.name(), "type --window " + id + " --delay 50 '王小明'");
        status = form.waitForExit(10);
    }
    ASSERT_TRUE(status) << form.printed();
    EXPECT_EQ(*status, 0) << form.printed();
    EXPECT_TRUE(std::filesystem::file_size(picture) > 1000);
}

TEST(WindowTest, WithoutADisplayTheTerminalShowsTheScreen) {
    auto run = testsupport::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(FORM_WINDOW) +
                                       " --virtual-clock --script /dev/stdin <<'EOF' 2>&1\nexpect \"登记\"\nquit\nEOF");
    EXPECT_EQ(run.status, 0) << run.output;
    auto forced = testsupport::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(FORM_WINDOW) +
                                          " --window --script /dev/null 2>&1");
    EXPECT_EQ(forced.status, 2) << forced.output;
    EXPECT_NE(forced.output.find("no display"), std::string::npos) << forced.output;
}

// A start in the terminal does not map SDL2 and the fifty libraries it brings:
// the window loads them when it opens (the click above shows that it does).
TEST(WindowTest, TheProgramLinksNoDisplayLibrary) {
    const auto linked = testsupport::runCommand("readelf -d '" + std::string(FORM_WINDOW) + "'");
    ASSERT_EQ(linked.status, 0);
    ASSERT_NE(linked.output.find("NEEDED"), std::string::npos);
    for (const char* library : {"libSDL2", "libX11", "libwayland-client"}) {
        EXPECT_EQ(linked.output.find(library), std::string::npos) << library;
    }
}

}  // namespace

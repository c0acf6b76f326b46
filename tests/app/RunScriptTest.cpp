// scripts/run with a script against the sandbox: the first run passes the
// guide and signs in with the demonstration account through "try it", then
// walks the tabs; the second starts at the start screen. A sign-in that
// cannot reach the server says so on the screen; the login button signs in.
// The sandbox stops with the application, and the log goes to its file, not
// into the screen.

#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Run {
    int status = -1;
    std::string output;
};

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Run runScript(const std::filesystem::path& dataDir, const std::string& name, const std::string& commands) {
    const auto script = dataDir.parent_path() / (name + ".txt");
    std::ofstream(script) << commands;
    const std::string command = "VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
                                "' '" VELTRONA_SOURCE_DIR "/scripts/run' --data-dir '" +
                                dataDir.string() + "' --script '" + script.string() + "' 2>&1";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(RunScriptTest, SignsInWithTheDemonstrationAccountAndSwitchesTabs) {
    foundation_test::TemporaryDirectory home;
    const auto dataDir = home.path() / "data";

    auto first = runScript(dataDir, "first",
                           "expect \"更完善的会员慢病服务\"\n"
                           "scroll 1 1500\n"
                           "tap \"立即体验\"\n"
                           "wait 1\n"
                           "tap \"体验一下\"\n"
                           "wait 3\n"
                           "expect \"首页\"\n"
                           "tap \"会员\"\n"
                           "tap \"知识\"\n"
                           "tap \"社区\"\n"
                           "tap \"我\"\n"
                           "tap \"首页\"\n"
                           "expect \"注销\"\n"
                           "quit\n");
    EXPECT_EQ(first.status, 0) << first.output;

    auto second = runScript(dataDir, "second",
                            "expect \"体验一下\"\n"
                            "expect \"快速使用\"\n"
                            "quit\n");
    EXPECT_EQ(second.status, 0) << second.output;
    // The demonstration sign-in reached the sandbox and was accepted.
    const std::string settings = contents(dataDir / "settings.json");
    EXPECT_NE(settings.find("HOST_RELEASE"), std::string::npos) << settings;
    const std::string log = contents(dataDir / "veltrona.log");
    EXPECT_NE(log.find("\"success\":true"), std::string::npos) << log;
    EXPECT_EQ(first.output.find("[info]"), std::string::npos) << first.output;
}

TEST(RunScriptTest, AFailedSignInShowsItsErrorAndTheLoginButtonSignsIn) {
    foundation_test::TemporaryDirectory home;
    const auto dataDir = home.path() / "data";
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "settings.json") << R"({"CLIENT_CERT_PASSWORD": "wrong"})";
    const std::string signIn =
        "tap \"登录/注册\"\n"
        "wait 1\n"
        "type \"您的手机号码\" 13800000003\n"
        "type \"填写密码\" 123\n"
        "tap \"登录\"\n";

    auto refused = runScript(dataDir, "refused",
                             "scroll 1 1500\n"
                             "tap \"立即体验\"\n"
                             "wait 1\n" +
                                 signIn + "await \"网络错误\" 20\nquit\n");
    EXPECT_EQ(refused.status, 0) << refused.output;

    std::ofstream(dataDir / "settings.json") << "{}";
    auto accepted = runScript(dataDir, "accepted", signIn + "await \"首页\" 20\nquit\n");
    EXPECT_EQ(accepted.status, 0) << accepted.output;
}

}  // namespace

// scripts/run with a script against the sandbox: the first run passes the
// guide and signs in with the demonstration account through "try it", then
// walks the tabs; the second starts at the start screen. A sign-in that
// cannot reach the server says so on the screen; the login button signs in.
// The sandbox stops with the application, and the log goes to its file, not
// into the screen; the sandbox of a data directory starts again on its ports. The data directory follows the environment as the
// application's does, and a damaged settings file there is kept; --help
// lists the script's options and the application's. The walks
// of scripts/walks run with their picture checks (tests/support/WalkRun.h).
// Then scripts/bootstrap without root or sudo.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Run = testsupport::CommandRun;
using testsupport::runCommand;

// scripts/run with what the test build made, in the environment given
// (options and "NAME=value" for env), with the arguments.
Run runWith(const std::string& environment, const std::string& arguments) {
    return runCommand("env " + environment +
                      " VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR "' '" VELTRONA_SOURCE_DIR
                      "/scripts/run' " +
                      arguments + " 2>&1");
}

Run runScript(const std::filesystem::path& dataDir, const std::string& name, const std::string& commands) {
    const auto script = dataDir.parent_path() / (name + ".txt");
    std::ofstream(script) << commands;
    return runWith("", "--data-dir '" + dataDir.string() + "' --script '" + script.string() + "'");
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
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
                           "await \"首页\" 60\n"
                           "tap \"会员\"\n"
                           "tap \"知识\"\n"
                           "tap \"社区\"\n"
                           "tap \"我\"\n"
                           "tap \"首页\"\n"
                           "expect \"注销\"\n"
                           "wait 2\n"
                           "quit\n");
    EXPECT_EQ(first.status, 0) << first.output;
    // The staff member signed in to the sandbox's IM service through the facade.
    const std::string sandboxLog = contents(dataDir / "sandbox.log");
    EXPECT_NE(sandboxLog.find("im: login 810001 (auth type 1)"), std::string::npos) << sandboxLog;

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

// The members' walk (scripts/walks/members.txt) on a new data directory.
TEST(RunScriptTest, TheMembersWalkGoesFromTheNoticesToTheLogout) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("members.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("image picture"), std::string::npos) << "the QR image was shown";
}

// The devices' walk (scripts/walks/devices.txt) on a new data directory.
TEST(RunScriptTest, TheDevicesWalkMeasuresAndBindsAMeterByScanning) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("devices.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("label 10.0"), std::string::npos) << "the reading was shown";
}

// The service records' walk (scripts/walks/records.txt) on a new data directory.
TEST(RunScriptTest, TheRecordsWalkAddsAndChangesARecordAndSwitchesATag) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("records.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("label 复查血压，建议低盐饮食，一周后再测"), std::string::npos) << "the changed record";
}

// The measurement history's walk (scripts/walks/health-history.txt) on a new data directory.
TEST(RunScriptTest, TheHealthHistoryWalkAddsAndDeletesAValue) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("health-history.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("6.5mmol/L"), std::string::npos) << "the added value was shown";
}

// The income walk (scripts/walks/income.txt) on a new data directory.
TEST(RunScriptTest, TheIncomeWalkChoosesAPhoneAsTheMethodInUseAndOpensTheRankings) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("income.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("label 35000.5"), std::string::npos) << "the income was shown";
}

// The coupons' walk (scripts/walks/coupons.txt) on a new data directory, from the repository root.
TEST(RunScriptTest, TheCouponsWalkHandsOverACouponVerifiesItAndFindsItInTheHistory) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("coupons.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("[已使用] (disabled)"), std::string::npos) << "the coupon was used";
}

// The medication walk (scripts/walks/medication.txt) on a new data directory:
// as far as the member home until the health profile opens the list.
TEST(RunScriptTest, TheMedicationWalkAddsADrugFromTheLibrary) {
    foundation_test::TemporaryDirectory home;
    auto walk = testsupport::runWalk("medication.txt", home.path() / "data");
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("用药信息已保存"), std::string::npos) << "the save was confirmed";
}

// The tour of every tab (scripts/walks/tour.txt) on a new data directory: no
// screen says the network failed, no request of the application failed (a
// picture included), and the sandbox refused nothing but the number that is
// no member.
TEST(RunScriptTest, TheTourOfEveryTabMeetsNoErrorOnAHealthySandbox) {
    foundation_test::TemporaryDirectory home;
    const auto dataDir = home.path() / "data";
    auto walk = testsupport::runWalk("tour.txt", dataDir);
    EXPECT_EQ(walk.status, 0) << walk.output;
    for (const char* error : {"网络错误", "网络连接错误", "无网络连接"}) {
        EXPECT_EQ(walk.output.find(error), std::string::npos) << error << "\n" << walk.output;
    }
    std::istringstream log(contents(dataDir / "veltrona.log"));
    for (std::string line; std::getline(log, line);) EXPECT_EQ(line.find("request failed"), std::string::npos) << line;
    std::istringstream sandbox(contents(dataDir / "sandbox.log"));
    for (std::string line; std::getline(sandbox, line);) {
        if (line.find("] sandbox: ") == std::string::npos || line.find("userName=13912345678") != std::string::npos)
            continue;
        EXPECT_TRUE(line.ends_with(" -> 0") || line.ends_with(" -> 200") || line.find(" -> ") == std::string::npos)
            << line;
    }
}

// The tabs' walk (scripts/walks/tabs.txt) on a new data directory: back from
// every screen a tab opens, the tab bar is there to choose the next tab, and
// the "知识" and "我" tabs first show without a back button.
TEST(RunScriptTest, TheTabsWalkComesBackToTheTabBarFromEveryScreenATabOpens) {
    foundation_test::TemporaryDirectory home;
    auto walk = runWith("", "--data-dir '" + (home.path() / "data").string() +
                                "' --script '" VELTRONA_SOURCE_DIR "/scripts/walks/tabs.txt'");
    EXPECT_EQ(walk.status, 0) << walk.output;
    for (const char* tab : {"知识", "我"}) {
        EXPECT_EQ(walk.output.find(std::string("1. button [image NavBack]\n2. label ") + tab + "\n"), std::string::npos)
            << walk.output;
        EXPECT_NE(walk.output.find(std::string("----\n1. label ") + tab + "\n"), std::string::npos) << walk.output;
    }
}

TEST(RunScriptTest, TheSandboxOfADataDirectoryStartsAgainOnItsPorts) {
    foundation_test::TemporaryDirectory home;
    const auto dataDir = home.path() / "data";
    auto alone = runWith("", "--sandbox-only --data-dir '" + dataDir.string() + "'");
    EXPECT_NE(alone.status, 0);
    EXPECT_NE(alone.output.find("has no sandbox to start again"), std::string::npos) << alone.output;

    auto first = runScript(dataDir, "first", "quit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string ports = contents(dataDir / "sandbox-ports");
    ASSERT_NE(ports.find("\nweb_port="), std::string::npos) << ports;
    // Started again in the background until it says it runs, then stopped
    // by the signal its Ctrl-C trap also takes (a background job of a script
    // ignores SIGINT, so TERM it is).
    const std::string said = (home.path() / "run.out").string();
    auto again = runCommand(
        "bash -c 'env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR=\"" VELTRONA_BINARY_DIR "\" \"" VELTRONA_SOURCE_DIR
        "/scripts/run\" --sandbox-only --data-dir \"" +
        dataDir.string() + "\" >\"" + said +
        "\" 2>&1 & pid=$!; for _ in $(seq 1 600); do grep -q \"runs again on its ports\" \"" + said +
        "\" && break; sleep 0.1; done; kill -TERM $pid; wait $pid; status=$?; cat \"" + said +
        "\"; exit $status' 2>&1");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("runs again on its ports"), std::string::npos) << again.output;
    EXPECT_EQ(contents(dataDir / "sandbox-ports"), ports);
    // Both starts listened on the same REST port.
    std::vector<std::string> listening;
    std::istringstream lines(contents(dataDir / "sandbox.log"));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("listening on ")) listening.push_back(line);
    ASSERT_EQ(listening.size(), 2u);
    EXPECT_EQ(listening[0], listening[1]);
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

TEST(RunScriptTest, TheDataDirectoryFollowsXdgDataHomeWhenNoneIsNamed) {
    foundation_test::TemporaryDirectory home;
    const auto script = home.path() / "quit.txt";
    std::ofstream(script) << "quit\n";
    auto run = runWith("-u VELTRONA_HOME XDG_DATA_HOME='" + (home.path() / "xdg").string() + "' HOME='" +
                           (home.path() / "home").string() + "'",
                       "--script '" + script.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(home.path() / "xdg" / "veltrona" / "settings.json")) << run.output;
    EXPECT_TRUE(std::filesystem::exists(home.path() / "xdg" / "veltrona" / "sandbox.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "home" / ".local"));
}

// --help lists the script's own options beside the application's, and
// neither makes the data directory nor starts anything.
TEST(RunScriptTest, HelpListsTheScriptsOptionsAndTheApplicationsAndStartsNothing) {
    foundation_test::TemporaryDirectory home;
    auto run = runWith("-u VELTRONA_HOME XDG_DATA_HOME='" + (home.path() / "xdg").string() + "'", "--help");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* option : {"--data-dir DIR", "--join DIR", "--sandbox-only", "VELTRONA_SKIP_BUILD=1",
                               "usage: veltrona", "--im-console", "--virtual-clock"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option << "\n" << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / "xdg" / "veltrona")) << run.output;
}

TEST(RunScriptTest, ADamagedSettingsFileIsKeptAndTheRunStops) {
    const std::string damaged[] = {
        R"({"CLIENT_CERT_PASSWORD": "mine", "SERVER)",
        R"(["HOST_RELEASE"])",
        R"({"A": 1} {"B": 2})",
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        foundation_test::TemporaryDirectory home;
        const auto dataDir = home.path() / "data";
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir / "settings.json") << text;
        auto run = runScript(dataDir, "quit", "quit\n");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("settings.json is not one JSON object; it is left as it is"), std::string::npos)
            << run.output;
        EXPECT_EQ(contents(dataDir / "settings.json"), text);
        EXPECT_FALSE(std::filesystem::exists(dataDir / "sandbox.sqlite")) << "nothing started";
    }
}

// As a user without root and without sudo: a clear message, not sudo's absence.
// The walk of the staff member's self-service (scripts/walks/self-service.txt),
// from the repository root, with the sandbox's fixed verification code.
TEST(RunScriptTest, TheSelfServiceWalkRegistersResetsAuditsEditsAndSwitches) {
    foundation_test::TemporaryDirectory home;
    const auto dataDir = home.path() / "data";
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "settings.json") << R"({"SANDBOX_VERIFICATION_CODE": "246810"})";
    auto walk = testsupport::runWalk("self-service.txt", dataDir);
    EXPECT_EQ(walk.status, 0) << walk.output;
    EXPECT_NE(walk.output.find("1988年05月20日"), std::string::npos);
    EXPECT_NE(contents(dataDir / "sandbox.log").find("sandbox storage: stored 4-"), std::string::npos);
}

TEST(BootstrapTest, WithoutRootOrSudoItSaysWhatToDo) {
    foundation_test::TemporaryDirectory scratch;
    const auto scripts = scratch.path() / "scripts";
    const auto bin = scratch.path() / "bin";
    std::filesystem::create_directories(scripts);
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(VELTRONA_SOURCE_DIR "/scripts/bootstrap", scripts / "bootstrap");
    std::ofstream(scripts / "packages.txt") << "veltrona-no-such-package\n";
    // The tools it uses, and no sudo.
    for (const char* tool : {"bash", "sed", "awk", "dpkg-query", "id", "dirname"}) {
        auto found = runCommand(std::string("command -v ") + tool);
        ASSERT_EQ(found.status, 0) << tool;
        found.output.pop_back();
        std::filesystem::create_symlink(found.output, bin / tool);
    }
    std::string asUser;
    if (::geteuid() == 0) {
        if (runCommand("command -v setpriv").status != 0) GTEST_SKIP() << "setpriv is needed to leave root";
        std::filesystem::permissions(scratch.path(),
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    auto run =
        runCommand(asUser + "env PATH='" + bin.string() + "' bash '" + (scripts / "bootstrap").string() + "' 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("these Debian packages are missing: veltrona-no-such-package"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("needs root or sudo"), std::string::npos) << run.output;
}

}  // namespace

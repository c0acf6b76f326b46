// A user who does at random what a finger can do (tests/support/app/RandomUser.h)
// on the whole application, launched as on a new data directory: the guide,
// then the start screen's "体验一下". Its requests go over HTTPS to a
// sandbox in the test process, which is all the world it can reach (any
// other address goes to a port that refuses it); the IM facade and the
// outside services are the recording stand-ins; the main loop runs on its
// virtual clock, at a fixed date. After each command the replies come in
// before the next, so that a seed makes the same walk every time; every 25
// commands the user goes back to a tab's first screen. A run fails when the
// application exits, throws or a sanitizer reports (an exit and a report end
// the test program), when no tab's first screen is reached within 8 ways
// back (alerts answered as a user would), when a tab's first screen shows no
// tab bar, or when the loading overlay stays past its time-out. A failure
// prints the seed and the walk of its commands, which the tests below run
// again; the walk goes to a file as it goes, which a report that ends the
// program leaves behind (the run says where at its start).
//
//   VELTRONA_RANDOM_USER_SEED=S [VELTRONA_RANDOM_USER_STEPS=N]   a seed (1000 steps unless given)
//   VELTRONA_RANDOM_USER_WALK=FILE                               a walk a failure printed

#include "app/ui/LoadingView.h"
#include "launch/ApplicationScreens.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalScreen.h"
#include "platform/ui/TouchReach.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationLaunch.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/RandomUser.h"
#include "tests/support/app/SettleUntil.h"
#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/SandboxServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A sanitizer's report calls back before it ends the program (built with one).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELTRONA_SANITIZER_DEATH_CALLBACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTRONA_SANITIZER_DEATH_CALLBACK 1
#endif
#endif
#ifdef VELTRONA_SANITIZER_DEATH_CALLBACK
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int kStepsBetweenTabRoots = 25;
constexpr int kWaysBackToATabRoot = 8;
constexpr int kSteps = 1000;
// The mark a walk carries where a tab's first screen was reached.
const std::string kTabRootMark = "# check: a tab's first screen with its tab bar";

// A new data directory's start, as the walks of scripts/walks begin (the
// sign-in opens the main screen half a second after its reply).
const std::vector<std::string> kStart = {"scroll 1 1500", "tap \"立即体验\"", "wait 1", "tap \"体验一下\"", "wait 1"};

// The walk of a run: its commands, kept in a file as they go (a sanitizer's
// report or an exit ends the program in the middle), and what a failure
// prints: the seed, the walk, and how to run either again.
struct Walk {
    std::string name;  // "the random user of seed 7 (1000 steps)"
    std::optional<std::uint64_t> seed;
    int steps = 0;
    std::filesystem::path file;
    std::vector<std::string> lines;

    void add(const std::string& line) {
        lines.push_back(line);
        std::ofstream(file, std::ios::app) << line << "\n";
    }
    // The last line becomes the note, in the file too.
    void replaceLast(const std::string& note) {
        lines.back() = note;
        std::ofstream out(file, std::ios::trunc);
        for (const auto& line : lines) out << line << "\n";
    }
    std::string report(const std::string& failure) const {
        std::string program = "app_random_user_tests";
        std::error_code error;
        if (auto self = std::filesystem::read_symlink("/proc/self/exe", error); !error) program = self.string();
        std::ostringstream out;
        out << name << " failed: " << failure << "\n";
        if (seed) {
            out << "Run it again: VELTRONA_RANDOM_USER_SEED=" << *seed << " VELTRONA_RANDOM_USER_STEPS=" << steps << " "
                << program << " --gtest_filter=RandomUserTest.TheSeedOfTheEnvironment\n";
        }
        out << "or its walk below, written to a file: VELTRONA_RANDOM_USER_WALK=FILE " << program
            << " --gtest_filter=RandomUserTest.TheWalkOfTheEnvironment\n"
            << "----\n";
        for (const auto& line : lines) out << line << "\n";
        out << "----\n";
        return out.str();
    }
};

// The walk under way, for a sanitizer's report and an exit of the
// application, which end the test program in the middle of it.
const Walk* walkUnderWay = nullptr;

void reportEnd(const char* failure) {
    if (!walkUnderWay) return;
    const std::string report = walkUnderWay->report(failure);
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

void watchForTheEnd() {
    [[maybe_unused]] static const bool watching = [] {
#ifdef VELTRONA_SANITIZER_DEATH_CALLBACK
        __sanitizer_set_death_callback([] { reportEnd("a sanitizer reported (above)"); });
#endif
        std::atexit([] {
            if (!walkUnderWay) return;
            reportEnd("the application exited");
            std::_Exit(1);
        });
        return true;
    }();
}

class RandomUserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The seed's walk: the start, then the steps, back to a tab's first
    // screen every 25 of them.
    void runSeed(std::uint64_t seed, int steps);
    // A walk a failure printed, checked where it is marked.
    void runWalk(const std::vector<std::string>& lines);

private:
    void begin(std::string name, std::optional<std::uint64_t> seed, int steps);
    // Runs the command as the terminal does and lets the replies come in;
    // what went wrong, or empty.
    std::string perform(const std::string& line);
    // Back to a tab's first screen within the ways back a user tries.
    std::string backToATabRoot();
    enum class TabRoot { NotYet, WithItsTabBar, WithoutItsTabBar };
    TabRoot tabRoot() const;
    std::string overlayPastItsTimeOut();
    void fail(const std::string& failure);

    foundation_test::DataDirectory dataDirectory;
    foundation_test::TemporaryDirectory sandboxDirectory;
    std::unique_ptr<sandbox::SandboxServer> server;
    int refusingSocket = -1;
    platform::MainLoop& loop = platform::MainLoop::shared();
    platform::ScreenDriver driver;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<AppDelegate> delegate;
    std::istringstream noInput;
    std::ostringstream said;
    platform::TerminalScreen terminal{noInput, said};
    std::optional<double> overlaySince;
    Walk walk;
};

// The HTTP client's proxy variables, and those of the addresses it reaches directly.
constexpr const char* kProxies[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
constexpr const char* kDirect[] = {"no_proxy", "NO_PROXY"};

// A port on 127.0.0.1 that refuses every connection: bound, never listening.
int refusingPort(int& socketDescriptor) {
    socketDescriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socketDescriptor < 0 || ::bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socketDescriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

void RandomUserTest::SetUp() {
    watchForTheEnd();
    const auto now = platform::NSCalendar::dateFromComponents(
        {.year = 2026, .month = 3, .day = 18, .hour = 10, .minute = 0, .second = 0});
    ASSERT_TRUE(now);
    platform::NSDate::setNowForTesting(now);
    // The HTTP client sends every address but the sandbox's to a port that refuses it.
    const int refusing = refusingPort(refusingSocket);
    ASSERT_GT(refusing, 0);
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(refusing);
    for (const char* proxy : kProxies) setenv(proxy, nowhere.c_str(), 1);
    for (const char* direct : kDirect) setenv(direct, "127.0.0.1", 1);

    // The engines keep the host they were made with, so every test of the
    // program runs its sandbox on the port of the first.
    static int port = 0;
    auto options = sandboxtest::sandboxOptions(sandboxDirectory.path());
    options.port = port;
    options.clock = [seconds = static_cast<std::int64_t>(now->timeIntervalSince1970())] { return seconds; };
    server = std::make_unique<sandbox::SandboxServer>(options);
    port = server->port();
    const std::string outside = "https://127.0.0.1:" + std::to_string(server->outsidePort());
    const std::string refused = "127.0.0.1:" + std::to_string(refusing);
    std::ofstream(dataDirectory.path() / "settings.json")
        << "{\"HOST_RELEASE\": \"127.0.0.1:" << server->port() << "\", \"QR_IMAGE_HOST\": \"" << outside
        << "\", \"IMAGE_UPLOAD_URL\": \"" << outside << "/upload\", \"IMAGE_BUCKET_URL\": \"" << outside
        << "/pictures/\", \"NUTRITION_HOST\": \"127.0.0.1:" << server->webPort() << "\", \"IM_CONNECTOR\": \""
        << refused << "\", \"SPEED_PROBE_SERVER\": \"" << refused << "\", \"CERTIFICATE_AUTHORITY_FILE\": \""
        << testsupport::HTTPSFixtureServer::authorityFile().string() << "\"}";
    testsupport::resetApplication(testsupport::Clock::Virtual);
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    registerApplicationScreens();

    auto launched = testsupport::launchApplication();
    window = launched.window;
    delegate = launched.delegate;
    driver.settle();
}

void RandomUserTest::TearDown() {
    walkUnderWay = nullptr;
    window.reset();
    delegate.reset();
    testsupport::resetApplication(testsupport::Clock::Virtual);
    platform::NSDate::setNowForTesting(std::nullopt);
    server.reset();
    for (const char* proxy : kProxies) unsetenv(proxy);
    for (const char* direct : kDirect) unsetenv(direct);
    if (refusingSocket >= 0) ::close(refusingSocket);
}

void RandomUserTest::begin(std::string name, std::optional<std::uint64_t> seed, int steps) {
    walk = {std::move(name), seed, steps, std::filesystem::temp_directory_path() / "random-user-walk.txt", {}};
    std::filesystem::remove(walk.file);
    std::cout << walk.name << " writes its walk to " << walk.file.string() << " as it goes" << std::endl;
    walkUnderWay = &walk;
}

void RandomUserTest::fail(const std::string& failure) {
    walkUnderWay = nullptr;
    ADD_FAILURE() << walk.report(failure) << "On screen:\n" << driver.screenText(true);
}

std::string RandomUserTest::perform(const std::string& line) {
    walk.add(line);
    said.str("");
    const bool executed = terminal.execute(line);
    if (!executed) {
        // What a finger cannot do changes nothing: the walk keeps it as a note.
        const std::string output = said.str();
        const std::size_t from = output.find('\n', output.find("failed: ")) + 1;
        const std::string why = output.substr(from, output.find('\n', from) - from);
        walk.replaceLast("# refused: " + line + " (" + why + ")");
    }
    const bool answered = testsupport::settleUntil(
        driver, [] { return platform::HTTPClient::shared().operationCount() == 0; }, 30);
    if (!answered) return "a request had no answer within 30 s";
    return overlayPastItsTimeOut();
}

std::string RandomUserTest::overlayPastItsTimeOut() {
    auto overlay = LoadingView::shareInstance();
    if (!overlay->isShowing()) {
        overlaySince.reset();
        return {};
    }
    if (!overlaySince) overlaySince = loop.now();
    const double shown = loop.now() - *overlaySince;
    if (shown <= overlay->timerDeadline() + 1) return {};
    return "the loading overlay has shown for " + std::to_string(static_cast<int>(shown)) +
           " s, past its time-out of " + std::to_string(static_cast<int>(overlay->timerDeadline())) + " s";
}

RandomUserTest::TabRoot RandomUserTest::tabRoot() const {
    auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(window->topViewController());
    if (!tabs) return TabRoot::NotYet;
    auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(tabs->selectedViewController());
    if (stack && stack->viewControllers().size() != 1) return TabRoot::NotYet;
    auto bar = tabs->tabBar();
    for (auto view = std::static_pointer_cast<platform::UIView>(bar); view; view = view->superview()) {
        if (!view->isShownOnScreen()) return TabRoot::WithoutItsTabBar;
    }
    for (const auto& button : bar->buttons()) {
        const auto reach = platform::TouchReach::of(*button, *window);
        // Something over the screen (an alert) is answered first.
        if (reach.obstacle() == platform::TouchReach::Obstacle::Covered) return TabRoot::NotYet;
        if (!reach.reachable()) return TabRoot::WithoutItsTabBar;
    }
    return TabRoot::WithItsTabBar;
}

std::string RandomUserTest::backToATabRoot() {
    bool askedByBack = false;
    for (int waysBack = 0;;) {
        switch (tabRoot()) {
        case TabRoot::WithItsTabBar: walk.add(kTabRootMark); return {};
        case TabRoot::WithoutItsTabBar: return "a tab's first screen shows no tab bar";
        case TabRoot::NotYet: break;
        }
        if (waysBack == kWaysBackToATabRoot) {
            return "no tab's first screen within " + std::to_string(kWaysBackToATabRoot) + " ways back";
        }
        std::string problem;
        if (LoadingView::shareInstance()->isShowing()) {
            problem = perform("wait 1");  // the shield takes every touch: a user waits
        } else {
            ++waysBack;
            const std::string way = testsupport::RandomUser::wayBack(driver, askedByBack);
            problem = perform(way);
            askedByBack = way == "back" && walk.lines.back() == way;
        }
        if (!problem.empty()) return problem;
    }
}

void RandomUserTest::runSeed(std::uint64_t seed, int steps) {
    begin("the random user of seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)", seed, steps);
    testsupport::RandomUser user(seed, VELTRONA_SOURCE_DIR "/resources/bundle/sample-photos/case-record.png");
    int step = 0;
    auto atStep = [&step] { return " (step " + std::to_string(step) + ")"; };
    try {
        for (const auto& line : kStart) {
            if (std::string problem = perform(line); !problem.empty()) return fail(problem);
        }
        if (walk.lines != kStart) return fail("the start went otherwise than on a new data directory");
        for (step = 1; step <= steps; ++step) {
            std::string problem = perform(user.nextCommand(driver));
            if (problem.empty() && step % kStepsBetweenTabRoots == 0) problem = backToATabRoot();
            if (!problem.empty()) return fail(problem + atStep());
        }
    } catch (const std::exception& error) {
        return fail(std::string("the application threw: ") + error.what() + atStep());
    }
    walkUnderWay = nullptr;
}

void RandomUserTest::runWalk(const std::vector<std::string>& lines) {
    begin("the walk of VELTRONA_RANDOM_USER_WALK", std::nullopt, 0);
    try {
        for (const auto& line : lines) {
            if (line == kTabRootMark) {
                if (tabRoot() != TabRoot::WithItsTabBar) return fail("no tab's first screen with its tab bar here");
                walk.add(line);
                continue;
            }
            if (line.empty() || line.front() == '#') continue;
            if (std::string problem = perform(line); !problem.empty()) return fail(problem);
            if (walk.lines.back() != line) return fail("the walk's command was refused");
        }
    } catch (const std::exception& error) {
        return fail(std::string("the application threw: ") + error.what());
    }
    walkUnderWay = nullptr;
}

class RandomUserSeedTest : public RandomUserTest, public testing::WithParamInterface<std::uint64_t> {};

TEST_P(RandomUserSeedTest, ComesBackToATabsFirstScreenWithItsTabBarEvery25Steps) { runSeed(GetParam(), kSteps); }

// Each of them met the tab bar that a conversation of the members tab left
// hidden, once (after 325, 750, 75, 25, 75 and 150 steps).
INSTANTIATE_TEST_SUITE_P(Seeds, RandomUserSeedTest, testing::Values(2u, 3u, 4u, 6u, 9u, 12u));

TEST_F(RandomUserTest, TheSeedOfTheEnvironment) {
    const char* seed = std::getenv("VELTRONA_RANDOM_USER_SEED");
    if (!seed) GTEST_SKIP() << "VELTRONA_RANDOM_USER_SEED is not set";
    const char* steps = std::getenv("VELTRONA_RANDOM_USER_STEPS");
    runSeed(std::stoull(seed), steps ? std::stoi(steps) : kSteps);
}

TEST_F(RandomUserTest, TheWalkOfTheEnvironment) {
    const char* file = std::getenv("VELTRONA_RANDOM_USER_WALK");
    if (!file) GTEST_SKIP() << "VELTRONA_RANDOM_USER_WALK is not set";
    std::ifstream in(file);
    ASSERT_TRUE(in) << "cannot read " << file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    runWalk(lines);
}

}  // namespace

// The two-terminal calls through scripts/run on the sandbox, with what the
// build made: the first terminal (scripts/walks/calls.txt) starts the
// sandbox and asks for a free call-back; the second (scripts/run --join,
// scripts/walks/calls-join.txt) signs in as 13800000004 and takes a
// demonstration member's voice call and then video call, which the
// sandbox's admin command places; a last call ends the first terminal. Both
// exit 0 and the relay carried media both ways.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <thread>

namespace {

const std::string kRun =
    "env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR "' '" VELTRONA_SOURCE_DIR "/scripts/run'";

std::string admin(const std::filesystem::path& dataDirectory, const std::string& command) {
    return testsupport::runCommand("'" VELTRONA_BINARY_DIR "/tools/sandbox/veltrona-sandbox' admin --admin-file '" +
                                   (dataDirectory / "sandbox-admin").string() + "' " + command + " 2>&1")
        .output;
}

// A figure of the relay's answer ("0 ports in use, ... 48 tone packets sent, 51 heard by members").
long figure(const std::string& relay, const std::string& name) {
    std::smatch match;
    return std::regex_search(relay, match, std::regex("([0-9]+) " + name)) ? std::stol(match[1]) : -1;
}

// Repeats the admin command until its answer passes the check (at most the seconds given).
template <typename Check>
bool adminUntil(const std::filesystem::path& dataDirectory, const std::string& command, Check check, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (check(admin(dataDirectory, command))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

auto holds(const std::string& text) {
    return [text](const std::string& answer) { return answer.find(text) != std::string::npos; };
}

TEST(CallsTwoTerminalTest, TheSecondTerminalTakesAVoiceAndAVideoCallWhileTheFirstAsksForACallBack) {
    foundation_test::TemporaryDirectory home;
    const std::filesystem::path first = home.path() / "first";
    const std::filesystem::path second = home.path() / "second";
    auto firstRun = std::async(std::launch::async, [&] {
        return testsupport::runCommand(kRun + " --data-dir '" + first.string() +
                                       "' --script '" VELTRONA_SOURCE_DIR "/scripts/walks/calls.txt' 2>&1");
    });
    ASSERT_TRUE(adminUntil(first, "status", holds("accounts signed in"), 120)) << "the first terminal's sandbox";
    auto secondRun = std::async(std::launch::async, [&] {
        return testsupport::runCommand(kRun + " --join '" + first.string() + "' --data-dir '" + second.string() +
                                       "' --script '" VELTRONA_SOURCE_DIR "/scripts/walks/calls-join.txt' 2>&1");
    });

    // The member calls once the second terminal is signed in, and again by
    // video once that call has ended (the relay's links are closed).
    ASSERT_TRUE(adminUntil(first, "call 920001 810006", holds("calling as"), 120));
    ASSERT_TRUE(adminUntil(
        first, "relay", [](const std::string& relay) { return figure(relay, "heard by members") > 0; }, 60));
    ASSERT_TRUE(adminUntil(
        first, "relay", [](const std::string& relay) { return figure(relay, "ports in use") == 0; }, 60));
    EXPECT_TRUE(adminUntil(first, "call 920001 810006 video", holds("calling as"), 10));
    const testsupport::CommandRun joined = secondRun.get();
    EXPECT_EQ(joined.status, 0) << joined.output;
    const std::string relay = admin(first, "relay");
    EXPECT_GT(figure(relay, "tone packets sent"), 0) << relay;
    EXPECT_GT(figure(relay, "heard by members"), 0) << relay;

    // The first terminal refuses a last call and ends.
    EXPECT_TRUE(adminUntil(first, "call 920001 810001", holds("calling as"), 10));
    const testsupport::CommandRun started = firstRun.get();
    EXPECT_EQ(started.status, 0) << started.output;
}

}  // namespace

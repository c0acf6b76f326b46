// The two-terminal calls through scripts/run on the sandbox, with what the
// build made: the first terminal (scripts/walks/calls.txt) starts the
// sandbox and asks for a free call-back; the second (scripts/run --join,
// scripts/walks/calls-join.txt) signs in as 13800000004 and takes a
// demonstration member's voice call and then video call, which the
// sandbox's admin command places; a last call ends the first terminal. Both
// exit 0 (each walk with its picture checks) and the relay carried media both
// ways.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/messaging/TwoTerminalSupport.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>

namespace {

using namespace twoterminals;

// A figure of the relay's answer ("0 ports in use, ... 48 tone packets sent, 51 heard by members").
long figure(const std::string& relay, const std::string& name) {
    std::smatch match;
    return std::regex_search(relay, match, std::regex("([0-9]+) " + name)) ? std::stol(match[1]) : -1;
}

TEST(CallsTwoTerminalTest, TheSecondTerminalTakesAVoiceAndAVideoCallWhileTheFirstAsksForACallBack) {
    foundation_test::TemporaryDirectory home;
    const std::filesystem::path first = home.path() / "first";
    const std::filesystem::path second = home.path() / "second";
    auto firstRun = runWalk(firstTerminal(first), "calls.txt", home.path());
    ASSERT_TRUE(adminUntil(first, "status", holds("accounts signed in"), 120)) << "the first terminal's sandbox";
    auto secondRun = runWalk(joining(first, second), "calls-join.txt", home.path());

    // The member calls once the second terminal is signed in, and again by
    // video once that call has ended (the relay's links are closed).
    const auto calls = [&] {
        if (!adminUntil(first, "call 920001 810006", holds("calling as"), 240)) return std::string("no voice call");
        if (!adminUntil(
                first, "relay", [](const std::string& relay) { return figure(relay, "heard by members") > 0; }, 60))
            return std::string("no voice heard");
        if (!adminUntil(
                first, "relay", [](const std::string& relay) { return figure(relay, "ports in use") == 0; }, 60))
            return std::string("the voice call did not end");
        if (!adminUntil(first, "call 920001 810006 video", holds("calling as"), 10))
            return std::string("no video call");
        return std::string();
    }();
    EXPECT_EQ(calls, "");
    const testsupport::CommandRun joined = secondRun.get();
    EXPECT_EQ(joined.status, 0) << joined.output;
    const std::string relay = admin(first, "relay");
    EXPECT_GT(figure(relay, "tone packets sent"), 0) << relay;
    EXPECT_GT(figure(relay, "heard by members"), 0) << relay;

    // The first terminal refuses a last call and ends.
    EXPECT_TRUE(adminUntil(first, "call 920001 810001", holds("calling as"), 30));
    const testsupport::CommandRun started = firstRun.get();
    EXPECT_EQ(started.status, 0) << started.output;
}

}  // namespace

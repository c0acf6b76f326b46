// Two mediaprobe processes talk over loopback.

#include "platform/audio/WavFile.h"
#include "tests/media/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

TEST(MediaProbe, TwoEndsTalkOverLoopback) {
    const auto directory =
        std::filesystem::temp_directory_path() / ("veltrona-probe-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(directory);
    const auto said = media_test::speechLike(16000, 1.5, 0.3);
    ASSERT_TRUE(platform::writeWav((directory / "said.wav").string(), platform::WavData{16000, said}));
    const int base = 30000 + 4 * static_cast<int>(std::random_device{}() % 5000);
    const std::string probe = std::string(VELTRONA_BINARY_DIR) + "/tools/mediaprobe/mediaprobe";
    std::atomic<bool> listening{false};
    auto run = [&](int port, int peer, const std::string& extra, std::string* output) {
        const std::string command = probe + " --port " + std::to_string(port) +
                                    " --peer 127.0.0.1:" + std::to_string(peer) + " --codec G729 " + extra + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            *output += line;
            if (std::string(line).starts_with("listening")) listening = true;
        }
        EXPECT_EQ(pclose(pipe), 0) << *output;
    };
    std::string speaker;
    std::string listener;
    // The listener runs first, and long enough for a speaker that is slow to
    // start on a busy machine.
    std::thread b(
        [&] { run(base + 2, base, "--seconds 10 --tone 300 --out " + (directory / "heard.wav").string(), &listener); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listening && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::thread a([&] {
        run(base, base + 2, "--seconds 2.5 --in " + (directory / "said.wav").string() + " --dtmf 7", &speaker);
    });
    a.join();
    b.join();
    const auto heard = platform::readWav((directory / "heard.wav").string());
    ASSERT_TRUE(heard);
    // The two processes start apart, so the delay may be long (up to 8 s).
    EXPECT_GT(media_test::windowedEnvelopeCorrelation(said, heard->samples, 160, 128000, 4800, 6400), 0.85);
    EXPECT_NE(listener.find("dtmf 7"), std::string::npos) << listener;
    EXPECT_NE(speaker.find("received"), std::string::npos) << speaker;
    std::filesystem::remove_all(directory);
}

TEST(MediaProbe, RefusesBadArguments) {
    const std::string probe = std::string(VELTRONA_BINARY_DIR) + "/tools/mediaprobe/mediaprobe";
    EXPECT_NE(std::system((probe + " --port 7080 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((probe + " --port 7080 --peer 127.0.0.1:7090 --codec SILK 2>/dev/null").c_str()), 0);
}

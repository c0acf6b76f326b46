#pragma once
// Two mediaprobe processes in a call: a listener that plays a tone and writes
// what it hears, started first, and a speaker that says a speech-like WAV and
// a DTMF key. Each is given its port pair and the port it sends to, so that
// they may talk directly or through a relay.

#include "platform/audio/WavFile.h"
#include "tests/media/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace media_test {

struct ProbeTalk {
    std::vector<std::int16_t> said;  // 16 kHz
    std::optional<platform::WavData> heard;
    std::string speakerOutput;
    std::string listenerOutput;
};

// A base for four free-looking ports (two even pairs) in a range of its own.
inline int probePortBase() { return 30000 + 4 * static_cast<int>(std::random_device{}() % 5000); }

inline ProbeTalk talkThroughProbes(int speakerPort, int speakerSendsTo, int listenerPort, int listenerSendsTo,
                                   const std::string& codec) {
    const auto directory =
        std::filesystem::temp_directory_path() / ("veltrona-probe-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(directory);
    ProbeTalk talk;
    talk.said = speechLike(16000, 1.5, 0.3);
    EXPECT_TRUE(platform::writeWav((directory / "said.wav").string(), platform::WavData{16000, talk.said}));
    const std::string probe = std::string(VELTRONA_BINARY_DIR) + "/tools/mediaprobe/mediaprobe";
    std::atomic<bool> listening{false};
    auto run = [&](int port, int peer, const std::string& extra, std::string* output) {
        const std::string command = probe + " --port " + std::to_string(port) +
                                    " --peer 127.0.0.1:" + std::to_string(peer) + " --codec " + codec + " " + extra +
                                    " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            *output += line;
            if (std::string(line).starts_with("listening")) listening = true;
        }
        EXPECT_EQ(pclose(pipe), 0) << *output;
    };
    // The listener runs first, and long enough for a speaker that is slow to
    // start on a busy machine.
    std::thread listener([&] {
        run(listenerPort, listenerSendsTo, "--seconds 10 --tone 300 --out " + (directory / "heard.wav").string(),
            &talk.listenerOutput);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listening && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::thread speaker([&] {
        run(speakerPort, speakerSendsTo, "--seconds 2.5 --in " + (directory / "said.wav").string() + " --dtmf 7",
            &talk.speakerOutput);
    });
    speaker.join();
    listener.join();
    talk.heard = platform::readWav((directory / "heard.wav").string());
    std::filesystem::remove_all(directory);
    return talk;
}

// How well the listener heard the speech: the processes start apart, so the
// delay may be long (up to 8 s).
inline double heardCorrelation(const ProbeTalk& talk) {
    if (!talk.heard) return 0;
    return windowedEnvelopeCorrelation(talk.said, talk.heard->samples, 160, 128000, 4800, 6400);
}

}  // namespace media_test

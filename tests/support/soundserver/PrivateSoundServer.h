#pragma once
// A sound server of the test's own: Debian's PulseAudio daemon with a
// runtime directory, home and configuration in a temporary folder (no user
// session, no default script), one null sink whose monitor gives back what
// is played into it, and the native protocol on a private socket. It runs
// the same as root (where the daemon warns and goes on) and for a normal
// user. The wait for it to answer is bounded; the daemon is killed when the
// object goes. For the tests and the benchmarks.

#include "platform/audio/PulseConnection.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class PrivateSoundServer {
public:
    static constexpr const char* kSink = "veltrona_loop";

    // Starts the daemon; running() tells whether it answers.
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Why it is not running (for a skip message).
    const std::string& whyNot() const { return whyNot_; }
    std::string server() const { return "unix:" + (directory_ / "native").string(); }
    // A device that plays into the null sink and records its monitor.
    platform::PulseEndpoints loop() const;

    // Ends the daemon at once, as a crash or a restart of the sound server would.
    void kill();
    // A new daemon on the same socket; false, with whyNot(), when it does not answer.
    bool start();

private:
    std::vector<std::string> daemonEnvironment() const;
    bool reaped(std::chrono::milliseconds wait);
    std::string logTail() const;

    std::filesystem::path directory_;
    pid_t pid_ = -1;
    std::string whyNot_;
};

}  // namespace testsupport

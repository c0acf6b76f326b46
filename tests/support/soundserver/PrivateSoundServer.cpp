/*
 * Runs a PulseAudio daemon as a direct child process and takes a positive pid_ as the sign that it
 * is running. start forks it, then polls until its socket answers or the child has ended; kill
 * ends and reaps it, after which start can be called again in the same directory. A failed start
 * leaves its reason in whyNot_, mostly with the end of the daemon's log.
 */
#include "tests/support/soundserver/PrivateSoundServer.h"

#include "platform/audio/PulseAudioDevice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace testsupport {

namespace {

std::string findDaemon() {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "") + ":/usr/bin:/bin";
    // With PATH unset, dirs is ":/usr/bin:/bin": the empty entry at 0 is skipped, 1 to 9 gives
    // /usr/bin, and from 10 the missing colon becomes the size, 14, giving /bin. Then at is 15 and
    // the loop ends.
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, colon - at)) / "pulseaudio";
        if (colon > at && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = colon + 1;
    }
    return {};
}

}  // namespace

PrivateSoundServer::PrivateSoundServer() {
    directory_ = std::filesystem::temp_directory_path() /
                 ("veltrona-sound-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(directory_ / "run");
    std::filesystem::permissions(directory_ / "run", std::filesystem::perms::owner_all);
    start();
}

PrivateSoundServer::~PrivateSoundServer() {
    // The daemon must be gone before its directory is removed, or it could still write there. The
    // error code keeps a failed removal from throwing out of the destructor.
    kill();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

platform::PulseEndpoints PrivateSoundServer::loop() const {
    platform::PulseEndpoints endpoints;
    endpoints.server = server();
    endpoints.sink = kSink;
    endpoints.source = std::string(kSink) + ".monitor";
    return endpoints;
}

void PrivateSoundServer::kill() {
    // Without this test a pid_ of -1 would send the signal to every process the test may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!reaped(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

bool PrivateSoundServer::start() {
    if (pid_ > 0) return true;
    const std::string binary = findDaemon();
    if (binary.empty()) {
        whyNot_ = "the pulseaudio daemon is not installed (scripts/bootstrap installs it)";
        return false;
    }
    // A socket file left by a killed daemon goes first, so that finding one below means the new
    // daemon made it.
    std::filesystem::remove(directory_ / "native");
    const std::string log = (directory_ / "daemon.log").string();
    // Not daemonizing keeps the daemon the very process forked here, so pid_ can be signalled and
    // waited for. With -n no default script is loaded, which leaves the two modules named at the
    // end.
    std::vector<std::string> args = {
        binary,
        "-n",
        "--daemonize=no",
        "--use-pid-file=no",
        "--exit-idle-time=-1",
        "--realtime=no",
        "--high-priority=no",
        "--disable-shm=yes",
        "--log-target=stderr",
        std::string("--load=module-null-sink sink_name=") + kSink + " rate=48000 channels=1",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + (directory_ / "native").string()};
    std::vector<std::string> environment = daemonEnvironment();
    // argv and envp only point into args and environment, so neither vector may change before
    // execve. Both are built before the fork because the child must not allocate.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Only async-signal-safe calls between fork and exec: the test has threads.
    const pid_t pid = ::fork();
    if (pid < 0) {
        whyNot_ = "cannot fork the pulseaudio daemon";
        return false;
    }
    // If execve fails the child leaves with 127, without running the test's exit handlers; the
    // parent's loop then finds it ended.
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
    // Bounded: the daemon answers within a second or two on a loaded machine.
    for (int attempt = 0; attempt < 150; ++attempt) {
        if (reaped(std::chrono::milliseconds(0))) {
            // The child is already reaped and its number may be reused, so it must not be
            // signalled again.
            pid_ = -1;
            whyNot_ = "the pulseaudio daemon ended at start: " + logTail();
            return false;
        }
        if (std::filesystem::exists(directory_ / "native") && platform::PulseAudioDevice::serverAnswers(server()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Killing first lets logTail include what the daemon wrote while ending.
    kill();
    whyNot_ = "the pulseaudio daemon did not answer: " + logTail();
    return false;
}

// The test's environment with the daemon's own home and runtime
// directory, and neither a display nor a session bus to reach.
std::vector<std::string> PrivateSoundServer::daemonEnvironment() const {
    const std::string home = directory_.string();
    const std::string run = (directory_ / "run").string();
    const std::vector<std::string> own = {"HOME=" + home, "XDG_RUNTIME_DIR=" + run, "PULSE_RUNTIME_PATH=" + run,
                                          "PULSE_STATE_PATH=" + run, "XDG_CONFIG_HOME=" + home + "/config"};
    std::vector<std::string> environment = own;
    for (char** entry = environ; *entry; ++entry) {
        // Inherited entries are matched by the part before '=', so "HOME=/root" is dropped in
        // favour of the daemon's own HOME and no replaced name appears twice.
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = name == "HOME" || name == "XDG_RUNTIME_DIR" || name == "PULSE_RUNTIME_PATH" ||
                              name == "PULSE_STATE_PATH" || name == "XDG_CONFIG_HOME" || name == "DISPLAY" ||
                              name == "DBUS_SESSION_BUS_ADDRESS" || name == "PULSE_SERVER";
        if (!replaced) environment.push_back(text);
    }
    return environment;
}

bool PrivateSoundServer::reaped(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // WNOHANG gives 0 while the child runs and its pid once it has ended. The check comes
        // before the deadline, so a wait of 0 still checks once.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string PrivateSoundServer::logTail() const {
    std::ifstream in(directory_ / "daemon.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

}  // namespace testsupport

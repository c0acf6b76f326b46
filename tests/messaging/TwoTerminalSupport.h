#pragma once
// Two applications through scripts/run on one sandbox, with what the build
// made: walks run in the background, the first terminal starting the
// sandbox and the second joining it, each walk with its picture checks, and
// the first run's sandbox asked through its admin port until its answer
// passes a check.

#include "tests/support/RunCommand.h"
#include "tests/support/WalkRun.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace twoterminals {

inline const std::string kRun =
    "env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR "' '" VELTRONA_SOURCE_DIR "/scripts/run'";

// scripts/run with the options and the walk of scripts/walks/, with its
// picture checks (the checked copy goes beside the data directories, into
// the folder), in the background: its exit status and output once it ends.
inline std::future<testsupport::CommandRun> runWalk(const std::string& options, const std::string& walk,
                                                    const std::filesystem::path& folder) {
    const auto checked = testsupport::checkedWalk(walk, folder);
    return std::async(std::launch::async, [command = kRun + " " + options + " --script '" + checked.string() + "' 2>&1"] {
        return testsupport::runCommand(command);
    });
}

// The options of the first terminal, which starts the sandbox of its data
// directory, and of a second that joins it.
inline std::string firstTerminal(const std::filesystem::path& first) { return "--data-dir '" + first.string() + "'"; }
inline std::string joining(const std::filesystem::path& first, const std::filesystem::path& second) {
    return "--join '" + first.string() + "' --data-dir '" + second.string() + "'";
}

// The answer of the data directory's sandbox to the admin command.
inline std::string admin(const std::filesystem::path& dataDirectory, const std::string& command) {
    return testsupport::runCommand("'" VELTRONA_BINARY_DIR "/tools/sandbox/veltrona-sandbox' admin --admin-file '" +
                                   (dataDirectory / "sandbox-admin").string() + "' " + command + " 2>&1")
        .output;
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

inline auto holds(const std::string& text) {
    return [text](const std::string& answer) { return answer.find(text) != std::string::npos; };
}

}  // namespace twoterminals

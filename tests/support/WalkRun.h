// The walks of scripts/walks as the tests run them: through scripts/run from
// the repository root with what the build made, each with `pictures` after
// every line that can change the screen, so that a picture the bundle lacks
// on any screen of a walk fails it. Header only: the paths are the test
// target's VELTRONA_SOURCE_DIR and VELTRONA_BINARY_DIR.
#pragma once

#include "tests/support/RunCommand.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// The walk's text with `pictures` after each command but those that only
// look (expect, show, snap, pictures) and quit.
inline std::string withPictureChecks(const std::string& walk) {
    std::istringstream in(walk);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        out << line << '\n';
        const std::string command = line.substr(0, line.find(' '));
        const bool looks = command == "expect" || command == "show" || command == "snap" || command == "pictures";
        if (!line.empty() && line.front() != '#' && !looks && command != "quit") out << "pictures\n";
    }
    return out.str();
}

// scripts/walks/NAME with the checks, written into the folder; its path.
inline std::filesystem::path checkedWalk(const std::string& name, const std::filesystem::path& folder) {
    std::ifstream in(std::string(VELTRONA_SOURCE_DIR) + "/scripts/walks/" + name);
    std::ostringstream walk;
    walk << in.rdbuf();
    std::filesystem::create_directories(folder);
    const auto checked = folder / ("checked-" + name);
    std::ofstream(checked) << withPictureChecks(walk.str());
    return checked;
}

// The command of scripts/run from the repository root with the arguments.
inline std::string runCommandLine(const std::string& arguments) {
    return "cd '" VELTRONA_SOURCE_DIR "' && env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
           "' scripts/run " +
           arguments + " 2>&1";
}

// Runs scripts/walks/NAME with its checks on the data directory, with the
// options (such as --im-console); the checked copy goes beside the data
// directory.
inline CommandRun runWalk(const std::string& name, const std::filesystem::path& dataDirectory,
                          const std::string& options = "") {
    const auto checked = checkedWalk(name, dataDirectory.parent_path());
    return runCommand(runCommandLine("--data-dir '" + dataDirectory.string() + "' " + options + " --script '" +
                                     checked.string() + "'"));
}

}  // namespace testsupport

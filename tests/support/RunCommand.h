// Runs a shell command as a user would from a terminal, for the tests that
// drive scripts and programs whole: its exit status and everything it printed.
#pragma once

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct CommandRun {
    int status = -1;  // the exit status, -1 when the command did not exit by itself
    std::string output;
};

inline CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport

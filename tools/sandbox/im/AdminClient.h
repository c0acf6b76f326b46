#pragma once
// The other end of the IM service's admin port: sends one command and reads
// its answer (the sandbox's "admin" command line and tests use it).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/sandbox/im/AdminCommands.h"

namespace sandbox::im {

// Where a running sandbox tells its admin port and token: a file beside its
// database, readable by its owner alone.
struct AdminAddress {
    int port = 0;
    std::string token;
};
void writeAdminFile(const std::filesystem::path& file, const AdminAddress& address);
std::optional<AdminAddress> readAdminFile(const std::filesystem::path& file);

// The service's answer; a refusal naming the failure when it cannot be reached.
AdminAnswer sendAdminCommand(const AdminAddress& address, const std::vector<std::string>& words);

}  // namespace sandbox::im

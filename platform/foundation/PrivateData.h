#pragma once
// The application's data is its user's alone: the chat and business
// databases, the IM key and token in Documents/AppConfig.plist, voice notes,
// the log. makeDataPrivate() runs at start-up: from then on every file and
// folder the process creates is readable by its user only (umask 077), and
// the data directory and what earlier versions left in it lose every
// permission of group and others (folders 0700, files 0600 at most).
// Symbolic links are left as they are, and so is what they point to.

#include <filesystem>

namespace platform {

void makeDataPrivate(const std::filesystem::path& dataDirectory);

}  // namespace platform

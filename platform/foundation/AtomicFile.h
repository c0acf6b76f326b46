#pragma once
// Whole-file reads and crash-safe whole-file writes for the stores of the
// data directory (user defaults, secure store, image cache).

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Creates the directory and its missing parents, each with mode 0700 (what
// exists is left as it is). Returns false when a level cannot be made.
bool createPrivateDirectories(const std::filesystem::path& directory);

// Writes the contents to a new file beside the target, created with the given
// mode, flushes it to disk and renames it over the target, so that a reader
// sees either the old or the new file and never a torn one. Creates missing
// parent directories (mode 0700). Returns false, leaving the target
// untouched, when any step fails.
bool writeFileAtomically(const std::filesystem::path& target, const std::string& contents, mode_t mode);

// Removes the temporary files that writeFileAtomically left in the directory
// when its process was killed mid-write: those of processes that no longer
// run, and this process's own. A store calls it as it starts, before it
// writes there itself (holding its lock), so no write of its is under way.
void removeStaleTemporaryFiles(const std::filesystem::path& directory);

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace platform

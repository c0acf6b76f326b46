#pragma once
// Where the application keeps its files. One data directory holds Documents,
// Caches and tmp; it is chosen by --data-dir, else VELTRONA_HOME, else
// ~/.local/share/veltrona. The resource directory (the bundle) holds images,
// property lists, the settings file and the client certificate.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class Paths {
public:
    // Reads --data-dir DIR (or --data-dir=DIR) from the command line and
    // removes it from the arguments the caller goes on with.
    static std::vector<std::string> configure(const std::vector<std::string>& args);
    static void setDataDirectory(const std::filesystem::path& dir);
    static void setResourceDirectory(const std::filesystem::path& dir);

    // The data directory when none was set: VELTRONA_HOME, else
    // $XDG_DATA_HOME/veltrona, else ~/.local/share/veltrona.
    static std::filesystem::path defaultDataDirectory();

    // The directories exist once asked for.
    static std::filesystem::path dataDirectory();
    static std::filesystem::path documentsDirectory();
    static std::filesystem::path cachesDirectory();
    static std::filesystem::path temporaryDirectory();
    // VELTRONA_RESOURCES when set, else the build's resource directory.
    static std::filesystem::path resourceDirectory();
};

}  // namespace platform

// Feeds arbitrary bytes as the server address file, read as the initial
// file and as a downloaded one. A file that reads names only known kinds of
// server, and the entries it gave write back to a file that reads the same servers.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "servicecore/source/ServerAddrFile.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Each server of a document by its kind, host and port.
std::set<std::tuple<std::uint32_t, std::string, std::uint32_t>> servers(const ServerAddrDocument& document) {
    std::set<std::tuple<std::uint32_t, std::string, std::uint32_t>> all;
    for (const auto& [key, entry] : document.entries) all.emplace(entry.type, entry.host, entry.port);
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    static foundation_test::TemporaryDirectory directory;
    const auto file = directory.path() / "ServerAddr.xml";
    const auto copy = directory.path() / "copy" / "ServerAddr.xml";
    fuzz::writeFile(file, data, size);
    for (ServerFileKind kind : {ServerFileKind::Initial, ServerFileKind::Downloaded}) {
        ServerAddrDocument document;
        const int result = read_server_addr_file(file.string(), kind, "fuzz", document);
        require(result == 0 || result == kServerFileUnreadable);
        if (result != 0) continue;
        for (const auto& [key, entry] : document.entries) {
            require(entry.type >= kServerConnector && entry.type <= kServerFile);
        }
        if (document.entries.empty()) continue;
        std::filesystem::create_directories(copy.parent_path());
        if (write_server_addr_file(copy.string(), document.version, document.entries) != 0) continue;
        ServerAddrDocument again;
        require(read_server_addr_file(copy.string(), ServerFileKind::Downloaded, "fuzz", again) == 0);
        require(again.version == document.version);
        // The same servers come back; keys hold a port as its text was
        // written, so two texts of one number are one server once written.
        require(servers(again) == servers(document));
    }
    return 0;
}

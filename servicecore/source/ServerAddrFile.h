#pragma once
// The server address file "ServerAddr.xml": a root (written "ServerAddr")
// with a "version" attribute and the sections "Connector", "LVS" and
// "FileServer", each of "server" elements with "host", "port" and an
// optional "priority".
//
// The reading stops at the first missing piece and leaves what it read so
// far; a file is written to a temporary file that is renamed over the old
// one, which is kept as the ".bak" copy.

#include <array>
#include <cstdint>
#include <string>

#include "servicecore/source/ProxyAddrMap.h"

inline constexpr int kServerFileMissingPath = 171030;
inline constexpr int kServerFileUnreadable = 171031;
inline constexpr int kServerFileNoNode = 171035;

struct ServerAddrDocument {
    bool loaded = false;  // the file was read as XML and has a root
    std::uint32_t version = 0;
    // Keyed by address as the file wrote it (proxy_addr_key).
    ProxyAddrEntries entries;
    // Per section (connector, LVS, file server): an entry had a priority.
    std::array<bool, 3> priorityGiven{};
};

// The initial file keeps priorities and gives its entries version 0; a
// downloaded one reads no priority and gives its entries the file's version.
enum class ServerFileKind { Initial, Downloaded };

// 0, 171030 (no path) or 171031 (unreadable, or a required element missing;
// the log names the first missing one with the prefix). The document holds
// what was read before the reading stopped.
int read_server_addr_file(const std::string& path, ServerFileKind kind, const char* logPrefix,
                          ServerAddrDocument& document);

// Writes the entries with their version: 0, 171030, 171034 (no entry) or
// 171035 (a node or the file could not be written). The old file becomes
// path + ".bak"; a failed write leaves it in place.
int write_server_addr_file(const std::string& path, std::uint32_t version, const ProxyAddrEntries& entries);

/*
 * Reads the server address file into a document keyed by address, and writes a list of entries
 * back in the same layout. Both directions walk the same three section names, and a section's
 * place in that list decides the type of its entries. The reader demands all three sections, each
 * with at least one server; the writer creates all three even when one has no entries. A new file
 * is completed under a temporary name before it takes the real one.
 */
#include "servicecore/source/ServerAddrFile.h"

#include <tinyxml2.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "servicecore/source/dravikinterface.h"

namespace {

// The order matters: index + 1 is the entry's type, so "Connector" gives 1, "LVS" 2 and
// "FileServer" 3, in reading and in writing.
constexpr const char* kSections[] = {"Connector", "LVS", "FileServer"};

// Succeeds only when the bytes were flushed, synced to the disk and the file closed without error,
// so that the rename which follows puts a complete file in place.
bool writeAndSync(const std::string& path, const tinyxml2::XMLDocument& document) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    tinyxml2::XMLPrinter printer(file, false);
    document.Print(&printer);
    bool written = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    // fclose stands first in the condition so that the file is closed even when the flush or the
    // sync failed.
    written = std::fclose(file) == 0 && written;
    return written;
}

// The blanks of the XML reader, which drops a text of these alone.
constexpr const char* kBlanks = " \t\n\v\f\r";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

int read_server_addr_file(const std::string& path, ServerFileKind kind, const char* logPrefix,
                          ServerAddrDocument& document) {
    // Cleared before the first check, so no entries of an earlier reading remain when the path is
    // empty or the file unreadable.
    document = {};
    if (path.empty()) return kServerFileMissingPath;
    tinyxml2::XMLDocument xml;
    const tinyxml2::XMLElement* root =
        xml.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS ? xml.RootElement() : nullptr;
    if (!root) {
        RV_TRACE("%s,ERR,doc.LoadFile(ServerAddrXML)", logPrefix);
        return kServerFileUnreadable;
    }
    document.loaded = true;
    document.version = root->UnsignedAttribute("version", 0);
    for (std::uint32_t section = 0; section < 3; ++section) {
        const char* name = kSections[section];
        const tinyxml2::XMLElement* element = root->FirstChildElement(name);
        if (!element) {
            RV_TRACE("%s,ERR,%s", logPrefix, name);
            return kServerFileUnreadable;
        }
        const tinyxml2::XMLElement* server = element->FirstChildElement("server");
        if (!server) {
            RV_TRACE("%s,ERR,%s->server", logPrefix, name);
            return kServerFileUnreadable;
        }
        for (; server; server = server->NextSiblingElement("server")) {
            const tinyxml2::XMLElement* host = server->FirstChildElement("host");
            const tinyxml2::XMLElement* port = server->FirstChildElement("port");
            // Blanks around a host (the file's layout) are no part of it: a
            // host of blanks alone is none, as it would be once written and
            // read again.
            const std::string hostText = host && host->GetText() ? trimmed(host->GetText()) : std::string();
            if (hostText.empty()) {
                RV_TRACE("%s,ERR,%s->server->host", logPrefix, name);
                return kServerFileUnreadable;
            }
            if (!port || !port->GetText()) {
                RV_TRACE("%s,ERR,%s->server->port", logPrefix, name);
                return kServerFileUnreadable;
            }
            _service_core_proxyAddr entry;
            entry.type = section + 1;
            // Cut to its room; what the cut leaves at the end may be blanks again.
            entry.host = trimmed(hostText.substr(0, 31));
            // A text that does not start with a number gives port 0. The key below is built from
            // the port's text, not from this number.
            entry.port = static_cast<std::uint32_t>(std::atoi(port->GetText()));
            if (kind == ServerFileKind::Initial) {
                const tinyxml2::XMLElement* priority = server->FirstChildElement("priority");
                if (priority && priority->GetText()) {
                    // Only the low eight bits are kept: 258 becomes 2, and 256 becomes 0, which
                    // the next line treats as no priority given.
                    entry.priority = static_cast<std::uint8_t>(std::atoi(priority->GetText()) & 0xff);
                }
                if (entry.priority != 0) document.priorityGiven[section] = true;
            } else {
                entry.version = document.version;
            }
            // A later server with the same key replaces the earlier one.
            document.entries[proxy_addr_key(entry.type, entry.host, port->GetText())] = entry;
        }
    }
    return 0;
}

int write_server_addr_file(const std::string& path, std::uint32_t version, const ProxyAddrEntries& entries) {
    if (path.empty()) return kServerFileMissingPath;
    if (entries.empty()) {
        RV_TRACE("ProxyAddrMapRandomSelect,m_ServiceCoreProxyAddrMap.size()<=0");
        return 171034;
    }
    tinyxml2::XMLDocument xml;
    xml.InsertEndChild(xml.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement* root = xml.NewElement("ServerAddr");
    xml.InsertEndChild(root);
    root->SetAttribute("version", version);
    for (std::uint32_t section = 0; section < 3; ++section) {
        tinyxml2::XMLElement* element = root->InsertNewChildElement(kSections[section]);
        for (const auto& [key, entry] : entries) {
            // The whole list is gone through once per section, which groups the entries by type
            // whatever their order; an entry with a type outside 1 to 3 is not written.
            if (entry.type != section + 1) continue;
            tinyxml2::XMLElement* server = element->InsertNewChildElement("server");
            server->InsertNewChildElement("host")->SetText(entry.host.c_str());
            server->InsertNewChildElement("port")->SetText(static_cast<int>(entry.port));
            server->InsertNewChildElement("priority")->SetText(static_cast<unsigned>(entry.priority));
        }
    }
    const std::string fresh = path + ".new";
    const std::string backup = path + ".bak";
    // Until the rename below, a failure costs only the temporary file; the file under the real
    // name is still the old one.
    if (!writeAndSync(fresh, xml)) {
        std::remove(fresh.c_str());
        return kServerFileNoNode;
    }
    // The old file stays as the backup (a second name for it), and the new
    // one replaces it in one rename: the name never shows a partial file.
    std::remove(backup.c_str());
    ::link(path.c_str(), backup.c_str());
    if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        std::remove(fresh.c_str());
        return kServerFileNoNode;
    }
    return 0;
}

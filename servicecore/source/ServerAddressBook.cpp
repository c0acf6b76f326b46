/*
 * Keeps the list of connector, load balancer and file server addresses and decides which of them
 * the core uses. Addresses come from direct calls, from a local file or from a downloaded one; a
 * policy or failover step then picks one and passes it to the manager, the file client, the
 * announcement or the connection. The file's name and version, the retries left and the current
 * download are shared state, read and changed under lock_. The local file is meant to be set
 * first, because downloads and backups build their paths and versions on what that call stores.
 */
#include "servicecore/source/ServerAddressBook.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/foundation/Settings.h"
#include "servicecore/source/CoreConnection.h"
#include "servicecore/source/CoreSignal.h"
#include "servicecore/source/FileCredentials.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/ServerAddrFile.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/http/FileClient.h"

namespace {

constexpr int kNoEntry = 171034;
constexpr const char* kDefaultServerFileUrl = "http://127.0.0.1:8090/v1/Corp/tessaline/Download/Attach";
// A download that could not connect is tried again this much later.
constexpr std::chrono::seconds kDownloadRetryDelay{1};
// How long the requests in flight may hold back a move of the connector.
constexpr std::chrono::seconds kRequestsInFlightLimit{60};

}  // namespace

ServerAddressBook::ServerAddressBook(RVserviceManage& manage, FileClient& files, CoreConnection& connection,
                                     LoginSession& session, FileCredentials& credentials, CoreSignal& changes,
                                     LvsAnnouncement announce)
    : manage_(manage),
      files_(files),
      connection_(connection),
      session_(session),
      credentials_(credentials),
      changes_(changes),
      announce_(std::move(announce)) {}

// Hands out a copy, so a caller works on one consistent state without holding lock_. Later changes
// do not show in the copy, and changes to the copy do not reach the member.
ServerFileState ServerAddressBook::serverFileState() const {
    platform::MutexLock lock(lock_);
    return serverFile_;
}

void ServerAddressBook::dravik_core_set_file_retries(int retries) {
    platform::MutexLock lock(lock_);
    serverFile_.retries = retries;
}

// Adds to the list without clearing it. The entries keep at most 31 characters of a host, the same
// length the file reader keeps.
void ServerAddressBook::addServiceAddress(const std::string& host, int port, const std::string& fileHost,
                                          int filePort) {
    _service_core_proxyAddr connector;
    connector.type = kServerConnector;
    connector.host = host.substr(0, 31);
    connector.port = static_cast<std::uint32_t>(port);
    m_ServiceCoreProxyAddrMap.insert(connector);
    files_.SetFileServer(fileHost, filePort);
    _service_core_proxyAddr fileServer;
    fileServer.type = kServerFile;
    fileServer.host = fileHost.substr(0, 31);
    fileServer.port = static_cast<std::uint32_t>(filePort);
    m_ServiceCoreProxyAddrMap.insert(fileServer);
}

// Only records a choice for the connection; the service address is not changed here. When the list
// yields no connector, nothing is set.
void ServerAddressBook::choosePendingConnector() {
    ChosenServer chosen;
    if (m_ServiceCoreProxyAddrMap.ProxyAddrMapPrioritySelect(chosen, kServerConnector) == 0) {
        connection_.setPendingConnector(chosen);
    }
}

int ServerAddressBook::dravik_core_set_ServerArr(const char* path, const char* sdkVersion) {
    if (!path || !sdkVersion) {
        RV_TRACE("dravik_core_set_ServerArr,NULL==ServerAddrXML||NULL==p_kwbsdkversion\n");
        return rvcode::result(rvcode::MISSING_ARGUMENT);
    }
    if (!*path || !*sdkVersion) {
        RV_TRACE("dravik_core_set_ServerArr,==ServerAddrXML||==p_kwbsdkversion\n");
        return rvcode::result(rvcode::MISSING_ARGUMENT);
    }
    // Passes on the version with an empty host and port 0. The connector's address follows further
    // down, from the policy call, once the file has been read.
    manage_.SetServiceAddress(sdkVersion, "", 0);
    const std::string fileName(path);
    const std::size_t slash = fileName.rfind('/');
    {
        platform::MutexLock lock(lock_);
        serverFile_.fileName = fileName;
        // The directory keeps its slash: "/data/ServerAddr.xml" gives "/data/", and a bare
        // "ServerAddr.xml" gives "./". Name and directory are stored before the file is read, so
        // they stay set even if the reading fails.
        serverFile_.fileDir = slash == std::string::npos ? "./" : fileName.substr(0, slash + 1);
    }
    if (slash != std::string::npos) {
        RV_TRACE("dravik_core_set_ServerArr,m_ServerAddrFileName=%s,m_ServerAddrFileDir=%s\n", fileName.c_str(),
                 fileName.substr(0, slash + 1).c_str());
    }
    m_ServiceCoreProxyAddrMap.clear();
    // What was read before a missing piece stays in the list; nothing is
    // chosen from it then.
    ServerAddrDocument document;
    int result = read_server_addr_file(fileName, ServerFileKind::Initial, "dravik_core_set_ServerArr", document);
    // The reader sets loaded before it looks at the sections, so the version is also kept for a
    // file that breaks off later.
    if (document.loaded) {
        platform::MutexLock lock(lock_);
        serverFile_.xmlVersion = document.version;
    }
    for (const auto& [key, entry] : document.entries) m_ServiceCoreProxyAddrMap.insert(key, entry);
    if (result != 0) return result;
    // Each kind is picked by priority if one of its entries had a priority other than 0, and at
    // random otherwise. The file server comes last, so its result, which is 0, is the one
    // returned.
    dravik_core_set_ServerArr_policy(document.priorityGiven[0] ? 1 : 0, kServerConnector);
    dravik_core_set_ServerArr_policy(document.priorityGiven[1] ? 1 : 0, kServerLvs);
    result = dravik_core_set_ServerArr_policy(document.priorityGiven[2] ? 1 : 0, kServerFile);
    RV_TRACE("dravik_core_set_ServerArr m_XMLverson=%u\n", document.version);
    return result;
}

void ServerAddressBook::announceLvs(const ChosenServer& chosen) {
    // The download server of bare-path attachment downloads is the load
    // balancer the application is told of, none when none was chosen.
    files_.SetDownloadServer(chosen.host, chosen.port);
    if (announce_) announce_(chosen.host.c_str(), chosen.port);
}

// Policy 1 picks by priority, any other value at random. For kServerAnyKind the three steps run in
// turn and each overwrites result, so the load balancer's outcome is returned. For a single kind
// it is the result of SetServiceAddress for the connector, 0 for the file server and the outcome
// of the pick for the load balancer.
int ServerAddressBook::dravik_core_set_ServerArr_policy(int policy, std::uint32_t type) {
    auto choose = [this, policy](std::uint32_t kind, ChosenServer& chosen) {
        return policy == 1 ? m_ServiceCoreProxyAddrMap.ProxyAddrMapPrioritySelect(chosen, kind)
                           : m_ServiceCoreProxyAddrMap.ProxyAddrMapRandomSelect(chosen, kind);
    };
    ChosenServer connector;
    ChosenServer lvs;
    ChosenServer file;
    int result = 0;
    if (type == kServerConnector || type == kServerAnyKind) {
        choose(kServerConnector, connector);
        result = manage_.SetServiceAddress(connector.host, connector.port);
    }
    if (type == kServerFile || type == kServerAnyKind) {
        choose(kServerFile, file);
        files_.SetFileServer(file.host, file.port);
        result = 0;
    }
    if (type == kServerLvs || type == kServerAnyKind) {
        result = choose(kServerLvs, lvs);
        announceLvs(lvs);
    }
    RV_TRACE("dravik_core_set_ServerArr_policy(),[connectHost=%s,port=%d],[lvsHost=%s,port=%d],[fileHost=%s,port=%d]",
             connector.host.c_str(), connector.port, lvs.host.c_str(), lvs.port, file.host.c_str(), file.port);
    return result;
}

int ServerAddressBook::dravik_core_read_serverxml(const std::string& path, std::uint32_t& version) {
    if (path.empty()) {
        RV_TRACE("dravik_core_read_serverxml,==ServerAddrXML\n");
        return rvcode::result(rvcode::MISSING_ARGUMENT);
    }
    // The downloaded list takes the place of the one in use, as far as it
    // could be read.
    m_ServiceCoreProxyAddrMap.clear();
    ServerAddrDocument document;
    const int result = read_server_addr_file(path, ServerFileKind::Downloaded, "dravik_core_read_serverxml", document);
    // Set as soon as the file has a root, so version may have changed even when an error is
    // returned.
    if (document.loaded) version = document.version;
    for (const auto& [key, entry] : document.entries) m_ServiceCoreProxyAddrMap.insert(key, entry);
    if (result != 0) return result;
    RV_TRACE("dravik_core_read_serverxml, XMLverson=%u\n", version);
    return 0;
}

int ServerAddressBook::dravik_core_write_serverxml(const std::string& path) {
    if (path.empty()) {
        RV_TRACE("dravik_core_write_serverxml,==ServerAddrXML\n");
        return rvcode::result(rvcode::MISSING_ARGUMENT);
    }
    return write_server_addr_file(path, serverFileState().xmlVersion, m_ServiceCoreProxyAddrMap.entries());
}

int ServerAddressBook::dravik_core_write_serverxml_with_backup() {
    return dravik_core_write_serverxml(serverFileState().fileName);
}

void ServerAddressBook::dravik_core_change_auth_ip(const std::string& host, int port, int type) {
    RV_TRACE("dravik_core_change_auth_ip,ip=%s,port=%d,type=%d", host.c_str(), port, type);
    if (host.empty() || type < 1 || type > 3) return;
    const auto kind = static_cast<std::uint32_t>(type);
    // Comes before the insert, so it cannot touch the priority 2 that the new entry is given
    // below.
    m_ServiceCoreProxyAddrMap.ProxyAddrMapSetPriority(kind);
    _service_core_proxyAddr entry;
    entry.type = kind;
    entry.host = host.substr(0, 31);
    entry.port = static_cast<std::uint32_t>(port);
    entry.priority = 2;
    m_ServiceCoreProxyAddrMap.insert(entry);
    // File server and load balancer take effect at once. For a connector only the list changes
    // here; dravik_core_chang_connetcted_tcp decides when to move.
    if (kind == kServerFile) files_.SetFileServer(entry.host, port);
    if (kind == kServerLvs) announceLvs({entry.host, port});
}

int ServerAddressBook::dravik_core_chang_connetcted_tcp(const std::string& host, int port, int policy, int type) {
    RV_TRACE("dravik_core_chang_connetcted_tcp,ip=%s,port=%d,policy=%d,type=%d", host.c_str(), port, policy, type);
    if (type < 1 || type > 3) return 0;
    dravik_core_change_auth_ip(host, port, type);
    if (type == static_cast<int>(kServerConnector)) {
        const ChosenServer chosen{host.substr(0, 31), port};
        // Policy 1 moves now; any other policy only leaves the connector pending and keeps the
        // token. The token is cleared and the address set before the restart of the network, so
        // that it runs with the new address and without the old token.
        if (policy == 1) {
            session_.clearToken();
            manage_.SetServiceAddress(chosen.host, chosen.port);
            // The ordered connector, not one an earlier order left for later.
            connection_.setPendingConnector({});
            connection_.dravik_core_reinit_network(0);
        } else {
            connection_.setPendingConnector(chosen);
        }
    }
    return dravik_core_write_serverxml_with_backup();
}

void ServerAddressBook::dravik_core_connector_failover() {
    bool allTried = false;
    const int stat = m_ServiceCoreProxyAddrMap.ProxyAddrMapGetSelectStat(kServerConnector, allTried);
    // Once all connectors have been tried, or their state cannot be told, a new list is requested
    // in the background, while the failover goes on with the present list.
    if (allTried || stat != 0) {
        dravik_core_set_file_retries(3);
        // A request for the stored version returns at once without a download, so the next number
        // is used: with version 7 stored this asks for 8. The final 1 asks for a move to a
        // connector of the new list when the download ends.
        dravik_core_download_serverfile(serverFileState().xmlVersion + 1, nullptr, 1);
        m_ServiceCoreProxyAddrMap.ProxyAddrMapSetSelect(kServerAnyKind);
    }
    ChosenServer current;
    manage_.ServiceAddress(current.host, current.port);
    // Goes into the selection as the address in use and comes out as the choice. The old address
    // is kept apart because moveToConnector takes both.
    ChosenServer chosen = current;
    if (m_ServiceCoreProxyAddrMap.ProxyAddrMapCompositeSelect(chosen, kServerConnector) != 0) return;
    RV_TRACE("dravik_core_connector_failover,host=%s,port=%d", chosen.host.c_str(), chosen.port);
    connection_.moveToConnector(current, chosen);
}

int ServerAddressBook::dravik_core_download_serverfile(std::uint32_t version, const char* url, int relogin) {
    ServerFileState state = serverFileState();
    if (url) {
        RV_TRACE("dravik_core_download_serverfile,version=%u,m_XMLverson=%u,url=%s", version, state.xmlVersion, url);
    } else {
        RV_TRACE("dravik_core_download_serverfile,version=%u,m_XMLverson=%u", version, state.xmlVersion);
    }
    if (version == state.xmlVersion) return 0;
    const std::string defaultUrl = platform::Settings::shared().string("IM_SERVER_FILE_URL", kDefaultServerFileUrl);
    // Lies next to the real file, so the rename at the end of the download stays within one
    // directory.
    const std::string target = state.fileName + ".tmp";
    std::uint32_t clientNo = 0;
    const CompanyCredentials company = credentials_.current();
    // The download can end on its own thread before it has started here: its
    // end reads the download's number under the lock it is set under, so it
    // waits for it instead of taking the download for another one.
    platform::MutexLock lock(lock_);
    const int result = files_.AsynDownloadServerFile(
        clientNo, url ? url : defaultUrl.c_str(), company.companyPassword.c_str(), company.companyId.c_str(),
        target.c_str(), 0, version, 1, static_cast<std::uint32_t>(relogin));
    serverFile_.tmpName = target;
    // A start that failed stores 0, so the end of an earlier download no longer matches the number
    // kept here.
    serverFile_.downloadClientNo = result == 0 ? clientNo : 0;
    return result;
}

int ServerAddressBook::dravik_core_process_ondownload_serverfile(std::uint32_t clientNo, int reason,
                                                                 std::uint32_t offset, const _MediaThreadInfo& record) {
    RV_TRACE("dravik_core_process_ondownload_serverfile,clientNo=%u,reason=%d,offset=%u", clientNo, reason, offset);
    ServerFileState state = serverFileState();
    // Ends of other downloads are reported here as well; only the one started last for the server
    // file is handled.
    if (clientNo != state.downloadClientNo) return 0;
    // With 3 retries left, failed connections take the count to 2, 1 and 0, each followed by a new
    // start; the next failure finds 0 and ends here. So there are at most four attempts, each
    // restarted with the version, url and relogin value of the record.
    if (reason == filecode::CONNECT_FAILED && state.retries > 0) {
        dravik_core_set_file_retries(state.retries - 1);
        // A pause that returns false ends the retrying without a new download.
        if (!changes_.pause(kDownloadRetryDelay)) return 0;
        return dravik_core_download_serverfile(record.version, record.url.empty() ? nullptr : record.url.c_str(),
                                               static_cast<int>(record.reserved));
    }
    if (reason != 0) return 0;
    dravik_core_set_file_retries(3);
    std::uint32_t version = 0;
    // This already replaces the list in use, before the versions are compared. When they turn out
    // equal, only the renaming, the new version and the new choices are left out.
    if (dravik_core_read_serverxml(state.tmpName, version) != 0) return 0;
    if (version == state.xmlVersion) {
        RV_TRACE("dravik_core_process_ondownload_serverfile,return ,version=%u,m_XMLverson=%u", version,
                 state.xmlVersion);
        return 0;
    }
    // The old file is moved aside first, because the second rename would otherwise replace it and
    // leave no backup of it.
    std::rename(state.fileName.c_str(), (state.fileName + ".bak").c_str());
    std::rename(state.tmpName.c_str(), state.fileName.c_str());
    // Uses the copy taken at the start, which still holds the old version. The entries just read
    // carry the new one, so this has to go by the old number.
    m_ServiceCoreProxyAddrMap.ProxyAddrMapEraseByVersion(state.xmlVersion);
    {
        platform::MutexLock lock(lock_);
        serverFile_.xmlVersion = version;
    }
    // Policy 0, since the entries of a downloaded file are read without priorities.
    dravik_core_set_ServerArr_policy(0, kServerFile);
    dravik_core_set_ServerArr_policy(0, kServerLvs);
    if (record.reserved == 1) {
        waitForRequestsInFlight();
        // A stop during the wait ends the work here: file, version, file server and load balancer
        // are already renewed, but the token and the connection are left alone.
        if (changes_.stopped()) return 0;
        session_.clearToken();
        dravik_core_set_ServerArr_policy(0, kServerConnector);
        connection_.dravik_core_reinit_network(0);
    } else {
        // Without a relogin the session goes on as it is: the token stays, and the new connector
        // is only marked as pending.
        ChosenServer chosen;
        if (m_ServiceCoreProxyAddrMap.ProxyAddrMapRandomSelect(chosen, kServerConnector) == 0) {
            connection_.setPendingConnector(chosen);
        }
    }
    return 0;
}

// Waits until the queue is empty and nothing but logins is pending: 2 pending with 1 login still
// waits, 1 pending with 1 login does not. A registration state of 1 or 3 ends the wait whatever is
// left. The outcome is not passed on, so the caller continues in the same way when the time limit
// has run out.
void ServerAddressBook::waitForRequestsInFlight() {
    changes_.waitUntil(kRequestsInFlightLimit, [this] {
        std::size_t logins = 0;
        const std::size_t pending = manage_.CountPending(kLoginType, logins);
        if (manage_.ReqQueueLength() == 0 && pending == logins) return true;
        const int regState = connection_.m_regState();
        return regState == 1 || regState == 3;
    });
}

int ServerAddressBook::dravik_core_process_fileserver_state(std::uint32_t clientNo, int reason) {
    RV_TRACE("dravik_core_process_fileserver_state,clientNo=%u,reason=%d", clientNo, reason);
    // Other reasons, success included, leave the file server as it is; only a failed connection
    // leads to another choice.
    if (reason != filecode::CONNECT_FAILED) return 0;
    const FileServerAddress current = files_.FileServer();
    ChosenServer chosen{current.host, current.port};
    const int result = m_ServiceCoreProxyAddrMap.ProxyAddrMapCompositeSelect(chosen, kServerFile);
    // When the selection finds nothing, the present server stays set and the selection's own code
    // is returned.
    if (result == 0) files_.SetFileServer(chosen.host, chosen.port);
    return result;
}

int ServerAddressBook::dravik_core_process_lvsserver_state(const char* host, int port) {
    if (!host) return rvcode::result(rvcode::MISSING_ARGUMENT);
    RV_TRACE("dravik_core_process_lvsserver_state,ip=%s,port=%d", host, port);
    // The search starts from the address the caller reports, not from a stored one. A new choice
    // also becomes the download server, through announceLvs.
    ChosenServer chosen{host, port};
    const int result = m_ServiceCoreProxyAddrMap.ProxyAddrMapCompositeSelect(chosen, kServerLvs);
    if (result == 0) announceLvs(chosen);
    // Unlike the file server's handler, this turns every failure of the selection into the one
    // code kNoEntry.
    return result == 0 ? 0 : kNoEntry;
}

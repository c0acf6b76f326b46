#pragma once
// The server address list of the service core and its steps: the list
// (connectors, load balancers, file servers) with its file "ServerAddr.xml",
// the initial load, the selections handed to the request manager, the file
// client and the application, the addresses of login replies and IpTransfer
// orders, the connector failover, and the download of a newer list with
// what follows it (the connector moves once the requests in flight are
// answered).
//
// Thread rule: any thread. The list takes its own lock for each operation,
// the file state is under the book's lock; neither is held while calling
// out. The results of a list download arrive on the file client's transfer
// thread, the one place where the book waits (on the core's signal: a retry
// after a failed connect, and the requests in flight before the connector
// moves).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/ProxyAddrMap.h"

class CoreConnection;
class CoreSignal;
class FileClient;
class FileCredentials;
class LoginSession;
class RVserviceManage;
struct _MediaThreadInfo;

// The files of the server address list: the list, its directory (up to the
// last "/", else "./") and the state of a download of a newer list.
struct ServerFileState {
    std::string fileName;
    std::string fileDir = "./";
    std::uint32_t xmlVersion = 0;
    std::string tmpName;
    std::uint32_t downloadClientNo = 0;
    // Tries left of a download that could not connect.
    int retries = 3;
};

class ServerAddressBook {
public:
    // The load balancer chosen for the application.
    using LvsAnnouncement = std::function<void(const char* host, std::int32_t port)>;

    ServerAddressBook(RVserviceManage& manage, FileClient& files, CoreConnection& connection, LoginSession& session,
                      FileCredentials& credentials, CoreSignal& changes, LvsAnnouncement announce);
    ServerAddressBook(const ServerAddressBook&) = delete;
    ServerAddressBook& operator=(const ServerAddressBook&) = delete;

    ProxyAddrMap& proxyAddrMap() { return m_ServiceCoreProxyAddrMap; }
    ServerFileState serverFileState() const EXCLUDES(lock_);

    // The connector and the file server of the flat interface's own
    // address join the list; the file client takes the file server.
    void addServiceAddress(const std::string& host, int port, const std::string& fileHost, int filePort);
    int dravik_core_set_ServerArr(const char* path, const char* sdkVersion) EXCLUDES(lock_);
    int dravik_core_set_ServerArr_policy(int policy, std::uint32_t type);
    int dravik_core_read_serverxml(const std::string& path, std::uint32_t& version);
    int dravik_core_write_serverxml(const std::string& path);
    int dravik_core_write_serverxml_with_backup();
    void dravik_core_change_auth_ip(const std::string& host, int port, int type);
    // An IpTransfer order: the address joins the list under its kind; a
    // connector with policy 1 is moved to at once, else at the next re-login.
    int dravik_core_chang_connetcted_tcp(const std::string& host, int port, int policy, int type);
    // Fetches a newer address list into the ".tmp" file (url null: the
    // default download address); nothing when the version is the one loaded.
    int dravik_core_download_serverfile(std::uint32_t version, const char* url, int relogin) EXCLUDES(lock_);
    int dravik_core_process_ondownload_serverfile(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                                  const _MediaThreadInfo& record) EXCLUDES(lock_);
    int dravik_core_process_fileserver_state(std::uint32_t clientNo, int reason);
    int dravik_core_process_lvsserver_state(const char* host, int port);
    // After a failed send: the next connector, and a newer list once every
    // connector was tried.
    void dravik_core_connector_failover();
    void dravik_core_set_file_retries(int retries) EXCLUDES(lock_);
    // The connector the next re-login moves to, by priority.
    void choosePendingConnector();

private:
    void announceLvs(const ChosenServer& chosen);
    // Until the requests in flight (logins aside) are answered, a re-login
    // starts or the connection is lost: at most a minute.
    void waitForRequestsInFlight();

    RVserviceManage& manage_;
    FileClient& files_;
    CoreConnection& connection_;
    LoginSession& session_;
    FileCredentials& credentials_;
    CoreSignal& changes_;
    const LvsAnnouncement announce_;
    ProxyAddrMap m_ServiceCoreProxyAddrMap;

    mutable platform::Mutex lock_;
    ServerFileState serverFile_ GUARDED_BY(lock_);
};

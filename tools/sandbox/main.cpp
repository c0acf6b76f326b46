// veltrona-sandbox: runs the local sandbox (the REST server and the IM
// service) until SIGINT or SIGTERM, or sends a command to a running one.
//
//   veltrona-sandbox [--port N] [--im-port N] [--outside-port N] [--web-port N] [--file-port N]
//                    [--probe-port N] [--db FILE] [--certs DIR] [--files DIR]
//   veltrona-sandbox admin [--admin-file FILE] COMMAND WORDS...
//
// The ports are 0 by default: free ones (a run that starts a sandbox again
// names the ones it had). The first line on
// standard output is "listening on 127.0.0.1:PORT" (the REST server), the
// second "im listening on 127.0.0.1:PORT", the third "outside platform on
// 127.0.0.1:PORT" (the messaging platform's QR images, the web pages and the
// picture storage), then "web pages on 127.0.0.1:PORT" (the same pages over
// plain HTTP), "file server on 127.0.0.1:PORT" and "probe server on
// 127.0.0.1:PORT" (the service core's
// plain-HTTP file server, whose files live in --files, "files" by default,
// and its echo server for speed measurements); verification codes the
// sandbox "sends" follow as lines "verification code for PHONE: CODE". The
// IM service's admin port and token go to the file "sandbox-admin" beside the
// database; "admin" reads them from there (by default in the data directory,
// as scripts/run places the database) and prints the service's answer.

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "wire/PayloadScrambler.h"
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/files/FileServer.h"
#include "tools/sandbox/files/ProbeServer.h"
#include "tools/sandbox/im/AdminClient.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/ImService.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

namespace {

constexpr const char* kAdminFileName = "sandbox-admin";

int usage() {
    std::cerr << "usage: veltrona-sandbox [--port N] [--im-port N] [--outside-port N] [--web-port N] [--file-port N]\n"
                 "                        [--probe-port N] [--db FILE] [--certs DIR] [--files DIR]\n"
                 "       veltrona-sandbox admin [--admin-file FILE] COMMAND WORDS...\n";
    return 2;
}

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

int admin(int argc, char** argv) {
    std::filesystem::path file = platform::Paths::defaultDataDirectory() / kAdminFileName;
    int first = 0;
    if (argc >= 2 && std::string_view(argv[0]) == "--admin-file") {
        file = argv[1];
        first = 2;
    }
    if (first >= argc) return usage();
    std::optional<sandbox::im::AdminAddress> address = sandbox::im::readAdminFile(file);
    if (!address) {
        std::cerr << "admin: no running sandbox found (" << file.string() << ")\n";
        return 1;
    }
    sandbox::im::AdminAnswer answer =
        sandbox::im::sendAdminCommand(*address, std::vector<std::string>(argv + first, argv + argc));
    (answer.ok ? std::cout : std::cerr) << answer.text << "\n";
    return answer.ok ? 0 : 1;
}

// The IM service shares the application's settings: its keys, the desk's account and the
// client version it announces.
sandbox::im::ImOptions imOptions(int port) {
    auto& settings = platform::Settings::shared();
    sandbox::im::ImOptions options;
    options.port = port;
    options.appKey = settings.string("IM_APP_KEY", options.appKey);
    options.appToken = settings.string("IM_APP_TOKEN", options.appToken);
    options.payloadKey = settings.string("IM_PAYLOAD_KEY", std::string(kDefaultPayloadKey));
    options.deskAccount = settings.string("CUSTOMER_SERVICE_ACCOUNT", options.deskAccount);
    options.clientVersion = settings.string("IM_CLIENT_VERSION", options.clientVersion);
    options.updateMode = static_cast<std::uint32_t>(settings.integer("IM_CLIENT_UPDATE_MODE", options.updateMode));
    return options;
}

// Every server bounds the connections it holds; together they may hold more
// than a soft limit of 1,024 descriptors, so the sandbox takes what the hard
// limit allows.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "admin") return admin(argc - 2, argv + 2);
    raiseDescriptorLimit();
    sandbox::SandboxServer::Options options;
    options.databaseFile = "sandbox.sqlite";
    options.certificateDirectory = platform::Paths::resourceDirectory() / "certs";
    int imPort = 0;
    int probePort = 0;
    sandbox::FileServerOptions files;
    files.dataDirectory = "files";
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (flag == "--port") {
            if (!parsePort(value, options.port)) return usage();
        } else if (flag == "--im-port") {
            if (!parsePort(value, imPort)) return usage();
        } else if (flag == "--outside-port") {
            if (!parsePort(value, options.outsidePort)) return usage();
        } else if (flag == "--web-port") {
            if (!parsePort(value, options.webPort)) return usage();
        } else if (flag == "--file-port") {
            if (!parsePort(value, files.port)) return usage();
        } else if (flag == "--probe-port") {
            if (!parsePort(value, probePort)) return usage();
        } else if (flag == "--db") {
            options.databaseFile = value;
        } else if (flag == "--certs") {
            options.certificateDirectory = value;
        } else if (flag == "--files") {
            files.dataDirectory = value;
        } else {
            return usage();
        }
    }
    // The demonstration account is the one the application's "try it" button signs in with.
    auto& settings = platform::Settings::shared();
    options.demoAccount.phone = settings.string("DEMO_ACCOUNT", options.demoAccount.phone);
    options.demoAccount.password = settings.string("DEMO_PASSWORD", options.demoAccount.password);
    // Scripted walks type a code they know in advance.
    options.fixedVerificationCode = settings.string("SANDBOX_VERIFICATION_CODE", "");
    files.companyId = settings.string("IM_FILE_COMPANY_ID", files.companyId);
    files.companyPassword = settings.string("IM_FILE_COMPANY_PASSWORD", files.companyPassword);

    std::mutex output;
    options.sendVerificationCode = [&output](const std::string& phone, const std::string& code) {
        std::lock_guard lock(output);
        std::cout << "verification code for " << phone << ": " << code << std::endl;
    };

    // The server's threads inherit the blocked signals; this thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::filesystem::path adminFile =
        std::filesystem::absolute(options.databaseFile).parent_path() / kAdminFileName;
    try {
        sandbox::SandboxServer server(options);
        sandbox::im::ImService im(server.database(), imOptions(imPort));
        sandbox::im::writeAdminFile(adminFile, {im.adminPort(), im.adminToken()});
        // The file server takes uploads of accounts signed in on the IM
        // service, which delivers each stored attachment's message.
        files.isSignedIn = [&im](const std::string& account) {
            bool signedIn = false;
            im.run([&](sandbox::im::Hub& hub) { signedIn = hub.signedIn(account) != nullptr; });
            return signedIn;
        };
        files.onStored = [&im](const sandbox::StoredAttachment& stored) {
            im.run([&](sandbox::im::Hub& hub) {
                sandbox::im::deliverAttachment(hub, {stored.sender, stored.receiver, stored.kind, stored.domain,
                                                     stored.fileName, stored.fileUrl});
            });
        };
        sandbox::FileServer fileServer(files);
        sandbox::ProbeServer probeServer(probePort);
        {
            std::lock_guard lock(output);
            std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
            std::cout << "im listening on 127.0.0.1:" << im.port() << std::endl;
            std::cout << "outside platform on 127.0.0.1:" << server.outsidePort() << std::endl;
            std::cout << "web pages on 127.0.0.1:" << server.webPort() << std::endl;
            std::cout << "file server on 127.0.0.1:" << fileServer.port() << std::endl;
            std::cout << "probe server on 127.0.0.1:" << probeServer.port() << std::endl;
        }
        int signal = 0;
        sigwait(&stopSignals, &signal);
        platform::Log::info("sandbox: stopping");
    } catch (const std::exception& error) {
        platform::Log::error(error.what());
        std::filesystem::remove(adminFile);
        return 1;
    }
    std::filesystem::remove(adminFile);
    return 0;
}

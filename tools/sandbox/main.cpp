// veltrona-sandbox: runs the local sandbox server until SIGINT or SIGTERM.
//
//   veltrona-sandbox [--port N] [--db FILE] [--certs DIR] [--files DIR]
//
// --port 0 (the default) takes a free port. The first line on standard output
// is "listening on 127.0.0.1:PORT", followed by "file server on
// 127.0.0.1:PORT" and "probe server on 127.0.0.1:PORT" (the service core's
// plain-HTTP file server, whose files live in --files, "files" by default,
// and its echo server for speed measurements); verification codes the
// sandbox "sends" follow as lines "verification code for PHONE: CODE".

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/files/FileServer.h"
#include "tools/sandbox/files/ProbeServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::cerr << "usage: veltrona-sandbox [--port N] [--db FILE] [--certs DIR] [--files DIR]\n";
    return 2;
}

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    sandbox::SandboxServer::Options options;
    options.databaseFile = "sandbox.sqlite";
    options.certificateDirectory = platform::Paths::resourceDirectory() / "certs";
    sandbox::FileServerOptions files;
    files.dataDirectory = "files";
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (flag == "--port") {
            if (!parsePort(value, options.port)) return usage();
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

    try {
        sandbox::SandboxServer server(options);
        sandbox::FileServer fileServer(files);
        sandbox::ProbeServer probeServer;
        {
            std::lock_guard lock(output);
            std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
            std::cout << "file server on 127.0.0.1:" << fileServer.port() << std::endl;
            std::cout << "probe server on 127.0.0.1:" << probeServer.port() << std::endl;
        }
        int signal = 0;
        sigwait(&stopSignals, &signal);
        platform::Log::info("sandbox: stopping");
    } catch (const std::exception& error) {
        platform::Log::error(error.what());
        return 1;
    }
    return 0;
}

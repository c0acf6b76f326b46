#pragma once
// The sandbox's file server, plain HTTP on 127.0.0.1, for the service core's
// file transfers:
//
//   POST /v1/Corp/{company}/Upload/Attach?sig=&token=&type=   an attachment
//        (resumed with "Range: bytes=offset-size/size"), stored as
//        attach/{token}/{file name of rv_params}
//   GET  /files/attach/{token}/{name}                          its download,
//        resumed with "Range: bytes=N-" (206)
//   POST /v1/Corp/{company}/Upload/Log?appId=&userName=&fileName=   a log
//   POST /v1/Corp/{company}/Download/Attach?sig=               the server
//        address file (the signature is made with the company password)
//   POST /v1/Corp/{company}/Upload/IpSpeed                     speed results
//
// Signatures are the upper-case MD5 of the company id and its password;
// uploads answer {"statusCode":"000000","offset":"<size>","fileUrl":...}, a
// refused request a statusCode of its own. Files live under the data
// directory; names from the client never leave their folder.

#include <filesystem>
#include <memory>
#include <string>

#include "tools/sandbox/files/PlainHttpServer.h"

namespace sandbox {

inline constexpr const char* kBadSignature = "520403";
inline constexpr const char* kUnknownCompany = "520404";
inline constexpr const char* kBadName = "520400";

struct FileServerOptions {
    int port = 0;
    std::filesystem::path dataDirectory;
    std::string companyId = "tessaline";
    std::string companyPassword = "tessaline-files";
    // The server address file handed out (data directory's ServerAddr.xml
    // when empty).
    std::filesystem::path serverAddrFile;
};

class FileServer {
public:
    explicit FileServer(FileServerOptions options);
    int port() const { return server_->port(); }
    std::size_t requestCount() const { return server_->requestCount(); }
    const FileServerOptions& options() const { return options_; }

private:
    void handle(const PlainHttpRequest& request, PlainHttpConnection& connection);
    void uploadAttachment(const PlainHttpRequest& request, PlainHttpConnection& connection, const std::string& company);
    void download(const PlainHttpRequest& request, PlainHttpConnection& connection);
    void uploadInto(const std::filesystem::path& file, const PlainHttpRequest& request,
                    PlainHttpConnection& connection);
    void serverAddrFile(const PlainHttpRequest& request, PlainHttpConnection& connection, const std::string& company);

    FileServerOptions options_;
    std::unique_ptr<PlainHttpServer> server_;
};

}  // namespace sandbox

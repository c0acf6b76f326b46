/*
 * Helpers shared by the transfer workers: they work out where to connect, build signed query
 * parts, send a request with its file and read the reply to an upload. A worker first calls
 * resolve_target, puts the resulting URI and host value into its request, and connects to the
 * resulting host and port. Apart from send_file_request, which asks the client whether to go on
 * and reports progress to its owner, the helpers keep no state and touch none of the client's.
 */
#include "servicecore/source/http/FileTransfers.h"

#include <cJSON.h>
#include <strings.h>
#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/foundation/Digest.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/os_text.h"

namespace {

constexpr const char* kScheme = "http://";

std::string joinQuery(const std::string& uri, const std::string& query) {
    return query.empty() ? uri : uri + "?" + query;
}

std::string addressText(const FileServerAddress& server) { return server.host + ":" + std::to_string(server.port); }

}  // namespace

// An empty URL or one without the scheme is taken as a path on the configured server; otherwise
// the URL itself names the host. Returns 0 or BAD_REQUEST, and target is complete only after 0.
int resolve_target(std::uint32_t clientNo, const std::string& url, const std::string& defaultPath,
                   const std::string& query, const FileServerAddress& server, bool attachmentDownload,
                   const FileServerAddress& downloadServer, TransferTarget& target) {
    if (url.empty() || url.find(kScheme) == std::string::npos) {
        const std::string path = url.empty() ? defaultPath : url;
        target.uri = joinQuery(kScheme + addressText(server) + path, query);
        // Only an attachment download with its own path goes to the download server, and only if
        // one is set. The URI keeps naming the file server, while the connection and the host
        // value follow connectTo.
        const FileServerAddress& connectTo =
            attachmentDownload && !url.empty() && !downloadServer.host.empty() ? downloadServer : server;
        target.host = connectTo.host;
        target.port = connectTo.port;
        target.hostValue = addressText(connectTo);
        return 0;
    }
    // "http:", then "host:port" as the next piece between slashes.
    const std::size_t hostStart = url.find(kScheme) + std::strlen(kScheme);
    const std::size_t hostEnd = url.find('/', hostStart);
    std::string hostPort =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (hostPort.empty()) return filecode::BAD_REQUEST;
    // The limit covers host and port together, as one text.
    hostPort = hostPort.substr(0, 31);
    const std::size_t colon = hostPort.find(':');
    if (colon == std::string::npos) {
        // Only attachment downloads may leave out the port and get 80; the other transfers are
        // rejected.
        if (!attachmentDownload) return filecode::BAD_REQUEST;
        RV_TRACE("onAsynDownloadFile,NO TCP port, default 80,fileId=%u", clientNo);
        target.host = hostPort;
        target.port = 80;
    } else {
        // "files:8080" gives the host "files" and the port 8080, while hostValue keeps the whole
        // text.
        target.host = hostPort.substr(0, colon);
        target.port = std::atoi(hostPort.substr(colon + 1, 10).c_str());
    }
    target.hostValue = hostPort;
    target.uri = joinQuery(url, query);
    return 0;
}

std::string transfer_signature(const std::string& first, const std::string& second) {
    return platform::md5HexUppercase(first + second);
}

std::string transfer_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local struct; localtime would share one between transfer threads running
    // at the same time.
    localtime_r(&now, &local);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions; the result is 14 digits,
    // from year to second.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string query_value(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // unsigned char matters: a negative value would be invalid for isalnum and would index outside
    // hex. For example '/' is 0x2F, so its halves 2 and 15 give "%2F".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string path_file_name(const std::string& path) {
    std::string name;
    os_basename_copy(name, path, 255);
    return name;
}

// The return value tells whether the body was a JSON object; the service's own code goes to
// result. result and offset are written only if the reply has the member as a string, so the
// caller must set them beforehand. offset may be null.
int read_upload_reply(const char* body, int& result, std::uint32_t* offset) {
    cJSON* reply = body ? cJSON_Parse(body) : nullptr;
    if (!reply || !cJSON_IsObject(reply)) {
        cJSON_Delete(reply);
        return filecode::UPLOAD_REPLY_NOT_JSON;
    }
    for (cJSON* member = reply->child; member; member = member->next) {
        if (!cJSON_IsString(member) || !member->string) continue;
        if (strcasecmp(member->string, "statusCode") == 0) {
            result = std::atoi(member->valuestring);
        } else if (offset && strcasecmp(member->string, "offset") == 0) {
            *offset = static_cast<std::uint32_t>(std::strtoul(member->valuestring, nullptr, 10));
        }
    }
    cJSON_Delete(reply);
    return 0;
}

// The caller must have moved file to offset already, as offset only starts the progress count
// here. With an offset of 20480 and a size of 25000, one chunk of 4520 bytes follows and progress
// ends at 25000. A clientNo of 0 means a transfer without a table entry: no stop check and no
// progress.
int send_file_request(FileClient& client, std::uint32_t clientNo, MultiplexHttpClient& connection,
                      const HttpRequest& request, std::FILE* file, std::uint64_t offset, std::uint64_t size) {
    char buffer[FileClient::kChunkBytes];
    std::size_t headLength = 0;
    if (BuildRequestHead(request, buffer, sizeof buffer, headLength) != 0) return filecode::HEAD_WRITE_FAILED;
    if (connection.sendHttpRequestData(buffer, headLength) != 0) return filecode::SEND_FAILED;
    std::uint64_t done = offset;
    while (true) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n == 0) break;
        if (clientNo != 0 && !client.Running(clientNo)) return filecode::STOPPED;
        if (connection.sendHttpRequestData(buffer, n) != 0) return filecode::SEND_FAILED;
        done += n;
        if (clientNo != 0) {
            client.owner().onFileProgress(clientNo, static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(size));
        }
    }
    return 0;
}

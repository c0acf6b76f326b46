#include "tools/sandbox/files/FileServer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"

namespace sandbox {

namespace {

namespace fs = std::filesystem;

std::string statusJson(const std::string& code, const std::string& extra = {}) {
    return "{\"statusCode\":\"" + code + "\"" + extra + "}";
}

// A name from the client that stays inside its folder.
bool plainName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

// "msgFileName" of the upload description (a JSON-like text in single quotes).
std::string describedFileName(const std::string& params) {
    const std::optional<std::string> decoded = platform::base64Decode(params);
    if (!decoded) return {};
    const std::string& text = *decoded;
    static const std::regex name("'msgFileName':'([^']*)'");
    std::smatch found;
    return std::regex_search(text, found, name) ? found[1].str() : std::string();
}

}  // namespace

FileServer::FileServer(FileServerOptions options) : options_(std::move(options)) {
    fs::create_directories(options_.dataDirectory);
    if (options_.serverAddrFile.empty()) options_.serverAddrFile = options_.dataDirectory / "ServerAddr.xml";
    server_ = std::make_unique<PlainHttpServer>(
        [this](const PlainHttpRequest& request, PlainHttpConnection& connection) { handle(request, connection); },
        options_.port);
}

void FileServer::handle(const PlainHttpRequest& request, PlainHttpConnection& connection) {
    static const std::regex corpPath("^/v1/Corp/([^/]+)/(Upload/Attach|Upload/Log|Download/Attach|Upload/IpSpeed)$");
    std::smatch match;
    if (request.method == "GET" && request.path.rfind("/files/attach/", 0) == 0) return download(request, connection);
    if (request.method != "POST" || !std::regex_match(request.path, match, corpPath)) {
        connection.reply(404, "application/json", statusJson("404"));
        return;
    }
    const std::string company = match[1].str();
    const std::string action = match[2].str();
    if (company != options_.companyId) {
        connection.reply(200, "application/json", statusJson(kUnknownCompany));
        return;
    }
    if (action == "Upload/Attach") return uploadAttachment(request, connection, company);
    if (action == "Download/Attach") return serverAddrFile(request, connection, company);
    if (action == "Upload/Log") {
        const std::string user = request.query.count("userName") ? request.query.at("userName") : "";
        const std::string name = request.query.count("fileName") ? request.query.at("fileName") : "";
        if (!plainName(user) || !plainName(name)) {
            connection.reply(200, "application/json", statusJson(kBadName));
            return;
        }
        return uploadInto(options_.dataDirectory / "logs" / user / name, request, connection);
    }
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    uploadInto(options_.dataDirectory / "speed" / ("speedResult-" + std::to_string(stamp) + ".gz"), request,
               connection);
}

void FileServer::uploadAttachment(const PlainHttpRequest& request, PlainHttpConnection& connection,
                                  const std::string& company) {
    const std::string sig = request.query.count("sig") ? request.query.at("sig") : "";
    if (sig != platform::md5HexUppercase(company + options_.companyPassword)) {
        connection.reply(200, "application/json", statusJson(kBadSignature));
        return;
    }
    const std::string token = request.query.count("token") ? request.query.at("token") : "";
    const std::string name = describedFileName(request.header("rv_params"));
    if (!plainName(token) || !plainName(name)) {
        connection.reply(200, "application/json", statusJson(kBadName));
        return;
    }
    uploadInto(options_.dataDirectory / "attach" / token / name, request, connection);
}

void FileServer::uploadInto(const fs::path& file, const PlainHttpRequest& request, PlainHttpConnection& connection) {
    fs::create_directories(file.parent_path());
    // "bytes=offset-size/size": the body continues the file at offset.
    std::uint64_t offset = 0;
    static const std::regex range("^bytes=([0-9]{1,15})-");
    std::smatch found;
    const std::string rangeText = request.header("range");
    if (std::regex_search(rangeText, found, range)) offset = std::stoull(found[1].str());
    std::error_code error;
    const std::uint64_t present = fs::exists(file, error) ? fs::file_size(file, error) : 0;
    if (offset > present) {
        connection.reply(200, "application/json", statusJson("416"));
        return;
    }
    if (offset == 0) {
        std::ofstream(file, std::ios::binary | std::ios::trunc);
    } else {
        fs::resize_file(file, offset, error);
    }
    std::FILE* out = std::fopen(file.c_str(), "r+b");
    if (!out) {
        connection.reply(500, "application/json", statusJson("500"));
        return;
    }
    std::fseek(out, static_cast<long>(offset), SEEK_SET);
    char buffer[65536];
    std::uint64_t received = 0;
    std::size_t n;
    while ((n = connection.readBody(buffer, sizeof buffer)) > 0) {
        std::fwrite(buffer, 1, n, out);
        received += n;
    }
    std::fclose(out);
    if (received != request.contentLength) return;  // the client went away
    const std::string url = "/files/" + fs::relative(file, options_.dataDirectory).generic_string();
    connection.reply(
        200, "application/json",
        statusJson("000000", ",\"offset\":\"" + std::to_string(offset + received) + "\",\"fileUrl\":\"" + url + "\""));
}

void FileServer::download(const PlainHttpRequest& request, PlainHttpConnection& connection) {
    const std::string rest = request.path.substr(std::string("/files/attach/").size());
    const auto slash = rest.find('/');
    if (slash == std::string::npos || !plainName(rest.substr(0, slash)) || !plainName(rest.substr(slash + 1))) {
        connection.reply(404, "application/json", statusJson("404"));
        return;
    }
    const fs::path file = options_.dataDirectory / "attach" / rest.substr(0, slash) / rest.substr(slash + 1);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        connection.reply(404, "application/json", statusJson("404"));
        return;
    }
    std::error_code error;
    const std::uint64_t size = fs::file_size(file, error);
    std::uint64_t start = 0;
    static const std::regex range("^bytes=([0-9]{1,15})-$");
    std::smatch found;
    const std::string rangeText = request.header("range");
    if (std::regex_match(rangeText, found, range)) start = std::min<std::uint64_t>(std::stoull(found[1].str()), size);
    std::string head;
    if (!rangeText.empty() && start > 0) {
        head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(start) + "-" +
               std::to_string(size == 0 ? 0 : size - 1) + "/" + std::to_string(size) + "\r\n";
    } else {
        head = "HTTP/1.1 200 OK\r\n";
    }
    head += "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size - start) +
            "\r\nConnection: close\r\n\r\n";
    connection.send(head);
    std::fseek(in, static_cast<long>(start), SEEK_SET);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (!connection.send(buffer, n)) break;
    }
    std::fclose(in);
}

void FileServer::serverAddrFile(const PlainHttpRequest& request, PlainHttpConnection& connection,
                                const std::string& company) {
    connection.readWholeBody(4096);
    const std::string sig = request.query.count("sig") ? request.query.at("sig") : "";
    if (sig != platform::md5HexUppercase(company + options_.companyPassword)) {
        connection.reply(200, "application/json", statusJson(kBadSignature));
        return;
    }
    std::ifstream in(options_.serverAddrFile, std::ios::binary);
    if (!in) {
        connection.reply(200, "application/json", statusJson("404"));
        return;
    }
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    connection.reply(200, "application/octet-stream", body);
}

}  // namespace sandbox

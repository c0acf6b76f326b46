#pragma once
// The transfer workers of the file client, each run on the transfer's own
// thread, and the steps they share: where a request goes, the signature, the
// streamed upload of a file and the reading of an upload's JSON reply.

#include <cstdint>
#include <cstdio>
#include <string>

#include "servicecore/source/http/FileClient.h"
#include "servicecore/source/http/MultiplexHttpClient.h"

struct TransferTarget {
    std::string host;  // connected to
    int port = 0;
    std::string hostValue;  // the Host header
    std::string uri;        // the request line's target
};

// Resolves a request's target: no url goes to the file server's default
// path, a bare path to that path on the file server, a full "http://" url to
// its own host. 0 or 171250. clientNo names the transfer in the trace.
int resolve_target(std::uint32_t clientNo, const std::string& url, const std::string& defaultPath,
                   const std::string& query, const FileServerAddress& server, bool attachmentDownload,
                   const FileServerAddress& downloadServer, TransferTarget& target);

// MD5 of the two texts joined, 32 upper-case hexadecimal digits.
std::string transfer_signature(const std::string& first, const std::string& second);
// The local time as 14 digits yyyyMMddHHmmss.
std::string transfer_timestamp();
// A query value with everything but unreserved characters percent-encoded.
std::string query_value(const std::string& text);
// The file name of a path: what follows the last "/".
std::string path_file_name(const std::string& path);

// The result of an upload's JSON reply: "statusCode" (and "offset" when
// asked) from text members, names in any case. 0 or 171253.
int read_upload_reply(const char* body, int& result, std::uint32_t* offset);

// Streams the head and then size - offset bytes of the open file in chunks,
// reporting progress after each when clientNo is not 0 (and checking the
// transfer's running flag). 0, 171258, 171259 or 171260.
int send_file_request(FileClient& client, std::uint32_t clientNo, MultiplexHttpClient& connection,
                      const HttpRequest& request, std::FILE* file, std::uint64_t offset, std::uint64_t size);

void onAsynUploadFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record);
void onAsynDownloadFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record);
void onAsynUploadLogFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record);
void onAsynDownloadServerFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record);
void onAsynCheckNetStat(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record);

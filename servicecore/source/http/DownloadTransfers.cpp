// The downloads of the file client: message attachments and the
// server-address file. Only a reply of 200 is taken, a resume's with its
// Content-Range; a reply without Content-Length is read to the end of the
// stream; a download without data for the idle limit fails with 171264.

#include <cJSON.h>
#include <strings.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/http/FileTransfers.h"
#include "platform/foundation/SteadyClock.h"

namespace {

struct FileCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so fclose is not reached after a
    // failed open.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// The parts of a reply head that steer a download. The flags are kept apart from the numbers
// because 0 is a valid length and a valid range start.
struct DownloadHead {
    int status = 0;
    bool lengthKnown = false;
    std::uint64_t contentLength = 0;
    bool rangeKnown = false;
    std::uint64_t rangeStart = 0;
};

// Skips blanks, then reads digits up to the first other character; text without digits gives 0.
// For example, "1000-4999/5000" gives 1000. At most 19 digits are taken, so the largest result,
// 10^19 - 1, still fits in 64 bits.
std::uint64_t leadingNumber(std::string_view text) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 19; ++i, ++digits) {
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return number;
}

// The status line and the two headers a download reads. 0, or a file code.
int readHead(const char* bytes, int size, DownloadHead& head) {
    const std::string_view text(bytes, static_cast<std::size_t>(size));
    const std::size_t blank = text.find("\r\n\r\n");
    if (blank == std::string_view::npos) return filecode::HEAD_WITHOUT_END;
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || space > blank) return filecode::HEAD_WITHOUT_END;
    // Four characters after the first space are enough for the code: "HTTP/1.1 200 OK" yields "200
    // ", which is read as 200.
    head.status = static_cast<int>(leadingNumber(text.substr(space + 1, 4)));
    // The blank line was found above, so the searches for a line end succeed, at the latest at
    // blank. After the last header, at becomes blank + 2 and the loop ends; a head with nothing
    // but a status line skips the loop.
    std::size_t at = text.find("\r\n") + 2;
    while (at < blank) {
        const std::size_t end = text.find("\r\n", at);
        const std::string_view line = text.substr(at, end - at);
        at = end + 2;
        // The size test comes first because the view is not terminated: strncasecmp must not
        // compare past the end of the line.
        if (line.size() >= 15 && strncasecmp(line.data(), "content-length:", 15) == 0) {
            head.lengthKnown = true;
            head.contentLength = leadingNumber(line.substr(15));
        } else if (line.size() >= 14 && strncasecmp(line.data(), "content-range:", 14) == 0) {
            // "bytes 1000-4999/5000"
            std::string_view value = line.substr(14);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            // The six characters skipped are the unit and its space, "bytes ", so the example
            // value gives a range start of 1000.
            if (value.size() > 6) {
                head.rangeKnown = true;
                head.rangeStart = leadingNumber(value.substr(6));
            }
        }
    }
    return 0;
}

// The service answers a server-address file request it refuses with a JSON
// error instead of the file: its "statusCode", or 0.
int jsonRefusal(const char* bytes, int size) {
    // cJSON_Parse needs a terminated string and the receive buffer has no terminator, hence the
    // copy. Bytes that do not parse as a JSON object give 0.
    std::string text(bytes, static_cast<std::size_t>(size));
    cJSON* reply = cJSON_Parse(text.c_str());
    int code = 0;
    if (reply && cJSON_IsObject(reply)) {
        for (cJSON* member = reply->child; member; member = member->next) {
            if (!member->string || strcasecmp(member->string, "statusCode") != 0) continue;
            // The code is accepted both as text ("403") and as a number (403).
            if (cJSON_IsString(member)) code = std::atoi(member->valuestring);
            if (cJSON_IsNumber(member)) code = member->valueint;
        }
    }
    cJSON_Delete(reply);
    return code;
}

struct DownloadPlan {
    HttpRequest request;
    TransferTarget target;
    std::size_t headLimit = FileClient::kChunkBytes;
    bool serverFile = false;
};

// Runs one download on the calling thread and returns 0, a file code, the HTTP status or the
// service's own refusal code. position is moved along with the file, so after a failure it tells
// the caller how far the download got.
int download(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record, DownloadPlan& plan,
             std::uint32_t& position) {
    // Resuming keeps what is there and starts at the smaller of the offset
    // and the file's length; otherwise the file starts empty.
    OpenFile file;
    std::uint64_t start = 0;
    if (record.offset != 0) {
        file.reset(std::fopen(record.localPath.c_str(), "r+b"));
        // "r+b" fails on a missing file. "w+b" then creates it with length 0, which brings start
        // to 0, and no Range is asked for.
        if (!file) file.reset(std::fopen(record.localPath.c_str(), "w+b"));
        struct stat info {};
        if (file && ::fstat(fileno(file.get()), &info) == 0) {
            // With an offset of 5000 and a file of 3000 bytes the download resumes at 3000;
            // starting at 5000 would leave a gap in the file.
            start = std::min<std::uint64_t>(record.offset, static_cast<std::uint64_t>(info.st_size));
        }
    } else {
        file.reset(std::fopen(record.localPath.c_str(), "wb"));
    }
    if (!file) return filecode::FILE_OPEN_FAILED;
    std::fseek(file.get(), static_cast<long>(start), SEEK_SET);
    position = static_cast<std::uint32_t>(start);
    if (start != 0) {
        const std::string range = "bytes=" + std::to_string(start) + "-";
        SetRange(plan.request, range.c_str());
        SetAcceptRanges(plan.request, "bytes");
    }

    // One buffer serves the request head, then the reply head, then each body chunk. What is
    // needed of the reply head must therefore be in head before the first body receive overwrites
    // it.
    char buffer[FileClient::kChunkBytes];
    std::size_t headLength = 0;
    if (BuildRequestHead(plan.request, buffer, sizeof buffer, headLength) != 0) return filecode::HEAD_WRITE_FAILED;
    MultiplexHttpClient connection(plan.target.host, plan.target.port);
    connection.SetReceiveWaitMs(client.limits().receiveWaitMs);
    if (!connection.Connect(2, 1, 6, client.limits().connectTimeoutMs,
                            [&client, clientNo] { return clientNo == 0 || client.Running(clientNo); }))
        return filecode::CONNECT_FAILED;
    if (connection.sendHttpRequestData(buffer, headLength) != 0) return filecode::SEND_FAILED;

    // The head, waited for up to the idle limit.
    const std::int64_t asked = platform::steadyMs();
    // Waiting in slices of receiveWaitMs lets a cancelled transfer end soon instead of after the
    // whole idle limit.
    while (!connection.waitReadable(client.limits().receiveWaitMs)) {
        if (!client.Running(clientNo)) return filecode::STOPPED;
        if (platform::steadyMs() - asked >= client.limits().idleLimitMs) return filecode::IDLE_LIMIT;
    }
    const int headSize = connection.recvHttpResponseDataHead(buffer, sizeof buffer);
    if (headSize <= 0) return connection.peerClosed() ? filecode::NO_HEAD : filecode::HEAD_TOO_LONG;
    DownloadHead head;
    int result = readHead(buffer, headSize, head);
    if (result != 0) return result;
    // The default limit equals the buffer size, so this test matters only for a plan that sets a
    // smaller one.
    if (static_cast<std::size_t>(headSize) > plan.headLimit) return filecode::HEAD_TOO_LONG;
    if (head.status != 200) return head.status;
    if (start != 0 && !head.rangeKnown) {
        // A resume answered without Content-Range brings the whole file: it
        // starts again from the beginning.
        head.rangeKnown = true;
        head.rangeStart = 0;
    }
    if (head.rangeKnown) {
        // Data from beyond start would leave a hole between what the file holds and what arrives.
        if (head.rangeStart > start) return filecode::RESUMED_BEYOND_OFFSET;
        // An earlier start is fine: asked from 3000 and answered from 1000, the file is moved back
        // to 1000 and the overlap is written again.
        if (head.rangeStart < start) {
            start = head.rangeStart;
            std::fseek(file.get(), static_cast<long>(start), SEEK_SET);
            position = static_cast<std::uint32_t>(start);
        }
    }
    // Content-Length counts only the bytes of this reply, so a resume at 1000 with 4000 bytes to
    // come has a total of 5000. Without a known length this is just start, and the progress report
    // below passes position as the total instead.
    const std::uint64_t total = start + head.contentLength;

    std::uint64_t received = 0;
    std::int64_t lastData = platform::steadyMs();
    while (!head.lengthKnown || received < head.contentLength) {
        if (!client.Running(clientNo)) return filecode::STOPPED;
        std::size_t want = sizeof buffer;
        if (head.lengthKnown)
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, head.contentLength - received));
        const int n = connection.recvHttpResponseData(buffer, want);
        if (n > 0) {
            // Looked at before the first write, so a recognised refusal is returned as the result
            // and does not end up in the file.
            if (plan.serverFile && received == 0) {
                const int refusal = jsonRefusal(buffer, n);
                if (refusal != 0) return refusal;
            }
            if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), file.get()) != static_cast<std::size_t>(n)) {
                // A short write and a failed flush share the code of a failed open.
                return filecode::FILE_OPEN_FAILED;
            }
            received += static_cast<std::uint64_t>(n);
            position = static_cast<std::uint32_t>(start + received);
            RV_TRACE("onAsynDownloadFile,ret=%d,fileId=%u,offset=%u,filelen=%llu", 0, clientNo, position,
                     static_cast<unsigned long long>(total));
            client.owner().onFileProgress(clientNo, position,
                                          static_cast<std::uint32_t>(head.lengthKnown ? total : position));
            // The idle limit runs from the last data received, not from the start, so a slow but
            // steady download is not cut off.
            lastData = platform::steadyMs();
            continue;
        }
        if (connection.peerClosed()) {
            // Without a length the body ends with the stream; with one, a
            // stream that ends early is a download that stopped.
            if (!head.lengthKnown) break;
            return filecode::IDLE_LIMIT;
        }
        if (platform::steadyMs() - lastData >= client.limits().idleLimitMs) return filecode::IDLE_LIMIT;
    }
    // FileCloser drops the result of fclose, so this flush is the place where an error in writing
    // the last buffered bytes can still turn into a failure.
    if (std::fflush(file.get()) != 0) return filecode::FILE_OPEN_FAILED;
    return 0;
}

}  // namespace

// Worker for an attachment download, called from FileClient::run. Both a failed address and a
// finished or failed download lead to the one report at the end.
void onAsynDownloadFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record) {
    DownloadPlan plan;
    // If the address cannot be resolved or the file cannot be opened, the offset of the request is
    // reported unchanged.
    std::uint32_t position = record.offset;
    int result =
        resolve_target(clientNo, record.url, "", "", client.FileServer(), true, client.DownloadServer(), plan.target);
    if (result == 0) {
        SetMethod(plan.request, HTTP_METHOD_GET);
        SetURI(plan.request, plan.target.uri.c_str());
        SetAccept(plan.request, "application/octet-stream");
        SetHost(plan.request, plan.target.hostValue.c_str());
        result = download(client, clientNo, record, plan, position);
    }
    RV_TRACE("onAsynDownloadFile,ret=%d,fileId=%u,offset=%u", result, clientNo, position);
    client.owner().onDownloadFileResult(clientNo, result, position, record);
}

// Worker for the server-address file. Unlike an attachment it is asked for with a signed POST, may
// be refused in JSON, and does not use the separate download server.
void onAsynDownloadServerFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record) {
    DownloadPlan plan;
    plan.serverFile = true;
    plan.headLimit = kMaxResponseHeadBytes;
    std::uint32_t position = record.offset;
    const std::string query = "sig=" + transfer_signature(record.companyId, record.token);
    const std::string path = "/v1/Corp/" + query_value(record.companyId) + "/Download/Attach";
    // The default path serves only when the record has no URL; the signature query is added in
    // both cases.
    int result = resolve_target(clientNo, record.url, path, query, client.FileServer(), false, {}, plan.target);
    if (result == 0) {
        SetMethod(plan.request, HTTP_METHOD_POST);
        SetURI(plan.request, plan.target.uri.c_str());
        SetAccept(plan.request, "application/json");
        SetContentType(plan.request, "application/octet-stream");
        SetHost(plan.request, plan.target.hostValue.c_str());
        SetAuthorizationData(plan.request, transfer_timestamp().c_str());
        char body[96];
        // For this kind of transfer msgType holds the file type given to AsynDownloadServerFile.
        // Two numbers of at most 10 digits make the text 45 characters at most, so it fits in
        // body.
        std::snprintf(body, sizeof body, "{ 'type':'%u','version':'%u'}", record.msgType, record.version);
        SetContentData(plan.request, body, -1);
        result = download(client, clientNo, record, plan, position);
    }
    RV_TRACE("onAsynDownloadServerFile,ret=%d,fileId=%u,offset=%u", result, clientNo, position);
    client.owner().onDownloadServerFileResult(clientNo, result, position, record);
}

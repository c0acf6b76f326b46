// The uploads of the file client: message attachments (plain and
// interactive), the trace log, and the speed-measurement result file.

#include <sys/stat.h>
#include <cstdio>
#include <memory>

#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/http/FileTransfers.h"

namespace {

// Lets OpenFile close the file on every return path. unique_ptr does not call its deleter for a
// null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Asks the descriptor rather than the path, so the size belongs to the file that is open, and the
// read position stays where it is.
bool fileSize(std::FILE* file, std::uint64_t& size) {
    struct stat info {};
    if (::fstat(fileno(file), &info) != 0) return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// Builds the text that attachmentUpload sends as the rv_params header: the message's details in a
// brace-enclosed list, then passed through base64_text. The two formats differ only in where
// blanks stand.
std::string describe(const FileAccount& account, const _MediaThreadInfo& record, bool interactive) {
    const char* format = interactive ? "{ 'msgType':'%u','msgSender':'%s','msgReceiver':'%s','msgDomain':'%s',"
                                       "'msgFileName':'%s', 'appId':'%s','deviceNo':'%s','deviceType':'%d'}"
                                     : "{ 'msgType':'%u','msgSender':'%s','msgReceiver':'%s','msgDomain':'%s',"
                                       "'msgFileName':'%s','appId':'%s','deviceNo':'%s', 'deviceType':'%d'}";
    const std::string fileName = path_file_name(record.localPath);
    // The first snprintf only measures. Its arguments must stay the same, in the same order, as
    // those of the second call, or the buffer no longer fits the text.
    const int size = std::snprintf(nullptr, 0, format, record.msgType, account.userName.c_str(),
                                   record.receiver.c_str(), record.domain.c_str(), fileName.c_str(),
                                   account.appId.c_str(), account.deviceNo.c_str(), account.deviceType);
    // One byte more than the text, for the NUL that snprintf writes; the resize below drops it
    // again before the encoding.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, record.msgType, account.userName.c_str(), record.receiver.c_str(),
                  record.domain.c_str(), fileName.c_str(), account.appId.c_str(), account.deviceNo.c_str(),
                  account.deviceType);
    text.resize(static_cast<std::size_t>(size));
    return base64_text(text);
}

// One upload of a whole file or its rest from offset: head, chunks, reply.
struct UploadPlan {
    TransferTarget target;
    // Number of bytes at the front of the file to leave out; the caller has already moved the file
    // position there.
    std::uint64_t offset = 0;
    std::string connection;  // empty: "close"
    std::string rvParams;    // empty: none
    // When set, the reply's "offset" is read as well and handed back to the caller.
    bool readOffset = false;
};

// Shared by the attachment, log and speed-result uploads. It sends the file from its current
// position, does not close it, and returns either a local error code or the result found in the
// server's reply. A clientNo of 0 stands for an upload without a running flag, as
// synUpdateCheckNetResultPath makes it.
int uploadWith(FileClient& client, std::uint32_t clientNo, const UploadPlan& plan, std::FILE* file, std::uint64_t size,
               std::uint32_t& offset, std::string* replyBody) {
    HttpRequest request;
    SetMethod(request, HTTP_METHOD_POST);
    SetURI(request, plan.target.uri.c_str());
    SetAccept(request, "application/json");
    SetContentType(request, "application/octet-stream");
    SetHost(request, plan.target.hostValue.c_str());
    if (!plan.connection.empty()) SetConnection(request, plan.connection.c_str());
    // The marker stands in for the body, so the head announces the length while send_file_request
    // streams the bytes. A file of 1000 bytes with offset 400 gives a length of 600. An empty file
    // gives 0, and SetContentData then stores no body.
    SetContentData(request, kStreamedBodyMarker, static_cast<std::int32_t>(size - plan.offset));
    if (plan.offset != 0) {
        char range[96];
        std::snprintf(range, sizeof range, "bytes=%llu-%llu/%llu", static_cast<unsigned long long>(plan.offset),
                      static_cast<unsigned long long>(size), static_cast<unsigned long long>(size));
        SetRange(request, range);
    }
    if (!plan.rvParams.empty()) SetRzmParams(request, plan.rvParams.c_str());

    MultiplexHttpClient connection(plan.target.host, plan.target.port);
    connection.SetReceiveWaitMs(client.limits().receiveWaitMs);
    connection.SetResponseWaitMs(client.limits().responseWaitMs);
    if (!connection.Connect(2, 1, 6, client.limits().connectTimeoutMs,
                            [&client, clientNo] { return clientNo == 0 || client.Running(clientNo); }))
        return filecode::CONNECT_FAILED;
    int result = send_file_request(client, clientNo, connection, request, file, plan.offset, size);
    if (result != 0) return result;
    HttpResponse response;
    // The return value is not needed: ParseResponse stores the status code as its last step, so a
    // reply that is missing or cannot be parsed leaves the response's initial code for the test
    // below.
    connection.recvHttpResponse(response);
    if (GetStatusCode(response) != 200) {
        RV_TRACE("onAsynUploadFile,response.GetStatusCode()=%d", GetStatusCode(response));
        return filecode::UPLOAD_STATUS;
    }
    // ContentData is null when the response has no body, and a std::string must not be assigned
    // from null.
    if (replyBody) *replyBody = ContentData(response) ? ContentData(response) : "";
    result = 0;
    int status = read_upload_reply(ContentData(response), result, plan.readOffset ? &offset : nullptr);
    // A reply that could not be read takes precedence; otherwise the server's own result is
    // returned.
    return status != 0 ? status : result;
}

// Returns an empty pointer both when the file cannot be opened and when its size cannot be found,
// so callers have one check to make.
OpenFile openForReading(const std::string& path, std::uint64_t& size) {
    OpenFile file(std::fopen(path.c_str(), "rb"));
    if (file && !fileSize(file.get(), size)) file.reset();
    return file;
}

// Prepares an attachment upload, resuming at record.offset if that is not 0. The return value is
// the outcome, while offset changes only through the server's reply; the early returns leave it as
// the caller set it.
int attachmentUpload(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record, bool interactive,
                     std::uint32_t& offset) {
    std::uint64_t size = 0;
    OpenFile file = openForReading(record.localPath, size);
    if (!file) return filecode::FILE_OPEN_FAILED;
    UploadPlan plan;
    plan.offset = record.offset;
    if (plan.offset != 0) {
        // A resumed upload needs at least one byte left: offset 1000 in a file of 1000 bytes is
        // refused, 999 is accepted. The check also keeps size - offset from wrapping around.
        if (plan.offset >= size) return filecode::OFFSET_NOT_BELOW_SIZE;
        std::fseek(file.get(), static_cast<long>(plan.offset), SEEK_SET);
    }
    // The values that come from outside as free text pass through query_value, so that a "&" or
    // "=" inside one cannot split the query.
    const std::string query = "sig=" + transfer_signature(record.companyId, record.companyPwd) +
                              "&token=" + query_value(record.token) + "&type=" + std::to_string(record.channelType);
    const std::string path = "/v1/Corp/" + query_value(record.companyId) + "/Upload/Attach";
    int result = resolve_target(clientNo, record.url, path, query, client.FileServer(), false, {}, plan.target);
    if (result != 0) return result;
    plan.connection = "keep-alive";
    plan.rvParams = describe(client.owner().fileAccount(), record, interactive);
    plan.readOffset = true;
    return uploadWith(client, clientNo, plan, file.get(), size, offset, nullptr);
}

}  // namespace

void onAsynUploadFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record) {
    // Message types 1 to 3 take the interactive path, which runs one upload at a time; other types
    // may upload side by side.
    const bool interactive = record.msgType >= 1 && record.msgType <= 3;
    // Starts as the requested offset, so an upload that fails before the server answers reports
    // that value back.
    std::uint32_t offset = record.offset;
    int result;
    if (interactive) {
        // Held until the return, so the result callback below also runs under the lock. Code in
        // that callback must not wait for another interactive upload to finish.
        platform::MutexLock oneAtATime(client.interactiveUploadLock);
        result = attachmentUpload(client, clientNo, record, true, offset);
        RV_TRACE("onAsynUploadInteractiveFile,ret=%d,fileId=%u,offset=%u", result, clientNo, offset);
        client.owner().onUploadFileResult(clientNo, result, offset, record);
        return;
    }
    result = attachmentUpload(client, clientNo, record, false, offset);
    RV_TRACE("onAsynUploadFile,ret=%d,fileId=%u,offset=%u", result, clientNo, offset);
    client.owner().onUploadFileResult(clientNo, result, offset, record);
}

// Sends the whole file from the start, with no offset and no rv_params. The plan's connection text
// stays empty, so BuildRequestHead writes "close". The owner gets exactly one result call, also
// when the file cannot be opened.
void onAsynUploadLogFile(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record) {
    std::uint64_t size = 0;
    int result = 0;
    UploadPlan plan;
    std::string reply;
    OpenFile file = openForReading(record.localPath, size);
    if (!file) {
        result = filecode::FILE_OPEN_FAILED;
    } else {
        const FileAccount account = client.owner().fileAccount();
        const std::string query = "appId=" + query_value(account.appId) + "&userName=" + query_value(account.userName) +
                                  "&fileName=" + query_value(path_file_name(record.localPath));
        const std::string path = "/v1/Corp/" + query_value(record.companyId) + "/Upload/Log";
        result = resolve_target(clientNo, record.url, path, query, client.FileServer(), false, {}, plan.target);
        // uploadWith requires a variable for the offset, but leaves it alone because the plan does
        // not ask for one.
        std::uint32_t unused = 0;
        if (result == 0) result = uploadWith(client, clientNo, plan, file.get(), size, unused, &reply);
    }
    RV_TRACE("onAsynUploadLogFile,ret=%d,msgId=%u,fileName=%s,strUri=%s,ContentData()=%s", result, clientNo,
             record.localPath.c_str(), plan.target.uri.c_str(), reply.c_str());
    client.owner().onUploadLogFileResult(clientNo, result);
}

// Runs on the caller's thread and returns the result directly instead of calling the owner back.
// Null or empty localPath or companyId is refused before the file is touched; the third argument
// is not used.
int FileClient::synUpdateCheckNetResultPath(const char* localPath, const char* companyId, const char*) {
    if (!localPath || !*localPath || !companyId || !*companyId) return filecode::BAD_REQUEST;
    std::uint64_t size = 0;
    OpenFile file = openForReading(localPath, size);
    int result;
    std::string reply;
    if (!file) {
        result = filecode::FILE_OPEN_FAILED;
    } else {
        UploadPlan plan;
        const FileServerAddress server = FileServer();
        // The target is filled in by hand, without resolve_target, so the upload goes to the
        // configured file server and the request line carries the full url.
        plan.target.host = server.host;
        plan.target.port = server.port;
        plan.target.hostValue = server.host + ":" + std::to_string(server.port);
        plan.target.uri = "http://" + plan.target.hostValue + "/v1/Corp/" + query_value(companyId) + "/Upload/IpSpeed";
        std::uint32_t unused = 0;
        // Client number 0 means no progress reports and no stop flag; the connect then ends only
        // by success, failure or its timeout.
        result = uploadWith(*this, 0, plan, file.get(), size, unused, &reply);
    }
    RV_TRACE("synUpdateCheckNetResultPath,ret=%d,ContentData()=%s", result, reply.c_str());
    return result;
}

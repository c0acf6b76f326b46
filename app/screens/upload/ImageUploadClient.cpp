/*
 * Posts a picture to the storage as a multipart form and turns the outcome into an UploadResult.
 * putData() reads the upload URL, derives a boundary, has multipartBody() build the body and
 * queues the operation, whose success or failure handler calls the completion. The key in the
 * result is the one the caller passed; nothing is read from the response.
 */
#include "app/screens/upload/ImageUploadClient.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPOperation.h"

using namespace platform;

std::shared_ptr<ImageUploadClient> HTTPImageUploadClient::shared() {
    static const std::shared_ptr<ImageUploadClient> client = std::make_shared<HTTPImageUploadClient>();
    return client;
}

std::string HTTPImageUploadClient::multipartBody(const std::string& boundary, const std::string& data,
                                                 const std::string& key, const std::string& token) {
    std::string body;
    // Each part opens with its own delimiter line, and the empty line after the header separates
    // it from the value.
    const auto field = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    field("token", token);
    field("key", key);
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + key +
            "\"\r\nContent-Type: image/jpeg\r\n\r\n";
    body += data;
    // The leading line break belongs to the delimiter and not to the picture; the trailing "--"
    // closes the form.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

void HTTPImageUploadClient::putData(std::string data, const std::string& key, const std::string& token,
                                    Completion completion) {
    const std::string url = Settings::shared().string("IMAGE_UPLOAD_URL", "");
    if (url.empty()) {
        // Posted and not called directly, so that the caller is not called back from inside
        // putData().
        MainLoop::shared().post([completion, key] { completion({false, key, "no upload URL is set"}); });
        return;
    }
    // A boundary made from the data cannot occur in it by chance.
    const std::string boundary = "----VeltronaUpload" + md5Hex(data);
    HTTPRequest request;
    request.method = HTTPMethod::POST;
    request.url = url;
    // The header names the boundary without the two dashes that multipartBody() puts before it in
    // each delimiter.
    request.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.body = multipartBody(boundary, data, key, token);
    auto operation = HTTPOperation::make(
        std::move(request),
        [completion, key](const HTTPResponse&) {
            completion({true, key, ""});
        },
        [completion, key](const HTTPError& error) {
            Log::warning("image upload failed: " + error.description);
            completion({false, key, error.description});
        });
    HTTPClient::shared().enqueue(operation);
}

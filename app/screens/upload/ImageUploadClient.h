#pragma once
// The object-storage upload: puts a picture's bytes under a key with the
// upload token the REST server granted. The production client posts them to
// the storage's upload URL (the setting IMAGE_UPLOAD_URL) as a multipart
// form with the fields "token", "key" and "file"; tests put a recorder in
// its place.

#include <functional>
#include <memory>
#include <string>

struct UploadResult {
    bool succeeded = false;
    std::string key;
    // Why it failed, for the log.
    std::string error;
};

class ImageUploadClient {
public:
    using Completion = std::function<void(const UploadResult&)>;
    virtual ~ImageUploadClient() = default;
    // The completion runs on the main loop, once.
    virtual void putData(std::string data, const std::string& key, const std::string& token, Completion completion) = 0;
};

class HTTPImageUploadClient : public ImageUploadClient {
public:
    static std::shared_ptr<ImageUploadClient> shared();

    // The multipart form of an upload, and its boundary.
    static std::string multipartBody(const std::string& boundary, const std::string& data, const std::string& key,
                                     const std::string& token);

    void putData(std::string data, const std::string& key, const std::string& token, Completion completion) override;
};

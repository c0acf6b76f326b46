#pragma once
// Asks for an upload token and uploads a picture, reporting each step to
// its delegate (held weakly): the token, and the upload's end with whether
// the storage took the picture. A failed token request ends with its toast
// and reaches nobody. The picture
// is sent as JPEG, compressed so that a large one comes near 3 MiB.

#include "app/core/BaseBL.h"
#include "app/screens/upload/ImageUploadClient.h"
#include "app/screens/upload/QiniuEngine.h"

#include "platform/ui/UIImage.h"

#include <memory>
#include <string>

class QiniuBLDelegate {
public:
    virtual ~QiniuBLDelegate() = default;
    virtual void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                                  int type) = 0;
    // The key equals the file name; succeeded tells whether the storage took the picture.
    virtual void uploadFinished(const std::string& key, int type, bool succeeded) = 0;
};

class QiniuBL : public BaseBL, public QiniuEngineDelegate, public std::enable_shared_from_this<QiniuBL> {
public:
    explicit QiniuBL(std::shared_ptr<ImageUploadClient> uploadClient = HTTPImageUploadClient::shared())
        : uploadClient_(std::move(uploadClient)) {}

    std::shared_ptr<QiniuBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QiniuBLDelegate> delegate) { delegate_ = std::move(delegate); }
    void setUploadClient(std::shared_ptr<ImageUploadClient> client) { uploadClient_ = std::move(client); }

    void getToken(const std::string& patientId, int type);
    void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                          int type) override;
    void upload(const platform::UIImage& image, const std::string& token, const std::string& imgName, int type);

    // The JPEG quality for a picture whose full-quality JPEG has that many
    // bytes: 3 MiB divided by the size, within 0 to 1.
    static double jpegQuality(std::size_t fullQualityBytes);

private:
    std::shared_ptr<ImageUploadClient> uploadClient_;
    std::weak_ptr<QiniuBLDelegate> delegate_;
};

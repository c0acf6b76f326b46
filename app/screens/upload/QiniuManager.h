#pragma once
// Chains the token request and the upload for a caller that only wants the
// URL of the stored picture. One upload at a time; the fields belong to the
// latest one. The completion gets the granted URL once the storage has taken
// the picture, and none when the upload failed; after a failed token request
// (its toast) it is not called, and the caller's loading overlay ends with
// the envelope's refusal or its own time-out.

#include "app/screens/upload/ImageType.h"
#include "app/screens/upload/QiniuBL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QiniuManager : public QiniuBLDelegate, public std::enable_shared_from_this<QiniuManager> {
public:
    using Completion = std::function<void(const std::optional<std::string>& imgUrl)>;

    static const std::shared_ptr<QiniuManager>& sharedInstance();

    void upload(const std::shared_ptr<platform::UIImage>& image, const std::string& patientId, ImageType kind,
                Completion completion);

    void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                          int type) override;
    void uploadFinished(const std::string& key, int type, bool succeeded) override;

    const std::shared_ptr<QiniuBL> qiniuBL = std::make_shared<QiniuBL>();
    Completion completion;
    std::shared_ptr<platform::UIImage> image;
    std::optional<std::string> imgUrl;
    std::optional<int> type;
};

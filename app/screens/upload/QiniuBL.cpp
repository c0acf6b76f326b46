/*
 * Sits between the token engine, the upload client and one delegate. getToken() makes this object
 * the engine's delegate, and the token comes back through getTokenFinished(); upload() encodes the
 * picture and passes the client's result on as uploadFinished().
 */
#include "app/screens/upload/QiniuBL.h"

#include "platform/foundation/MainLoop.h"

#include <algorithm>

void QiniuBL::getToken(const std::string& patientId, int type) {
    QiniuEngine::sharedInstance()->setDelegate(std::static_pointer_cast<QiniuEngineDelegate>(shared_from_this()));
    QiniuEngine::sharedInstance()->getToken(patientId, type);
}

void QiniuBL::getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                               int type) {
    if (auto target = delegate()) target->getTokenFinished(token, imgName, imgUrl, type);
}

double QiniuBL::jpegQuality(std::size_t fullQualityBytes) {
    // Keeps the division below from a zero divisor when the picture encodes to nothing.
    if (fullQualityBytes == 0) return 1;
    constexpr double targetBytes = 3.0 * 1024 * 1024;
    // A size of 6 MiB gives 3 / 6 = 0.5; 2 MiB gives 1.5, which is cut to 1.
    return std::clamp(targetBytes / static_cast<double>(fullQualityBytes), 0.0, 1.0);
}

void QiniuBL::upload(const platform::UIImage& image, const std::string& token, const std::string& imgName, int type) {
    std::weak_ptr<QiniuBL> weakSelf = weak_from_this();
    // The type travels in the capture, since UploadResult has no field for it.
    auto report = [weakSelf, type](const UploadResult& result) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto target = self->delegate()) target->uploadFinished(result.key, type, result.succeeded);
    };
    // The first encoding only measures the size; the second is the one sent.
    const std::size_t fullSize = platform::UIImageJPEGRepresentation(image, 1.0).size();
    const auto jpeg = platform::UIImageJPEGRepresentation(image, jpegQuality(fullSize));
    if (jpeg.empty()) {
        // A picture without pixels cannot be stored.
        platform::MainLoop::shared().post([report, imgName] { report({false, imgName, "the picture has no pixels"}); });
        return;
    }
    uploadClient_->putData(std::string(jpeg.begin(), jpeg.end()), imgName, token, report);
}

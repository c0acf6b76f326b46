/*
 * Runs a token request and then an upload, keeping the picture, the completion and the granted URL
 * in fields between the callbacks. upload() starts the request, getTokenFinished() sends the
 * stored picture, and uploadFinished() answers the completion.
 */
#include "app/screens/upload/QiniuManager.h"

const std::shared_ptr<QiniuManager>& QiniuManager::sharedInstance() {
    static const std::shared_ptr<QiniuManager> instance = std::make_shared<QiniuManager>();
    return instance;
}

void QiniuManager::upload(const std::shared_ptr<platform::UIImage>& picture, const std::string& patientId,
                          ImageType kind, Completion done) {
    qiniuBL->setDelegate(std::static_pointer_cast<QiniuBLDelegate>(shared_from_this()));
    qiniuBL->getToken(patientId, static_cast<int>(kind));
    type = static_cast<int>(kind);
    image = picture;
    completion = std::move(done);
}

void QiniuManager::getTokenFinished(const std::string& token, const std::string& imgName, const std::string& url,
                                    int uploadType) {
    // Stored first, so that an upload that reports at once finds it.
    imgUrl = url;
    if (image) {
        qiniuBL->upload(*image, token, imgName, uploadType);
    } else {
        // Takes the path of a failed upload, so that the completion still runs when there is no
        // picture.
        uploadFinished(imgName, uploadType, false);
    }
}

void QiniuManager::uploadFinished(const std::string&, int, bool succeeded) {
    // Calling an empty std::function would throw.
    if (!completion) return;
    completion(succeeded ? imgUrl : std::nullopt);
}

#pragma once
// The REST engine of the upload token: the server grants a token, the file
// name under which the picture is to be stored and the URL at which it will
// be found. One shared instance; the business logic sets itself as the
// delegate before each request (held weakly).

#include "app/core/BaseEngine.h"

#include <memory>
#include <string>

class QiniuEngineDelegate {
public:
    virtual ~QiniuEngineDelegate() = default;
    virtual void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                                  int type) = 0;
};

class QiniuEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;

    static const std::shared_ptr<QiniuEngine>& sharedInstance();

    std::shared_ptr<QiniuEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QiniuEngineDelegate> delegate) { delegate_ = std::move(delegate); }

    // GET /images/qiniu/upToken with patientId and type.
    void getToken(const std::string& patientId, int type);

private:
    std::weak_ptr<QiniuEngineDelegate> delegate_;
};

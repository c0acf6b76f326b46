#pragma once
// The REST engine of the upload token: the server grants a token, the file
// name under which the picture is to be stored and the URL at which it will
// be found. One shared instance; the business logic sets itself as the
// delegate before each request (held weakly).

#include "app/core/DelegatingEngine.h"

#include <memory>
#include <string>

class QiniuEngineDelegate {
public:
    virtual ~QiniuEngineDelegate() = default;
    virtual void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                                  int type) = 0;
};

class QiniuEngine : public DelegatingEngine<QiniuEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<QiniuEngine>& sharedInstance();

    // GET /images/qiniu/upToken with patientId and type.
    void getToken(const std::string& patientId, int type);
};

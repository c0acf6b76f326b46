/*
 * Each callback appends a copy of its arguments to a public vector, so a test can check afterwards
 * how often an engine called back, in what order and with what. Nothing is cleared in between.
 */
#pragma once
// Delegates that record what reached them.

#include "app/core/CaptchaEngine.h"
#include "app/core/LoginBL.h"

#include <string>
#include <vector>

namespace coretest {

struct LoginRecorder : LoginBLDelegate {
    void getLoginInfoFinished(const PublicResponseParams& envelope) override { envelopes.push_back(envelope); }
    void listBigVFinished(const std::vector<std::string>& list) override { bigVLists.push_back(list); }

    std::vector<PublicResponseParams> envelopes;
    std::vector<std::vector<std::string>> bigVLists;
};

struct CaptchaRecorder : CaptchaEngineDelegate {
    // Keeps the three arguments of one callback together.
    struct Call {
        std::string captcha;
        std::int64_t type;
        PublicResponseParams prp;
    };
    void getCaptchaFinished(const std::string& captcha, std::int64_t type, const PublicResponseParams& prp) override {
        calls.push_back({captcha, type, prp});
    }

    std::vector<Call> calls;
};

}  // namespace coretest

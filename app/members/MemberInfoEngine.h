#pragma once
// The REST engine of the member lookup: GET /users/userInfo/patientInfo with
// the member's user name and the signed-in staff member's user id (which the
// common parameters add once more). Only the reply to the latest lookup is
// handed on: a slower reply of an earlier lookup is dropped,
// so that it never rewrites the current member after a later one.

#include "app/core/DelegatingEngine.h"

#include <cstdint>
#include <memory>
#include <string>

class MemberInfoEngineDelegate {
public:
    virtual ~MemberInfoEngineDelegate() = default;
    // The whole reply: the envelope with the member's keys beside it.
    virtual void getMemberInfoFinished(const JsonValue& reply) = 0;
};

class MemberInfoEngine : public DelegatingEngine<MemberInfoEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<MemberInfoEngine>& sharedInstance();

    void getMemberInfo(const std::string& userName);

private:
    std::uint64_t latestLookup_ = 0;
};

#pragma once
// The REST engine of quick use: POST /users/loginInfo/quick with the phone
// number alone. Its replies skip the envelope check (no toast): the delegate
// gets every reply the cache filter lets through, with the number asked for.

#include "app/core/DelegatingEngine.h"

#include <memory>
#include <string>

class QuickLoginEngineDelegate {
public:
    virtual ~QuickLoginEngineDelegate() = default;
    virtual void getQuickLoginInfoFinished(const JsonValue& reply, const std::string& userName) = 0;
};

class QuickLoginEngine : public DelegatingEngine<QuickLoginEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<QuickLoginEngine>& sharedInstance();

    void getQuickLoginInfo(const std::string& userName);
};

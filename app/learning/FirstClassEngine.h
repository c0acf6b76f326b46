#pragma once
// The REST engine of the knowledge classes: GET /articles/knowledge/firstClass
// gives the first-level class names in display order.

#include "app/core/DelegatingEngine.h"

#include <memory>
#include <string>
#include <vector>

class FirstClassEngineDelegate {
public:
    virtual ~FirstClassEngineDelegate() = default;
    virtual void listFirstClassFinished(const std::vector<std::string>& firstClasses) = 0;
};

class FirstClassEngine : public DelegatingEngine<FirstClassEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<FirstClassEngine>& sharedInstance();

    void listFirstClass();
};

#pragma once
// The REST engine of a lesson's sections: GET /articles/knowledge/sections
// with the lesson and the signed-in staff member and branch store. Each reply
// goes to the delegate that was set when its request was sent, so that a
// lesson's sections never reach the screen of another lesson.

#include "app/core/DelegatingEngine.h"

#include <memory>
#include <string>

class SectionEngineDelegate {
public:
    virtual ~SectionEngineDelegate() = default;
    // The whole accepted reply.
    virtual void listSectionFinished(const JsonValue& reply) = 0;
};

class SectionEngine : public DelegatingEngine<SectionEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<SectionEngine>& sharedInstance();

    void listSection(const std::string& lessonId);
};

/*
 * Makes itself the shared engine's delegate before every request, since another instance may have
 * taken that place, and parses each reply for its own delegate.
 */
#include "app/learning/SectionBL.h"

#include "app/core/parsers/ResponseParser.h"

void SectionBL::listSection(const std::string& lessonId) {
    const auto& engine = SectionEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->listSection(lessonId);
}

void SectionBL::listSectionFinished(const JsonValue& reply) {
    ModelList<SectionModel> sections = ResponseParser::parseSectionList(reply);
    if (auto delegate = this->delegate()) delegate->listSectionFinished(sections);
}

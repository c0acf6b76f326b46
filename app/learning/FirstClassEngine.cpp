/*
 * Fetches the class names without parameters through one shared engine; the parsed list goes
 * straight to the delegate's method, with no adapting lambda needed.
 */
#include "app/learning/FirstClassEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<FirstClassEngine>& FirstClassEngine::sharedInstance() {
    static const std::shared_ptr<FirstClassEngine> instance = std::make_shared<FirstClassEngine>();
    return instance;
}

void FirstClassEngine::listFirstClass() {
    send({.path = "/articles/knowledge/firstClass", .parameters = {}}, ResponseParser::parseFirstClassList,
         &FirstClassEngineDelegate::listFirstClassFinished);
}

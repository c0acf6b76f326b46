/*
 * Forwards the class list request to the shared engine, naming itself as delegate first, and drops
 * the reply if its own delegate has gone.
 */
#include "app/learning/FirstClassBL.h"

void FirstClassBL::listFirstClass() {
    const auto& engine = FirstClassEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->listFirstClass();
}

void FirstClassBL::listFirstClassFinished(const std::vector<std::string>& firstClasses) {
    if (auto delegate = this->delegate()) delegate->listFirstClassFinished(firstClasses);
}

/*
 * Passes the payout method requests to the shared engine and the answers to the screen, reshaping
 * the list on the way. Requests go through engine(), which first registers this object as the
 * receiver of the answers. The screen is held weakly, so an answer that comes after it is gone is
 * dropped.
 */
#include "app/income/SettlementMethodBL.h"

ModelList<SettlementMethodModel> SettlementMethodBL::shapeMethodList(const ModelList<SettlementMethodModel>& methods) {
    ModelList<SettlementMethodModel> shaped;
    // Records of the types 3, 1, 5, 3 come out as 1, a placeholder for 2, 3, 3. Null records are
    // skipped, so the result holds no null pointers, and an empty list gives three placeholders.
    for (std::int64_t type = 1; type <= 3; ++type) {
        bool found = false;
        for (const auto& method : methods) {
            if (method && method->type == type) {
                shaped.push_back(method);
                found = true;
            }
        }
        if (!found) {
            auto placeholder = std::make_shared<SettlementMethodModel>();
            placeholder->type = type;
            shaped.push_back(placeholder);
        }
    }
    return shaped;
}

SettlementMethodEngine& SettlementMethodBL::engine() {
    const auto& engine = SettlementMethodEngine::sharedInstance();
    // The engine is shared, so the delegate is set anew for each request.
    engine->setDelegate(weak_from_this());
    return *engine;
}

void SettlementMethodBL::listAllSettlementMethod(const std::string& userId) {
    engine().listAllSettlementMethod(userId);
}

void SettlementMethodBL::saveSettlementMethod(const std::string& userId, const std::string& account,
                                              std::int64_t type) {
    engine().saveSettlementMethod(userId, account, type);
}

void SettlementMethodBL::updateInUseMethod(const std::string& userId, const std::string& id) {
    engine().updateInUseMethod(userId, id);
}

void SettlementMethodBL::listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) {
    if (auto delegate = this->delegate()) delegate->listAllSettlementMethodFinished(shapeMethodList(methods));
}

void SettlementMethodBL::saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) {
    if (auto delegate = this->delegate()) delegate->saveSettlementMethodFinished(result);
}

void SettlementMethodBL::updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) {
    if (auto delegate = this->delegate()) delegate->updateInUseMethodFinished(result);
}

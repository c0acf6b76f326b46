/*
 * Stands between the points screen and the shared engine. Requests go down through engine(), which
 * registers this object first; results come back through the overridden callbacks and go on to the
 * screen, which is held weakly, so a result for a closed screen is dropped.
 */
#include "app/income/PointBL.h"

// Every request must go through here: the engine is shared, so another PointBL may have made
// itself the delegate since the last call.
PointEngine& PointBL::engine() {
    const auto& engine = PointEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    return *engine;
}

void PointBL::listEmployeePoint(const std::string& userId, std::int64_t currentPage, std::int64_t size) {
    engine().listEmployeePoint(userId, currentPage, size);
}

void PointBL::listMemberPoint(const std::string& userId, std::int64_t currentPage, std::int64_t size) {
    engine().listMemberPoint(userId, currentPage, size);
}

void PointBL::getEmployeeTotalPoint(const std::string& userId) { engine().getEmployeeTotalPoint(userId); }

void PointBL::getMemberTotalPoint(const std::string& userId) { engine().getMemberTotalPoint(userId); }

void PointBL::listEmployeePointFinished(const ModelList<PointModel>& points, const Page& page) {
    if (auto delegate = this->delegate()) delegate->listEmployeePointFinished(points, page);
}

void PointBL::listMemberPointFinished(const ModelList<PointModel>& points, const Page& page) {
    if (auto delegate = this->delegate()) delegate->listMemberPointFinished(points, page);
}

void PointBL::getEmployeeTotalPointFinished(std::int64_t total, std::int64_t canSettle) {
    if (auto delegate = this->delegate()) delegate->getEmployeeTotalPointFinished(total, canSettle);
}

void PointBL::getMemberTotalPointFinished(std::int64_t total) {
    if (auto delegate = this->delegate()) delegate->getMemberTotalPointFinished(total);
}

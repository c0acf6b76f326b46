#include "app/records/MemberTagEngine.h"

#include "app/core/parsers/ResponseParser.h"

namespace records {

namespace {

constexpr const char* kTagPath = "/tags/patientTags/patient";

}  // namespace

const std::shared_ptr<MemberTagEngine>& MemberTagEngine::sharedInstance() {
    static const std::shared_ptr<MemberTagEngine> instance = std::make_shared<MemberTagEngine>(HOST_NAME());
    return instance;
}

void MemberTagEngine::listMemberTagModel(const std::string& patientId, const std::string& branchStoreId) {
    send({.path = kTagPath, .parameters = {{"patientId", patientId}, {"branchStoreId", branchStoreId}}},
         ResponseParser::parsePatientTagList, [](MemberTagEngineDelegate& delegate, const auto& lists) {
             delegate.listMemberTagModelFinished(lists.first, lists.second);
         });
}

void MemberTagEngine::saveMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                                         const std::string& tagName) {
    change({.method = platform::HTTPMethod::POST,
            .path = kTagPath,
            .parameters = {{"patientId", patientId}, {"branchStoreId", branchStoreId}, {"tagName", tagName}}},
           tagName, true);
}

void MemberTagEngine::deleteMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                                           const std::string& tagName) {
    change({.method = platform::HTTPMethod::DELETE,
            .path = kTagPath,
            .parameters = {{"patientId", patientId}, {"branchStoreId", branchStoreId}, {"tagName", tagName}}},
           tagName, false);
}

void MemberTagEngine::change(const EngineRequest& request, const std::string& tagName, bool set) {
    // sendRequest runs the handlers only while this engine is alive.
    sendRequest(
        request,
        [this, tagName, set](const JsonValue&) {
            auto target = delegate();
            if (!target) return;
            if (set)
                target->saveMemberTagModelFinished(tagName);
            else
                target->deleteMemberTagModelFinished(tagName);
        },
        [this, tagName](const ReplyFailure&) {
            if (auto target = delegate()) target->changeMemberTagModelFailed(tagName);
        });
}

}  // namespace records

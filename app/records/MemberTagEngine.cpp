/*
 * Turns the tag operations into HTTP requests and their replies into delegate calls. The three
 * methods hand send a request, a parser and a closure that passes the parsed result to the
 * delegate. They share one path and differ by HTTP method and parameters.
 */
#include "app/records/MemberTagEngine.h"

#include "app/core/parsers/ResponseParser.h"

namespace records {

namespace {

constexpr const char* kTagPath = "/tags/patientTags/patient";

}  // namespace

const std::shared_ptr<MemberTagEngine>& MemberTagEngine::sharedInstance() {
    // Created on the first call, which C++ makes safe across threads; HOST_NAME() is read at that
    // moment and not again.
    static const std::shared_ptr<MemberTagEngine> instance = std::make_shared<MemberTagEngine>(HOST_NAME());
    return instance;
}

void MemberTagEngine::listMemberTagModel(const std::string& patientId, const std::string& branchStoreId) {
    send({.path = kTagPath, .parameters = {{"patientId", patientId}, {"branchStoreId", branchStoreId}}},
         ResponseParser::parsePatientTagList, [](MemberTagEngineDelegate& delegate, const auto& lists) {
             // The parser returns both lists as a pair: first the changeable tags, then the fixed
             // ones. Swapping them would make the fixed tags tappable on the screen.
             delegate.listMemberTagModelFinished(lists.first, lists.second);
         });
}

void MemberTagEngine::saveMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                                         const std::string& tagName) {
    // The reply's content is ignored, and the callback carries no tag name, so a receiver cannot
    // tell from it which of several saves has finished.
    send({.method = platform::HTTPMethod::POST,
          .path = kTagPath,
          .parameters = {{"patientId", patientId}, {"branchStoreId", branchStoreId}, {"tagName", tagName}}},
         wholeReply, [](MemberTagEngineDelegate& delegate, const JsonValue&) { delegate.saveMemberTagModelFinished(); });
}

void MemberTagEngine::deleteMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                                           const std::string& tagName) {
    send({.method = platform::HTTPMethod::DELETE,
          .path = kTagPath,
          .parameters = {{"patientId", patientId}, {"branchStoreId", branchStoreId}, {"tagName", tagName}}},
         wholeReply,
         [](MemberTagEngineDelegate& delegate, const JsonValue&) { delegate.deleteMemberTagModelFinished(); });
}

}  // namespace records

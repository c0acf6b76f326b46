#include "app/medication/DrugEngine.h"

#include "app/core/parsers/ResponseParser.h"
#include "app/medication/DrugLibrary.h"

namespace medication {

namespace {
constexpr std::int64_t kUpToDate = 4210;
}

const std::shared_ptr<DrugEngine>& DrugEngine::sharedInstance() {
    static const std::shared_ptr<DrugEngine> instance = std::make_shared<DrugEngine>(HOST_NAME());
    return instance;
}

void DrugEngine::listDrug(std::weak_ptr<DrugEngineDelegate> requester) {
    const std::string path = "/drugs/libs/drugs";
    sendTo({.path = path, .parameters = {{"version", drugLibraryVersion()}}, .envelope = EnvelopeCheck::ToastOnly},
           std::move(requester), [path](DrugEngineDelegate& delegate, const JsonValue& reply) {
               const bool success = reply["success"].boolValue();
               const std::int64_t code = reply["error"].integerValue();
               if (success || code == kUpToDate) {
                   delegate.listDrugFinished(ResponseParser::parseDrugList(reply),
                                             reply["currentVersion"].stringValue());
               } else {
                   delegate.requestFailed({.kind = ReplyFailure::Kind::Refused,
                                           .path = path,
                                           .code = code,
                                           .message = reply["msg"].stringValue()});
               }
           });
}

}  // namespace medication

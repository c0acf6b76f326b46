/*
 * Asks the server for what changed since the stored library version and turns the reply into a
 * drug list and a new version for the requester.
 */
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

// A reply passes if it reports success or carries error 4210. An empty list makes mergeDrugLibrary
// answer the stored rows and leave the version alone.
void DrugEngine::listDrug(std::weak_ptr<DrugEngineDelegate> requester) {
    sendTo({.path = "/drugs/libs/drugs",
            .parameters = {{"version", drugLibraryVersion()}},
            .envelope = EnvelopeCheck::ToastOnly},
           std::move(requester), [](DrugEngineDelegate& delegate, const JsonValue& reply) {
               // Another refusal has had its toast and goes no further.
               if (reply["success"].boolValue() || reply["error"].integerValue() == kUpToDate)
                   delegate.listDrugFinished(ResponseParser::parseDrugList(reply),
                                             reply["currentVersion"].stringValue());
           });
}

}  // namespace medication

// Feeds arbitrary bytes as a REST reply body: reads it, visits every value
// with each conversion, prints it, and hands it to every reply parser.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/core/parsers/JsonValue.h"
#include "app/core/parsers/ResponseParser.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Every value of the reply, without recursion (the nesting is the input's).
void visitValues(const JsonValue& reply) {
    // Values still to visit, taken from the back: for [1,[2,3]] the outer list goes first, then
    // [2,3], 3, 2 and last 1. The heap holds this stack, so deep nesting cannot exhaust the call
    // stack here.
    std::vector<JsonValue> pending{reply};
    while (!pending.empty()) {
        // Copied out before the pop, which destroys the element; the pushes below may also
        // reallocate the vector.
        JsonValue value = pending.back();
        pending.pop_back();
        // The results are dropped: each conversion runs whatever the value's kind, and a crash, a
        // sanitizer report or an escaping exception is what fails the run.
        value.kind();
        value.stringValue();
        value.integerValue();
        value.doubleValue();
        value.boolValue();
        value["success"];
        value.arrayElements();
        for (JsonValue& element : value.listElements()) pending.push_back(std::move(element));
    }
}

// Each parser gets the same reply whatever its shape, so a body that suits one also tests how the
// others take missing or mistyped fields.
void parseAll(const JsonValue& reply) {
    ResponseParser::parsePublicResponseParams(reply);
    ResponseParser::parsePage(reply);
    ResponseParser::parseNoticeList(reply);
    ResponseParser::parseServicesModel(reply);
    ResponseParser::parsePatientTagList(reply);
    ResponseParser::parseHealthProfile(reply);
    ResponseParser::parseCaseImgList(reply);
    ResponseParser::parseDeviceList(reply);
    ResponseParser::parseDrugList(reply);
    ResponseParser::parseEmployeePointList(reply);
    ResponseParser::parsePatientPointList(reply);
    ResponseParser::parseMissionList(reply);
    ResponseParser::parseSettlement(reply);
    ResponseParser::parseSettlementMethodList(reply);
    ResponseParser::parseMemberBaseInfoList(reply);
    ResponseParser::parseMemberDrugList(reply);
    ResponseParser::parseHealthHistoryList(reply);
    ResponseParser::parseEmployeeBaseInfoList(reply);
    ResponseParser::parseAuditInfo(reply);
    ResponseParser::parseBigVList(reply);
    ResponseParser::parseCoupon(reply);
    ResponseParser::parseCouponDetail(reply);
    ResponseParser::parseCouponDetailList(reply);
    ResponseParser::parseVerificationList(reply);
    ResponseParser::parseExamResultList(reply);
    ResponseParser::parseFirstClassList(reply);
    ResponseParser::parseStoreRankList(reply);
    ResponseParser::parseEmployeeRankList(reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static's initializer runs once per process, before the first parse, so later inputs skip
    // it.
    static const bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    // The view carries the length, as the input has no terminating NUL and may hold NULs inside.
    JsonValue reply = JsonValue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    visitValues(reply);
    reply.dump();
    parseAll(reply);
    return 0;
}

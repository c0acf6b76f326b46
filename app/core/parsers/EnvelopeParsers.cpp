/*
 * Reads a reply's result envelope, which lies at its top level, and its page record, which lies
 * under "page"; keys that are missing give empty text, 0 or false.
 */
#include "app/core/parsers/ResponseParser.h"

std::shared_ptr<PublicResponseParams> ResponseParser::parsePublicResponseParams(const JsonValue& reply) {
    auto envelope = std::make_shared<PublicResponseParams>();
    envelope->msg = reply["msg"].stringValue();
    envelope->error = reply["error"].integerValue();
    // Read independently of error: a reply without this key gives false even when error is 0.
    envelope->success = reply["success"].boolValue();
    envelope->id = reply["id"].stringValue();
    return envelope;
}

Page ResponseParser::parsePage(const JsonValue& reply) {
    JsonValue record = reply["page"];
    Page page;
    page.pageSize = record["pageSize"].integerValue();
    page.totalCount = record["totalCount"].integerValue();
    page.totalPage = record["totalPage"].integerValue();
    page.currentPage = record["currentPage"].integerValue();
    page.beginIndex = record["beginIndex"].integerValue();
    page.hasPrePage = record["hasPrePage"].boolValue();
    page.hasNextPage = record["hasNextPage"].boolValue();
    return page;
}

/*
 * Sends the four points requests, a history page and a total for staff and for members, and turns
 * each reply into the matching delegate call. History replies pass through a parser and are split
 * into rows and page details; totals are read straight from the reply's fields. All callers share
 * one engine, so the delegate has to be set before each request.
 */
#include "app/income/PointEngine.h"

#include "app/core/parsers/ResponseParser.h"

namespace {

// Both histories take the same query; numbers travel as decimal text, so page 2 of size 10 gives
// currentPage "2" and size "10".
platform::QueryItems pageQuery(const std::string& userId, std::int64_t currentPage, std::int64_t size) {
    return {{"userId", userId}, {"currentPage", std::to_string(currentPage)}, {"size", std::to_string(size)}};
}

}  // namespace

const std::shared_ptr<PointEngine>& PointEngine::sharedInstance() {
    // Created on first use; later calls return the same object, including whatever delegate was
    // set last.
    static const std::shared_ptr<PointEngine> instance = std::make_shared<PointEngine>(HOST_NAME());
    return instance;
}

void PointEngine::listEmployeePoint(const std::string& userId, std::int64_t currentPage, std::int64_t size) {
    sendToAsker({.path = "/points/employees", .parameters = pageQuery(userId, currentPage, size)},
                ResponseParser::parseEmployeePointList,
                [](PointEngineDelegate& delegate, const PagedList<PointModel>& points) {
                    delegate.listEmployeePointFinished(points.list, points.page);
                });
}

void PointEngine::listMemberPoint(const std::string& userId, std::int64_t currentPage, std::int64_t size) {
    sendToAsker({.path = "/points/patients", .parameters = pageQuery(userId, currentPage, size)},
                ResponseParser::parsePatientPointList,
                [](PointEngineDelegate& delegate, const PagedList<PointModel>& points) {
                    delegate.listMemberPointFinished(points.list, points.page);
                });
}

void PointEngine::getEmployeeTotalPoint(const std::string& userId) {
    // No model is built for a total: wholeReply passes the reply on, and the callback picks out
    // its fields by name.
    sendToAsker({.path = "/points/employees/total", .parameters = {{"userId", userId}}}, wholeReply,
                [](PointEngineDelegate& delegate, const JsonValue& reply) {
                    delegate.getEmployeeTotalPointFinished(reply["total"].integerValue(),
                                                           reply["canSettle"].integerValue());
                });
}

void PointEngine::getMemberTotalPoint(const std::string& userId) {
    sendToAsker({.path = "/points/patients/total", .parameters = {{"userId", userId}}}, wholeReply,
                [](PointEngineDelegate& delegate, const JsonValue& reply) {
                    delegate.getMemberTotalPointFinished(reply["total"].integerValue());
                });
}

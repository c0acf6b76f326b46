// Notices of the home tab, service records by day and member tags.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

namespace {

// Reads notices, service records grouped by day, and member tags. Notices and tags are plain list
// walks, with this fill function shared by both tag lists. Service records take two steps: the
// reply first names its days, and each name is then used as a key into the same reply to find that
// day's records.
void fillMemberTag(MemberTagModel& tag, const JsonValue& item) {
    tag.name = item["name"].stringValue();
    tag.content = item["content"].stringValue();
    tag.selected = item["selected"].integerValue();
}

}  // namespace

PagedList<NoticeModel> ResponseParser::parseNoticeList(const JsonValue& reply) {
    Page page = parsePage(reply);
    auto notices = walkList<NoticeModel>(reply["pushMessageList"], [](NoticeModel& notice, const JsonValue& item) {
        notice.id = item["id"].stringValue();
        notice.title = item["title"].stringValue();
        notice.linkUrl = item["linkUrl"].stringValue();
    });
    return {std::move(notices), page};
}

std::shared_ptr<ServicesModel> ResponseParser::parseServicesModel(const JsonValue& reply) {
    auto services = std::make_shared<ServicesModel>();
    std::vector<std::string> days;
    // The names are gathered first, in reply order, because byDay sorts its keys and cannot keep
    // that order.
    for (const JsonValue& day : reply["dateList"].arrayElements()) days.push_back(day.stringValue());

    std::map<std::string, ModelList<ServiceModel>> byDay;
    for (const std::string& day : days) {
        // With dateList ["d2", "d1"], the records come from reply["d2"] and then reply["d1"]. A
        // day without a matching key gets an empty list, and a repeated day is parsed again into
        // the same entry.
        byDay[day] = walkList<ServiceModel>(reply[day], [](ServiceModel& record, const JsonValue& item) {
            record.id = item["id"].stringValue();
            record.date = item["createDate"].stringValue();
            record.content = item["content"].stringValue();
            record.title = item["title"].stringValue();
            record.titleColor = item["titleColor"].stringValue();
            record.point = item["point"].integerValue();
        });
    }
    // Moved only after the loop, which still reads days.
    services->dateList = std::move(days);
    services->servicesDict = std::move(byDay);
    return services;
}

std::pair<ModelList<MemberTagModel>, ModelList<MemberTagModel>> ResponseParser::parsePatientTagList(
    const JsonValue& reply) {
    // The first list of the pair holds the tags that can be modified, the second those that
    // cannot; callers tell them apart by position alone.
    auto changeable = walkList<MemberTagModel>(reply["patientTagListCanBeModified"], fillMemberTag);
    auto fixed = walkList<MemberTagModel>(reply["patientTagListCanNotBeModified"], fillMemberTag);
    return {std::move(changeable), std::move(fixed)};
}

#pragma once
// The reply parsers: one stateless operation per kind of REST reply, always
// given the whole reply value. Parsing never fails: missing keys, nulls and
// values of another kind give the empty text, 0, 0.0 or false, and every field
// a parser reads is set. Identifiers, dates and URLs are read as texts; counts,
// codes, kinds and flags as integers; lists keep reply order.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/PublicResponseParams.h"
#include "app/core/models/AccountModels.h"
#include "app/core/models/CouponModels.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/HealthModels.h"
#include "app/core/models/LearningModels.h"
#include "app/core/models/MedicationModels.h"
#include "app/core/models/MemberModels.h"
#include "app/core/models/ModelList.h"
#include "app/core/models/PointModels.h"
#include "app/core/parsers/JsonValue.h"
#include "app/ui/util/Page.h"

class ResponseParser {
public:
    ResponseParser() = delete;

    // Envelope and paging, shared by every feature.
    static std::shared_ptr<PublicResponseParams> parsePublicResponseParams(const JsonValue& reply);
    static Page parsePage(const JsonValue& reply);
    // The same as parsePage, for the lesson list.
    static Page getPage(const JsonValue& reply) { return parsePage(reply); }

    // Notices, service records and member tags.
    static PagedList<NoticeModel> parseNoticeList(const JsonValue& reply);
    static std::shared_ptr<ServicesModel> parseServicesModel(const JsonValue& reply);
    // (tags that may be changed, tags that may not be changed)
    static std::pair<ModelList<MemberTagModel>, ModelList<MemberTagModel>> parsePatientTagList(const JsonValue& reply);

    // Health profile and case photos.
    static std::shared_ptr<HealthProfileModel> parseHealthProfile(const JsonValue& reply);
    static ModelList<CaseImgModel> parseCaseImgList(const JsonValue& reply);

    // Network meters and the drug library.
    static ModelList<DeviceModel> parseDeviceList(const JsonValue& reply);
    static ModelList<DrugModel> parseDrugList(const JsonValue& reply);

    // Points, missions and settlement.
    static PagedList<PointModel> parseEmployeePointList(const JsonValue& reply);
    static PagedList<PointModel> parsePatientPointList(const JsonValue& reply);
    static ModelList<MissionModel> parseMissionList(const JsonValue& reply);
    static std::shared_ptr<SettlementModel> parseSettlement(const JsonValue& reply);
    static ModelList<SettlementMethodModel> parseSettlementMethodList(const JsonValue& reply);

    // Members, medication and measurement history.
    static ModelList<MemberBaseInfoModel> parseMemberBaseInfoList(const JsonValue& reply);
    static ModelList<MemberDrugModel> parseMemberDrugList(const JsonValue& reply);
    static ModelList<HealthProfileHistoryModel> parseHealthHistoryList(const JsonValue& reply);

    // The staff member's account.
    // (the branch store's staff, the staff used most)
    static std::pair<ModelList<EmployeeBaseInfoModel>, ModelList<EmployeeBaseInfoModel>> parseEmployeeBaseInfoList(
        const JsonValue& reply);
    static std::shared_ptr<AuditInfoModel> parseAuditInfo(const JsonValue& reply);
    // The ids of the featured community accounts.
    static std::vector<std::string> parseBigVList(const JsonValue& reply);

    // Coupons and verification.
    static std::shared_ptr<CouponModel> parseCoupon(const JsonValue& reply);
    static std::shared_ptr<CouponDetailModel> parseCouponDetail(const JsonValue& reply);
    static PagedList<CouponDetailModel> parseCouponDetailList(const JsonValue& reply);
    static PagedList<VerificationModel> parseVerificationList(const JsonValue& reply);

    // Learning and rankings.
    static PagedList<ExamResultModel> parseExamResultList(const JsonValue& reply);
    // The knowledge class names; empty unless "firstClassList" is an array of strings.
    static std::vector<std::string> parseFirstClassList(const JsonValue& reply);
    // "lessonList" and "recommendList" (each empty unless an array) and the page.
    static LessonListReply parseLessonList(const JsonValue& reply);
    // "sectionList" (empty unless an array).
    static ModelList<SectionModel> parseSectionList(const JsonValue& reply);
    static ModelList<StoreRankModel> parseStoreRankList(const JsonValue& reply);
    static ModelList<EmployeeRankModel> parseEmployeeRankList(const JsonValue& reply);
};

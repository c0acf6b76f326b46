/*
 * Sends and reads the user's profile and reports device details, device token and speed test
 * results. The calls copy their arguments into a request through the wire fill functions, which
 * decide whether the values are acceptable, and then queue it. Replies come back through
 * register_profile_handlers: setting a profile yields a version, reading one yields JSON text, and
 * a device report yields a bare result. Device identity is taken from the login session, not from
 * the caller.
 */
#include "servicecore/source/ProfileRequests.h"

#include "AppleDeviceToken.pb.h"
#include "DeviceDetail.pb.h"
#include "IpSpeedResult.pb.h"
#include "MsgLite.pb.h"
#include "PersonInfo.pb.h"
#include "PersonInfoResp.pb.h"
#include "QueryPersonInfo.pb.h"
#include "servicecore/source/CallbackJson.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/RVErrorCode.h"
#include "wire/PersonInfo.h"
#include "wire/ServicePolicy.h"
#include "wire/SessionRequests.h"
#include "servicecore/source/ReplyHandlers.h"
#include "servicecore/source/RequestFrames.h"
#include "servicecore/source/dravikinterface.h"

namespace {

// Keeps null and empty apart: null means not given, while an empty string is a value that was
// given.
std::optional<std::string> given(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

int bad_argument() { return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT); }

// Only values present in the reply become keys, so a missing sex is not shown as 0. The optional
// is always filled: a reply without any values still gives an object.
std::optional<std::string> personText(const PersonInfoRespInner& reply) {
    const wire::PersonInfoResult read = wire::readPersonInfoResp(reply);
    CallbackJson json = json_object();
    if (read.nickname) json_add_text(json.get(), "nickname", *read.nickname);
    if (read.birth) json_add_text(json.get(), "birth", *read.birth);
    if (read.sign) json_add_text(json.get(), "sign", *read.sign);
    if (read.sex) json_add_number(json.get(), "sex", *read.sex);
    if (read.version) json_add_version(json.get(), "version", *read.version);
    return json_print(json.get());
}

}  // namespace

int AsynSetPersonInfo(RVserviceManage& manage, std::uint32_t& clientNo, const char* nickname, int sex,
                      const char* birth, const char* sign) {
    wire::PersonInfoChange change;
    change.nickname = given(nickname);
    // sex has no form for "not given", so it is passed with each change, unlike the three texts.
    change.sex = sex;
    change.birth = given(birth);
    change.sign = given(sign);
    PersonInfoInner request;
    if (!wire::fillPersonInfo(request, change)) return bad_argument();
    return send_request(manage, clientNo, request, kSetPersonInfoType, "AsynSetPersonInfo");
}

int AsynGetPersonInfo(RVserviceManage& manage, std::uint32_t& clientNo, const char* account) {
    QueryPersonInfoInner request;
    // Here null and empty are treated alike, as an empty account; fillQueryPersonInfo decides
    // whether that is accepted.
    if (!wire::fillQueryPersonInfo(request, account ? account : "")) return bad_argument();
    return send_request(manage, clientNo, request, kGetPersonInfoType, "AsynGetPersonInfo");
}

int AsynReportDeviceInfo(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                         const char* agent, const char* macAddress, const char* imsi, const char* phoneNumber,
                         const char* deviceToken, int latitude, int longitude) {
    wire::DeviceReport report;
    report.agent = given(agent);
    report.macAddress = given(macAddress);
    report.imsi = given(imsi);
    report.phoneNumber = given(phoneNumber);
    report.deviceToken = given(deviceToken);
    // Position values are plain integers and go in with each report; only the texts can be left
    // out.
    report.latitude = latitude;
    report.longitude = longitude;
    // Taken once as a local value, so the id and kind in the request come from the same reading of
    // the session.
    const SessionAccount device = session.account();
    DeviceDetailInner request;
    if (!wire::fillDeviceDetail(request, device.deviceId, device.deviceKind, report)) return bad_argument();
    return send_request(manage, clientNo, request, kDeviceDetailType, "AsynReportDeviceInfo");
}

int AsynReportDeviceToken(RVserviceManage& manage, std::uint32_t& clientNo, const char* token) {
    AppleDeviceTokenInner request;
    if (!wire::fillAppleDeviceToken(request, token ? token : "")) return bad_argument();
    return send_request(manage, clientNo, request, kDeviceTokenType, "AsynReportDeviceToken");
}

// The result is not checked here, so only queueing can fail. The report asks for the head of the
// queue, and no reply handler is registered for it below.
int AsynIpSpeedResult(RVserviceManage& manage, std::uint32_t& clientNo, const wire::SpeedTestResult& result) {
    IpSpeedResultInner request;
    wire::fillIpSpeedResult(request, result);
    RequestFrame frame;
    frame.type = kSpeedResultReportType;
    frame.atHead = true;
    frame.traceName = "AsynIpSpeedResult";
    const int queued = queue_request(manage, clientNo, request, frame);
    RV_TRACE("AsynIpSpeedResult,protoclientno=%u \n", clientNo);
    return queued;
}

int onAsynSetPersonInfo(ServiceEvents& events, const MsgLiteInner& envelope) {
    PersonInfoRespInner reply;
    const ReplyOutcome outcome = read_reply(envelope, reply);
    // An unreadable or failed reply reports version 0, so the application must look at the code
    // before storing the version.
    const std::uint64_t version = outcome.decoded ? reply.version() : 0;
    trace_reply("onAsynSetPersonInfo", envelope, outcome.code);
    // Raised on failure as well, so each reply to a profile change reaches the application.
    events.onSetPersonInfo(envelope.protoclientno(), outcome.code, version);
    return static_cast<int>(outcome.code);
}

// Covers the three requests whose replies matter to the application; token and speed test reports
// have no entry. events is held by reference and must outlive the handlers.
void register_profile_handlers(RVserviceManage& manage, ServiceEvents& events) {
    manage.SetReplyHandler(kSetPersonInfoType,
                           [&events](RVserviceManage&, const MsgLiteInner& e) { onAsynSetPersonInfo(events, e); });
    register_text_reply<PersonInfoRespInner>(manage, events, kGetPersonInfoType, TextResultSlot::GetPersonInfo,
                                             personText, "onAsynGetPersonInfo");
    register_result_reply(manage, events, {kDeviceDetailType, ResultSlot::ReportDevice, "onAsynReportDeviceInfo"});
}

/*
 * Builds the login, re-login and logout requests and turns the service's replies and pushes into
 * events. Each builder fills a protobuf message and hands it to queue_request with its type
 * number; register_login_handlers ties those numbers to the handlers that later receive the
 * answers. LoginSession is the state both sides share: Asynlogin stores the login data in it,
 * onAsynlogin adds the token, and AsynRelogin reads both, so a re-login builds on an earlier
 * stored login. Local copies of the secret are wiped once the request has taken them over.
 */
#include "servicecore/source/LoginRequests.h"

#include <ctime>

#include "LogUpload.pb.h"
#include "Logout.pb.h"
#include "MsgLite.pb.h"
#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"
#include "platform/foundation/Digest.h"
#include "servicecore/source/CallbackJson.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/RVErrorCode.h"
#include "wire/ServicePolicy.h"
#include "wire/SessionRequests.h"
#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/RequestFrames.h"
#include "servicecore/source/ServiceEvents.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/os_time.h"

namespace {

// The service is not told that there is no network: NETWORK_NONE goes out as NETWORK_OTHER, and
// other values pass unchanged.
int sentNetwork(int networkType) { return networkType == NETWORK_NONE ? NETWORK_OTHER : networkType; }

// The credential fields of a login of the kept (or given) auth type.
int fillCredentials(UserAuthInner& request, const LoginData& data) {
    switch (data.authType) {
    case 1: {
        // The kept secret is the token, not the signature, so a re-login of this type signs again
        // with a fresh timestamp.
        std::string timestamp;
        std::string signature;
        if (MakeLoginSig(data.userName, data.secret, data.appId, timestamp, signature) != 0) {
            return rvcode::result(rvcode::LOGIN_SIGNATURE_FAILED);
        }
        request.set_authtype(1);
        request.set_timestamp(timestamp);
        request.set_sig(signature);
        // The message has its own copy by now, which wipeRequest clears later; this clears the
        // local one.
        wipe_text(signature);
        break;
    }
    case 3:
        request.set_authtype(3);
        request.set_pwd(data.secret);
        break;
    case 4:
        // Type 4 goes out as type 1, because the service gets the same two fields either way. The
        // difference is local: here the secret already is the signature, and the timestamp must be
        // the one it was made with.
        request.set_authtype(1);
        request.set_timestamp(data.timestamp);
        request.set_sig(data.secret);
        break;
    // Other types send just their number, without any credential.
    default: request.set_authtype(static_cast<std::uint32_t>(data.authType)); break;
    }
    return 0;
}

void fillDevice(UserAuthInner& request, const LoginData& data, const std::string& sdkVersion) {
    request.set_imei(data.deviceId);
    request.set_sdkversion(sdkVersion);
    request.set_appid(data.appId);
    request.set_device(data.deviceKind);
    request.set_username(data.userName);
    request.set_mode(static_cast<std::uint32_t>(data.mode));
}

// Leaves no credential of the request behind in memory.
void wipeRequest(UserAuthInner& request) {
    // The presence checks matter because a mutable_ accessor would create the field when it is
    // absent.
    if (request.has_pwd()) wipe_text(*request.mutable_pwd());
    if (request.has_sig()) wipe_text(*request.mutable_sig());
}

// Copies just the fields the reply carries, so the application can tell an absent value from a
// zero. The authentication token is left out of the text on purpose of nothing but the session
// needing it.
std::string resultText(const UserAuthRespInner& reply) {
    CallbackJson json = json_object();
    if (reply.has_authstate()) json_add_number(json.get(), "authState", reply.authstate());
    if (reply.has_kickofftext()) json_add_text(json.get(), "kickoffText", reply.kickofftext());
    if (reply.has_connectorid()) json_add_text(json.get(), "connectorId", reply.connectorid());
    if (reply.has_version()) json_add_version(json.get(), "version", reply.version());
    if (reply.has_collect()) json_add_number(json.get(), "collect", reply.collect());
    if (reply.has_appledevicetoken()) json_add_number(json.get(), "apple", reply.appledevicetoken());
    if (reply.has_pversion()) json_add_version(json.get(), "pversion", reply.pversion());
    if (reply.has_softversion()) json_add_text(json.get(), "softVersion", reply.softversion());
    if (reply.has_updatemode()) json_add_number(json.get(), "updateMode", reply.updatemode());
    if (reply.has_historyver()) json_add_version(json.get(), "historyver", reply.historyver());
    return json_print(json.get());
}

}  // namespace

int MakeLoginSig(const std::string& userName, const std::string& token, const std::string& appId,
                 std::string& timestamp, std::string& signature) {
    if (userName.empty() || token.empty() || appId.empty()) return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    // Fourteen digits and the terminating null.
    char now[15];
    os_timestamp_string(now);
    timestamp = now;
    // The order is part of the signature: application id "A", user "u" and token "t" hash as "Au",
    // the 14 digits, then "t". The same timestamp must travel in the request, which is why it is
    // handed back.
    std::string input = appId + userName + timestamp + token;
    signature = platform::md5HexUppercase(input);
    // The joined text contains the token in the clear.
    wipe_text(input);
    return 0;
}

int Asynlogin(RVserviceManage& manage, LoginSession& session, ServiceEvents& events, std::uint32_t& clientNo,
              const char* userName, const char* secret, const char* appId, int authType, std::uint32_t deviceKind,
              bool store, const char* deviceId, int networkType, int mode, const char* timestamp) {
    // Checked before anything is stored, so a refused call leaves the kept login as it was. Only
    // type 4 needs the caller's timestamp; for the others null becomes an empty text.
    if (!present(userName) || !present(secret) || !present(appId) || !present(deviceId) ||
        (authType == 4 && !present(timestamp))) {
        return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    }
    // A waiting re-login has the same request type and so blocks a user-started login too. Mode 2
    // skips the check.
    if (mode == 1) {
        std::size_t logins = 0;
        manage.CountPending(kLoginType, logins);
        if (logins > 0) return rvcode::result(rvcode::LOGIN_ALREADY_WAITING);
    }
    LoginData data;
    data.userName = userName;
    data.secret = secret;
    data.timestamp = timestamp ? timestamp : "";
    data.appId = appId;
    data.deviceId = deviceId;
    data.deviceKind = deviceKind;
    data.authType = authType;
    data.mode = mode;
    // Happens before signing and queueing, so a login that fails further down has still replaced
    // the kept data.
    if (store) {
        session.keep(data);
        events.onLocalAccount(data.userName);
    }

    UserAuthInner request;
    int result = fillCredentials(request, data);
    // Wiped before the result is looked at, so the error return is covered as well. The session's
    // copy is separate and stays for re-logins.
    wipe_text(data.secret);
    if (result != 0) return result;
    fillDevice(request, data, manage.SdkVersion());
    request.set_network(static_cast<std::uint32_t>(sentNetwork(networkType)));

    RequestFrame frame;
    frame.type = kLoginType;
    frame.atHead = true;
    frame.traceName = "Asynlogin";
    result = queue_request(manage, clientNo, request, frame);
    // The message is finished with once queue_request returns, whether or not it was accepted.
    wipeRequest(request);
    if (result == 0) RV_TRACE("Asynlogin,protoclientno=%u", clientNo);
    return result;
}

// Works on a copy of the kept data and never stores it back. The copied secret and token are wiped
// on the way out, while the session keeps its own for the next attempt.
int AsynRelogin(RVserviceManage& manage, LoginSession& session, std::uint32_t& clientNo, int networkType) {
    LoginData data = session.data();
    RequestFrame frame;
    frame.type = kLoginType;
    frame.atHead = true;
    frame.traceName = "AsynRelogin";
    frame.token = session.token();

    UserAuthInner request;
    // A held token wins over the kept auth type. With kept type 3 and a token, the message carries
    // just type 2 and the network, and the token travels in the frame; without a token it carries
    // the password and the device fields.
    int authType = frame.token.empty() ? data.authType : 2;
    if (authType == 2) {
        request.set_authtype(2);
    } else {
        int result = fillCredentials(request, data);
        if (result != 0) {
            wipe_text(data.secret);
            return result;
        }
        if (authType == 1 || authType == 3 || authType == 4) fillDevice(request, data, manage.SdkVersion());
    }
    wipe_text(data.secret);
    request.set_network(static_cast<std::uint32_t>(sentNetwork(networkType)));
    int result = queue_request(manage, clientNo, request, frame);
    wipeRequest(request);
    wipe_text(frame.token);
    if (result == 0) {
        RV_TRACE("AsynRelogin,protoclientno=%u,authtype=%d,prototype=%u", clientNo, authType, kLoginType);
    }
    return result;
}

int Asynlogout(RVserviceManage& manage, LoginSession& session, std::uint32_t& clientNo) {
    LogoutInner request;
    wire::fillLogout(request, session.account().deviceId);
    RequestFrame frame;
    frame.type = kLogoutType;
    frame.traceName = "Asynlogout";
    int result = queue_request(manage, clientNo, request, frame);
    if (result == 0) RV_TRACE("Asynlogout,protoclientno=%u", clientNo);
    return result;
}

// Stores what the session needs and passes on the service's orders first; onConnect comes last and
// is called for failed logins too, so each reply ends in exactly one connect event.
int onAsynlogin(LoginSession& session, ServiceEvents& events, const MsgLiteInner& envelope) {
    std::uint32_t code = envelope.protoerrorcode();
    const std::uint32_t clientNo = envelope.protoclientno();
    RV_TRACE("onAsynlogin,errcode=%u,protoclientno=%u", code, clientNo);
    int authState = 0;
    std::string text;
    bool haveText = false;
    // Code 200 without a payload skips all of this: the mode stays as it is, and onConnect gets
    // auth state 0 and a null text.
    if (code == rvcode::OK && !envelope.protodata().empty()) {
        session.sessionEstablished();
        UserAuthRespInner reply;
        if (read_payload(envelope, reply, "onAsynlogin") != 0) {
            // Replaces the 200, so both onConnect and the return value report the failure.
            code = rvcode::MESSAGE_CODEC_ERROR;
        } else {
            authState = static_cast<int>(reply.authstate());
            session.setConnectorId(reply.connectorid());
            text = resultText(reply);
            haveText = true;
            // A reply without a token leaves the held one in place for the next re-login.
            if (reply.has_authtoken()) {
                session.setToken(reply.authtoken());
                RV_TRACE("onAsynlogin,authtoken set");
            }
            if (reply.has_transferpolicy()) {
                const TransferPolicy& transfer = reply.transferpolicy();
                // The transfer policy overrides the auth state given to onConnect, but the text
                // was made earlier and keeps the service's value. With authstate 1 and transfer
                // type 1, onConnect gets 3 while the text says 1.
                authState = transfer.type() == 1 ? 3 : 2;
                for (const ServerAddr& address : transfer.addr()) {
                    if (!address.has_ip()) continue;
                    events.onTransferAddress(address.ip(), address.port(), address.has_type() ? address.type() : 1);
                }
                // An empty list makes no call; the policy then changes the auth state alone.
                if (transfer.addr_size() > 0) events.onTransferAddressesDone();
            }
            if (reply.has_ipspeedtestpolicy()) {
                const IpSpeedTestPolicy& policy = reply.ipspeedtestpolicy();
                SpeedTestOrder order;
                // Settings the policy leaves out keep the defaults of SpeedTestOrder.
                if (policy.has_count()) order.count = static_cast<int>(policy.count());
                if (policy.has_interval()) order.intervalMs = static_cast<int>(policy.interval());
                if (policy.has_timeout()) order.timeoutMs = static_cast<int>(policy.timeout());
                if (policy.has_uploadpolicy()) order.uploadPolicy = static_cast<int>(policy.uploadpolicy());
                order.clientIp = policy.remotehost();
                if (policy.serveraddr_size() == 0) {
                    events.onSpeedTestOrder(order);
                } else {
                    order.policy = 2;
                    // One order goes out per server with an address, all sharing the settings
                    // above: three servers, one of them without an ip, give two orders.
                    for (const ServerAddr& server : policy.serveraddr()) {
                        if (!server.has_ip()) continue;
                        order.host = server.ip();
                        order.port = static_cast<int>(server.port());
                        events.onSpeedTestOrder(order);
                    }
                }
            }
            if (reply.has_loguploadpolicy()) {
                events.onReceiveServerEnableTrace(wire::readLogUpload(reply.loguploadpolicy(), std::time(nullptr)));
            }
            if (reply.has_configparams() && reply.configparams().has_lots()) {
                events.onConfirmEvery(static_cast<int>(reply.configparams().lots()));
            }
        }
    }
    // The text is a local string, so the pointer is good only during the call.
    events.onConnect(clientNo, code, authState, haveText ? text.c_str() : nullptr);
    return static_cast<int>(code);
}

int onAsynloginout(ServiceEvents& events, const MsgLiteInner& envelope) {
    RV_TRACE("onAsynloginout,errcode=%u,protoclientno=%u", envelope.protoerrorcode(), envelope.protoclientno());
    events.onLogOut(envelope.protoclientno(), envelope.protoerrorcode());
    return static_cast<int>(envelope.protoerrorcode());
}

// Unlike a login reply, a push with an error code or no payload raises no event. A readable push
// without an auth state is reported as state 0 with a null text.
int onPushAuthState(ServiceEvents& events, const MsgLiteInner& envelope) {
    if (envelope.protoerrorcode() != rvcode::OK || envelope.protodata().empty()) {
        return static_cast<int>(envelope.protoerrorcode());
    }
    UserAuthRespInner push;
    int result = read_plain_payload(envelope, push);
    int authState = 0;
    std::string text;
    if (result == 0 && push.has_authstate()) {
        authState = static_cast<int>(push.authstate());
        CallbackJson json = json_object();
        json_add_number(json.get(), "authState", push.authstate());
        if (push.has_kickofftext()) json_add_text(json.get(), "kickoffText", push.kickofftext());
        text = json_print(json.get());
    }
    RV_TRACE("onPushAuthState,ret=%d,authState=%d", result, authState);
    events.onConnect(0, rvcode::OK, authState, text.empty() ? nullptr : text.c_str());
    return result;
}

int onPushLogUpload(ServiceEvents& events, const MsgLiteInner& envelope) {
    if (envelope.protoerrorcode() != rvcode::OK || envelope.protodata().empty()) {
        return static_cast<int>(envelope.protoerrorcode());
    }
    LogUploadInner order;
    int result = read_plain_payload(envelope, order);
    RV_TRACE("onPushLogUpload,ret=%d", result);
    // Takes the same path as the log policy inside a login reply; an order that cannot be read is
    // dropped and shows only in the return value.
    if (result == 0) events.onReceiveServerEnableTrace(wire::readLogUpload(order, std::time(nullptr)));
    return result;
}

// The handlers capture the session and the events by reference, so both must outlive every reply
// or push the manager may still deliver. The handlers' return codes are discarded here; results
// travel through the events.
void register_login_handlers(RVserviceManage& manage, LoginSession& session, ServiceEvents& events) {
    manage.SetReplyHandler(
        kLoginType, [&session, &events](RVserviceManage&, const MsgLiteInner& e) { onAsynlogin(session, events, e); });
    manage.SetReplyHandler(kLogoutType,
                           [&events](RVserviceManage&, const MsgLiteInner& e) { onAsynloginout(events, e); });
    manage.SetPushHandler(kPushAuthStateType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushAuthState(events, e); });
    manage.SetPushHandler(kPushLogUploadType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushLogUpload(events, e); });
}

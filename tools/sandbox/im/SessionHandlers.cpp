// The session requests: the login of auth types 1 (and 4, which arrives as
// 1), 3 and 2 (the re-login token), its reply with the versions (messages,
// the profile: 0 while the account has none, and the announced client), the
// token and the orders, the logout, the reports of the device, and the profiles.

#include "AppleDeviceToken.pb.h"
#include "DeviceDetail.pb.h"
#include "IpSpeedResult.pb.h"
#include "Logout.pb.h"
#include "PersonInfo.pb.h"
#include "PersonInfoResp.pb.h"
#include "QueryPersonInfo.pb.h"
#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

constexpr const char* kConnectorId = "sandbox-im";
// A transfer order of this type moves to the servers at the next connection;
// the session stays as it is.
constexpr std::uint32_t kAtNextConnection = 2;

std::string connectionName(const Connection& connection) { return "#" + std::to_string(connection.id); }

// Failures are counted per connection, not per account. The reply goes out before the connection
// may be closed, so that the client is sent the reason; with a limit of 3, the third refusal in a
// row closes it.
void refuseLogin(ImRequest& request, const UserAuthInner& login, std::uint32_t code) {
    ++request.connection.loginFailures;
    request.reply(code);
    // A token login is logged by its kind instead of a user name.
    const std::string who = login.authtype() == 2 ? std::string("a token login") : login.username();
    imLog("login refused for " + who + " on " + connectionName(request.connection) + ": " + std::to_string(code));
    if (request.connection.loginFailures >= request.hub.options.limits.loginFailures) {
        request.hub.close(request.connection, "too many refused logins", true);
    }
}

// Gathers what a client needs after signing in: the span of its stored messages (newest and oldest
// version), a token for the next login, its profile's version and the service's settings. A token
// is issued at each call, so this belongs to accepted logins only.
UserAuthRespInner loginReply(Hub& hub, const std::string& account) {
    UserAuthRespInner reply;
    reply.set_authstate(0);
    reply.set_connectorid(kConnectorId);
    reply.set_version(hub.messages.newest(account));
    reply.set_historyver(hub.messages.oldest(account));
    reply.set_authtoken(hub.accounts.issueToken(account));
    reply.set_pversion(hub.accounts.profile(account).version);
    // Without a client version to announce, the update mode is left out as well.
    if (!hub.options.clientVersion.empty()) {
        reply.set_softversion(hub.options.clientVersion);
        reply.set_updatemode(hub.options.updateMode);
    }
    reply.mutable_configparams()->set_lots(hub.options.confirmEvery);
    TransferPolicy* transfer = reply.mutable_transferpolicy();
    transfer->set_type(kAtNextConnection);
    // The addresses keep the order of the options; with no servers set, the order still goes out
    // with its type and an empty list.
    for (const ServerAddress& server : hub.options.servers) {
        ServerAddr* address = transfer->add_addr();
        address->set_ip(server.host);
        address->set_port(static_cast<std::uint32_t>(server.port));
        address->set_type(static_cast<std::uint32_t>(server.kind));
    }
    return reply;
}

void login(ImRequest& request) {
    UserAuthInner login;
    if (!request.read(login)) return;
    Hub& hub = request.hub;
    AccountDirectory::LoginCheck check = hub.accounts.checkLogin(login, request.envelope.prototoken());
    if (!check.account) return refuseLogin(request, login, check.refusal);
    // Refers into check, which lives until the end of the function.
    const std::string& account = check.account->name;
    // An account that is already signed in passes even when the service is full, as it takes no
    // further place: with a limit of 100 and 100 signed in, a new account is refused but one of
    // the 100 may log in again.
    if (!hub.signedIn(account) && hub.signedInCount() >= hub.options.limits.maxSignedIn) {
        return refuseLogin(request, login, code::kServiceFull);
    }
    hub.signIn(request.connection, account);
    // Only refusals since the last accepted login count towards the limit.
    request.connection.loginFailures = 0;
    request.reply(loginReply(hub, account));
    imLog("login " + account + " (auth type " + std::to_string(login.authtype()) + ") on " +
          connectionName(request.connection));
}

void logout(ImRequest& request) {
    LogoutInner logout;
    if (!request.read(logout)) return;
    // Read before signOut(), since the log line needs the name after the connection has been
    // signed out.
    const std::string account = request.account();
    request.hub.accounts.revokeTokens(account);
    request.hub.signOut(request.connection);
    request.reply(code::kOk);
    imLog("logout " + account + " on " + connectionName(request.connection));
}

// A report the service only takes note of.
template <typename Report>
Handler noted(const char* what) {
    // The handler keeps only the pointer, so the text has to outlive it; the string literals
    // passed below do.
    return [what](ImRequest& request) {
        Report report;
        if (!request.read(report)) return;
        request.reply(code::kOk);
        imLog(std::string(what) + " from " + request.account());
    };
}

// Passes on only the fields the message carries. The has_ checks tell a field left out from one
// sent empty or as 0, so a client can change its nickname without touching the rest.
void setProfile(ImRequest& request) {
    PersonInfoInner info;
    if (!request.read(info)) return;
    Profile changes;
    if (info.has_nickname()) changes.nickname = info.nickname();
    if (info.has_sex()) changes.sex = info.sex();
    if (info.has_birth()) changes.birth = info.birth();
    if (info.has_sign()) changes.sign = info.sign();
    PersonInfoRespInner reply;
    reply.set_version(request.hub.accounts.updateProfile(request.account(), changes));
    request.reply(reply);
}

void queryProfile(ImRequest& request) {
    QueryPersonInfoInner query;
    if (!request.read(query)) return;
    // Checked first, so that an unknown account is told apart from a known one without a profile,
    // whose version is 0.
    if (!request.hub.accounts.find(query.useracc())) return request.reply(code::kUnknownAccount);
    Profile profile = request.hub.accounts.profile(query.useracc());
    PersonInfoRespInner reply;
    reply.set_version(profile.version);
    // Details the account has not given stay unset in the reply instead of going out as empty
    // values.
    if (profile.nickname) reply.set_nickname(*profile.nickname);
    if (profile.sex) reply.set_sex(*profile.sex);
    if (profile.birth) reply.set_birth(*profile.birth);
    if (profile.sign) reply.set_sign(*profile.sign);
    request.reply(reply);
}

}  // namespace

// Logout, the reports and setProfile() take the account from the request, not from the message, so
// they count on a login having come before; login is the one added with the extra flag.
void addSessionHandlers(Dispatch& dispatch) {
    dispatch.add(20, login, true);
    dispatch.add(21, logout);
    dispatch.add(22, noted<DeviceDetailInner>("device report"));
    dispatch.add(16, noted<AppleDeviceTokenInner>("push token"));
    dispatch.add(5, noted<IpSpeedResultInner>("speed-test result"));
    dispatch.add(23, setProfile);
    dispatch.add(24, queryProfile);
}

}  // namespace sandbox::im

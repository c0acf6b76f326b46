/*
 * Plays the login side for a FakeImService: a responder for type 20 parses the login, checks it
 * against the known accounts or issued tokens, and builds the reply. Attempts are logged whether
 * accepted or not, and an accepted one gets a new token that a later login of type 2 can present.
 * The service's thread and the test threads share this state under lock_.
 */
#include "tests/support/fakeim/FakeLoginService.h"

#include "platform/foundation/Digest.h"
#include "wire/MsgLiteBuffer.h"

namespace fakeim {

// The parts are joined without separators, so their order matters: shop, clerk01, 20260102030405
// and key are hashed as shopclerk0120260102030405key.
std::string FakeLoginService::signature(const std::string& appId, const std::string& userName,
                                        const std::string& timestamp, const std::string& appToken) {
    return platform::md5HexUppercase(appId + userName + timestamp + appToken);
}

void FakeLoginService::addAccount(const std::string& userName, const Account& account) {
    std::lock_guard guard(lock_);
    accounts_[userName] = account;
}

void FakeLoginService::install(FakeImService& service) {
    // The responder keeps a pointer to this object, so it must outlive the service's running
    // thread.
    service.respond(20, [this](const Received& request) { return answer(request); });
}

void FakeLoginService::refuseWith(std::uint32_t code) {
    std::lock_guard guard(lock_);
    refuseCode_ = code;
}

void FakeLoginService::addReplyFields(const UserAuthRespInner& fields) {
    std::lock_guard guard(lock_);
    // Merging adds up over calls: set single fields overwrite, repeated ones append.
    replyFields_.MergeFrom(fields);
}

std::vector<LoginSeen> FakeLoginService::logins() const {
    std::lock_guard guard(lock_);
    return logins_;
}

std::string FakeLoginService::lastToken() const {
    std::lock_guard guard(lock_);
    return lastToken_;
}

// Caller holds lock_. Type 2 needs only an issued token, and older tokens stay valid; the other
// types need a known account with a matching appId.
bool FakeLoginService::accepts(const UserAuthInner& login, const std::string& prototoken) const {
    if (login.authtype() == 2) return tokens_.count(prototoken) > 0;
    auto account = accounts_.find(login.username());
    if (account == accounts_.end() || account->second.appId != login.appid()) return false;
    if (login.authtype() == 3) return login.pwd() == account->second.password;
    if (login.authtype() == 1) {
        return login.timestamp().size() == 14 &&
               login.sig() == signature(login.appid(), login.username(), login.timestamp(), account->second.appToken);
    }
    return false;
}

std::vector<Reply> FakeLoginService::answer(const Received& request) {
    std::lock_guard guard(lock_);
    LoginSeen seen;
    seen.clientNo = request.envelope.protoclientno();
    seen.prototoken = request.envelope.prototoken();
    Reply reply;
    if (MsgLiteBuffer::Parse(&seen.request, request.plainData) != 0 || refuseCode_ != 0 ||
        !accepts(seen.request, seen.prototoken)) {
        // A code set by refuseWith() goes before the standard one, even for valid credentials.
        reply.code = refuseCode_ != 0 ? refuseCode_ : kRefused;
        logins_.push_back(seen);
        return {reply};
    }
    seen.accepted = true;
    logins_.push_back(seen);

    lastToken_ = "token-" + std::to_string(++issued_);
    tokens_[lastToken_] = seen.request.username();
    UserAuthRespInner answer;
    answer.set_authstate(0);
    answer.set_connectorid("connector-1");
    answer.set_version(kVersion);
    answer.set_historyver(kHistoryVersion);
    answer.set_authtoken(lastToken_);
    // Merged last, so added fields can also override the ones set above.
    answer.MergeFrom(replyFields_);
    MsgLiteBuffer payload;
    MsgLiteBuffer::Serialize(&payload, &answer);
    reply.protodata = payload.str();
    return {reply};
}

}  // namespace fakeim

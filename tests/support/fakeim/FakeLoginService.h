#pragma once
// The login side of the fake IM service: checks the credentials of each
// login request the way the service does (the signature of auth types 1 and
// 4, the password of type 3, the issued token of type 2), answers with a
// login reply that carries a fresh token, and refuses anything else with
// 520001. Install it with install(service) before clients connect.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"
#include "tests/support/fakeim/FakeImService.h"

namespace fakeim {

struct Account {
    std::string password;  // auth type 3
    std::string appToken;  // auth types 1 and 4: the key of the signature
    std::string appId;
};

struct LoginSeen {
    UserAuthInner request;
    std::string prototoken;
    std::uint32_t clientNo = 0;
    bool accepted = false;
};

class FakeLoginService {
public:
    static constexpr std::uint32_t kRefused = 520001;
    // Versions in every accepted reply; above 2^53 so that rounding shows.
    static constexpr std::uint64_t kVersion = (1ull << 60) + 1;
    static constexpr std::uint64_t kHistoryVersion = (1ull << 62) + 3;

    void addAccount(const std::string& userName, const Account& account);
    void install(FakeImService& service);
    // Every later login is refused with this code (0 accepts again).
    void refuseWith(std::uint32_t code);
    // Fields every later accepted reply carries besides its own.
    void addReplyFields(const UserAuthRespInner& fields);

    std::vector<LoginSeen> logins() const;
    std::string lastToken() const;

    // The upper-case MD5 signature of a login.
    static std::string signature(const std::string& appId, const std::string& userName, const std::string& timestamp,
                                 const std::string& appToken);

private:
    std::vector<Reply> answer(const Received& request);
    bool accepts(const UserAuthInner& login, const std::string& prototoken) const;

    mutable std::mutex lock_;
    std::map<std::string, Account> accounts_;
    std::map<std::string, std::string> tokens_;  // issued token -> user
    std::vector<LoginSeen> logins_;
    std::string lastToken_;
    std::uint32_t refuseCode_ = 0;
    UserAuthRespInner replyFields_;
    int issued_ = 0;
};

}  // namespace fakeim

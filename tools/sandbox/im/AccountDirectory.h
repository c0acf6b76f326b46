#pragma once
// The IM accounts of the sandbox: every staff member (employees.voip_account,
// with the VoIP password the REST sign-in hands out) and every member
// (im_member_accounts), the customer-service desk; the checks of the three
// kinds of login; the re-login tokens; and the profiles.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/im/ImOptions.h"

class UserAuthInner;

namespace sandbox::im {

struct Account {
    enum class Kind { Staff, Member, Desk };
    std::string name;  // the IM account
    Kind kind = Kind::Staff;
    std::string displayName;  // the staff member's or patient's name
    std::int64_t userId = 0;
    std::string telephone;
};

struct Profile {
    std::optional<std::string> nickname;
    std::optional<std::uint32_t> sex;
    std::optional<std::string> birth;
    std::optional<std::string> sign;
    std::uint64_t version = 0;
};

class AccountDirectory {
public:
    AccountDirectory(SandboxDatabase& database, const ImOptions& options);

    std::optional<Account> find(const std::string& name);

    // The account a login proves, or the code that refuses it: 520001 for an
    // unknown account or a wrong password, signature or timestamp, 520002
    // after five failed tries in a row (for fifteen minutes), 520016 for a
    // token the service does not know (any more). prototoken carries the
    // token of a type-2 login.
    struct LoginCheck {
        std::optional<Account> account;
        std::uint32_t refusal = 0;
    };
    LoginCheck checkLogin(const UserAuthInner& login, const std::string& prototoken);

    // A new re-login token for the account; its earlier ones end. Only a
    // digest of the token is stored.
    std::string issueToken(const std::string& account);
    void revokeTokens(const std::string& account);

    Profile profile(const std::string& account);
    // Stores the given fields and raises the version; the new version.
    std::uint64_t updateProfile(const std::string& account, const Profile& changes);

private:
    std::optional<Account> lookUp(const std::string& name);
    bool credentialsMatch(const Account& account, const UserAuthInner& login);
    std::int64_t nowSeconds() const;

    SandboxDatabase& database_;
    const ImOptions& options_;
    std::map<std::string, Account> known_;
};

}  // namespace sandbox::im

#pragma once
// The messaging side's global state: the IM account signed in, its profile
// and version, the messaging switches, the flags the messaging delegate
// sets, the intercom rooms, and the display names and portraits of IM
// accounts. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DemoGlobalClass {
public:
    static DemoGlobalClass& sharedInstance();

    // The system-notice account and the customer-service desk's account
    // (setting CUSTOMER_SERVICE_ACCOUNT).
    static const std::string& systemNoticeAccount();
    static std::string customerServiceAccount();

    // The IM account signed in (user defaults "UserDefault_Username");
    // none until an IM login stored one.
    std::optional<std::string> userName() const;
    void setUserName(const std::optional<std::string>& name);
    // The IM password in the secure store ("UserDefault_UserPwd").
    void setUserPassword(const std::string& password);
    // "AppKey" and "AppToken" of "AppConfig.plist", copied once from the
    // bundle into the documents folder and read from there; empty when the
    // file lacks them (the console's login is then refused).
    std::string appKey() const;
    std::string appToken() const;
    // A buffer in memory (the console's signature reply).
    std::string& receiveData() { return receiveData_; }
    void setReceiveData(std::string data) { receiveData_ = std::move(data); }

    // The profile of the signed-in account, under keys formed from its name.
    std::string nickName() const;
    void setNickName(const std::string& value);
    std::int64_t sex() const;
    void setSex(std::int64_t value);
    std::string birth() const;
    void setBirth(const std::string& value);
    std::string sign() const;
    void setSign(const std::string& value);
    std::uint64_t dataVersion() const;
    void setDataVersion(std::uint64_t value);
    // Whether the user defaults hold a profile version for the account.
    bool hasDataVersion() const;

    bool isNeedSetData() const { return isNeedSetData_; }
    void setIsNeedSetData(bool value) { isNeedSetData_ = value; }
    bool isNeedUpdate() const { return isNeedUpdate_; }
    void setIsNeedUpdate(bool value) { isNeedUpdate_ = value; }
    bool isCallBusy() const { return isCallBusy_; }
    void setIsCallBusy(bool value) { isCallBusy_ = value; }

    // Messaging switches: "message_sound" and "message_shake" (on while
    // never set), "playvoice_ear" (off while never set).
    bool isMessageSound() const;
    void setIsMessageSound(bool value);
    bool isMessageShake() const;
    void setIsMessageShake(bool value);
    bool isPlayEar() const;
    void setIsPlayEar(bool value);

    // Intercom rooms the user was invited to (ids, in order, each once) and
    // the room the user is in, in memory for the whole process: signing out
    // or in as another account changes neither.
    std::vector<std::string>& interphoneArray() { return interphoneArray_; }
    const std::optional<std::string>& curinterphoneid() const { return curinterphoneid_; }
    void setCurinterphoneid(std::optional<std::string> id) { curinterphoneid_ = std::move(id); }

    // The display name of an IM account; for a group without a stored name
    // its id, while the group's details are asked for (stored on arrival,
    // then KNotice_ReloadSessionGroup); any other account is its own name.
    std::string getOtherNameWithPhone(const std::string& account);
    // The name of the default portrait image of an IM account.
    std::string getOtherImageWithPhone(const std::string& account);

    // Back to a fresh start (flags, rooms); for tests.
    void reset();

private:
    DemoGlobalClass() = default;
    std::string profileKey(const char* suffix) const;

    bool isNeedSetData_ = false;
    bool isNeedUpdate_ = false;
    bool isCallBusy_ = false;
    std::vector<std::string> interphoneArray_;
    std::optional<std::string> curinterphoneid_;
    std::string receiveData_;
};

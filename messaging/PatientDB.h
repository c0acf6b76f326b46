#pragma once
// The base screen of the conversation list and the members screen, owner of
// the profile cache of IM accounts ("usersDataDb.db" in the Documents
// folder, table "usersInfo"): the name, portrait URL, user name and user id
// a member's messages carry. Main thread.

#include "messaging/CDBaseVC.h"

#include <map>
#include <string>

class PatientDB : public CDBaseVC {
public:
    // "user_name", "head_url" ("user_person" when none is stored),
    // "userName", "userId"; every value empty for an account without a row.
    static std::map<std::string, std::string> queryByVoip(const std::string& account);
    // Inserts or updates the row of the account.
    static void openPatientDB(const std::string& account, const std::string& name, const std::string& headUrl,
                              const std::string& userName, const std::string& userId);
};

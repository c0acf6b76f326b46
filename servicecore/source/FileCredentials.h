#pragma once
// The company id and password with which the core's own transfers sign
// their requests to the file servers: the log upload, the speed-measurement
// result upload and the download of the server address list. They start
// as the settings IM_FILE_COMPANY_ID and IM_FILE_COMPANY_PASSWORD (which
// stay the defaults) and are replaced at run time by the private cloud the
// application names.
//
// Thread rule: any thread; one lock, never held while calling out.

#include <string>

#include "platform/foundation/ThreadAnnotations.h"

struct CompanyCredentials {
    std::string companyId;
    std::string companyPassword;
};

class FileCredentials {
public:
    // The credentials of the settings.
    static CompanyCredentials defaults();

    FileCredentials();
    explicit FileCredentials(CompanyCredentials credentials);

    CompanyCredentials current() const EXCLUDES(lock_);
    void replace(CompanyCredentials credentials) EXCLUDES(lock_);

private:
    mutable platform::Mutex lock_;
    CompanyCredentials credentials_ GUARDED_BY(lock_);
};

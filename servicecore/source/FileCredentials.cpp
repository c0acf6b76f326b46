/*
 * Keeps a company id and password as one pair under a lock, so that a reader gets two values that
 * belong together even while another thread replaces them.
 */
#include "servicecore/source/FileCredentials.h"

#include <utility>

#include "platform/foundation/Settings.h"

CompanyCredentials FileCredentials::defaults() {
    const platform::Settings& settings = platform::Settings::shared();
    return {settings.string("IM_FILE_COMPANY_ID", "tessaline"),
            settings.string("IM_FILE_COMPANY_PASSWORD", "tessaline-files")};
}

// Takes the settings once, at construction; from then on only replace changes the pair.
FileCredentials::FileCredentials() : FileCredentials(defaults()) {}

FileCredentials::FileCredentials(CompanyCredentials credentials) : credentials_(std::move(credentials)) {}

CompanyCredentials FileCredentials::current() const {
    platform::MutexLock lock(lock_);
    return credentials_;
}

void FileCredentials::replace(CompanyCredentials credentials) {
    // current returns a copy, so a transfer that already fetched its pair keeps the old one.
    platform::MutexLock lock(lock_);
    credentials_ = std::move(credentials);
}

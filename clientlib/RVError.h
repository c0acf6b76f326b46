#pragma once
// The client library's error: a numeric code (200 is success) and a
// description, which may be empty.

#include <cstdint>
#include <string>

struct RVError {
    std::int64_t errorCode = 200;
    std::string errorDescription;

    bool succeeded() const { return errorCode == 200; }
};

// The facade's own codes.
namespace rvfacade {
inline constexpr std::int64_t kOK = 200;
inline constexpr std::int64_t kTextTooLong = 170001;
inline constexpr std::int64_t kConnecting = 100;
inline constexpr std::int64_t kBadArgument = 170002;
inline constexpr std::int64_t kNotLoggedIn = 170003;
inline constexpr std::int64_t kRecordingRunning = 170005;
inline constexpr std::int64_t kRecordingTimeLimit = 170006;
inline constexpr std::int64_t kNoRecording = 170007;
inline constexpr std::int64_t kRecordingTooShort = 170008;
inline constexpr std::int64_t kFileMissing = 170011;
inline constexpr std::int64_t kNotSupported = 170012;

// The service ended the session: the account signed in on another device.
inline constexpr std::int64_t kSignedInElsewhere = 175004;
// The line is busy: a join while a call or meeting runs, a call refused as busy.
inline constexpr std::int64_t kLineBusy = 175486;
}  // namespace rvfacade

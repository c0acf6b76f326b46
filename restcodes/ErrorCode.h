#pragma once
// Names of the numeric "error" of the REST server's reply envelope.
// General codes (the REST client toasts them) and the account codes of
// sign-in, registration and password reset (the account screens react to them).

#include <cstdint>

class ErrorCode {
public:
    ErrorCode() = delete;

    static constexpr std::int64_t badMessageFormat = 203;
    static constexpr std::int64_t noContent = 204;
    static constexpr std::int64_t badRequest = 400;
    static constexpr std::int64_t unauthorized = 401;
    static constexpr std::int64_t signatureMismatch = 402;
    static constexpr std::int64_t forbidden = 403;
    static constexpr std::int64_t notFound = 404;
    static constexpr std::int64_t resourceDeleted = 410;
    static constexpr std::int64_t tooManyRequests = 429;
    static constexpr std::int64_t serverError = 500;

    // Account codes: the REST client shows nothing for these.
    static constexpr std::int64_t accountNotRegistered = 4110;
    static constexpr std::int64_t wrongPassword = 4120;
    static constexpr std::int64_t wrongCaptcha = 4130;
    static constexpr std::int64_t alreadyRegistered = 4140;
    static constexpr std::int64_t code4150 = 4150;  // declared by the server; nothing reacts to it
    static constexpr std::int64_t phoneRequired = 4160;

    static constexpr std::int64_t upToDateVersion = 4210;
    static constexpr std::int64_t versionExpired = 4220;
    static constexpr std::int64_t upToDateData = 4230;
    static constexpr std::int64_t deviceNotFound = 4410;
    static constexpr std::int64_t deviceAlreadyBound = 4420;
};

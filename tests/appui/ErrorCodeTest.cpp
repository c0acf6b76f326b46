/*
 * Pins the numeric value of each listed ErrorCode constant, because the numbers are shared with
 * the server and a change here would misread its answers without any compile error. One table
 * drives two checks: the constant equals the literal, and no two constants in the table have the
 * same number.
 */
#include "restcodes/ErrorCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ErrorCode, ValuesTheServerSends) {
    struct Case {
        std::string name;
        // The literal is written out separately from the constant; deriving one from the other
        // would make the comparison pass whatever the number.
        std::int64_t constant, value;
    };
    const std::vector<Case> cases = {
        {"badMessageFormat", ErrorCode::badMessageFormat, 203},
        {"noContent", ErrorCode::noContent, 204},
        {"badRequest", ErrorCode::badRequest, 400},
        {"unauthorized", ErrorCode::unauthorized, 401},
        {"signatureMismatch", ErrorCode::signatureMismatch, 402},
        {"forbidden", ErrorCode::forbidden, 403},
        {"notFound", ErrorCode::notFound, 404},
        {"resourceDeleted", ErrorCode::resourceDeleted, 410},
        {"tooManyRequests", ErrorCode::tooManyRequests, 429},
        {"serverError", ErrorCode::serverError, 500},
        {"accountNotRegistered", ErrorCode::accountNotRegistered, 4110},
        {"wrongPassword", ErrorCode::wrongPassword, 4120},
        {"wrongCaptcha", ErrorCode::wrongCaptcha, 4130},
        {"alreadyRegistered", ErrorCode::alreadyRegistered, 4140},
        {"code4150", ErrorCode::code4150, 4150},
        {"phoneRequired", ErrorCode::phoneRequired, 4160},
        {"upToDateVersion", ErrorCode::upToDateVersion, 4210},
        {"versionExpired", ErrorCode::versionExpired, 4220},
        {"upToDateData", ErrorCode::upToDateData, 4230},
        {"deviceNotFound", ErrorCode::deviceNotFound, 4410},
        {"deviceAlreadyBound", ErrorCode::deviceAlreadyBound, 4420},
    };
    // insert reports false in its second member when the value is already there, which exposes a
    // code given to two names. A newly added constant is covered once it has a row in the table.
    std::set<std::int64_t> distinct;
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant, c.value) << c.name;
        EXPECT_TRUE(distinct.insert(c.constant).second) << c.name << " repeats a value";
    }
}

}  // namespace

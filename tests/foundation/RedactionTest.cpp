/*
 * Runs a table of inputs through redactSecrets and compares the whole output, so a secret left
 * readable and a change to the text around it both fail. The table mixes JSON, JSON escaped inside
 * a JSON string, and query text, some of it cut off midway. A second test replaces the default key
 * list with its own.
 */
#include "platform/foundation/Redaction.h"

#include <gtest/gtest.h>

using platform::redactSecrets;

namespace {

struct Case {
    const char* input;
    const char* expected;
};

// A JSON value of any type becomes the string "***", so neither its type nor its length shows.
// Case is ignored in PASSWORD, yet passwordHint and mypassword2 stay as they are. Finding a
// value's end is the hard part: a brace inside a string does not close an object, a doubled
// backslash does not escape the quote after it, and p%26q runs on to the real ampersand. An empty
// value is masked in JSON but left alone in query text. A string that is cut off gets no closing
// quote.
const Case kCases[] = {
    // JSON
    {R"({"userName":"13800000000","password":"E10ADC39"})", R"({"userName":"13800000000","password":"***"})"},
    {R"({"voipPwd" : "v-secret", "voipAccount":"8001"})", R"({"voipPwd" : "***", "voipAccount":"8001"})"},
    {R"({"uptoken":"abc:def:ghi"})", R"({"uptoken":"***"})"},
    {R"({"captcha":123456,"phone":"138"})", R"({"captcha":"***","phone":"138"})"},
    {R"({"token": null})", R"({"token": "***"})"},
    {R"({"token":{"a":"}","b":[1,2]},"next":1})", R"({"token":"***","next":1})"},
    {R"({"password":["a","b"]})", R"({"password":"***"})"},
    {R"({"PASSWORD":"x","newPassword":"y","AppToken":"z"})",
     R"({"PASSWORD":"***","newPassword":"***","AppToken":"***"})"},
    {R"({"password":"with \"quote\" inside","x":1})", R"({"password":"***","x":1})"},
    {R"({"password":"ends with backslash\\","x":1})", R"({"password":"***","x":1})"},
    {R"({"password":""})", R"({"password":"***"})"},
    {R"({"data":{"user":{"password":"deep"}}})", R"({"data":{"user":{"password":"***"}}})"},
    {"{\n  \"password\"\t:\n  \"pretty\"\n}", "{\n  \"password\"\t:\n  \"***\"\n}"},
    // JSON quoted inside a JSON string
    {R"({"body":"{\"password\":\"inner\",\"a\":1}"})", R"({"body":"{\"password\":\"***\",\"a\":1}"})"},
    {R"({"body":"{\"password\":\"in\\\"ner\"}"})", R"({"body":"{\"password\":\"***\"}"})"},
    {R"({"body":"{\"captcha\":4321}"})", R"({"body":"{\"captcha\":\"***\"}"})"},
    // Not secret: similar names, secret words as values, colons in values
    {R"({"passwordHint":"x","tokenType":"bearer"})", R"({"passwordHint":"x","tokenType":"bearer"})"},
    {R"({"field":"password","url":"https://h/p?a=1"})", R"({"field":"password","url":"https://h/p?a=1"})"},
    {R"({"time":"10:30"})", R"({"time":"10:30"})"},
    // Query and form text
    {"userName=138&password=E10ADC&platform=ios", "userName=138&password=***&platform=ios"},
    {"https://host/users/loginInfo?password=abc&x=1", "https://host/users/loginInfo?password=***&x=1"},
    {"captcha=1234", "captcha=***"},
    {"a=1&voipPwd=p%26q&token=t", "a=1&voipPwd=***&token=***"},
    {"POST /upload uptoken=xyz done", "POST /upload uptoken=*** done"},
    {"password=&x=1", "password=&x=1"},
    {"mypassword2=x", "mypassword2=x"},
    {R"({"body":"password=abc&b=2"})", R"({"body":"password=***&b=2"})"},
    // Cut off inside a secret
    {R"({"password":"abc)", R"({"password":"***)"},
    {R"({"token":{"a":)", R"({"token":"***")"},
    // Nothing to do
    {"", ""},
    {"plain text: nothing = secret", "plain text: nothing = secret"},
};

TEST(RedactionTest, MasksSecretValuesAndNothingElse) {
    for (const auto& c : kCases) EXPECT_EQ(redactSecrets(c.input), c.expected) << c.input;
}

TEST(RedactionTest, TakesOtherKeys) {
    // The given keys replace the defaults rather than add to them: password stays readable once
    // only idCard is named.
    EXPECT_EQ(redactSecrets(R"({"idCard":"110","password":"p"})", {"idCard"}), R"({"idCard":"***","password":"p"})");
    // An empty list masks nothing.
    EXPECT_EQ(redactSecrets("idCard=110&password=p", {}), "idCard=110&password=p");
}

}  // namespace

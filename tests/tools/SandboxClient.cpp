/*
 * Builds the HTTPS requests of the sandbox tests and turns an asynchronous operation into a plain
 * return value. send and sendWithQuery put the path behind baseURL_, but only send adds the common
 * parameters and the session's ids. Both end in finish, as does the header's perform, which queues
 * the operation on client_ and runs the main loop until a handler has stored a Reply. A failed
 * request therefore comes back as a Reply with failed set, and only silence throws.
 */
#include "tests/tools/SandboxClient.h"

#include "platform/foundation/Digest.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/MainLoopWait.h"

#include <cstdlib>
#include <stdexcept>

namespace sandboxtest {

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and path_ can
    // be taken from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrona-sandbox-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

sandbox::SandboxServer::Options sandboxOptions(const std::filesystem::path& directory) {
    sandbox::SandboxServer::Options options;
    options.databaseFile = directory / "sandbox.sqlite";
    options.certificateDirectory = testsupport::HTTPSFixtureServer::certificateDirectory();
    return options;
}

SandboxClient::SandboxClient(std::string baseURL)
    : baseURL_(std::move(baseURL)), client_(std::make_shared<platform::Reachability>()) {
    client_.setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
}

const platform::QueryItems& SandboxClient::commonParameters() {
    static const platform::QueryItems items{{"versionType", "enterprise"}, {"versionCode", "210"}, {"platform", "ios"}};
    return items;
}

Reply SandboxClient::send(platform::HTTPMethod method, const std::string& pathAndQuery,
                          const platform::QueryItems& form, const std::optional<Session>& session,
                          bool withCertificate) {
    // A copy, because the static list is shared by all callers and must not gain one request's
    // session ids.
    platform::QueryItems query = commonParameters();
    if (session) {
        query.emplace_back("branchStoreId", session->branchStoreId);
        query.emplace_back("employeeUserId", session->userId);
    }
    platform::HTTPRequest request;
    request.method = method;
    request.url = platform::URLQuery::appendToURL(baseURL_ + pathAndQuery, query);
    // With any other method the form is dropped, so GET and DELETE callers must put their values
    // in pathAndQuery.
    if (method == platform::HTTPMethod::POST || method == platform::HTTPMethod::PUT) request.setFormBody(form);
    if (withCertificate) request.clientCertificate = testsupport::HTTPSFixtureServer::clientCertificate();
    return finish(std::move(request));
}

Reply SandboxClient::sendWithQuery(platform::HTTPMethod method, const std::string& pathAndQuery) {
    platform::HTTPRequest request;
    request.method = method;
    request.url = baseURL_ + pathAndQuery;
    request.clientCertificate = testsupport::HTTPSFixtureServer::clientCertificate();
    return finish(std::move(request));
}

Reply SandboxClient::finish(platform::HTTPRequest request) {
    // Replaces a timeout that a caller of perform has set. It is below the 15 given to the wait,
    // so a stalled request can report through its error handler first.
    request.timeout = 10;
    // Shared with both handlers, so one that runs after the throw below still writes to live
    // storage and not to a stack frame that has gone.
    auto reply = std::make_shared<std::optional<Reply>>();
    auto operation = platform::HTTPOperation::make(
        std::move(request),
        [reply](const platform::HTTPResponse& response) {
            *reply = Reply{response.statusCode, response.body, JsonValue::parse(response.body), false};
        },
        [reply](const platform::HTTPError& error) {
            *reply = Reply{error.statusCode, error.body, JsonValue::parse(error.body), true};
        });
    client_.enqueue(operation);
    if (!testsupport::runMainLoopUntil([&] { return reply->has_value(); }, 15)) {
        operation->cancel();
        throw std::runtime_error("the sandbox did not answer in time");
    }
    return **reply;
}

std::string passwordDigest(const std::string& typed) { return platform::md5HexUppercase(typed); }

}  // namespace sandboxtest

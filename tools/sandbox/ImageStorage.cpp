#include "tools/sandbox/ImageStorage.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "tools/https/LocalHTTPSServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr std::int64_t kHeadImage = 1;

// Granted names are "<type>-<hex>.jpg"; seeded ones are alike.
bool isImageName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return name.front() != '.';
}

void answer(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
}

}  // namespace

std::string imageAddress(const std::string& stored, const std::string& imageBaseURL) {
    const std::string prefix = kStoredImagePrefix;
    return stored.starts_with(prefix) ? imageBaseURL + stored.substr(prefix.size()) : stored;
}

std::string storedImage(const std::string& address, const std::string& imageBaseURL) {
    return address.starts_with(imageBaseURL) ? kStoredImagePrefix + address.substr(imageBaseURL.size()) : address;
}

ImageStorage::ImageStorage(SandboxDatabase& database, const std::filesystem::path& certificateDirectory)
    : database_(database) {
    server_ = localhttps::makeServer(certificateDirectory, false);
    localhttps::limitRequests(*server_, {});
    server_->set_keep_alive_timeout(1);

    server_->Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_file("token") || !req.has_file("key") || !req.has_file("file")) {
            return answer(res, 400, "token, key and file are needed");
        }
        const std::string token = req.get_file_value("token").content;
        const std::string key = req.get_file_value("key").content;
        const std::string& bytes = req.get_file_value("file").content;
        auto grants = database_.query("SELECT * FROM upload_grants WHERE token = ?1", {token});
        if (grants.empty()) return answer(res, 401, "unknown or used token");
        const SqlRow& grant = grants[0];
        if (key != grant.text("img_name") || !isImageName(key) || bytes.empty()) {
            return answer(res, 400, "not the granted name, or no picture");
        }
        const std::string stored = kStoredImagePrefix + key;
        database_.transaction([&] {
            database_.execute("INSERT OR REPLACE INTO stored_images (img_name, data) VALUES (?1, ?2)",
                              {key, platform::base64Encode(bytes)});
            database_.execute("DELETE FROM upload_grants WHERE token = ?1", {token});
            if (grant.integer("type") == kHeadImage) {
                const std::string patient = grant.text("patient_id");
                database_.execute("UPDATE employees SET head_img_url = ?2 WHERE patient_id = ?1", {patient, stored});
                database_.execute("UPDATE members SET head_img_url = ?2 WHERE patient_id = ?1 OR patient_id2 = ?1",
                                  {patient, stored});
            }
        });
        platform::Log::info("sandbox storage: stored " + key);
        res.status = 200;
        res.set_content(nlohmann::json{{"key", key}}.dump(), "application/json");
    });

    server_->Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        auto rows = database_.query("SELECT data FROM stored_images WHERE img_name = ?1", {name});
        auto bytes = rows.empty() ? std::nullopt : platform::base64Decode(rows[0].text("data"));
        if (!bytes) return answer(res, 404, "no such picture");
        res.status = 200;
        res.set_content(*bytes, name.ends_with(".png") ? "image/png" : "image/jpeg");
    });

    port_ = localhttps::bindLocal(*server_, 0);
    if (port_ <= 0) throw std::runtime_error("sandbox: the picture storage cannot listen");
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, ended] {
        server_->listen_after_bind();
        *ended = true;
    });
    while (!server_->is_running() && !*ended) std::this_thread::yield();
}

ImageStorage::~ImageStorage() {
    server_->stop();
    thread_.join();
}

std::string ImageStorage::baseURL() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace sandbox

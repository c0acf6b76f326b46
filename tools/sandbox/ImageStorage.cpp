/*
 * Takes uploaded pictures, keeps them as base64 text in the database and serves them again. An
 * upload goes from its grant through the checks of name, size and picture type into one
 * transaction that stores it, uses up the token and links it to the patient. Records hold
 * addresses in a short form without the server's address, translated on the way out and in, so
 * they stay valid when the port changes. Both handlers hold the database by reference, so it must
 * outlive the server.
 */
#include "tools/sandbox/ImageStorage.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "tools/https/LocalHTTPSServer.h"
#include "tools/sandbox/LocalTime.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <ctime>

namespace sandbox {

namespace {

// The types of a grant, which decide what an upload is linked to. The list type below belongs to a
// separate numbering, in which case photos are 1.
constexpr std::int64_t kHeadImage = 1;
constexpr std::int64_t kCasePhoto = 2;
// The type under which the case photos are listed.
constexpr std::int64_t kCasePhotoList = 1;

// Compares only the signature at the start; the picture itself is not decoded.
bool isJpegOrPng(const std::string& bytes) {
    return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG\r\n\x1A\n");
}

// Granted names are "<type>-<hex>.jpg"; seeded ones are alike.
bool isImageName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        // A slash is not among the allowed characters, so an upload cannot take a name under "s/"
        // or "l/".
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return name.front() != '.';
}

// A PNG chunk: length, type, data and the CRC of type and data.
void appendChunk(std::string& png, const char* type, const std::string& data) {
    // PNG stores numbers with the highest byte first, so a length of 13 goes out as 0, 0, 0, 13.
    // It counts the data alone, without the type and the CRC.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((data.size() >> shift) & 0xFF);
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((crc >> shift) & 0xFF);
}

std::string onePicturePng(std::uint32_t rgb) {
    constexpr int kSide = 16;
    std::string rows;
    // Each row is a filter byte and 16 pixels of 3 bytes, 49 bytes in all, so the 16 rows make
    // 784.
    for (int y = 0; y < kSide; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < kSide; ++x) {
            for (int shift : {16, 8, 0}) rows += static_cast<char>((rgb >> shift) & 0xFF);
        }
    }
    // compressBound() gives the worst case for the buffer. compress() then sets packedSize to the
    // bytes it wrote, and the resize cuts off the unused rest, which must not get into the IDAT
    // chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    // Width and height, 8 bits per channel, true colour, no interlacing.
    const std::string header = {0, 0, 0, kSide, 0, 0, 0, kSide, 8, 2, 0, 0, 0};
    std::string png = "\x89PNG\r\n\x1A\n";
    // The order matters: a PNG begins with IHDR and ends with an empty IEND.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

void answer(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    localhttps::setBody(res, nlohmann::json{{"error", message}}.dump(), "application/json");
}

}  // namespace

std::string imageAddress(const std::string& stored, const std::string& imageBaseURL) {
    const std::string prefix = kStoredImagePrefix;
    return stored.starts_with(prefix) ? imageBaseURL + stored.substr(prefix.size()) : stored;
}

// An address with any other beginning, such as one from a run on another port, is kept unchanged.
std::string storedImage(const std::string& address, const std::string& imageBaseURL) {
    return address.starts_with(imageBaseURL) ? kStoredImagePrefix + address.substr(imageBaseURL.size()) : address;
}

std::string storeSamplePicture(SandboxDatabase& database, const std::string& name, std::uint32_t rgb) {
    // Replacing lets a picture be stored again under the same name without a key conflict.
    database.execute("INSERT OR REPLACE INTO stored_images (img_name, data) VALUES (?1, ?2)",
                     {name, platform::base64Encode(onePicturePng(rgb))});
    return kStoredImagePrefix + name;
}

void addImageStorage(httplib::SSLServer& server, SandboxDatabase& database) {
    server.Post("/upload", [&database](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_file("token") || !req.has_file("key") || !req.has_file("file")) {
            return answer(res, 400, "token, key and file are needed");
        }
        const std::string token = req.get_file_value("token").content;
        const std::string key = req.get_file_value("key").content;
        const std::string& bytes = req.get_file_value("file").content;
        // The grant is looked up before the name and the picture are judged, so an unknown token
        // gets 401 whatever came with it.
        auto grants = database.query("SELECT * FROM upload_grants WHERE token = ?1", {token});
        if (grants.empty()) return answer(res, 401, "unknown or used token");
        const SqlRow& grant = grants[0];
        if (key != grant.text("img_name") || !isImageName(key) || bytes.empty()) {
            return answer(res, 400, "not the granted name, or no picture");
        }
        if (bytes.size() > kMaxPictureBytes) return answer(res, 413, "the picture is too large");
        if (!isJpegOrPng(bytes)) return answer(res, 415, "not a JPEG or PNG picture");
        const std::string stored = kStoredImagePrefix + key;
        // The grant is deleted together with storing the picture. An upload refused above has not
        // touched it, so the client can try again with the same token.
        database.transaction([&] {
            database.execute("INSERT OR REPLACE INTO stored_images (img_name, data) VALUES (?1, ?2)",
                             {key, platform::base64Encode(bytes)});
            database.execute("DELETE FROM upload_grants WHERE token = ?1", {token});
            // A grant of neither type still has its picture stored, but no record is linked to it.
            if (grant.integer("type") == kHeadImage) {
                const std::string patient = grant.text("patient_id");
                database.execute("UPDATE employees SET head_img_url = ?2 WHERE patient_id = ?1", {patient, stored});
                // One member may have two patients, so both columns are searched; either match
                // sets the member's single head image.
                database.execute("UPDATE members SET head_img_url = ?2 WHERE patient_id = ?1 OR patient_id2 = ?1",
                                 {patient, stored});
            } else if (grant.integer("type") == kCasePhoto) {
                database.execute(
                    "INSERT INTO patient_images (patient_id, type, img_url, create_date) VALUES (?1, ?2, ?3, ?4)",
                    {grant.text("patient_id"), kCasePhotoList, stored,
                     localTimeText(std::time(nullptr), "%Y-%m-%d %H:%M:%S")});
            }
        });
        platform::Log::info("sandbox storage: stored " + key);
        res.status = 200;
        localhttps::setBody(res, nlohmann::json{{"key", key}}.dump(), "application/json");
    });

    // The pattern matches slashes too, so a name can carry its size, as in "l/NAME".
    server.Get("/pictures/(.*)", [&database](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        auto rows = database.query("SELECT data FROM stored_images WHERE img_name = ?1", {name});
        // The exact name was tried first, so a large picture stored itself wins. Otherwise
        // "l/a.jpg" loses its first two characters and is looked up as "s/a.jpg".
        if (rows.empty() && name.starts_with("l/")) {
            rows = database.query("SELECT data FROM stored_images WHERE img_name = ?1", {"s/" + name.substr(2)});
        }
        // Stored text that does not decode leaves no bytes and is answered 404, like a missing
        // picture.
        auto bytes = rows.empty() ? std::nullopt : platform::base64Decode(rows[0].text("data"));
        if (!bytes) return answer(res, 404, "no such picture");
        res.status = 200;
        localhttps::setBody(res, *bytes, name.ends_with(".png") ? "image/png" : "image/jpeg");
    });
}

std::string imageStorageBaseURL(const std::string& serverURL) { return serverURL + "/pictures/"; }

}  // namespace sandbox

#pragma once
// The sandbox's stand-in for the picture storage, served by the outside
// platform's server (no client certificate asked, as the storage asks
// none): it takes an upload only with a token the REST side granted
// (GET /images/qiniu/upToken), under the file name granted with it, keeps
// the bytes in the database and serves them at the granted address. A head image (type 1) becomes its patient's head
// image: the staff member's or the member's whose patient it is; a case
// photo (type 2) joins its patient's case photos (the list of type 1 of
// GET /images/patients/images). Only JPEG and PNG pictures up to
// kMaxPictureBytes are taken.
//
//   POST /upload   multipart form: "token", "key" (the granted name), "file"
//                  200 {"key"}; 401 unknown or used token; 400 wrong key or no
//                  file; 413 too large; 415 not a JPEG or PNG picture
//   GET  /pictures/NAME  the picture; 404 when none is stored under the name.
//                  The large size of a picture ("l/NAME", as the application
//                  asks for one) is its small size ("s/NAME") unless stored itself.
//
// Addresses of stored pictures are kept in the database as "sandbox-image:NAME"
// and given out as the storage's address of the running server (imageAddress).

#include "tools/sandbox/SandboxDatabase.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace httplib {
class SSLServer;
}

namespace sandbox {

inline constexpr const char* kStoredImagePrefix = "sandbox-image:";
inline constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;

// Adds the storage's two paths to the server; they take precedence over
// handlers added after them.
void addImageStorage(httplib::SSLServer& server, SandboxDatabase& database);
// "BASE/pictures/": the granted addresses begin so, BASE being the server's
// "https://127.0.0.1:PORT".
std::string imageStorageBaseURL(const std::string& serverURL);

// A stored address as the client sees it: "sandbox-image:NAME" becomes the
// storage's address of NAME; other texts stay as they are.
std::string imageAddress(const std::string& stored, const std::string& imageBaseURL);
// The other way: an address of the running storage is kept as "sandbox-image:NAME".
std::string storedImage(const std::string& address, const std::string& imageBaseURL);

// A seed's sample picture: stores a 16 by 16 PNG picture of one colour
// (0xRRGGBB) under the name and answers its stored address
// "sandbox-image:NAME".
std::string storeSamplePicture(SandboxDatabase& database, const std::string& name, std::uint32_t rgb);

}  // namespace sandbox

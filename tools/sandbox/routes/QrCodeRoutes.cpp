// The staff member's QR business card: a ticket for the signed-in staff
// member's own user name, and, on the outside platform's server, the QR code
// of a known ticket as a PNG made with libqrencode (404 for any other).

#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <qrencode.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace sandbox {

namespace {

// Pixels per module and modules of quiet zone around the code.
constexpr int kModulePixels = 4;
constexpr int kQuietModules = 4;

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// An 8-bit grey PNG of the code: dark modules black, the rest white.
std::string qrPng(const QRcode& code) {
    const int side = (code.width + 2 * kQuietModules) * kModulePixels;
    std::string raw;
    raw.reserve(static_cast<std::size_t>(side) * (side + 1));
    for (int y = 0; y < side; ++y) {
        raw.push_back('\0');  // no filter
        const int row = y / kModulePixels - kQuietModules;
        for (int x = 0; x < side; ++x) {
            const int column = x / kModulePixels - kQuietModules;
            const bool inside = row >= 0 && row < code.width && column >= 0 && column < code.width;
            const bool dark = inside && (code.data[row * code.width + column] & 1);
            raw.push_back(dark ? '\0' : '\xFF');
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("cannot compress the QR image");
    }
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(side));
    appendBigEndian(header, static_cast<std::uint32_t>(side));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, grey, deflate, no filter, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

// What the code of a ticket says.
std::string qrCodeContent(const std::string& ticket) { return "https://127.0.0.1/staff-card?ticket=" + ticket; }

void addQrCodeRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/wechat/loginQrTicket", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userName = request.requiredQuery("userName");
        if (userName != staff.record.text("user_name")) throw forbidden("a ticket of another staff member");
        const std::string ticket = randomHex(16);
        context.database.execute("INSERT INTO qr_tickets (ticket, user_name) VALUES (?1, ?2)", {ticket, userName});
        return successReply({{"ticket", ticket}});
    });

    routes.addOutside("/cgi-bin/showqrcode", [](const SandboxRequest& request, RouteContext& context) {
        const std::string ticket = request.optionalQuery("ticket").value_or("");
        if (ticket.empty() || context.database.query("SELECT 1 FROM qr_tickets WHERE ticket = ?1", {ticket}).empty()) {
            return OutsideReply{404, "text/plain", "no such ticket"};
        }
        const std::string content = qrCodeContent(ticket);
        std::unique_ptr<QRcode, void (*)(QRcode*)> code(
            QRcode_encodeString(content.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
        if (!code) throw std::runtime_error("cannot encode the QR code");
        return OutsideReply{200, "image/png", qrPng(*code)};
    });
}

const RouteRegistration registration("qr-codes", addQrCodeRoutes);

}  // namespace

}  // namespace sandbox

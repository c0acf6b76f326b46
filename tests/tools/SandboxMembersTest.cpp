// The sandbox's member side: the notice pages, the store's members, the QR
// tickets and, on the outside platform's server, the QR image of a ticket,
// whose modules are compared with libqrencode's encoding of its content.

#include "platform/ui/ImageCodec.h"
#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>
#include <qrencode.h>

#include <set>

using namespace sandboxtest;
using platform::HTTPMethod;

namespace {

// The helpers return the whole reply without checking it, so the same call serves both the
// successful and the refused cases.
class SandboxMembersTest : public SandboxServerFixture {
protected:
    Reply notices(const Session& session, int page, int size) {
        return client->send(HTTPMethod::GET,
                            "/articles/system?currentPage=" + std::to_string(page) + "&size=" + std::to_string(size),
                            {}, session);
    }
    Reply ticket(const Session& session, const std::string& userName) {
        return client->send(HTTPMethod::GET, "/wechat/loginQrTicket?userName=" + userName, {}, session);
    }
    // The image comes from the outside platform's server, so this takes a client of its own with
    // that base URL, and no session is sent.
    Reply qrImage(const std::string& ticket) {
        SandboxClient outside(server->outsideURL());
        return outside.sendWithQuery(HTTPMethod::GET, "/cgi-bin/showqrcode?ticket=" + ticket);
    }
};

TEST_F(SandboxMembersTest, NoticesComePageByPageEachWithItsPage) {
    const Session session = demo();
    Reply first = notices(session, 1, 10);
    ASSERT_TRUE(succeeded(first)) << first.body;
    EXPECT_EQ(first.json["pushMessageList"].arrayElements().size(), 10u);
    EXPECT_TRUE(first.json["page"]["hasNextPage"].boolValue());
    // Page 3 starts after 20 entries and holds 3, so there are 23 notices in all and no page
    // follows.
    Reply last = notices(session, 3, 10);
    EXPECT_EQ(last.json["pushMessageList"].arrayElements().size(), 3u);
    EXPECT_FALSE(last.json["page"]["hasNextPage"].boolValue());
    EXPECT_EQ(last.json["page"]["currentPage"].integerValue(), 3);

    SandboxClient outside(server->outsideURL());
    // Follows the links of the first 20 notices. Each link must be absolute, on the outside
    // server's own URL, and the page behind it must show the title of the notice with that id.
    for (const JsonValue& notice : notices(session, 1, 20).json["pushMessageList"].arrayElements()) {
        const std::string link = notice["linkUrl"].stringValue();
        const std::string page = "/sandbox-pages/notices?id=" + notice["id"].stringValue();
        EXPECT_EQ(link, server->outsideURL() + page);
        Reply shown = outside.sendWithQuery(HTTPMethod::GET, page);
        EXPECT_EQ(shown.status, 200) << page;
        EXPECT_NE(shown.body.find(notice["title"].stringValue()), std::string::npos) << shown.body;
    }

    EXPECT_EQ(errorOf(notices(session, 0, 10)), ErrorCode::badRequest);
    // A session put together by hand, user id first and then store id, for somebody who has not
    // signed in.
    EXPECT_EQ(errorOf(notices({"10002", "1001"}, 1, 10)), ErrorCode::unauthorized);
}

TEST_F(SandboxMembersTest, TheStoresMembersAndNoOtherStores) {
    const Session session = demo();
    Reply members = client->send(HTTPMethod::GET, "/friends/patients?branchStoreId=1001", {}, session);
    ASSERT_TRUE(succeeded(members)) << members.body;
    std::vector<std::string> names;
    for (const JsonValue& member : members.json["patientList"].arrayElements())
        names.push_back(member["patientName"].stringValue());
    // The order is left open but the number is not: a ninth name, such as one from another store,
    // fails the match.
    EXPECT_THAT(names, testing::UnorderedElementsAre("陈一", "林二", "张四", "Émile Laurent", "3号床王五", "", "艾米",
                                                     "Zoe Li"));
    // Another store than the one signed in for: refused.
    EXPECT_NE(errorOf(client->send(HTTPMethod::GET, "/friends/patients?branchStoreId=1002", {}, session)), 0);
    // The same request succeeds for somebody signed in for store 1002, so the refusal above
    // depends on the session's store and not on the store asked for.
    const Session other = signIn("13800000005", kStaffPassword);
    Reply theirs = client->send(HTTPMethod::GET, "/friends/patients?branchStoreId=1002", {}, other);
    ASSERT_EQ(theirs.json["patientList"].arrayElements().size(), 1u);
    EXPECT_EQ(theirs.json["patientList"].arrayElements()[0]["patientName"].stringValue(), "黄三");
}

TEST_F(SandboxMembersTest, ATicketOnlyForOneselfAndItsQrImage) {
    const Session session = demo();
    // A valid session asking for someone else's ticket is forbidden; without a sign-in the answer
    // is unauthorized instead.
    EXPECT_EQ(errorOf(ticket(session, "13800000003")), ErrorCode::forbidden);
    EXPECT_EQ(errorOf(ticket({"10002", "1001"}, "13800000000")), ErrorCode::unauthorized);
    Reply issued = ticket(session, kDemoPhone);
    ASSERT_TRUE(succeeded(issued)) << issued.body;
    const std::string code = issued.json["ticket"].stringValue();
    ASSERT_FALSE(code.empty());

    EXPECT_EQ(qrImage("unknown").status, 404);
    EXPECT_EQ(qrImage("").status, 404);
    Reply image = qrImage(code);
    ASSERT_EQ(image.status, 200);
    auto bitmap = platform::ImageCodec::decode(std::vector<std::uint8_t>(image.body.begin(), image.body.end()));
    ASSERT_TRUE(bitmap);

    const std::string content = "https://127.0.0.1/staff-card?ticket=" + code;
    // The arguments must match the server's encoding, since another level or mode gives other
    // modules: version 0 lets libqrencode pick the smallest that fits, at level M, in 8-bit mode,
    // case-sensitive. The library allocates the result, so QRcode_free is the deleter.
    std::unique_ptr<QRcode, void (*)(QRcode*)> expected(
        QRcode_encodeString(content.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    ASSERT_TRUE(expected);
    // Four modules of quiet zone around the code; a module is the same number of pixels everywhere.
    const int modules = expected->width + 8;
    ASSERT_EQ(bitmap->width, bitmap->height);
    // Without an exact division the sampling below would drift off the modules. A code 29 modules
    // wide gives 37 with its margin, so at 8 pixels a module the image would be 296 wide.
    ASSERT_EQ(bitmap->width % modules, 0);
    const int pixels = bitmap->width / modules;
    // Counted rather than checked one by one, so a wrong image gives one failure with a number.
    int mismatches = 0;
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            // Samples the middle of the module, away from its edges: at 8 pixels a module, column
            // 4 is read at x = 36.
            const int x = column * pixels + pixels / 2;
            const int y = row * pixels + pixels / 2;
            // Four bytes a pixel; the red one is enough to tell black from white.
            const bool dark = bitmap->rgba[static_cast<std::size_t>((y * bitmap->width + x) * 4)] < 128;
            // Shifts from image to code coordinates. Outside the code a module must be light, and
            // the check on inside also keeps the index into data within bounds.
            const int r = row - 4, c = column - 4;
            const bool inside = r >= 0 && r < expected->width && c >= 0 && c < expected->width;
            // In libqrencode's module bytes the lowest bit is the colour, 1 for black; the other
            // bits describe the module's role and are masked off.
            const bool expectedDark = inside && (expected->data[r * expected->width + c] & 1);
            mismatches += dark != expectedDark ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

// The sandbox as the outside world the application meets: every seeded link
// (notices, articles, coupons' pages) is a page the sandbox serves, every
// seeded picture (members' heads, case photos, article, lesson and coupon
// pictures, small and large) loads from the sandbox's own address, and the
// member's nutrition page answers over plain HTTP.

#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>

#include <set>

using namespace sandboxtest;
using platform::HTTPMethod;

namespace {

class SandboxOutsideWorldTest : public SandboxServerFixture {
protected:
    // Every address the replies give under the key, through their lists.
    static void collect(const JsonValue& value, const std::string& key, std::set<std::string>& found) {
        for (const auto& [name, member] : value.objectMembers()) {
            if (name == key && member.kind() == JsonValue::Kind::String && !member.stringValue().empty())
                found.insert(member.stringValue());
            collect(member, key, found);
        }
        for (const JsonValue& element : value.arrayElements()) collect(element, key, found);
    }
    // The status of a GET of the address, as any client without a certificate sees it.
    long statusOf(const std::string& address) {
        platform::HTTPRequest request;
        request.method = HTTPMethod::GET;
        request.url = address;
        return client->perform(std::move(request)).status;
    }
};

TEST_F(SandboxOutsideWorldTest, EverySeededLinkAndPictureIsServedByTheSandbox) {
    const Session session = demo();
    auto get = [&](const std::string& path) {
        Reply reply = client->send(HTTPMethod::GET, path, {}, session);
        EXPECT_TRUE(succeeded(reply)) << path << ": " << reply.body;
        return reply.json;
    };
    std::set<std::string> links, pictures;
    for (int page = 1; page <= 3; ++page)
        collect(get("/articles/system?currentPage=" + std::to_string(page) + "&size=10"), "linkUrl", links);
    for (const char* firstClass : {"%E7%B3%96%E5%B0%BF%E7%97%85", "%E9%AB%98%E8%A1%80%E5%8E%8B",
                                   "%E7%94%A8%E8%8D%AF%E5%AE%89%E5%85%A8"}) {
        const JsonValue articles = get(std::string("/articles/patientEdu?firstClass=") + firstClass);
        collect(articles, "linkUrl", links);
        collect(articles, "imgUrl", pictures);
    }
    const JsonValue coupons = get("/coupons/user/couponDetails?storeId=1001&userId=20001&currentPage=1&size=10");
    collect(coupons, "detailUrl", links);
    collect(coupons, "productUrl", links);
    collect(coupons, "couponImgUrl", pictures);
    collect(get("/friends/patients?currentPage=0&size=0"), "headImgUrl", pictures);
    collect(get("/images/patients/images?patientId=30001&type=2"), "imgUrl", pictures);
    for (const char* firstClass : {"%E9%A6%96%E9%A1%B5", "%E7%B3%96%E5%B0%BF%E7%97%85", "%E9%AB%98%E8%A1%80%E5%8E%8B"}) {
        collect(get(std::string("/articles/knowledge/lessons?firstClass=") + firstClass + "&currentPage=1&size=30"),
                "imgUrl", pictures);
    }
    EXPECT_GE(links.size(), 23u + 5u + 2u) << "every notice, article and coupon page";
    EXPECT_GE(pictures.size(), 10u);
    for (const std::string& link : links) {
        EXPECT_THAT(link, testing::StartsWith(server->outsideURL() + "/sandbox-pages/"));
        EXPECT_EQ(statusOf(link), 200) << link;
    }
    for (const std::string& picture : pictures) {
        EXPECT_THAT(picture, testing::StartsWith(server->outsideURL() + "/pictures/"));
        EXPECT_EQ(statusOf(picture), 200) << picture;
        // The large size the detail screens ask for ("l/" for "s/").
        if (const std::size_t small = picture.find("/pictures/s/"); small != std::string::npos) {
            std::string large = picture;
            large.replace(small, 12, "/pictures/l/");
            EXPECT_EQ(statusOf(large), 200) << large;
        }
    }

    // The nutrition page over plain HTTP, by patient.
    const std::string web = "http://127.0.0.1:" + std::to_string(server->webPort());
    EXPECT_EQ(statusOf(web + "/hcms/wechat/nutrition.do?patientId=30002"), 200);
    EXPECT_EQ(statusOf(web + "/hcms/wechat/nutrition.do?patientId="), 404);
}

}  // namespace

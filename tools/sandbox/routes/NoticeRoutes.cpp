// The system notices of the home tab, page by page, newest first, and each
// notice's page on the outside platform's server.

#include "tools/sandbox/Paging.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

namespace sandbox {

namespace {

// Answers with the stored notices one page at a time and serves a small web page for a single
// notice. A notice whose stored link is the word "page" is sent with an address built from
// pageBaseURL and its id; other links go out as stored. The list needs a signed-in staff member,
// while the notice page asks for no sign-in.
void addNoticeRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/articles/system", [](const SandboxRequest& request, RouteContext& context) {
        requireSignedInStaff(request, context);
        const PageRequest page = requirePage(request);
        // Counts the whole table, not the page, so pageRecord can report the total even when the
        // requested page is empty.
        const std::int64_t total = context.database.query("SELECT COUNT(*) AS n FROM notices")[0].integer("n");
        nlohmann::json notices = nlohmann::json::array();
        for (const SqlRow& notice :
             context.database.query("SELECT id, title, link_url FROM notices ORDER BY id DESC LIMIT ?1 OFFSET ?2",
                                    {page.size, page.offset()})) {
            const std::string link = notice.text("link_url");
            notices.push_back({{"id", notice.integer("id")},
                               {"title", notice.text("title")},
                               {"linkUrl", link == "page" ? context.pageBaseURL + "/notices?id=" + notice.text("id")
                                                          : link}});
        }
        return successReply({{"pushMessageList", notices}, {"page", pageRecord(page, total)}});
    });

    routes.addOutside("/sandbox-pages/notices", [](const SandboxRequest& request, RouteContext& context) {
        // Comparing as text means id 7 matches "7" but not "07", and a missing id, turned into "",
        // matches no row and ends in the 404 below.
        auto rows = context.database.query("SELECT title FROM notices WHERE CAST(id AS TEXT) = ?1",
                                           {request.optionalQuery("id").value_or("")});
        if (rows.empty()) return webPage(404, "no such notice", "");
        return webPage(200, rows[0].text("title"), "请各门店药师按本期通知要求做好会员服务。");
    });
}

const RouteRegistration registration("notices", addNoticeRoutes);

}  // namespace

}  // namespace sandbox

// The system notices of the home tab, page by page, newest first.

#include "tools/sandbox/Paging.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

namespace sandbox {

namespace {

void addNoticeRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/articles/system", [](const SandboxRequest& request, RouteContext& context) {
        requireSignedInStaff(request, context);
        const PageRequest page = requirePage(request);
        const std::int64_t total = context.database.query("SELECT COUNT(*) AS n FROM notices")[0].integer("n");
        nlohmann::json notices = nlohmann::json::array();
        for (const SqlRow& notice :
             context.database.query("SELECT id, title, link_url FROM notices ORDER BY id DESC LIMIT ?1 OFFSET ?2",
                                    {page.size, page.offset()})) {
            notices.push_back(
                {{"id", notice.integer("id")}, {"title", notice.text("title")}, {"linkUrl", notice.text("link_url")}});
        }
        return successReply({{"pushMessageList", notices}, {"page", pageRecord(page, total)}});
    });
}

const RouteRegistration registration("notices", addNoticeRoutes);

}  // namespace

}  // namespace sandbox

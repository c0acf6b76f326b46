/*
 * Prepares the sandbox member and settings for the coupon screen tests, and gives those tests ways
 * to refresh a table and read it back. Set-up points the application at the local server before
 * any screen opens. Row texts come from the table's data source, so they reflect the list's data
 * and not what happens to be scrolled into view.
 */
#include "tests/coupons/CouponsStage.h"

#include "app/core/MemberInfo.h"
#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <fstream>

namespace couponstest {

namespace {

// Goes depth first, a view's own text before its children's, so the order follows the view tree
// and not the layout. Hidden labels are included, and empty ones add no extra space.
void collectTexts(const std::shared_ptr<platform::UIView>& view, std::string& into) {
    if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view); label && !label->text().empty()) {
        if (!into.empty()) into += " ";
        into += label->text();
    }
    for (const auto& child : view->subviews()) collectTexts(child, into);
}

}  // namespace

void CouponsStage::SetUp() {
    DevicesAppTest::SetUp();
    // The base set-up has to run first, since the server's port goes into this file. The temporary
    // stream closes at the end of the statement, so the reload below reads a complete file.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server->port() << R"(", "IMAGE_UPLOAD_URL": ")" << server->outsideURL()
        << R"(/upload"})";
    platform::Settings::shared().reload();
    setMember("20001");
}

void CouponsStage::setMember(const std::string& userId) { MemberInfo::sharedMemberInfo().setMemberInfoUserId(userId); }

std::vector<std::string> CouponsStage::rowTexts(platform::UITableView& table) {
    std::vector<std::string> rows;
    const int count = table.dataSource()->numberOfRowsInSection(table, 0);
    for (int row = 0; row < count; ++row) {
        auto cell = table.dataSource()->cellForRowAtIndexPath(table, platform::NSIndexPath::indexPathForRow(row, 0));
        std::string texts;
        // A missing cell still adds an empty string, which keeps each index equal to its row
        // number.
        if (cell) collectTexts(cell, texts);
        rows.push_back(texts);
    }
    return rows;
}

void CouponsStage::pullUp(const std::shared_ptr<platform::UITableView>& table) {
    refresh::footerBeginRefreshing(*table);
    waitForReplies();
    driver.wait(1);
}

void CouponsStage::pullDown(const std::shared_ptr<platform::UITableView>& table) {
    refresh::headerBeginRefreshing(*table);
    waitForReplies();
    driver.wait(1);
}

// The first footer found decides; a table without one counts as hidden.
bool CouponsStage::footerHidden(const platform::UITableView& table) {
    for (const auto& view : table.subviews())
        if (auto footer = std::dynamic_pointer_cast<RefreshFooterView>(view)) return footer->isHidden();
    return true;
}

}  // namespace couponstest

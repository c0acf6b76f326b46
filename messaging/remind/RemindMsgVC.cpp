/*
 * Shows the reminder texts of one kind and passes the chosen one to a conversation screen. One
 * request, sent when the view loads, brings both kinds; the reply is split into parallel text and
 * id lists, and the title selects which pair the table reads. Row heights come from building the
 * cell itself, so measuring and drawing cannot disagree.
 */
#include "messaging/remind/RemindMsgVC.h"

#include "app/core/UserInfo.h"
#include "messaging/Tool.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

// Keeps the whole dictionary, because didSelectRowAtIndexPath later looks in it for the
// conversation's member or the picked tag type.
std::shared_ptr<RemindMsgVC> RemindMsgVC::initWithData(const PlistValue::Dictionary& dictionary) {
    auto screen = std::make_shared<RemindMsgVC>();
    screen->dic_ = dictionary;
    screen->titleName_ = tabrouting::textOf(dictionary, "title");
    return screen;
}

// Leaves dic_ without a value, so a chosen text takes the mass route with an empty patientType.
std::shared_ptr<RemindMsgVC> RemindMsgVC::initWithTitle(const std::string& title) {
    auto screen = std::make_shared<RemindMsgVC>();
    screen->titleName_ = title;
    return screen;
}

void RemindMsgVC::viewDidLoad() {
    view()->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    titleUserName_ = titlebar::install(*this, titleName_);
    req_ = kLibraryRequest;
    // The query is the bare store id.
    YMNetLib::getInstance()->connectWithAction(kLibraryRequest, "GET",
                                               UserInfo::sharedInstance().branchStoreId().value_or(""), {},
                                               selfAs<RemindMsgVC>());
    const CGRect screen = UIScreen::mainScreen().bounds();
    tableView_ = std::make_shared<UITableView>(CGRectMake(0, 0, screen.width(), screen.height()));
    tableView_->setTableFooterView(std::make_shared<UIView>());
    tableView_->setDataSource(selfAs<RemindMsgVC>());
    tableView_->setTableDelegate(selfAs<RemindMsgVC>());
    view()->addSubview(tableView_);
}

// Replaces the screen-sized frame from viewDidLoad with the view's real bounds. The test covers a
// layout pass that comes before the table exists.
void RemindMsgVC::viewDidLayoutSubviews() {
    if (tableView_) tableView_->setFrame(CGRectMake(0, 0, view()->bounds().width(), view()->bounds().height()));
}

const std::vector<std::string>& RemindMsgVC::texts() const {
    return isMeasurement() ? clRemindContentArray_ : yyRemindContentArray_;
}

// Chooses by the same test as texts(), so one row number fits both lists.
const std::vector<std::string>& RemindMsgVC::ids() const {
    return isMeasurement() ? clRemindIdArray_ : yyRemindIdArray_;
}

// The lists are emptied first, so a repeated reply replaces the texts instead of doubling them.
// Expects tableView_ to exist already.
void RemindMsgVC::NetDoOverSuccess(const JsonValue& reply) {
    if (req_ != kLibraryRequest || YMNetDataUtil::getSuccessState(reply) != 1) return;
    clRemindContentArray_.clear();
    clRemindIdArray_.clear();
    yyRemindContentArray_.clear();
    yyRemindIdArray_.clear();
    for (const JsonValue& entry : reply["groupMessageList"].arrayElements()) {
        // Type 1 is medication; any other value counts as measurement. Id and text are pushed in
        // the same pass, which keeps their indexes equal.
        const bool medication = entry["type"].integerValue() == 1;
        (medication ? yyRemindIdArray_ : clRemindIdArray_).push_back(entry["id"].stringValue());
        (medication ? yyRemindContentArray_ : clRemindContentArray_).push_back(entry["content"].stringValue());
    }
    tableView_->reloadData();
}

int RemindMsgVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(texts().size()); }

// Called for the height as well as for the cell, and builds a new cell each time. Text, font and
// wrapping must be set before the label is measured.
std::shared_ptr<UITableViewCell> RemindMsgVC::makeCell(int row) const {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Cell");
    cell->setFrame(CGRectMake(0, 0, tableView_->frame().width(), 60));
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto label = std::make_shared<UILabel>();
    label->setTag(1);
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    label->setBackgroundColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(14));
    label->setText(texts()[row]);
    // On a 320-point table the text wraps at 316; the huge height lets it take as many lines as it
    // needs.
    const CGFloat width = cell->frame().width();
    // The rectangle (0, 5, width, height) inset by 2, the label then shrunk to its text.
    const CGSize fits = label->sizeThatFits({width - 4, 1e9});
    label->setFrame(CGRectMake(2, 7, std::min(fits.width, width - 4), fits.height));
    cell->contentView()->addSubview(label);
    // A text 34 high gives the minimum cell of 50, one 68 high gives 72. The two cases meet at 46,
    // where 46 + 4 is also 50.
    const CGFloat fitted = label->frame().height();
    cell->setFrame(CGRectMake(0, 5, width, fitted <= 46 ? 50 : fitted + 4));
    return cell;
}

std::shared_ptr<UITableViewCell> RemindMsgVC::cellForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    return makeCell(indexPath.row);
}

// Adds 10 points to the cell's own height, so the two examples in makeCell become rows of 60 and
// 82.
std::optional<CGFloat> RemindMsgVC::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    return makeCell(indexPath.row)->frame().height() + 10;
}

void RemindMsgVC::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const std::string& text = texts()[indexPath.row];
    const std::string& id = ids()[indexPath.row];
    std::shared_ptr<ChatViewController> chat;
    // The presence of "voipAccount" decides the route, not its value. The member picker sends just
    // a title and a patientType, so its texts go out as mass reminders and carry the message id,
    // which the one-to-one route leaves out.
    if (dic_ && dic_->contains("voipAccount")) {
        chat = ChatViewController::initWithData({{"voipAccount", dic_->at("voipAccount")},
                                                 {"patientName", tabrouting::textOf(*dic_, "patientName")},
                                                 {"remindMsg", text},
                                                 {"headImgUrl", tabrouting::textOf(*dic_, "headImgUrl")}});
    } else {
        chat =
            ChatViewController::initReMindMsg({{"messageId", id},
                                               {"remindMsg", text},
                                               {"patientType", dic_ ? tabrouting::textOf(*dic_, "patientType") : ""}});
    }
    titlebar::pushHidingBottomBar(*this, chat);
}

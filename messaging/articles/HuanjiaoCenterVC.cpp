/*
 * Shows a bar of article classes over a table of the chosen class's articles. Loading the view
 * requests the classes; their reply builds the bar and requests the first class's articles, and
 * that second reply fills the table. Both replies come in through NetDoOverSuccess, which tells
 * them apart by req_, so req_ has to be set along with each request. Tapping a class repeats the
 * article request, and tapping a row opens the article with the member's keys merged in.
 */
#include "messaging/articles/HuanjiaoCenterVC.h"

#include "app/ui/ImageViewLoading.h"
#include "messaging/Tool.h"
#include "messaging/articles/NewsModel.h"
#include "messaging/articles/ShowHuanjiaoVC.h"
#include "messaging/articles/TableCell.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace {

constexpr const char* kThumbnailQuery = "?imageView2/1/w/50/h/50";

}  // namespace

// tempD_ is set only here; on a screen made another way it stays empty, and articles open without
// a member.
std::shared_ptr<HuanjiaoCenterVC> HuanjiaoCenterVC::initWithData(const PlistValue::Dictionary& member) {
    auto screen = std::make_shared<HuanjiaoCenterVC>();
    screen->tempD_ = member;
    return screen;
}

void HuanjiaoCenterVC::viewDidLoad() {
    setHidesTabBar(true);
    // The class bar lies at the top of the view, below the navigation bar.
    setEdgesForExtendedLayout(UIRectEdge::None);
    view()->setBackgroundColor(UIColor::whiteColor());
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
    // The title alone beside the back button, without the white line.
    titleUserName_ = titlebar::install(*this, kTitle, 15, {}, false);
    // On a screen 320 wide, the title of width 130 starts at (320 - 130) / 2 = 95.
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    // The title stands in the middle of the screen.
    titleUserName_->setFrame(CGRectMake((width - 130) / 2, 10, 130, 20));
    req_ = kClassRequest;
    // The client adds its common keys after these, as it does for every request.
    YMNetLib::getInstance()->connectWithAction(kClassRequest, "GET", "versionType=personal&platform=ios&versionCode=1.0",
                                               {}, selfAs<HuanjiaoCenterVC>());
    // The table starts at 42, the height of the class bar that the first reply puts above it.
    tableView_ = std::make_shared<UITableView>(CGRectMake(0, 42, width, UIScreen::mainScreen().bounds().height()));
    tableView_->setPagingEnabled(true);
    // An empty footer keeps the table from drawing separator lines for rows that do not exist.
    tableView_->setTableFooterView(std::make_shared<UIView>());
    tableView_->setDataSource(selfAs<HuanjiaoCenterVC>());
    tableView_->setTableDelegate(selfAs<HuanjiaoCenterVC>());
    view()->addSubview(tableView_);
}

// The class name is passed unencoded because the client percent-encodes the value itself; encoding
// it here would do so twice.
void HuanjiaoCenterVC::getHuanjiaoinfo(const std::string& firstClass) {
    req_ = kArticleRequest;
    YMNetLib::getInstance()->connectWithAction(kArticleRequest, "GET", "firstClass=" + firstClass, {},
                                               selfAs<HuanjiaoCenterVC>());
}

void HuanjiaoCenterVC::NetDoOverSuccess(const JsonValue& reply) {
    // A reply without success leaves the bar and the articles shown so far in place.
    if (YMNetDataUtil::getSuccessState(reply) != 1) return;
    if (req_ == kClassRequest) {
        firstClassArray_.clear();
        for (const JsonValue& name : reply["firstClassList"].arrayElements())
            firstClassArray_.push_back(name.stringValue());
        // The bar is built anew for each class reply, so the earlier one is taken out first;
        // otherwise the two would lie on top of each other.
        if (slideBar_) slideBar_->removeFromSuperview();
        const CGFloat width = UIScreen::mainScreen().bounds().width();
        // The screen owns the bar and the bar is given the callback; a strong reference in it
        // could keep the two alive through each other.
        std::weak_ptr<HuanjiaoCenterVC> weak = selfAs<HuanjiaoCenterVC>();
        slideBar_ = SlideBar::make(CGRectMake(0, 0, width, 42), firstClassArray_, UIColor::blackColor(),
                                   Tool::colorWithHexString("#2ac4fb"), [weak](int index) {
                                       if (auto self = weak.lock()) self->selectClass(index);
                                   });
        slideBar_->setBackgroundColor(UIColor::whiteColor());
        // Runs from 41 to 41.5, inside the lower edge of the bar's height of 42.
        auto line = std::make_shared<UIView>(CGRectMake(0, 41, width, 0.5));
        line->setBackgroundColor(Tool::colorWithHexString("#9b9b9b"));
        slideBar_->addSubview(line);
        view()->addSubview(slideBar_);
        // With no classes there is no first element to read, so no article request goes out and
        // the table stays as it is.
        if (!firstClassArray_.empty()) getHuanjiaoinfo(firstClassArray_[0]);
    } else if (req_ == kArticleRequest) {
        pushMessageList_ = reply["pushMessageList"].arrayElements();
        tableView_->reloadData();
    }
}

// The index must be a valid position in firstClassArray_. The scroll is skipped when the table has
// too few rows, as for index 5 with 3 articles loaded; the request goes out either way.
void HuanjiaoCenterVC::selectClass(int index) {
    if (index < tableView_->numberOfRowsInSection(0)) {
        tableView_->scrollToRowAtIndexPath({0, index}, UITableViewScrollPosition::Top, false);
    }
    getHuanjiaoinfo(firstClassArray_[index]);
}

int HuanjiaoCenterVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(pushMessageList_.size()); }

std::shared_ptr<UITableViewCell> HuanjiaoCenterVC::cellForRowAtIndexPath(UITableView& tableView,
                                                                         NSIndexPath indexPath) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type; either way a new one is made.
    auto cell = std::dynamic_pointer_cast<TableCell>(
        tableView.dequeueReusableCellWithIdentifier(TableCell::kReuseIdentifier));
    if (!cell) cell = TableCell::make();
    cell->setBackgroundColor(UIColor::whiteColor());
    const JsonValue& article = pushMessageList_[indexPath.row];
    // Both branches set a picture, since a reused cell still carries the one of its former row.
    // The same image serves for an article without a picture and as the placeholder while one
    // loads.
    if (article["imgUrl"].kind() == JsonValue::Kind::Null) {
        cell->imgView->setImage(UIImage::imageNamed("bt_zp"));
    } else {
        setImageWithURL(cell->imgView, article["imgUrl"].stringValue() + kThumbnailQuery, UIImage::imageNamed("bt_zp"));
    }
    cell->textName->setText(article["title"].stringValue());
    cell->readCount->setText(article["readerNum"].stringValue());
    return cell;
}

void HuanjiaoCenterVC::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The merge works on a fresh dictionary, so the member's keys do not get into
    // pushMessageList_. A "voipAccount" among them is what later makes ShowHuanjiaoVC send into
    // that member's conversation.
    PlistValue::Dictionary article = NewsModel::dictionaryOf(pushMessageList_[indexPath.row]);
    // The member's keys go over the article's.
    if (tempD_) {
        for (const auto& [key, value] : *tempD_) article[key] = value;
    }
    setHidesBottomBarWhenPushed(true);
    titlebar::pushHidingBottomBar(*this, ShowHuanjiaoVC::initWithData(article));
}

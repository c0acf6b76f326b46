/*
 * Shows a store's members in sections by tag, under a search bar and four shortcut buttons, and
 * opens the member tapped. Each appearance asks for the tags, whose reply rebuilds the sections;
 * opening a section asks for its members. req_ notes the request last sent and decides how
 * NetDoOverSuccess reads a reply, while selectIndex_ names the section a member list goes to.
 * titleArray_, tagArray_, friendArray_ and dataList_ are all indexed by section and must keep the
 * same length. The object also serves the search results table, so callbacks whose answer differs
 * compare the table with tableViewList_ first.
 */
#include "messaging/members/SecondViewController.h"

#include "app/core/UserInfo.h"
#include "app/ui/ImageViewLoading.h"
#include "messaging/PatientModel.h"
#include "messaging/Tool.h"
#include "messaging/home/SessionViewCell.h"
#include "messaging/home/TabRouting.h"
#include "messaging/members/TagSectionHeaders.h"
#include "messaging/members/UserTableViewCell.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr CGFloat kSearchBarH = 44;
constexpr const char* kLoadMore = "加载更多";

PlistValue arrayOf(const std::vector<std::string>& texts) {
    PlistValue::Array array;
    for (const std::string& text : texts) array.emplace_back(text);
    return array;
}

}  // namespace

// Only builds the views and sends no request itself; the sections come from the reply to the
// request made in viewWillAppear.
void SecondViewController::viewDidLoad() {
    PatientDB::viewDidLoad();
    view()->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    searchBar_ = std::make_shared<UISearchBar>();
    searchBar_->setFrame(CGRectMake(0, 0, view()->frame().width(), kSearchBarH));
    searchBar_->setBackgroundColor(UIColor::colorWithRed(0.95, 0.95, 0.95, 1));
    searchBar_->setPlaceholder("搜索");
    searchBar_->backgroundImage = UIImage::imageNamed("search_frame");
    view()->addSubview(searchBar_);
    auto self = selfAs<SecondViewController>();
    search_ = UISearchDisplayController::make(searchBar_, selfAs<UIViewController>());
    search_->setDelegate(self);
    search_->setSearchResultsDataSource(self);
    search_->setSearchResultsDelegate(self);
    intBar();
    const CGRect screen = UIScreen::mainScreen().bounds();
    // The top of 112 is the search bar's 44 plus the shortcut row's 68; a change to either height
    // has to be carried over here.
    tableViewList_ = std::make_shared<UITableView>(CGRectMake(0, 112, screen.width(), screen.height() - 225));
    tableViewList_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableViewList_->setDataSource(self);
    tableViewList_->setTableDelegate(self);
    view()->addSubview(tableViewList_);
}

void SecondViewController::intBar() {
    struct Shortcut {
        const char* title;
        const char* image;
        void (SecondViewController::*action)();
    };
    const Shortcut shortcuts[] = {{"患教中心", "ic_huanjiao", &SecondViewController::huanJiaoAction},
                                  {"测量提醒", "ic_celiang", &SecondViewController::selectCLAction},
                                  {"用药提醒", "ic_yongyao", &SecondViewController::selectYYAction},
                                  {"群发消息", "ic_qunfa", &SecondViewController::selectQFAction}};
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    const CGFloat quarter = width / 4;
    // The picture above the title: both moved by the first button's title
    // label's width as it is when the insets are set, before any layout.
    std::optional<CGFloat> titleWidth;
    std::weak_ptr<SecondViewController> weak = selfAs<SecondViewController>();
    for (int i = 0; i < 4; ++i) {
        auto button = std::make_shared<UIButton>(UIButtonType::Custom);
        button->setFrame(CGRectMake(quarter * i, kSearchBarH, quarter, 68));
        button->setBackgroundColor(UIColor::whiteColor());
        button->setImage(UIImage::imageNamed(shortcuts[i].image));
        button->setTitle(shortcuts[i].title);
        button->setTitleColor(UIColor::blackColor());
        button->setTitleColor(UIColor::grayColor(), UIControlState::Highlighted);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        if (!titleWidth) titleWidth = button->titleLabel()->frame().width();
        button->setImageEdgeInsets(i == 0 ? UIEdgeInsets{5, 14, 21, *titleWidth} : UIEdgeInsets{2, 15, 21, *titleWidth});
        // The top inset pushes the title below the picture, and the negative left inset pulls it
        // back by the space the picture takes beside it.
        button->setTitleEdgeInsets({32, -28 - *titleWidth, 0, 0});
        auto line = std::make_shared<UIView>(CGRectMake(0, 67, quarter, 1));
        line->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
        button->addSubview(line);
        // Copied out of the local table, because the button's action runs after intBar has
        // returned and the table is gone.
        auto action = shortcuts[i].action;
        button->addTarget(UIControlEvents::TouchUpInside, [weak, action] {
            if (auto screen = weak.lock()) (screen.get()->*action)();
        });
        view()->addSubview(button);
    }
    // At 44 + 67 = 111 it falls on the buttons' own bottom lines, and it is drawn over them
    // because it is added last.
    auto hairline = std::make_shared<UIView>(CGRectMake(10, kSearchBarH + 67, width - 20, 0.25));
    hairline->setBackgroundColor(Tool::colorWithHexString("#bbbebf"));
    view()->addSubview(hairline);
}

void SecondViewController::viewWillAppear(bool animated) {
    // The tags are fetched anew on every appearance, and a successful reply closes all sections,
    // so an opened section does not stay open across a return to this screen.
    getPatientList();
    PatientDB::viewWillAppear(animated);
}

std::string SecondViewController::storeQuery() const {
    // Without a stored branch the parameter is still sent, with an empty value.
    return "branchStoreId=" + UserInfo::sharedInstance().branchStoreId().value_or("");
}

void SecondViewController::getPatientList() {
    // Every request sets req_ first; otherwise its reply would be read by the branch of an earlier
    // request.
    req_ = kTagGroupsRequest;
    YMNetLib::getInstance()->connectWithAction(kTagGroupsRequest, "GET", storeQuery(), {},
                                               selfAs<SecondViewController>());
}

void SecondViewController::loadFriends(const std::string& tagType) {
    req_ = kTagMembersRequest;
    YMNetLib::getInstance()->connectWithAction(kTagMembersRequest, "GET", storeQuery() + "&patientTagType=" + tagType,
                                               {}, selfAs<SecondViewController>());
}

// Pages count from 1 here: btnOpenList asks for the first, and each tap on the "加载更多" row asks for
// the next.
void SecondViewController::loadAllFriends(int page) {
    req_ = kAllMembersRequest;
    YMNetLib::getInstance()->connectWithAction(kAllMembersRequest, "GET",
                                               storeQuery() + "&currentPage=" + std::to_string(page) + "&size=0", {},
                                               selfAs<SecondViewController>());
}

void SecondViewController::NetDoOverSuccess(const JsonValue& reply) {
    // A reply without the success state changes nothing: the sections keep their rows and no table
    // is reloaded.
    if (YMNetDataUtil::getSuccessState(reply) != 1) return;
    // Replaces the whole list of the section in selectIndex_, which was set before the request was
    // sent. The reload here is what makes the rows of a newly opened section appear.
    auto fill = [this](const std::vector<JsonValue>& members) {
        // A list for a section that no longer exists is dropped.
        if (selectIndex_ < static_cast<int>(dataList_.size())) dataList_[selectIndex_] = members;
        tableViewList_->reloadData();
    };
    if (req_ == kTagGroupsRequest) {
        std::vector<std::string> titles, tags, friends;
        dataList_.clear();
        // Flattens two levels into one run of sections: each large type becomes a heading,
        // followed by its tags. Every step adds one entry to all four lists, which keeps their
        // indexes in step. One type with two tags gives three sections, with tagArray_ "1", "0",
        // "0" and the marks "100".
        for (const JsonValue& type : reply["largeTagTypeList"].arrayElements()) {
            titles.push_back(type["content"].stringValue());
            tags.push_back("1");
            // A heading has no type to ask members for; this entry only holds its place, so that
            // friendArray_[section] is right for the tags after it.
            friends.push_back("1");
            // The new entry has no value yet, which numberOfRowsInSection counts as no rows until
            // a member list arrives.
            dataList_.emplace_back();
            for (const JsonValue& tag : type["tagList"].arrayElements()) {
                dataList_.emplace_back();
                titles.push_back(tag["content"].stringValue());
                friends.push_back(tag["type"].stringValue());
                tags.push_back("0");
            }
        }
        titleArray_ = std::move(titles);
        tagArray_ = std::move(tags);
        friendArray_ = std::move(friends);
        std::string marks;
        for (const std::string& mark : tagArray_) marks += mark;
        PatientModel::getInstance().setPatientTag(marks);
        initDataSource();
        // The old section numbers may mean other tags now. They are cleared before the reload,
        // which asks numberOfRowsInSection about each section.
        selectedArr_.clear();
        tableViewList_->reloadData();
    } else if (req_ == kTagMembersRequest) {
        patientList_ = reply["patientList"].arrayElements();
        fill(patientList_);
    } else if (req_ == kAllMembersRequest) {
        // Pages are added up and the whole list is handed on: after a first page of 20 and a
        // second of 20, fill gets 40 members.
        for (const JsonValue& member : reply["patientList"].arrayElements()) allPatientList_.push_back(member);
        fill(allPatientList_);
    } else if (req_ == kSearchRequest) {
        patientList_ = reply["patientList"].arrayElements();
        items_.clear();
        // Only the names are searched. A match is a name as well, which the results table looks up
        // in patientList_ again, so both lists are filled from the same reply.
        for (const JsonValue& member : patientList_) items_.push_back(member["userName"].stringValue());
        // Text may have been typed before the reply came, so the matches are worked out again from
        // the new names before the results table reloads.
        shouldReloadTableForSearchString(*search_, searchBar_->text());
        search_->searchResultsTableView()->reloadData();
    }
}

// Packs the three section lists into the dictionary that the shortcuts send along. It has to run
// after the lists are replaced, or dic_ would hold the previous tags.
void SecondViewController::initDataSource() {
    dic_ = PlistValue::Dictionary{
        {"friendArray", arrayOf(friendArray_)}, {"titleArray", arrayOf(titleArray_)}, {"tagArray", arrayOf(tagArray_)}};
    PatientModel::getInstance().setPatientDic(*dic_);
}

bool SecondViewController::isExpanded(int section) const {
    return std::find(selectedArr_.begin(), selectedArr_.end(), section) != selectedArr_.end();
}

// Closing a section only drops its number and reloads. Opening one sends a request each time, even
// if its members were loaded before, and does not reload here: fill does that when the reply
// arrives.
void SecondViewController::btnOpenList(int section) {
    if (isExpanded(section)) {
        std::erase(selectedArr_, section);
        tableViewList_->reloadData();
        return;
    }
    selectIndex_ = section;
    selectedArr_.push_back(section);
    if (section == kAllMembersSection) {
        // Starts again from the first page with an empty list; otherwise the members of an earlier
        // opening would be listed twice.
        allPatientList_.clear();
        reqTime_ = 1;
        loadAllFriends(reqTime_);
    } else {
        loadFriends(friendArray_[section]);
    }
}

// Until the first tag reply dic_ has no value, and the notification then goes out with empty user
// info, without even the title. Afterwards it carries the section lists and the title of the
// shortcut.
void SecondViewController::postShortcut(const char* name, const std::string& title) {
    NotificationUserInfo userInfo;
    if (dic_) {
        PatientModel::getInstance().setPatientDic(*dic_);
        userInfo = tabrouting::userInfoOf(*dic_);
        userInfo["title"] = PlistValue(title);
    }
    NSNotificationCenter::defaultCenter().postNotificationName(name, {}, userInfo);
}

void SecondViewController::huanJiaoAction() { postShortcut(tabrouting::kHuanjiao, "患教中心"); }
// This shortcut and the two below post the same notification, so a receiver can tell them apart
// only by the title.
void SecondViewController::selectCLAction() { postShortcut(tabrouting::kSelect, "测量提醒"); }
void SecondViewController::selectYYAction() { postShortcut(tabrouting::kSelect, "用药提醒"); }
void SecondViewController::selectQFAction() { postShortcut(tabrouting::kSelect, "群发消息"); }

int SecondViewController::numberOfSectionsInTableView(UITableView& tableView) {
    return &tableView == tableViewList_.get() ? static_cast<int>(titleArray_.size()) : 1;
}

int SecondViewController::numberOfRowsInSection(UITableView& tableView, int section) {
    if (&tableView != tableViewList_.get()) return static_cast<int>(searchResults_.size());
    if (!isExpanded(section)) return 0;
    // The arrow of the expanded section already on screen.
    if (auto arrow = std::dynamic_pointer_cast<UIImageView>(tableViewList_->viewWithTag(20000 + section)))
        arrow->setImage(UIImage::imageNamed("buddy_header_arrow_down@2x.png"));
    // A section counts as open from the tap on, before its members have arrived, so an entry
    // without a value is normal here.
    if (section >= static_cast<int>(dataList_.size()) || !dataList_[section]) return 0;
    // The all-members section has one row more, for "加载更多": 3 members give 4 rows, and row 3 lies
    // just past the list, which is how the cell and tap methods recognise it.
    return static_cast<int>(dataList_[section]->size()) + (section == kAllMembersSection ? 1 : 0);
}

std::optional<CGFloat> SecondViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return 50; }

std::optional<CGFloat> SecondViewController::heightForHeaderInSection(UITableView& tableView, int section) {
    if (&tableView != tableViewList_.get()) return 0;
    return tagArray_[section] == "1" ? 20 : 40;
}

std::shared_ptr<UIView> SecondViewController::viewForHeaderInSection(UITableView& tableView, int section) {
    if (&tableView != tableViewList_.get()) return nullptr;
    // A heading gets no tap action, so btnOpenList is called from here only for tag sections.
    if (tagArray_[section] == "1") return tagsections::headingView(titleArray_[section], 12);
    std::weak_ptr<SecondViewController> weak = selfAs<SecondViewController>();
    return tagsections::groupView(titleArray_[section], section, isExpanded(section),
                                  UIScreen::mainScreen().bounds().width(), [weak, section] {
                                      if (auto screen = weak.lock()) screen->btnOpenList(section);
                                  });
}

// Makes the cell for both tables. With accountForNoName a null name is replaced by the account, as
// in the sections; the search results pass false. Only JSON null counts as missing, so an empty
// name is shown empty. The picture falls back to "user_person" in the same way.
std::shared_ptr<UITableViewCell> SecondViewController::memberCell(const JsonValue& member, bool accountForNoName) {
    auto cell = UserTableViewCell::make();
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    const JsonValue name = member["patientName"];
    cell->nameLabel->setText(accountForNoName && name.kind() == JsonValue::Kind::Null ? member["voipAccount"].stringValue()
                                                                                      : name.stringValue());
    if (member["headImgUrl"].kind() == JsonValue::Kind::Null) {
        cell->headerphoto->setImage(UIImage::imageNamed("user_person"));
    } else {
        setImageWithURL(cell->headerphoto, member["headImgUrl"].stringValue(), UIImage::imageNamed("user_person"));
    }
    return cell;
}

std::shared_ptr<UITableViewCell> SecondViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                             NSIndexPath indexPath) {
    if (&tableView != tableViewList_.get()) {
        // This blank cell is returned if no member in patientList_ has the matched name.
        std::shared_ptr<UITableViewCell> cell = UserTableViewCell::make();
        for (const JsonValue& member : patientList_) {
            if (member["userName"].stringValue() == searchResults_[indexPath.row]) cell = memberCell(member, false);
        }
        return cell;
    }
    // The entry can be dereferenced because numberOfRowsInSection reports no rows for a section
    // without a value, so no cell is asked for there.
    const auto& members = *dataList_[indexPath.section];
    if (indexPath.row >= static_cast<int>(members.size())) {
        auto cell = UserTableViewCell::make();
        cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
        cell->nameLabel->setText(kLoadMore);
        return cell;
    }
    return memberCell(members[indexPath.row], true);
}

// Hands the member's details to openPatientDB, with the name of the default picture in place of a
// null address, and then posts the whole member as a dictionary to the chart's observers.
void SecondViewController::openMember(const JsonValue& member) {
    const JsonValue head = member["headImgUrl"];
    openPatientDB(member["voipAccount"].stringValue(), member["patientName"].stringValue(),
                  head.kind() == JsonValue::Kind::Null ? "user_person" : head.stringValue(),
                  member["userName"].stringValue(), member["userId"].stringValue());
    NSNotificationCenter::defaultCenter().postNotificationName(
        tabrouting::kChart, {}, tabrouting::userInfoOf(tabrouting::memberDictionary(member)));
}

void SecondViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (&tableView != tableViewList_.get()) {
        for (const JsonValue& member : patientList_) {
            if (member["userName"].stringValue() == searchResults_[indexPath.row]) openMember(member);
        }
        return;
    }
    // A copy, so the member passed to openMember stays valid even if dataList_ changes while it is
    // being opened.
    const auto members = *dataList_[indexPath.section];
    if (indexPath.row >= static_cast<int>(members.size())) {
        // Another section may have been opened since the all-members one, so the target is set
        // back before the next page is asked for. The first tap here raises reqTime_ from 1 to 2.
        selectIndex_ = kAllMembersSection;
        loadAllFriends(++reqTime_);
        return;
    }
    openMember(members[indexPath.row]);
}

void SecondViewController::searchDisplayControllerWillBeginSearch(UISearchDisplayController& controller) {
    controller.searchBar()->setShowsCancelButton(true);
    // The request is the all-members one, but req_ marks it as a search, so the reply fills items_
    // instead of a section. Later typing only filters those names and sends nothing.
    req_ = kSearchRequest;
    YMNetLib::getInstance()->connectWithAction(kAllMembersRequest, "GET", storeQuery() + "&currentPage=0&size=0", {},
                                               selfAs<SecondViewController>());
}

// Runs on each change of the search text and once more when the search reply arrives. Returning
// true has the results table reload with the new matches.
bool SecondViewController::shouldReloadTableForSearchString(UISearchDisplayController&, const std::string& text) {
    searchResults_ = tabrouting::searchMatches(items_, text);
    return true;
}

/*
 * Exercises platform controls, bar items, search, the picture picker and the web view with
 * simulated touches, then checks what they report and what the screen shows. The tests share a
 * fixture that puts one screen inside a navigation controller, and views added to that screen are
 * reached through the driver. Small recorder classes act as delegates and data sources, so the
 * order and number of callbacks can be compared with an expected list. The tests of the picker's
 * folder work on real files below the data directory and must prepare folder and settings before a
 * picker opens.
 */
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/PictureFolderList.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISearchDisplayController.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWebView.h"
#include "tests/ui/UiTestSupport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;

namespace {

class ControlsTest : public uitest::UiTest {
protected:
    // The base set-up has to run first, because show() and the window come from that class.
    void SetUp() override {
        UiTest::SetUp();
        screen = std::make_shared<UIViewController>();
        screen->setTitle("设置");
        nav = std::make_shared<UINavigationController>(screen);
        show(nav);
    }
    // The frame is in the coordinates of the screen's view, not the window. The view comes back as
    // a plain UIView, so tests keep their own typed pointer for anything specific to the control.
    std::shared_ptr<UIView> add(std::shared_ptr<UIView> view, CGRect frame) {
        view->setFrame(frame);
        screen->view()->addSubview(view);
        return view;
    }
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UINavigationController> nav;
};

// Both listeners write to one vector, so the comparison checks the order of the events as well as
// their values.
TEST_F(ControlsTest, SwitchesSegmentsAndPageDotsRespondToTaps) {
    auto toggle = std::make_shared<UISwitch>();
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"血压", "血糖"});
    auto dots = std::make_shared<UIPageControl>();
    dots->numberOfPages = 3;
    dots->currentPage = 1;
    add(toggle, CGRectMake(300, 100, 51, 31));
    add(segments, CGRectMake(15, 150, 200, 30));
    add(dots, CGRectMake(0, 600, 375, 20));
    std::vector<std::string> events;
    toggle->addTarget(UIControlEvents::ValueChanged, [&] { events.push_back(toggle->isOn() ? "on" : "off"); });
    segments->addTarget(UIControlEvents::ValueChanged,
                        [&] { events.push_back("segment " + std::to_string(segments->selectedSegmentIndex())); });
    segments->setSelectedSegmentIndex(0);  // code does not send value-changed
    // The switch starts off, so one tap reports "on". The tap on the second segment reports index
    // 1, and the earlier selection of index 0 leaves no entry.
    driver.tap(toggle);
    driver.tap("血糖");
    EXPECT_EQ(events, (std::vector<std::string>{"on", "segment 1"}));
    // The selected segment is the one printed in brackets.
    EXPECT_TRUE(driver.isShowing("血压 | [血糖]"));
    // Page indexes start at 0, so currentPage 1 of three fills the middle dot.
    EXPECT_TRUE(driver.isShowing("○●○"));

    auto spinner = std::make_shared<UIActivityIndicatorView>();
    add(spinner, CGRectMake(170, 300, 37, 37));
    // The spinner is already in the view here, but one that is not animating shows no text. While
    // it runs it is found as "...", and stopping hides the view itself.
    EXPECT_EQ(driver.findAllByText("...").size(), 0u);
    spinner->startAnimating();
    EXPECT_EQ(driver.findAllByText("...").front(), spinner);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // A spinner has the size of its style before anyone sets its frame, so
    // that one placed by its centre alone paints where a finger sees it.
    for (const auto& [style, side] : {std::pair{UIActivityIndicatorViewStyle::WhiteLarge, 37.0},
                                      std::pair{UIActivityIndicatorViewStyle::White, 20.0},
                                      std::pair{UIActivityIndicatorViewStyle::Gray, 20.0}}) {
        EXPECT_EQ(UIActivityIndicatorView(style).frame().size, (CGSize{side, side}));
    }
}

TEST_F(ControlsTest, BarItemsShowAndActAndFixedSpacesMoveThem) {
    int shared = 0;
    auto share = std::make_shared<UIButton>();
    share->setTitle("分享");
    share->setFrame(CGRectMake(0, 0, 40, 30));
    share->addTarget(UIControlEvents::TouchUpInside, [&] { ++shared; });
    // A negative fixed space takes width away from the row of items, which pushes the button
    // towards the right edge.
    screen->navigationItem().rightBarButtonItems = {UIBarButtonItem::fixedSpace(-10),
                                                    UIBarButtonItem::withCustomView(share)};
    int saved = 0;
    screen->navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withTitle("保存", UIBarButtonItemStyle::Plain, [&] { ++saved; }));
    nav->setViewControllers({screen}, false);  // shows the new items
    driver.tap("分享");
    driver.tap("保存");
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(saved, 1);
    // The usual margin leaves 8 points at the right, and the space of -10 moves the button 10
    // further: 375 - 8 + 10 = 377, so its last 2 points lie beyond the screen.
    EXPECT_EQ(share->frame().maxX(), 375 - 8 + 10);
    driver.back();  // the left item stands for the way back
    EXPECT_EQ(saved, 2);

    auto bar = std::make_shared<UIToolbar>();
    int done = 0;
    bar->setFrame(CGRectMake(0, 400, 375, 44));
    // The flexible space takes up the width left over, which puts the last item against the right
    // margin. Its edge is checked below as 375 - 8 = 367.
    bar->setItems({UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::Cancel),
                   UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::FlexibleSpace),
                   UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::Done, [&] { ++done; })});
    screen->view()->addSubview(bar);
    driver.tap("完成");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(driver.find("完成")->frameInWindow().maxX(), 375 - 8);
}

// Notes the search bar's text at the moment of each update, so a missing, repeated or late update
// shows up as a different list.
class ResultsUpdater : public UISearchResultsUpdating {
public:
    std::vector<std::string> seen;
    void updateSearchResultsForSearchController(UISearchController& search) override {
        seen.push_back(search.searchBar()->text());
    }
};

TEST_F(ControlsTest, SearchControllerUpdatesResultsAsTheUserTypes) {
    auto search = std::make_shared<UISearchController>();
    auto updater = std::make_shared<ResultsUpdater>();
    search->setSearchResultsUpdater(updater);
    search->searchBar()->setPlaceholder("搜索会员");
    add(search->searchBar(), CGRectMake(0, 64, 375, 44));
    driver.typeText("搜索会员", "张三");
    EXPECT_TRUE(search->isActive());
    // Two characters give three updates: one with empty text before the first character, then one
    // after each character. An updater must therefore cope with an empty search text.
    EXPECT_EQ(updater->seen, (std::vector<std::string>{"", "张", "张三"}));
    // Cancelling both ends the search and empties the bar.
    driver.tap("取消");
    EXPECT_FALSE(search->isActive());
    EXPECT_EQ(search->searchBar()->text(), "");
}

// Answers one result row per search text it was asked to reload for.
class SearchDisplayRecorder : public UISearchDisplayDelegate, public UITableViewDataSource {
public:
    int begun = 0;
    int ended = 0;
    std::vector<std::string> searched;
    void searchDisplayControllerWillBeginSearch(UISearchDisplayController&) override { ++begun; }
    void searchDisplayControllerDidEndSearch(UISearchDisplayController&) override { ++ended; }
    // The text is stored before the answer is given, so the reload that the answer true asks for
    // already counts the new row.
    bool shouldReloadTableForSearchString(UISearchDisplayController&, const std::string& text) override {
        searched.push_back(text);
        return true;
    }
    int numberOfRowsInSection(UITableView&, int) override { return static_cast<int>(searched.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, NSIndexPath indexPath) override {
        auto cell = std::make_shared<UITableViewCell>();
        // The row is a valid index because the row count is the size of the same vector. The
        // prefix tells a result from the text in the search bar: a search for "陈" gives the row
        // "结果陈".
        cell->textLabel()->setText("结果" + searched[indexPath.row]);
        return cell;
    }
};

TEST_F(ControlsTest, SearchDisplayShowsItsResultsTableOnlyWhileThereIsSearchText) {
    // Under an opaque bar the screen, and the search bar at its top, start below the navigation bar.
    nav->navigationBar()->translucent = false;
    // The layout is requested explicitly after the field changes, and settling lets it run before
    // the search bar is placed at the top of the screen's view.
    nav->view()->setNeedsLayout();
    driver.settle();
    auto bar = std::make_shared<UISearchBar>();
    bar->setPlaceholder("搜索");
    add(bar, CGRectMake(0, 0, 375, 44));
    auto search = UISearchDisplayController::make(bar, screen);
    auto recorder = std::make_shared<SearchDisplayRecorder>();
    search->setDelegate(recorder);
    search->setSearchResultsDataSource(recorder);

    driver.tap("搜索");
    EXPECT_TRUE(search->isActive());
    EXPECT_EQ(recorder->begun, 1);
    EXPECT_EQ(search->searchResultsTableView()->superview(), nullptr);  // no text yet
    driver.typeText("搜索", "陈");
    EXPECT_EQ(search->searchResultsTableView()->superview(), screen->view());
    // The table is a subview of the screen's view and starts at 44, which is the bottom edge of
    // the search bar at the top of that view.
    EXPECT_EQ(search->searchResultsTableView()->frame().minY(), 44);
    EXPECT_TRUE(driver.isShowing("结果陈"));
    // The single entry shows that beginning the search with an empty bar did not ask the delegate
    // for a reload.
    EXPECT_EQ(recorder->searched, (std::vector<std::string>{"陈"}));

    bar->setShowsCancelButton(true);
    // Cancelling undoes the whole search: the end is reported once, the text is emptied and the
    // table leaves the view tree together with its rows.
    driver.tap("取消");
    EXPECT_FALSE(search->isActive());
    EXPECT_EQ(recorder->ended, 1);
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(search->searchResultsTableView()->superview(), nullptr);
    EXPECT_FALSE(driver.isShowing("结果陈"));
}

TEST_F(ControlsTest, OverlaysStayAboveScreensPresentedLater) {
    auto toast = std::make_shared<UILabel>(CGRectMake(100, 600, 175, 30));
    toast->setText("已复制");
    // The toast goes into the window rather than the screen's view, so it is a sibling of what the
    // window shows for a presented screen.
    window->addSubview(toast);
    auto picker = std::make_shared<UIImagePickerController>();
    screen->presentViewController(picker, true);
    driver.settle();
    // Later subviews lie on top, so the toast has to stay last although the picker was presented
    // after it.
    EXPECT_EQ(window->subviews().back(), toast);
    const auto texts = driver.visibleTexts();
    // The check must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "已复制") << "the toast above the picker";
    toast->removeFromSuperview();
    driver.tap("取消");  // without a delegate the picker closes itself
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// Keeps what the picker hands over and then closes the picker. The tests rely on that dismissal
// when they expect no presented controller afterwards.
class PickerDelegate : public UIImagePickerControllerDelegate {
public:
    std::shared_ptr<UIImage> received;
    std::string reference;
    void didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) override {
        received = info.originalImage;
        reference = info.referenceURL;
        picker.dismissViewControllerAnimated(true);
    }
};

// The library's folder starts with the bundle's sample photos; what a user
// puts there is listed in name order, pictures only, down to the screen's
// bottom edge, and a tap on one picks that file.
TEST_F(ControlsTest, ThePickerListsTheLibraryFoldersPicturesAndATapPicksOne) {
    const auto folder = platform::Paths::dataDirectory() / "Photos";
    // With the folder gone, opening the first picker has to create it and fill it with the sample
    // photos. Leftovers from an earlier run would also change the count below and make copy_file
    // fail on existing names.
    std::filesystem::remove_all(folder);
    auto first = std::make_shared<UIImagePickerController>();
    screen->presentViewController(first, true);
    driver.settle();
    EXPECT_TRUE(driver.isShowing("照片文件夹：" + folder.string()));
    EXPECT_TRUE(driver.isShowing("case-record.png"));
    EXPECT_TRUE(driver.isShowing("head-portrait.png"));
    // The first picker is closed before the screen presents the second one.
    driver.tap("取消");

    const auto sample = platform::Paths::resourceDirectory() / "sample-photos" / "case-record.png";
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        // Two digits keep name order equal to number order; without the zero, "receipt-2.png"
        // would sort after "receipt-12.png". A name has 14 characters and fits the buffer with its
        // terminator.
        std::snprintf(name, sizeof name, "receipt-%02d.png", i);
        std::filesystem::copy_file(sample, folder / name);
    }
    // This file has to be left out of both the list and the count.
    std::ofstream(folder / "notes.txt") << "not a picture";
    auto picker = std::make_shared<UIImagePickerController>();
    auto delegate = std::make_shared<PickerDelegate>();
    picker->setDelegate(delegate);
    screen->presentViewController(picker, true);
    driver.settle();
    auto list = driver.findByType<platform::PictureFolderList>();
    ASSERT_TRUE(list);
    // Two sample photos and twelve receipts make 14. In name order "case-record.png" comes first
    // and "receipt-12.png" last.
    EXPECT_EQ(list->pictures().size(), 14u);
    EXPECT_EQ(list->pictures().front().filename(), "case-record.png");
    EXPECT_EQ(list->pictures().back().filename(), "receipt-12.png");
    EXPECT_FALSE(driver.isShowing("notes.txt"));
    // The list's bounds are in its own coordinates, so they are converted to the window's before
    // being compared with the bottom edge.
    EXPECT_LE(list->convertRectToView(list->bounds(), *window).maxY(), window->bounds().height());
    // The last row has to be brought into view first, because the driver refuses a tap on
    // something below the screen's edge.
    driver.scroll(list, 0, 1000);
    driver.tap("receipt-12.png");
    ASSERT_TRUE(delegate->received);
    EXPECT_EQ(delegate->reference, (folder / "receipt-12.png").string());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// The sample photos go into Photos only when a picker first opens on a data
// directory without the folder: a Photos folder made beforehand, and the
// folder of the setting PHOTO_LIBRARY_FOLDER, hold only what was put there.
TEST_F(ControlsTest, APhotoFolderMadeBeforehandHoldsOnlyWhatWasPutThere) {
    const auto data = platform::Paths::dataDirectory();
    const auto sample = platform::Paths::resourceDirectory() / "sample-photos" / "case-record.png";
    const auto chosen = data / "chosen";
    // An empty settings object leaves the folder at Photos, while the second case names another
    // folder in the setting. Both folders exist before the picker opens.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {data / "Photos", "{}"},
        {chosen, R"({"PHOTO_LIBRARY_FOLDER": ")" + chosen.string() + R"("})"},
    };
    for (const auto& [folder, settings] : cases) {
        SCOPED_TRACE(folder.string());
        // Photos is removed in both cases. The first case makes it again on the next line, while
        // in the second it has to stay absent to the end.
        std::filesystem::remove_all(data / "Photos");
        std::filesystem::create_directories(folder);
        // Overwriting is allowed because the chosen folder is not cleared and may still hold the
        // picture from an earlier run.
        std::filesystem::copy_file(sample, folder / "mine.png", std::filesystem::copy_options::overwrite_existing);
        std::ofstream(data / "settings.json") << settings;
        // The reload comes after the settings file is written and before the picker is made, so
        // that the picker works with this case's setting.
        platform::Settings::shared().reload();
        auto picker = std::make_shared<UIImagePickerController>();
        screen->presentViewController(picker, true);
        driver.settle();
        EXPECT_TRUE(driver.isShowing("照片文件夹：" + folder.string()));
        EXPECT_EQ(driver.findByType<platform::PictureFolderList>()->pictures(),
                  std::vector<std::filesystem::path>{folder / "mine.png"});
        // Counting directory entries also catches files that the picture list would leave out.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
                  1);
        // True for the first case and false for the second: a picker that uses the chosen folder
        // must not create Photos as well.
        EXPECT_EQ(std::filesystem::exists(data / "Photos"), folder == data / "Photos");
        driver.tap("取消");
    }
    // Settings are shared by the process, so the file is removed and the settings are read again;
    // otherwise later tests would still use the chosen folder.
    std::filesystem::remove(data / "settings.json");
    platform::Settings::shared().reload();
}

// The picker's bar is dark under the status bar's light text and light under
// its dark text (the conversation asks for dark text before it opens the
// picker), and its title and "取消" stand out from the bar.
TEST_F(ControlsTest, ThePickersBarCanBeReadUnderEitherStatusBarStyle) {
    auto& application = platform::UIApplication::sharedApplication();
    // The application object is shared, so its style is remembered here and put back at the end of
    // the test.
    const auto before = application.statusBarStyle();
    for (const auto style : {platform::UIStatusBarStyle::LightContent, platform::UIStatusBarStyle::Default}) {
        SCOPED_TRACE(style == platform::UIStatusBarStyle::LightContent ? "light text" : "dark text");
        application.setStatusBarStyle(style);
        auto picker = std::make_shared<UIImagePickerController>();
        screen->presentViewController(picker, true);
        driver.settle();
        // With no match, at(0) throws instead of reading past the end, and the cast gives null if
        // the first match is not a label.
        auto title = std::dynamic_pointer_cast<UILabel>(driver.findAllByText("照片").at(0));
        ASSERT_TRUE(title);
        // The red component alone stands for brightness here, which works as long as the bar and
        // its title are close to grey.
        const double bar = title->superview()->backgroundColor()->red();
        const double ink = title->textColor()->red();
        EXPECT_EQ(bar < 0.5, style == platform::UIStatusBarStyle::LightContent);
        // A bar at 0.1 under ink at 1.0 differs by 0.9 and passes; 0.5 against 1.0 is too weak and
        // fails.
        EXPECT_GT(std::abs(bar - ink), 0.7);
        driver.tap("取消");
        // The dismissal has to finish before the next round presents another picker from the same
        // screen.
        driver.settle();
    }
    application.setStatusBarStyle(before);
}

TEST_F(ControlsTest, ImagePickerHandsOverWhatTheDriverGivesIt) {
    auto picker = std::make_shared<UIImagePickerController>();
    // The source is chosen before the picker is presented, and the camera's screen title is
    // checked after that.
    picker->sourceType = UIImagePickerControllerSourceType::Camera;
    auto delegate = std::make_shared<PickerDelegate>();
    picker->setDelegate(delegate);
    screen->presentViewController(picker, true);
    EXPECT_TRUE(driver.isShowing("相机"));
    auto photo = UIImage::imageWithColor(*UIColor::blueColor(), {8, 6});
    picker->finishPicking(photo);
    driver.settle();
    // Shared pointers compare by address, so the delegate must receive the very image that was
    // handed in, not an equal one.
    EXPECT_EQ(delegate->received, photo);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

class PageLoads : public UIWebViewDelegate {
public:
    uitest::CallLog log;
    bool shouldStartLoadWithRequest(UIWebView&, const std::string& url) override {
        log.add("should " + url);
        return url.rfind("https://", 0) == 0;
    }
    void webViewDidStartLoad(UIWebView&) override { log.add("start"); }
    void webViewDidFinishLoad(UIWebView&) override { log.add("finish"); }
    void didFailLoadWithError(UIWebView&, const std::string& error) override { log.add("fail " + error); }
};

TEST_F(ControlsTest, WebViewRecordsRequestsAndReportsWhatTheDriverSays) {
    auto web = std::make_shared<UIWebView>();
    auto pages = std::make_shared<PageLoads>();
    web->setDelegate(pages);
    add(web, CGRectMake(0, 64, 375, 603));
    web->loadRequest("https://example.test/notice/1");
    // The test itself decides how a load ends, by calling finishLoading or failLoading, so no
    // network is involved.
    web->finishLoading();
    web->loadRequest("tel:10086");
    web->loadRequest("https://example.test/notice/2");
    web->failLoading("offline");
    EXPECT_EQ(web->requests(),
              (std::vector<std::string>{"https://example.test/notice/1", "https://example.test/notice/2"}));
    // The telephone address leaves a "should" entry but no "start", and it is missing from the
    // requests above.
    EXPECT_EQ(pages->log.take(),
              (std::vector<std::string>{"should https://example.test/notice/1", "start", "finish", "should tel:10086",
                                        "should https://example.test/notice/2", "start", "fail offline"}));
    // The second page failed to load, yet it still counts as a step in the history, so going back
    // leads to the first page.
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    EXPECT_EQ(web->currentURL(), "https://example.test/notice/1");
    EXPECT_TRUE(driver.isShowing("https://example.test/notice/1"));
}

}  // namespace

#pragma once
// The patient-education centre: a bar of article classes over the articles
// of the chosen class (picture, title, read count). Choosing an article
// opens its page, with the member of the conversation the centre was opened
// from added to the article.

#include "messaging/YMNetLib.h"
#include "messaging/articles/SlideBar.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HuanjiaoCenterVC : public platform::UIViewController,
                         public platform::UITableViewDataSource,
                         public platform::UITableViewDelegate,
                         public YMNetLibDelegate {
public:
    static constexpr const char* kClassRequest = "articles/patientEdu/firstClass?";
    static constexpr const char* kArticleRequest = "articles/patientEdu?";
    static constexpr const char* kTitle = "患教中心";

    // The member of the one-to-one conversation it is opened from.
    static std::shared_ptr<HuanjiaoCenterVC> initWithData(const platform::PlistValue::Dictionary& member);

    void viewDidLoad() override;
    void getHuanjiaoinfo(const std::string& firstClass);

    const std::vector<std::string>& firstClassArray() const { return firstClassArray_; }
    const std::vector<JsonValue>& pushMessageList() const { return pushMessageList_; }
    const std::shared_ptr<SlideBar>& slideBar() const { return slideBar_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override {
        return 50;
    }
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    void NetDoOverSuccess(const JsonValue& reply) override;

private:
    void selectClass(int index);

    std::optional<platform::PlistValue::Dictionary> tempD_;
    std::shared_ptr<SlideBar> slideBar_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::string req_;
    std::vector<std::string> firstClassArray_;
    std::vector<JsonValue> pushMessageList_;
    std::shared_ptr<platform::UILabel> titleUserName_;
};

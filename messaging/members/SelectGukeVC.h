#pragma once
// The member picker of reminders, mass messages and articles: the store's
// tag groups under their large tag types (read back from the selection
// store, as the members tab left them). A group opens to show its members;
// its check box chooses the whole group (the server counts it), member
// boxes tick single members. The confirm button shows the count and hands
// the choice on: the group as the tag type, ticked members as their ids in
// the selection store.

#include "messaging/CDBaseVC.h"
#include "messaging/YMNetLib.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GukeCell : public platform::UITableViewCell {
public:
    static std::shared_ptr<GukeCell> make();
    GukeCell();

    std::shared_ptr<platform::UIImageView> headerphoto;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UIButton> checkPatientbox;

private:
    void build();
};

class SelectGukeVC : public CDBaseVC,
                     public platform::UITableViewDataSource,
                     public platform::UITableViewDelegate,
                     public YMNetLibDelegate {
public:
    static constexpr const char* kMembersRequest = "friends/patients/tags?";
    static constexpr const char* kCountRequest = "friends/patients/tags/count?";

    // {"title": "测量提醒", "用药提醒" or "群发消息", and the section arrays}.
    static std::shared_ptr<SelectGukeVC> initWithData(const platform::PlistValue::Dictionary& dictionary,
                                                      std::vector<platform::PlistValue> messageList);
    // An article to send to the members picked.
    static std::shared_ptr<SelectGukeVC> initWithHJData(const platform::PlistValue::Dictionary& article);

    void viewDidLoad() override;
    void btnOpenList(int section);
    void checkboxClick(const std::shared_ptr<platform::UIButton>& box, int section);
    void checkPatientboxClick(const std::shared_ptr<platform::UIButton>& box, int row);
    void sureAction();

    const std::string& pickerTitle() const { return title_; }
    const std::string& patientType() const { return patientType_; }
    std::int32_t selectPatientNum() const { return selectPatientNum_; }
    const std::vector<std::string>& userIds() const { return userIds_; }
    const std::shared_ptr<platform::UIButton>& sureButton() const { return sureButton_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override {
        return 50;
    }
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UIView> viewForHeaderInSection(platform::UITableView& tableView, int section) override;
    void NetDoOverSuccess(const JsonValue& reply) override;

private:
    void loadFriends(const std::string& tagType);
    void getPatientCount(const std::string& tagType);
    void showSureTitle(double width);
    void showNotice();
    bool isOpen(int section) const;
    std::string storeQuery() const;

    platform::PlistValue::Dictionary dic_;
    std::vector<platform::PlistValue> msgList_;
    std::string title_;
    std::vector<std::string> titleArray_, tagArray_, friendArray_;
    std::vector<int> selectedArr_;
    std::vector<JsonValue> patientList_;
    std::shared_ptr<platform::UIButton> selectBtn_;
    std::string patientType_;
    std::int64_t selectSection_ = 0;
    std::int32_t selectPatientNum_ = 0;
    std::vector<std::string> userIds_;
    std::shared_ptr<platform::UIButton> sureButton_;
    std::string req_;
    std::shared_ptr<platform::UILabel> titleUserName_;
    std::shared_ptr<platform::UITableView> tableView_;
};

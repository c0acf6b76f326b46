#pragma once
// The reminder text library of one kind, measurement ("测量提醒") or
// medication (any other title), loaded for the staff member's branch store.
// Choosing a text opens the conversation screen ready to send it: to the
// member of a one-to-one conversation (the dictionary names its
// "voipAccount"), else as a mass reminder to the picked tag or members.

#include "messaging/YMNetLib.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RemindMsgVC : public platform::UIViewController,
                    public platform::UITableViewDataSource,
                    public platform::UITableViewDelegate,
                    public YMNetLibDelegate {
public:
    static constexpr const char* kLibraryRequest = "messages/libs/group?";
    static constexpr const char* kMeasurementTitle = "测量提醒";

    // {"title", and "patientType" (mass) or the conversation's member}.
    static std::shared_ptr<RemindMsgVC> initWithData(const platform::PlistValue::Dictionary& dictionary);
    static std::shared_ptr<RemindMsgVC> initWithTitle(const std::string& title);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    const std::string& titleName() const { return titleName_; }
    // The texts of the screen's kind, in reply order.
    const std::vector<std::string>& texts() const;
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    void NetDoOverSuccess(const JsonValue& reply) override;

private:
    bool isMeasurement() const { return titleName_ == kMeasurementTitle; }
    const std::vector<std::string>& ids() const;
    // The row's cell: its label fitted to the text, the cell at least 50 high.
    std::shared_ptr<platform::UITableViewCell> makeCell(int row) const;

    std::optional<platform::PlistValue::Dictionary> dic_;
    std::string titleName_;
    std::shared_ptr<platform::UILabel> titleUserName_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::string req_;
    std::vector<std::string> clRemindContentArray_, clRemindIdArray_, yyRemindContentArray_, yyRemindIdArray_;
};

#pragma once
// The editor screens the health profile opens: the base text fields (姓名,
// 紧急联系人电话, 会员卡), the twelve categories, the laboratory histories,
// and "我的用药信息" (the medication list, through the navigation registry).
// What an editor hands back changes the loaded profile and the row's text;
// history values are stored by the history screen, never by the profile's
// save. It holds no state beyond the parts it works with. Main thread.

#include "app/health/screens/HealthClassDetailVC.h"
#include "app/health/screens/NodeData.h"

#include <cstdint>
#include <memory>
#include <string>

class HealthProfileForm;
class HealthProfileVC;

class HealthProfileEditorScreens {
public:
    // The screen pushes the editors and is their delegate.
    void build(std::weak_ptr<HealthProfileVC> screen, std::weak_ptr<HealthProfileForm> form);

    // Whether the tag is a row that opens an editor screen; it opens it.
    bool open(const NodeData& node, const std::string& tag);
    void toHealthBaseInfoEditVC(const NodeData& node);
    void toHealthClassDetailVC(const NodeData& node);
    void toHealthHistoryVC(const NodeData& node);
    void toMemberDrugListVC();

    void baseInfoEdited(const std::string& value, const std::string& tagStr);
    void classDetailChanged(const std::shared_ptr<health::HealthDetail>& healthDetail, const std::string& tagStr);
    void historyChanged(std::int64_t type, double value);

private:
    std::weak_ptr<HealthProfileVC> screen_;
    std::weak_ptr<HealthProfileForm> form_;
};

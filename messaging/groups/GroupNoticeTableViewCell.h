#pragma once
// A row of the group notices (65 points high): portrait, the notice's text and
// its answer state ("点击查看" while waiting, "已处理" once answered).

#include "clientlib/RVGroup.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class GroupNoticeTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "GroupNoticeTableViewCell";
    static constexpr platform::CGFloat kHeight = 65;

    static std::shared_ptr<GroupNoticeTableViewCell> make();
    GroupNoticeTableViewCell();

    // 0 no state, 2 answered, any other value waiting.
    void setCellConfirm(std::int64_t confirm);
    std::int64_t cellConfirm() const { return cellConfirm_; }

    std::shared_ptr<RVGroupNoticeMessage> cellContentId;
    std::shared_ptr<platform::UIImageView> portraitImg;
    std::shared_ptr<platform::UILabel> contentLabel;
    std::shared_ptr<platform::UILabel> confirmLabel;

private:
    void build();
    std::int64_t cellConfirm_ = 0;
};

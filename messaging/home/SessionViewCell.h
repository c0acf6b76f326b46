#pragma once
// A row of the conversation lists: round portrait, name, time, summary, the
// unread dot (no text) and the do-not-disturb mark.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIGestureRecognizer;
class UITableView;
}  // namespace platform

// An image view with the frame (the tab's cells and rows place theirs so).
inline std::shared_ptr<platform::UIImageView> imageViewWithFrame(platform::CGRect frame) {
    auto view = std::make_shared<platform::UIImageView>();
    view->setFrame(frame);
    return view;
}

class SessionViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "sessionCellidentifier";

    static std::shared_ptr<SessionViewCell> make();
    // A conversation list's row: a reused one, or a new one whose long press
    // calls onLongPress (the lists delete conversations so).
    static std::shared_ptr<SessionViewCell> dequeueWithLongPress(
        platform::UITableView& tableView, std::function<void(platform::UIGestureRecognizer&)> onLongPress);
    SessionViewCell();

    std::shared_ptr<platform::UIImageView> portraitImg;
    std::shared_ptr<platform::UILabel> dateLabel;
    std::shared_ptr<platform::UILabel> unReadLabel;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> contentLabel;
    std::shared_ptr<platform::UIImageView> noPushImg;

private:
    void build();
};

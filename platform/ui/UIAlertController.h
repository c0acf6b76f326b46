#pragma once
// Alerts and action sheets as a presented controller. A tap on an action
// closes the controller, then runs the action's handler.

#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace platform {

enum class UIAlertControllerStyle { ActionSheet, Alert };
enum class UIAlertActionStyle { Default, Cancel, Destructive };

class UIAlertAction {
public:
    using Handler = std::function<void(UIAlertAction&)>;
    static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style,
                                                          Handler handler = {});

    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void runHandler() {
        if (handler_) handler_(*this);
    }

private:
    std::string title_;
    UIAlertActionStyle style_ = UIAlertActionStyle::Default;
    Handler handler_;
    bool enabled_ = true;
};

class UIAlertController : public UIViewController {
public:
    UIAlertController(std::string title, std::string message, UIAlertControllerStyle style);
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                       UIAlertControllerStyle style);

    const std::string& message() const { return message_; }
    UIAlertControllerStyle preferredStyle() const { return style_; }
    void addAction(const std::shared_ptr<UIAlertAction>& action) { actions_.push_back(action); }
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    void addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& configure);
    // The colour of the actions' titles (the view's tint on the phone); the
    // system's when none is set. A destructive action stays red.
    std::shared_ptr<UIColor> tintColor;
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }
    // Actions in the order they are shown (an action sheet shows its cancel action last).
    std::vector<std::shared_ptr<UIAlertAction>> shownActions() const;
    // A user's tap on an action.
    void tapAction(const std::shared_ptr<UIAlertAction>& action);

    void loadView() override;

private:
    std::string message_;
    UIAlertControllerStyle style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::vector<std::shared_ptr<UITextField>> textFields_;
};

}  // namespace platform

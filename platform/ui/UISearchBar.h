/*
 * Declares a search bar that passes its field's events to a weakly held delegate, and a controller
 * that owns such a bar and tells a weakly held updater. Typing goes from the field to the bar's
 * delegate and, when the bar belongs to a controller, to the updater too. The updater also hears
 * of each change made by setActive, whether it came from focus, the cancel button or code.
 */
#pragma once
// A search field with an optional cancel button, and the search controller
// that tells its results updater whenever the search text changes.

#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UISearchBar;
class UISearchController;

// Every callback has an empty body, so a delegate overrides just those it needs.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual void searchBarTextDidChange(UISearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(UISearchBar&) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
};

class UISearchBar : public UIView, public UITextFieldDelegate {
public:
    UISearchBar() : UIView(CGRectMake(0, 0, 320, 44)) {}

    // Reading does not make the field; without one the text is empty.
    std::string text() const;
    void setText(std::string text);
    std::string placeholder() const;
    void setPlaceholder(std::string placeholder);
    bool showsCancelButton() const { return showsCancelButton_; }
    // Makes the field and the button if they do not exist yet, then resizes the field to fit
    // beside the button or fill the bar.
    void setShowsCancelButton(bool shows, bool animated = false);
    std::shared_ptr<UIColor> barTintColor;
    // Drawn over the whole bar, behind the field, in place of the bar's colour.
    std::shared_ptr<UIImage> backgroundImage;
    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& delegate) { delegate_ = delegate; }
    // The field inside the bar (made on first use); typing goes there.
    std::shared_ptr<UITextField> searchField();
    // Made on first use, like the field, and hidden while showsCancelButton() is false.
    std::shared_ptr<UIButton> cancelButton();
    // The search key.
    void pressSearch();

    // Field delegate.
    bool textFieldShouldReturn(UITextField&) override;
    void textFieldDidBeginEditing(UITextField&) override;
    void textFieldDidEndEditing(UITextField&) override;

    std::string typeName() const override { return "UISearchBar"; }

private:
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancel_;
    bool showsCancelButton_ = false;
    // Weak, so an owner of the bar can be its delegate without forming a cycle.
    std::weak_ptr<UISearchBarDelegate> delegate_;
};

class UISearchResultsUpdating {
public:
    virtual ~UISearchResultsUpdating() = default;
    // Called for activation and deactivation as well as typing, so an implementation should read
    // the text and state from the controller it is given.
    virtual void updateSearchResultsForSearchController(UISearchController&) = 0;
};

class UISearchController : public UIViewController {
public:
    explicit UISearchController(std::shared_ptr<UIViewController> searchResultsController = nullptr);

    // Made and wired on the first call, so the controller must be held by a shared_ptr by then;
    // calling it in a constructor would throw.
    std::shared_ptr<UISearchBar> searchBar();
    std::shared_ptr<UIViewController> searchResultsController() const { return resultsController_; }
    std::shared_ptr<UISearchResultsUpdating> searchResultsUpdater() const { return updater_.lock(); }
    void setSearchResultsUpdater(const std::shared_ptr<UISearchResultsUpdating>& updater) { updater_ = updater; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    bool dimsBackgroundDuringPresentation = true;
    bool hidesNavigationBarDuringPresentation = true;

private:
    std::shared_ptr<UIViewController> resultsController_;
    std::shared_ptr<UISearchBar> searchBar_;
    std::weak_ptr<UISearchResultsUpdating> updater_;
    bool active_ = false;
};

}  // namespace platform

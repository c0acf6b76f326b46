/*
 * Builds the search bar's field and cancel button on first use and turns their events into
 * delegate calls. The search controller adds its own targets to the same two controls, so focus,
 * typing and cancelling also reach the results updater. Bar and controller must already be owned
 * by a shared_ptr when these parts are made, since the callbacks take weak references from it.
 */
#include "platform/ui/UISearchBar.h"

namespace platform {

std::shared_ptr<UITextField> UISearchBar::searchField() {
    if (!field_) {
        field_ = std::make_shared<UITextField>(CGRectMake(8, 7, frame().width() - 16, 30));
        field_->setReturnKeyType(UIReturnKeyType::Search);
        // The bar is its own field's delegate, which is how the return key and the start and end
        // of editing come back to it.
        field_->setDelegate(std::dynamic_pointer_cast<UITextFieldDelegate>(shared_from_this()));
        // The bar owns the field and the field owns this callback, so a strong reference would
        // form a cycle and keep all of them alive.
        std::weak_ptr<UISearchBar> weak = std::static_pointer_cast<UISearchBar>(shared_from_this());
        field_->addTarget(UIControlEvents::EditingChanged, [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) d->searchBarTextDidChange(*self, self->text());
        });
        addSubview(field_);
    }
    return field_;
}

std::string UISearchBar::text() const { return field_ ? field_->text() : ""; }

void UISearchBar::setText(std::string text) { searchField()->setText(std::move(text)); }

std::string UISearchBar::placeholder() const { return field_ ? field_->placeholder() : ""; }

void UISearchBar::setPlaceholder(std::string placeholder) { searchField()->setPlaceholder(std::move(placeholder)); }

std::shared_ptr<UIButton> UISearchBar::cancelButton() {
    if (!cancel_) {
        cancel_ = std::make_shared<UIButton>(UIButtonType::System);
        cancel_->setTitle("取消");
        cancel_->setFrame(CGRectMake(frame().width() - 60, 7, 52, 30));
        std::weak_ptr<UISearchBar> weak = std::static_pointer_cast<UISearchBar>(shared_from_this());
        cancel_->addTarget(UIControlEvents::TouchUpInside, [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) d->searchBarCancelButtonClicked(*self);
        });
        // Starts in step with the flag, so a button made only to add a target, as the search
        // controller does, stays hidden.
        cancel_->setHidden(!showsCancelButton_);
        addSubview(cancel_);
    }
    return cancel_;
}

void UISearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancelButton_ = shows;
    cancelButton()->setHidden(!shows);
    // Leaves room for the button: at a width of 320 the field spans 8 to 252 and the button starts
    // at 260. Without the button the field reaches 312.
    searchField()->setFrame(CGRectMake(8, 7, frame().width() - (shows ? 76 : 16), 30));
}

void UISearchBar::pressSearch() {
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

bool UISearchBar::textFieldShouldReturn(UITextField&) {
    pressSearch();
    return true;
}

void UISearchBar::textFieldDidBeginEditing(UITextField&) {
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
}

void UISearchBar::textFieldDidEndEditing(UITextField&) {
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

UISearchController::UISearchController(std::shared_ptr<UIViewController> searchResultsController)
    : resultsController_(std::move(searchResultsController)) {}

std::shared_ptr<UISearchBar> UISearchController::searchBar() {
    if (!searchBar_) {
        searchBar_ = std::make_shared<UISearchBar>();
        auto field = searchBar_->searchField();
        // The controller owns the bar and, through it, these callbacks, so they must not own the
        // controller.
        std::weak_ptr<UISearchController> weak = selfAs<UISearchController>();
        auto update = [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto updater = self->searchResultsUpdater()) updater->updateSearchResultsForSearchController(*self);
        };
        field->addTarget(UIControlEvents::EditingDidBegin, [weak] {
            if (auto self = weak.lock()) self->setActive(true);
        });
        field->addTarget(UIControlEvents::EditingChanged, update);
        searchBar_->cancelButton()->addTarget(UIControlEvents::TouchUpInside, [weak] {
            auto self = weak.lock();
            if (!self) return;
            // The text is replaced before setActive(false), so the updater called from there no
            // longer finds what was typed.
            self->searchBar_->setText("");
            self->searchBar_->searchField()->resignFirstResponder();
            self->setActive(false);
        });
    }
    return searchBar_;
}

void UISearchController::setActive(bool active) {
    // Stops a repeated value here, so focusing the field again while active does not tell the
    // updater once more.
    if (active_ == active) return;
    // Stored before the updater is told, so isActive() gives it the new state.
    active_ = active;
    searchBar()->setShowsCancelButton(active);
    if (auto updater = searchResultsUpdater()) updater->updateSearchResultsForSearchController(*this);
}

}  // namespace platform

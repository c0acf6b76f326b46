/*
 * Ends text editing when a tap lands elsewhere. tapLanded checks the settings, then who is
 * editing, then where the tap fell, and resigns the first responder only when no check objects.
 */
#include "platform/ui/IQKeyboardManager.h"

#include "platform/ui/UIControl.h"
#include "platform/ui/UITextView.h"

namespace platform {

namespace {

// A control acts on the tap itself; an editable text view takes the editing.
bool takesTheTapItself(const UIView& view) {
    // The superviews count too, since the tapped view may be a label inside a button.
    for (const UIView* current = &view; current; current = current->superview().get()) {
        if (dynamic_cast<const UIControl*>(current)) return true;
        if (auto text = dynamic_cast<const UITextView*>(current); text && text->isEditable()) return true;
    }
    return false;
}

}  // namespace

IQKeyboardManager& IQKeyboardManager::sharedManager() {
    static IQKeyboardManager manager;
    return manager;
}

bool IQKeyboardManager::tapLanded(const UIView& view) {
    if (!enable || !shouldResignOnTouchOutside) return false;
    auto editing = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    if (!editing || !editing->showsKeyboard()) return false;
    // A view inside the input counts as the input.
    if (&view == editing.get() || view.isDescendantOfView(*editing) || takesTheTapItself(view)) return false;
    return editing->resignFirstResponder();
}

}  // namespace platform

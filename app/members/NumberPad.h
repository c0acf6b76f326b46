#pragma once
// The application's own number pad for a member's phone number: ten digit
// keys, a members key and a clear key, writing straight into its owner's
// label. The pad follows one touch from touch-down to lift-off and acts on
// the key under the finger at lift-off, so a finger that slides from one
// digit to another types only the second, and one lifted over a gap types
// nothing. The keys have no actions of their own: they draw their pressed
// look and pass their touches on to the pad. Each touch-down and each
// deletion of a held clear key plays the keyboard's input click.
//
// Typing groups the digits 3-4-4 ("987 6543 2109", then a group of four
// after every further fourth digit; no upper limit). Deleting removes the
// last character, or the last space with the character before it. Holding
// the clear key deletes once when the long press is recognised and again
// every 0.1 s until the text is empty, the finger leaves the key or lifts.

#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGestureRecognizer.h"

#include <memory>
#include <optional>
#include <vector>

class NumberPadDelegate {
public:
    virtual ~NumberPadDelegate() = default;
    virtual void buttonMembersDidClick() = 0;
};

// The pad's look; a subclass restyles the whole pad.
class NumberPadStyle {
public:
    virtual ~NumberPadStyle() = default;
    virtual platform::CGRect numberPadFrame() const;
    virtual double separator() const { return 0.5; }
    virtual std::shared_ptr<platform::UIColor> numberPadBackgroundColor() const;
    virtual std::shared_ptr<platform::UIFont> numberButtonFont() const;
    virtual std::shared_ptr<platform::UIColor> numberButtonTextColor() const;
    virtual std::shared_ptr<platform::UIColor> numberButtonBackgroundColor() const;
    virtual std::shared_ptr<platform::UIColor> numberButtonHighlightedColor() const;
};

// A key: its own touch handling (the pressed look), then the same touches go
// on to the next responder, the pad.
class NumberPadButton : public HMButton {
public:
    static std::shared_ptr<NumberPadButton> create(const std::shared_ptr<platform::UIColor>& normal,
                                                   const std::shared_ptr<platform::UIColor>& highlighted);

    void touchesBegan(const platform::UITouchSet& touches) override;
    void touchesMoved(const platform::UITouchSet& touches) override;
    void touchesEnded(const platform::UITouchSet& touches) override;
    void touchesCancelled(const platform::UITouchSet& touches) override;
    // Only the key's own cancel handling: the pad keeps following the touch.
    void np_touchesCancelled(const platform::UITouchSet& touches);

    std::string typeName() const override { return "NumberPadButton"; }
};

class NumberPad : public platform::UIView {
public:
    static std::shared_ptr<NumberPad> create(std::shared_ptr<HMLabel> label,
                                             std::shared_ptr<NumberPadStyle> style = nullptr);

    std::shared_ptr<NumberPadDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NumberPadDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<HMLabel>& label() const { return label_; }
    const std::vector<std::shared_ptr<NumberPadButton>>& numberButtons() const { return numberButtons_; }
    const std::shared_ptr<NumberPadButton>& buttonMembers() const { return buttonMembers_; }
    const std::shared_ptr<NumberPadButton>& buttonClear() const { return buttonClear_; }
    // Whether a held clear key keeps deleting.
    bool clearButtonLongPressGesture() const { return clearButtonLongPressGesture_.value_or(false); }

    void layoutSubviews() override;
    void touchesBegan(const platform::UITouchSet& touches) override;
    void touchesMoved(const platform::UITouchSet& touches) override;
    void touchesEnded(const platform::UITouchSet& touches) override;
    void touchesCancelled(const platform::UITouchSet& touches) override;

    // Appends the key's digit by the grouping rule.
    void numberButtonAction(const NumberPadButton& button);
    // Deletes by the deletion rule.
    void clearButtonClickAction();

    // The grouping and deletion rules on a text.
    static std::string typedText(const std::string& text, const std::string& digit);
    static std::string deletedText(const std::string& text);

    std::string typeName() const override { return "NumberPad"; }

private:
    NumberPad(std::shared_ptr<HMLabel> label, std::shared_ptr<NumberPadStyle> style);
    void build();
    std::shared_ptr<NumberPadButton> numberButton(int index) const;
    std::shared_ptr<NumberPadButton> plainKey(const char* imageName) const;
    platform::CGPoint lastTouchLocation() const;
    bool follows(const platform::UITouchSet& touches) const;
    void performLastTouchAction();
    void longPressGestureRecognizerAction(platform::UIGestureRecognizer& gesture);
    void clearButtonActionLongPress();

    std::weak_ptr<NumberPadDelegate> delegate_;
    std::optional<bool> clearButtonLongPressGesture_;
    std::shared_ptr<NumberPadButton> buttonMembers_;
    std::shared_ptr<NumberPadButton> buttonClear_;
    std::shared_ptr<NumberPadStyle> style_;
    std::vector<std::shared_ptr<NumberPadButton>> numberButtons_;
    std::shared_ptr<platform::UITouch> lastTouch_;
    std::shared_ptr<HMLabel> label_;
};

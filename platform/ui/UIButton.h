#pragma once
// A button: title, title colour, image and background image per state.
// Tapping it sends touch-down, then touch-up-inside, while it is enabled.

#include "platform/ui/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

#include <map>

namespace platform {

enum class UIButtonType { Custom, System };

class UIButton : public UIControl {
public:
    explicit UIButton(UIButtonType type = UIButtonType::Custom) : type_(type) {}
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return type_; }
    void setTitle(std::string title, UIControlState state = UIControlState::Normal);
    void setTitleColor(std::shared_ptr<UIColor> color, UIControlState state = UIControlState::Normal);
    // Also sets the plain title of the state to the attributed text's string.
    void setAttributedTitle(NSAttributedString title, UIControlState state = UIControlState::Normal);
    std::optional<NSAttributedString> attributedTitleForState(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state = UIControlState::Normal);
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state = UIControlState::Normal);
    // The value for the state, falling back to the normal state's.
    std::string titleForState(UIControlState state) const;
    std::shared_ptr<UIColor> titleColorForState(UIControlState state) const;
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;
    // The name of a bundle picture that was asked for the state's image (or
    // background image) and not found; empty when none is missing.
    std::string missingImageName(UIControlState state) const;
    std::string missingBackgroundImageName(UIControlState state) const;
    // For the current state.
    std::string currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }

    // Holds the title's font and alignment; its text follows the current title.
    std::shared_ptr<UILabel> titleLabel() const;
    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets) { contentEdgeInsets_ = insets; }
    UIEdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets) { titleEdgeInsets_ = insets; }
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets) { imageEdgeInsets_ = insets; }

    // The image beside the title, plus the content insets; at least the size
    // of the background picture.
    CGSize intrinsicContentSize() const override;

    std::string screenKind() const override { return "button"; }
    // A name a user can type: the title, else its accessibility label, else
    // "image NAME" of its image or background image from the bundle.
    std::string screenText() const override;
    std::string typeName() const override { return "UIButton"; }

private:
    template <typename T>
    static T forState(const std::map<UIControlState, T>& values, UIControlState state);

    UIButtonType type_;
    std::map<UIControlState, std::string> titles_;
    std::map<UIControlState, std::shared_ptr<UIColor>> titleColors_;
    std::map<UIControlState, std::optional<NSAttributedString>> attributedTitles_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_;
    std::map<UIControlState, std::shared_ptr<UIImage>> backgroundImages_;
    std::map<UIControlState, std::string> missingImages_;
    std::map<UIControlState, std::string> missingBackgroundImages_;
    mutable std::shared_ptr<UILabel> titleLabel_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets titleEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
};

}  // namespace platform

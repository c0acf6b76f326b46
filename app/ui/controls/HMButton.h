#pragma once
// The application's buttons: state looks are one-colour background images.
// An image button takes its pressed look from the image named with "Pre"
// appended; the blue text button is the application's standard action button.

#include "app/ui/controls/HMLabel.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HMButton : public platform::UIButton {
public:
    using Action = std::function<void()>;

    HMButton() = default;
    // Sized like the image "name"; pressed look "namePre"; the action on touch-up-inside.
    static std::shared_ptr<HMButton> initWithImageName(const std::string& imageName, Action action);
    static std::shared_ptr<HMButton> initWithImage(const std::shared_ptr<platform::UIImage>& image);
    static std::shared_ptr<HMButton> initWithNormalColor(const std::shared_ptr<platform::UIColor>& normal,
                                                         const std::shared_ptr<platform::UIColor>& highlighted);
    // The blue text button.
    static std::shared_ptr<HMButton> initWithTitle(const std::string& title, Action action);

    std::shared_ptr<platform::UIColor> highlightedColor() const { return highlightedColor_; }
    // The pressed look becomes this colour, the normal look the background colour.
    void setHighlightedColor(std::shared_ptr<platform::UIColor> color);
    std::shared_ptr<platform::UIColor> normalColor() const { return normalColor_; }
    void setNormalColor(std::shared_ptr<platform::UIColor> color) { normalColor_ = std::move(color); }

    void applyDefaultStyle();
    // A separator along the bottom edge, 15 points in from each side.
    void addLine();

    std::string typeName() const override { return "HMButton"; }

protected:
    // The common start of the list-row buttons: the action (unless without
    // one), the row look (pressed light grey, else white) and the title on the
    // left, as high as the row.
    void startRow(const std::string& title, double rowHeight, Action action, bool withoutAction);
    std::shared_ptr<platform::UIView> makeSeparator();

private:
    std::shared_ptr<platform::UIColor> highlightedColor_ = platform::UIColor::clearColor();
    std::shared_ptr<platform::UIColor> normalColor_ = platform::UIColor::clearColor();
};

// A 45-point row: title on the left, content text (grey placeholder until
// set) on the right, separator below.
class HMButtonWithStyle2 : public HMButton {
public:
    static std::shared_ptr<HMButtonWithStyle2> create(const std::string& title, const std::string& placeholder,
                                                      const std::optional<std::string>& content, Action action,
                                                      bool withoutAction);
    // Shows the text in near black.
    void setContent(const std::string& text);
    void removeLine() { line->setHidden(true); }
    void showLine() { line->setHidden(false); }

    std::shared_ptr<HMLabel> labelContent;
    std::shared_ptr<platform::UIView> line;
    std::string typeName() const override { return "HMButtonWithStyle2"; }
};

// A 75-point row: title on the left, a round 45-point image on the right
// (downloaded, with a placeholder until it arrives), separator below.
class HMButtonWithStyle3 : public HMButton {
public:
    static std::shared_ptr<HMButtonWithStyle3> create(const std::string& title,
                                                      const std::optional<std::string>& imageUrl,
                                                      const std::shared_ptr<platform::UIImage>& placeholderImage,
                                                      Action action, bool withoutAction);
    void removeLine() { line->setHidden(true); }
    void showLine() { line->setHidden(false); }

    std::shared_ptr<platform::UIImageView> imgView;
    std::shared_ptr<platform::UIView> line;
    std::string typeName() const override { return "HMButtonWithStyle3"; }
};

#pragma once
// A rectangle on the screen with subviews in drawing order. The view tree is
// kept, laid out and read (by the screen renderer and the screen driver) as
// the phone would show it; the renderer of platform/ui/render paints it.

#include "platform/ui/CALayer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UIGestureRecognizer;
class UIImage;
class UIViewController;
class UIWindow;

enum class UIViewContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };
// What of a view follows its superview's size: its height, its width, or
// both grow and shrink by as much as the superview's; or its left margin
// does, so that it keeps its place from the right edge.
enum class UIViewAutoresizing { None, FlexibleHeight, FlexibleWidth, FlexibleWidthAndHeight, FlexibleLeftMargin };

class UIView : public UIResponder {
public:
    UIView() = default;
    explicit UIView(CGRect frame);
    ~UIView() override;

    // Geometry. The frame is in the superview's coordinates; the bounds origin
    // is the visible part of the view's own content (a scroll view's offset).
    CGRect frame() const { return frame_; }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return CGRect{boundsOrigin_, frame_.size}; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform) { transform_ = transform; }
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }

    // Look.
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden) { hidden_ = hidden; }
    // The alpha the code set last (the end of a fade that is running).
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    // The alpha a user sees now: while an animation fades the view, it shows
    // as it is most visible in the fade (a box that fades out over 1.5 s is
    // seen until then); afterwards the alpha that was set.
    double presentationAlpha() const;
    // Shown to a user: not hidden and, as presented now, not transparent.
    bool isShownOnScreen() const { return !hidden_ && presentationAlpha() >= 0.01; }
    std::shared_ptr<UIColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }
    // The tint: the view's own, else its superview's; none when no view up
    // the hierarchy has one (a system button then takes the platform's blue).
    std::shared_ptr<UIColor> tintColor() const;
    void setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }
    CALayer& layer() { return layer_; }
    const CALayer& layer() const { return layer_; }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string identifier) { accessibilityIdentifier_ = std::move(identifier); }
    // What a screen reader says for the view (a button without a title names itself by it).
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // Hierarchy.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<UIView> viewWithTag(int tag);
    bool isDescendantOfView(const UIView& view) const;
    std::shared_ptr<UIWindow> window() const;
    std::shared_ptr<UIResponder> nextResponder() const override;
    // The controller whose root view this is, if any.
    std::shared_ptr<UIViewController> owningViewController() const { return viewController_.lock(); }
    void setOwningViewController(const std::shared_ptr<UIViewController>& controller) { viewController_ = controller; }

    // Layout.
    LayoutConstraints& constraints();
    const LayoutConstraints& constraints() const { return constraints_; }
    LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::Right); }
    LayoutAnchor topAnchor() { return anchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::Bottom); }
    LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::CenterY); }
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view when marked, then its subviews, top down.
    void layoutIfNeeded();
    // The default places the subviews that have constraints, in order.
    virtual void layoutSubviews();
    virtual CGSize intrinsicContentSize() const { return {0, 0}; }
    // The content's height when the view is laid out that wide (content that
    // wraps grows taller as it narrows).
    virtual CGFloat intrinsicHeightForWidth(CGFloat) const { return intrinsicContentSize().height; }
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    // Content whose size changed asks its superview to lay out again.
    void invalidateIntrinsicContentSize();

    // Drawing is recorded only.
    void setNeedsDisplay() { ++displayRequests_; }
    int displayRequests() const { return displayRequests_; }
    // The picture a view makes itself (a video's frame), which the screen
    // shows over its bounds; none for the views the layer draws.
    virtual std::shared_ptr<UIImage> drawnPicture() { return nullptr; }

    // Coordinates.
    CGPoint convertPointToWindow(CGPoint point) const;
    CGPoint convertPointFromWindow(CGPoint point) const;
    CGRect convertRectToView(CGRect rect, const UIView& view) const;
    CGRect frameInWindow() const;
    // The deepest visible, interactive view under the point (own coordinates).
    virtual std::shared_ptr<UIView> hitTest(CGPoint point);
    bool pointInside(CGPoint point) const;

    // Gestures.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // Animations set their end state at once, as on the phone; a change of
    // alpha made inside the block is presented from its start value until
    // the delay and the duration have passed on the main loop's clock (the
    // virtual one in tests), and the completion runs then with finished =
    // true. Frames, transforms and colours show their end state at once.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = {});

    // What the screen shows of this view: its kind ("label", "button", ...;
    // empty for plain containers) and its text.
    virtual std::string screenKind() const { return ""; }
    virtual std::string screenText() const { return ""; }
    virtual std::string typeName() const { return "UIView"; }

protected:
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

private:
    LayoutAnchor anchor(LayoutAttribute attribute);
    void attach(const std::shared_ptr<UIView>& view);
    void notifyMovedToWindow();

    CGRect frame_;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizing::None;
    CGPoint boundsOrigin_;
    CGAffineTransform transform_;
    bool hidden_ = false;
    double alpha_ = 1;
    // The alpha presented while a fade runs, and when the fade ends.
    double fadeFrom_ = 1;
    double fadeUntil_ = 0;
    std::shared_ptr<UIColor> backgroundColor_;
    std::shared_ptr<UIColor> tintColor_;
    CALayer layer_;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    std::string accessibilityIdentifier_;
    std::string accessibilityLabel_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIViewController> viewController_;
    LayoutConstraints constraints_;
    bool needsLayout_ = true;
    int displayRequests_ = 0;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestures_;
};

}  // namespace platform

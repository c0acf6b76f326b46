#pragma once
// A mouse (or any pointer) as a finger on the screens, through the same
// recognisers the screen driver uses: a press and release is a tap (held,
// a long press), a drag that goes further than a few points over something
// that scrolls that way becomes a pan of it (paging views and the calendar
// settle on their page when it ends), a drag on a picker turns the wheel
// under it row by row and a click above or below its middle turns to that
// row; the wheel of the mouse scrolls what is under it, or turns a picker.
// A drag that nothing scrolls is no tap (a control still tracks it).
// Points are in the window. Failures of the driver (a disabled button,
// nothing under the pointer) come out as ScreenDriverError, after which the
// gesture is over.

#include "platform/ui/ScreenDriver.h"

#include <memory>

namespace platform {

class UIScrollView;

class PointerGestures {
public:
    // How far the pointer moves before a press becomes a pan, in points.
    static constexpr double kPanSlop = 8;

    explicit PointerGestures(ScreenDriver& driver) : driver_(driver) {}

    void down(CGPoint point);
    void move(CGPoint point);
    void up(CGPoint point);
    // Moves the content under the point by (dx, dy) points (positive dy:
    // further down).
    void wheel(CGPoint point, double dx, double dy);
    bool isDown() const { return mode_ != Mode::None; }

private:
    enum class Mode { None, Finger, Pan, Wheel };
    void turnWheelTo(CGPoint point);
    void pickWheel();

    ScreenDriver& driver_;
    Mode mode_ = Mode::None;
    CGPoint start_;
    std::shared_ptr<UIView> startView_;
    bool moved_ = false;
    bool onControl_ = false;
    std::shared_ptr<UIScrollView> scroll_;
    bool horizontal_ = false;
    bool freeAxes_ = false;
    // The picker being turned: its wheel and the rows turned so far.
    std::shared_ptr<UIView> picker_;
    int wheel_ = -1;
    int turned_ = 0;
};

}  // namespace platform

#pragma once
// The phone's screen: 375 by 667 points unless a test or the terminal sets another size.

#include "platform/ui/Geometry.h"

namespace platform {

class UIScreen {
public:
    static UIScreen& mainScreen();
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    // The screen below the status bar.
    CGRect applicationFrame() const;
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

private:
    CGRect bounds_ = CGRectMake(0, 0, 375, 667);
    double scale_ = 2;
};

}  // namespace platform

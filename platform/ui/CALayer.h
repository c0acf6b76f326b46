#pragma once
// The look of a view's layer, recorded for tests and the renderer.

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include <memory>

namespace platform {

struct CALayer {
    CGFloat cornerRadius = 0;
    bool masksToBounds = false;
    CGFloat borderWidth = 0;
    std::shared_ptr<UIColor> borderColor;
    std::shared_ptr<UIColor> shadowColor;
    double shadowOpacity = 0;
    CGSize shadowOffset{0, -3};
    CGFloat shadowRadius = 3;
};

}  // namespace platform

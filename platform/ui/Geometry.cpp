/*
 * Builds the rotation matrix from an angle in radians, without any translation.
 */
#include "platform/ui/Geometry.h"

#include <cmath>

namespace platform {

CGAffineTransform CGAffineTransform::makeRotation(CGFloat angle) {
    return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
}

}  // namespace platform

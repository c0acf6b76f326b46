/*
 * Holds one process-wide set of screen makers; registering replaces the whole set, including
 * makers left empty.
 */
#include "app/core/FeatureScreens.h"

namespace {

FeatureScreens& registered() {
    static FeatureScreens screens;
    return screens;
}

}  // namespace

const FeatureScreens& FeatureScreens::shared() { return registered(); }

void FeatureScreens::registerScreens(FeatureScreens screens) { registered() = std::move(screens); }

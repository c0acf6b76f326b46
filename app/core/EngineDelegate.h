#pragma once
// The base of every engine delegate and of the business-logic delegates that
// pass an engine's results on: the one optional callback for a failed
// request, so that a screen can end its loading overlay or offer a retry at
// once instead of waiting for the overlay's time-out.

#include "app/core/ReplyFailure.h"

class EngineDelegate {
public:
    virtual ~EngineDelegate() = default;
    // A request made for this delegate failed; nothing else reaches the
    // delegate for it.
    virtual void requestFailed(const ReplyFailure& failure) { (void)failure; }
};

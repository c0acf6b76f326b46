#pragma once
// What an engine's delegate derives from when it must know that a request
// failed. A failed request shows its toast in the engine and otherwise ends
// there: the delegate of an engine hears of it only when its class derives
// from this one, and then after the toast. The few that do keep something
// right that would otherwise stay wrong (a page counter taken back, a guard
// against a second save let go, a way out of a screen offered); a loading
// overlay is never ended here: after a failed connection it stays until the
// screen hides it or its own time-out ends it.

#include "app/core/ReplyFailure.h"

class RequestFailureDelegate {
public:
    virtual ~RequestFailureDelegate() = default;
    // A request made for this delegate failed; nothing else reaches the
    // delegate for it. Those that pass an engine's results on without
    // needing the failure themselves keep the empty default.
    virtual void requestFailed(const ReplyFailure& failure) { (void)failure; }
};

#pragma once
// The base of every business-logic class: it marks the layer between a
// screen and its REST engine. A business-logic object sets itself as its
// engine's delegate right before each request and reports to its own
// delegate, the screen; both delegates are held weakly.

class BaseBL {
public:
    BaseBL() = default;
    virtual ~BaseBL() = default;
};

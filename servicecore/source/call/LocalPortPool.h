#pragma once
// The local RTP ports of a call layer: pairs (RTP on an even port, RTCP on
// the next) taken in steps of 2 from the first port, wrapping within the
// range. A pair is skipped while this pool has it out or either port cannot
// be bound on this host, so that two clients on one host do not take the
// same ports; when every pair is, the next one in turn is handed out all the
// same.

#include <set>

class LocalPortPool {
public:
    static constexpr int kFirstPort = 7080;
    static constexpr int kPairs = 1000;

    explicit LocalPortPool(int firstPort = kFirstPort, int pairs = kPairs);

    // The RTP port of a free pair, or of the next pair in turn when none is.
    int acquire();
    void release(int port);

private:
    int first_;
    int pairs_;
    int next_;  // index of the next pair to try
    std::set<int> inUse_;
};

// True when a UDP socket can be bound to the port on every local address.
bool udpPortFree(int port);

#pragma once
// Concealment of lost G.711 audio: the last pitch period is repeated, faded
// in over the end of what was heard, attenuated slowly as the loss goes on,
// and blended into the first audio that arrives again.

#include <cstdint>
#include <span>
#include <vector>

class G711Concealment {
public:
    // Audio that arrived, in order (it is changed in place right after a loss).
    void received(std::span<std::int16_t> samples);
    // Fills out with a continuation, for audio that was lost.
    void conceal(std::span<std::int16_t> out);

private:
    static constexpr std::size_t kHistory = 390;  // pitch search and one period to repeat
    void startLoss();
    void remember(std::span<const std::int16_t> samples);
    float gainAt(std::size_t lostSamples) const;

    std::vector<std::int16_t> history_ = std::vector<std::int16_t>(kHistory, 0);
    std::vector<float> period_;
    std::size_t position_ = 0;
    std::size_t lostSamples_ = 0;
    bool inLoss_ = false;
};

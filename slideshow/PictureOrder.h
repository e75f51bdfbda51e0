// The order in which a folder's pictures are shown: the scan's natural order,
// or shuffled in rounds (every picture once a round, a new order each round,
// never the same picture twice in a row across a round's end). Pictures may
// still join while the first round runs; pictures found bad drop out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <vector>

namespace vantorel {

class TPictureOrder {
public:
    // `draw(n)` gives a uniformly drawn number in 0 .. n - 1 (n >= 1).
    using TDraw = std::function<std::size_t(std::size_t)>;
    TPictureOrder(bool shuffle, TDraw draw);

    // The next picture among the first `count` known ones; nothing when none
    // can be shown now (all shown this round and more may come, or all bad).
    // `complete`: no picture joins any more.
    std::optional<std::size_t> Next(std::size_t count, bool complete);
    void MarkBad(std::size_t index);
    bool Bad(std::size_t index) const { return index < bad_.size() && bad_[index]; }

private:
    void Grow(std::size_t count);

    bool shuffle_;
    TDraw draw_;
    std::vector<bool> bad_, shown_;  // shown_: in this round (shuffle)
    std::size_t cursor_ = 0;         // the next in natural order
    std::optional<std::size_t> last_;
};

}  // namespace vantorel

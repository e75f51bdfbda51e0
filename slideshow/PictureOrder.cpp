// Natural order with wrap-around, or shuffled rounds drawn one pick at a time.
#include "slideshow/PictureOrder.h"

#include <algorithm>

namespace vantorel {

TPictureOrder::TPictureOrder(bool shuffle, TDraw draw) : shuffle_(shuffle), draw_(std::move(draw)) {}

void TPictureOrder::Grow(std::size_t count) {
    if (bad_.size() < count) bad_.resize(count, false);
    if (shown_.size() < count) shown_.resize(count, false);
}

void TPictureOrder::MarkBad(std::size_t index) {
    Grow(index + 1);
    bad_[index] = true;
}

std::optional<std::size_t> TPictureOrder::Next(std::size_t count, bool complete) {
    Grow(count);
    if (!shuffle_) {
        for (int wrap = 0; wrap < 2; ++wrap) {
            while (cursor_ < count) {
                const std::size_t i = cursor_++;
                if (!bad_[i]) return last_ = i;
            }
            if (!complete) return std::nullopt;
            cursor_ = 0;
        }
        return std::nullopt;
    }
    auto candidates = [&](bool skipLast) {
        std::vector<std::size_t> list;
        for (std::size_t i = 0; i < count; ++i)
            if (!bad_[i] && !shown_[i] && !(skipLast && last_ == i)) list.push_back(i);
        return list;
    };
    std::vector<std::size_t> list = candidates(false);
    if (list.empty()) {
        if (!complete) return std::nullopt;
        // A new round; its first picture is not the one just shown, unless it is the only one.
        std::fill(shown_.begin(), shown_.end(), false);
        list = candidates(true);
        if (list.empty()) list = candidates(false);
        if (list.empty()) return std::nullopt;
    }
    const std::size_t pick = list[std::min(draw_(list.size()), list.size() - 1)];
    shown_[pick] = true;
    return last_ = pick;
}

}  // namespace vantorel

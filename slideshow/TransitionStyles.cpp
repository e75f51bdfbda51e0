// Frame counts and frame rectangles of the styles in the table.
#include "slideshow/TransitionStyles.h"

#include <algorithm>

#include "slideshow/Rounding.h"

namespace vantorel {

namespace {

constexpr bool NumberedInOrder() {
    for (std::size_t i = 0; i < kTransitionStyles.size(); ++i)
        if (kTransitionStyles[i].Number != static_cast<std::int32_t>(i)) return false;
    return true;
}
constexpr bool DrawnStylesFollowTheChoices() {
    for (const TTransitionStyle& style : kTransitionStyles)
        if ((style.Family == TransitionFamily::Choice) != (style.Number < FirstDrawnStyle())) return false;
    return true;
}
static_assert(NumberedInOrder(), "each row's number is its index in the dialog's list");
static_assert(DrawnStylesFollowTheChoices(), "Random and Sequential count on one run of drawn styles");
static_assert(FirstDrawnStyle() > 0 && FirstDrawnStyle() <= LastDrawnStyle());

// One axis of a frame: the part [from, to) of a side of length `side` that
// the frame covers, given its extent along that axis, and the part of the
// holding buffer a Pull frame shows there (the opposite end).
struct TSpan {
    std::int32_t From, To, SourceFrom, SourceTo;
};

TSpan SpanFor(TAnchorEdge edge, std::int32_t extent, std::int32_t side) {
    switch (edge) {
        case TAnchorEdge::Start: return {0, extent, side - extent, side};
        case TAnchorEdge::End: return {side - extent, side, 0, extent};
        case TAnchorEdge::Whole: return {0, side, 0, side};
    }
    return {0, side, 0, side};
}

}  // namespace

std::int32_t FramesFor(std::int32_t style, std::int32_t stepCount, std::int32_t wipeFactor) {
    const auto last = static_cast<std::int32_t>(kTransitionStyles.size()) - 1;
    switch (FindTransitionStyle(std::clamp(style, 0, last))->Family) {
        case TransitionFamily::Choice:
        case TransitionFamily::Stretch: return stepCount;
        case TransitionFamily::Wipe:
        case TransitionFamily::Pull: return stepCount * wipeFactor;
    }
    return stepCount;
}

TFrameRects FrameRectsFor(const TTransitionStyle& style, std::int32_t n, float stepX, float stepY, std::int32_t W,
                          std::int32_t H) {
    // The product of an exact n and the single-precision step, not rounded again.
    const std::int32_t x = rnd(static_cast<double>(n) * static_cast<double>(stepX));
    const std::int32_t y = rnd(static_cast<double>(n) * static_cast<double>(stepY));
    const TSpan h = SpanFor(style.Anchor.Horizontal, x, W);
    const TSpan v = SpanFor(style.Anchor.Vertical, y, H);
    return {{h.From, v.From, h.To, v.To}, {h.SourceFrom, v.SourceFrom, h.SourceTo, v.SourceTo}};
}

}  // namespace vantorel

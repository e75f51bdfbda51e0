// The transition styles as data: one row per entry of the setup dialog's
// style list, giving its number, its item text, its family and its anchor.
// The engine, the dialog and the tests read this table and nothing else, so
// a new style is a new row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Types.h"

namespace vantorel {

// How a style draws. Choice rows (None, Random, Sequential) say how a style
// is chosen and are never drawn themselves.
enum class TransitionFamily { Choice, Stretch, Wipe, Pull };

// Where a frame's rectangle lies along one axis of the picture area: from the
// start edge (left or top), from the end edge (right or bottom), or across the
// whole side.
enum class TAnchorEdge { Start, End, Whole };

struct TAnchor {
    TAnchorEdge Horizontal;
    TAnchorEdge Vertical;
};

struct TTransitionStyle {
    std::int32_t Number;  // the value of TransitionSetup and the index in the dialog's list
    std::string_view Name;
    TransitionFamily Family;
    TAnchor Anchor;
};

namespace anchors {
using enum TAnchorEdge;
inline constexpr TAnchor kNone{Whole, Whole};
inline constexpr TAnchor kUpperLeft{Start, Start};
inline constexpr TAnchor kLowerLeft{Start, End};
inline constexpr TAnchor kLowerRight{End, End};
inline constexpr TAnchor kUpperRight{End, Start};
inline constexpr TAnchor kLeft{Start, Whole};
inline constexpr TAnchor kBottom{Whole, End};
inline constexpr TAnchor kRight{End, Whole};
inline constexpr TAnchor kTop{Whole, Start};
}  // namespace anchors

namespace styles_table {
using enum TransitionFamily;
using namespace anchors;
inline constexpr std::array kTransitionStyles = {
    TTransitionStyle{0, "None", Choice, kNone},
    TTransitionStyle{1, "Random", Choice, kNone},
    TTransitionStyle{2, "Sequential", Choice, kNone},
    TTransitionStyle{3, "Stretch from Upper Left", Stretch, kUpperLeft},
    TTransitionStyle{4, "Stretch from Lower Left", Stretch, kLowerLeft},
    TTransitionStyle{5, "Stretch from Lower Right", Stretch, kLowerRight},
    TTransitionStyle{6, "Stretch from Upper Right", Stretch, kUpperRight},
    TTransitionStyle{7, "Stretch from Left to Right", Stretch, kLeft},
    TTransitionStyle{8, "Stretch from Bottom to Top", Stretch, kBottom},
    TTransitionStyle{9, "Stretch from Right to Left", Stretch, kRight},
    TTransitionStyle{10, "Stretch from Top to Bottom", Stretch, kTop},
    TTransitionStyle{11, "Wipe from Upper Left", Wipe, kUpperLeft},
    TTransitionStyle{12, "Wipe from Lower Left", Wipe, kLowerLeft},
    TTransitionStyle{13, "Wipe from Lower Right", Wipe, kLowerRight},
    TTransitionStyle{14, "Wipe from Upper Right", Wipe, kUpperRight},
    TTransitionStyle{15, "Wipe from Left to Right", Wipe, kLeft},
    TTransitionStyle{16, "Wipe from Bottom to Top", Wipe, kBottom},
    TTransitionStyle{17, "Wipe from Right to Left", Wipe, kRight},
    TTransitionStyle{18, "Wipe from Top to Bottom", Wipe, kTop},
    TTransitionStyle{19, "Pull from Upper Left", Pull, kUpperLeft},
    TTransitionStyle{20, "Pull from Lower Left", Pull, kLowerLeft},
    TTransitionStyle{21, "Pull from Lower Right", Pull, kLowerRight},
    TTransitionStyle{22, "Pull from Upper Right", Pull, kUpperRight},
    TTransitionStyle{23, "Pull from Left to Right", Pull, kLeft},
    TTransitionStyle{24, "Pull from Bottom to Top", Pull, kBottom},
    TTransitionStyle{25, "Pull from Right to Left", Pull, kRight},
    TTransitionStyle{26, "Pull from Top to Bottom", Pull, kTop},
};
}  // namespace styles_table

// Every row, numbered 0, 1, 2, ... in order.
inline constexpr std::span<const TTransitionStyle> kTransitionStyles{styles_table::kTransitionStyles};

// The row of a style number, or null for a number without one (a hand-edited
// profile can hold any number).
constexpr const TTransitionStyle* FindTransitionStyle(std::int32_t number) {
    if (number < 0 || static_cast<std::size_t>(number) >= kTransitionStyles.size()) return nullptr;
    return &kTransitionStyles[static_cast<std::size_t>(number)];
}

// Whether a number names a style that draws frames.
constexpr bool IsDrawnStyle(std::int32_t number) {
    const TTransitionStyle* style = FindTransitionStyle(number);
    return style && style->Family != TransitionFamily::Choice;
}

// The drawn styles form one run of numbers after the choice rows.
constexpr std::int32_t FirstDrawnStyle() {
    for (const TTransitionStyle& style : kTransitionStyles)
        if (style.Family != TransitionFamily::Choice) return style.Number;
    return 0;
}
constexpr std::int32_t LastDrawnStyle() { return kTransitionStyles.back().Number; }

// The frame count of a style: StepCount for Stretch and the choice rows,
// StepCount times WipeFactor for Wipe and Pull. A number without a row counts
// as the nearest row does (below the table as None, above it as the last style).
std::int32_t FramesFor(std::int32_t style, std::int32_t stepCount, std::int32_t wipeFactor);

struct TFrameRects {
    TRect FrameRect;
    TRect SourceRect;  // equal in size to FrameRect, in the opposite corner or edge
};

// Frame n of a drawn style over a picture area of width x height.
TFrameRects FrameRectsFor(const TTransitionStyle& style, std::int32_t n, float stepX, float stepY,
                          std::int32_t width, std::int32_t height);

}  // namespace vantorel

// The picture set: the twelve slides in showing order with their titles and
// built-in picture names, and the splash picture.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vantorel {

struct TSlideEntry {
    std::string_view Title;     // the slide control's hint text
    std::string_view Resource;  // the built-in JPEG
};

inline constexpr std::int32_t kSlideCount = 12;

inline constexpr std::array<TSlideEntry, kSlideCount> kSlideTable{{
    {"Fractal 7", "SLIDE01"},   {"Rending", "SLIDE02"},     {"Fractal 5", "SLIDE03"},
    {"Marker 5", "SLIDE04"},    {"KPT5-7", "SLIDE05"},      {"Icarus", "SLIDE06"},
    {"Untitled 44", "SLIDE07"}, {"Whale Sine", "SLIDE08"},  {"Stairway", "SLIDE09"},
    {"Untitled 59", "SLIDE10"}, {"Impression 3", "SLIDE11"}, {"Squiggly 1", "SLIDE12"},
}};

inline constexpr std::string_view kSplashResource = "SPLASH";

}  // namespace vantorel

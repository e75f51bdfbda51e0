// The headless render: runs the real slideshow on the simulated backend at a
// given screen size and for a given virtual time, and writes PNG frames at
// chosen moments and a contact sheet of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct TRenderOptions {
    std::int32_t Width = 1024;
    std::int32_t Height = 768;
    std::int64_t DurationMs = 20000;
    std::vector<std::int64_t> MomentsMs;  // empty: eight moments spread over the run
    std::string ProfilePath;              // a CONTROL.INI to run with; empty: built-in settings
    std::string OutputFolder = "render";
    std::uint64_t Seed = 1;
    std::string PictureFolder;            // a picture folder in place of the profile's; empty: the profile's
    bool Shuffle = false;                 // the folder shuffled
};

inline constexpr const char* kRenderUsage =
    "usage: vantorel02-render [--size WxH] [--time SECONDS] [--at S1,S2,...] [--profile CONTROL.INI]\n"
    "                         [--out FOLDER] [--seed N] [--pictures FOLDER] [--shuffle]\n";

// The options of a command line (arguments after the program's name), or the
// reason they are wrong.
std::optional<TRenderOptions> ParseRenderOptions(const std::vector<std::string>& args, std::string& error);

// Runs the render; returns the files written, in order (the contact sheet last).
std::vector<std::string> RunRender(const TRenderOptions& options);

}  // namespace vantorel

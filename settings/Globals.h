// The saver's settings and run-time values, process-wide, with their built-in
// defaults, and the two operations that move them to and from CONTROL.INI.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

inline constexpr const char* kProfileFileName = "CONTROL.INI";
inline constexpr const char* kSettingsSection = "Screen Saver.Vantorel Screen Saver 02";

// The persisted settings; each name is also its key in the profile file. The
// first seven are the saver's own; the picture folder and the shuffle follow
// them, and a file that does not name those two shows the built-in pictures.
struct TSaverSettings {
    std::int32_t TimeSetup = 50;        // hold time: TimeSetup * 100 + 5000 ms
    std::int32_t SizeSetup = 8;         // picture size in tenths towards the whole screen
    std::int32_t StepSetup = 55;        // frames of a transition
    std::string BackSetup = "$00400000";  // background colour text
    bool ClckSetup = true;              // show the clock
    bool TitlSetup = true;              // show the title
    std::int32_t TransitionSetup = 1;   // 0 none, 1 random, 2 sequential, 3..26 one style, -1 none selected
    std::string PictureFolder;          // the user's picture folder; empty: the built-in pictures
    bool ShuffleSetup = false;          // the folder's pictures in a new random order each round
};

// Values that tie a test run from the setup dialog to the saver window.
struct TRunTimeValues {
    std::string ActiveBackColour;    // colour text the saver window paints with
    bool TestColourPending = false;  // the next activation takes the settings in memory
    bool TestRun = false;            // a test run: no reload, no password check
};

extern TSaverSettings SaverSettings;
extern TRunTimeValues RunTime;

// Reads the keys, each with the current value as its default, then copies
// BackSetup into ActiveBackColour. Never fails.
void LoadSettings();
// Writes the seven keys in order, then PictureFolder and ShuffleSetup where
// they differ from their defaults or the file names them already (so a file
// of a user who never chose a folder keeps exactly its seven lines); a
// refused write raises EIniFileException and leaves the keys written before it.
void SaveSettings();

}  // namespace vantorel

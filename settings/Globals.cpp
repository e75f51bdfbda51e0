// Loading and saving the settings in their fixed key order.
#include "settings/Globals.h"

#include "platform/IniFile.h"

namespace vantorel {

// Moves the settings between memory and the profile file. LoadSettings fills SaverSettings and
// hands its colour text to RunTime; SaveSettings writes SaverSettings back and leaves RunTime
// alone. The setup dialog and the saver window share both objects, so a test run can show values
// that are not saved yet.
TSaverSettings SaverSettings;
TRunTimeValues RunTime;

namespace {

// Whether the section names the key (two different defaults tell it apart).
bool KeyPresent(const TIniFile& ini, const char* key) {
    // An absent key returns "0" and then "1", so both tests are false. A stored "0" is caught by
    // the second read, a stored "1" by the first.
    return ini.ReadString(kSettingsSection, key, "0") != "0" || ini.ReadString(kSettingsSection, key, "1") != "1";
}

}  // namespace

void LoadSettings() {
    TIniFile ini(kProfileFileName);
    auto& s = SaverSettings;
    s.TimeSetup = ini.ReadInteger(kSettingsSection, "TimeSetup", s.TimeSetup);
    s.SizeSetup = ini.ReadInteger(kSettingsSection, "SizeSetup", s.SizeSetup);
    s.StepSetup = ini.ReadInteger(kSettingsSection, "StepSetup", s.StepSetup);
    s.BackSetup = ini.ReadString(kSettingsSection, "BackSetup", s.BackSetup);
    s.ClckSetup = ini.ReadBool(kSettingsSection, "ClckSetup", s.ClckSetup);
    s.TitlSetup = ini.ReadBool(kSettingsSection, "TitlSetup", s.TitlSetup);
    s.TransitionSetup = ini.ReadInteger(kSettingsSection, "TransitionSetup", s.TransitionSetup);
    s.PictureFolder = ini.ReadString(kSettingsSection, "PictureFolder", s.PictureFolder);
    s.ShuffleSetup = ini.ReadBool(kSettingsSection, "ShuffleSetup", s.ShuffleSetup);
    // The text is copied unchecked; one that names no colour shows up later, when StringToColor
    // converts it.
    RunTime.ActiveBackColour = s.BackSetup;
}

void SaveSettings() {
    TIniFile ini(kProfileFileName);
    const auto& s = SaverSettings;
    ini.WriteInteger(kSettingsSection, "TimeSetup", s.TimeSetup);
    ini.WriteInteger(kSettingsSection, "SizeSetup", s.SizeSetup);
    ini.WriteInteger(kSettingsSection, "StepSetup", s.StepSetup);
    ini.WriteString(kSettingsSection, "BackSetup", s.BackSetup);
    ini.WriteBool(kSettingsSection, "ClckSetup", s.ClckSetup);
    ini.WriteBool(kSettingsSection, "TitlSetup", s.TitlSetup);
    ini.WriteInteger(kSettingsSection, "TransitionSetup", s.TransitionSetup);
    const TSaverSettings defaults;
    // A value back at its default must still overwrite a key the file holds, or the old folder
    // would return at the next load.
    if (s.PictureFolder != defaults.PictureFolder || KeyPresent(ini, "PictureFolder"))
        ini.WriteString(kSettingsSection, "PictureFolder", s.PictureFolder);
    if (s.ShuffleSetup != defaults.ShuffleSetup || KeyPresent(ini, "ShuffleSetup"))
        ini.WriteBool(kSettingsSection, "ShuffleSetup", s.ShuffleSetup);
}

}  // namespace vantorel

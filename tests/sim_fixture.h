// A test fixture that runs the program's windows on the simulated backend:
// virtual time and a time of day that follows it, the fixed-metric font (its
// calls counted), an in-memory CONTROL.INI, recorded message boxes, a fixed
// random seed, and the process-wide state reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimFont.h"
#include "platform/sim/SimMessageBoxes.h"
#include "platform/sim/SimServices.h"
#include "platform/sim/SimTime.h"
#include "saver/Scrn.h"
#include "settings/Globals.h"
#include "slideshow/Random.h"
#include "slideshow/Slideshow.h"
#include "tests/counting_font.h"

namespace vantorel {

class SimFixture : public ::testing::Test {
protected:
    explicit SimFixture(TScreenSize screen = {1024, 768}) : sim(screen) {}

    void SetUp() override {
        Platform.Backend = &sim;
        Platform.MessageBoxes = &boxes;
        Platform.Fonts = &font;
        Platform.ProfileStore = &store;
        Platform.InstanceGuards = &guards;
        Platform.Time = &timeOfDay;  // the clock follows virtual time, never the machine's
        Application.Reset();
        SaverSettings = {};
        RunTime = {};
        Slideshow = {};
        SaverState = {};
        Scrn = nullptr;
        RandomState = {};
        RandomState.SeedSource = [] { return std::uint64_t{1}; };  // the same draws in every run
    }
    void TearDown() override {
        Application.Reset();
        Scrn = nullptr;
        Platform = TPlatform{};
        RandomState = {};
    }

    // The settings section of CONTROL.INI, given as its key lines.
    void Profile(const std::string& lines) {
        store.Files["CONTROL.INI"] = "[Screen Saver.Vantorel Screen Saver 02]\n" + lines;
    }
    // The saver window as the main form, shown (which activates it).
    TScrn& StartSaver() {
        Application.CreateForm(Scrn);
        Application.ShowMainForm();
        return *Scrn;
    }
    // A pixel of the saver window's own pixels (what it would present).
    TPixel FormPixel(std::int32_t x, std::int32_t y) { return Scrn->Pixels().Row(y)[x]; }

    sim::SimBackend sim;
    TCountingFont font;
    sim::SimMessageBoxes boxes;
    sim::SimProfileStore store;
    sim::SimInstanceGuards guards;
    sim::SimTimeServices timeOfDay;
};

}  // namespace vantorel

// The setup dialog on the simulated backend with recording widgets: loading at
// the first activation, clamping, the style list, OK, Cancel, the colour
// chooser, the test run and the failures (a colour text that does not
// convert, a refused write).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/DialogRecorder.h"
#include "platform/IniFile.h"
#include "settings/ColorText.h"
#include "setup/Ssetup.h"
#include "slideshow/TransitionStyles.h"
#include "sim_fixture.h"

namespace vantorel {
namespace {

// Drives the setup dialog through posted events and compares what the controls, SaverSettings and
// CONTROL.INI hold afterwards. A test puts its file text in the store before Open, because the
// dialog loads at its first activation. User and Press run the message loop before they return, so
// results can be checked on the next line; a bare key press needs ProcessMessages after it.
// Chooser answers are queued in the recording widgets before the button is pressed. Edits may
// reach SaverSettings early, as a chosen colour does, but the file changes with OK.
class SetupTest : public SimFixture {
protected:
    void SetUp() override {
        // The base fixture comes first: it resets Application and installs the simulated services
        // that the dialog runs on.
        SimFixture::SetUp();
        Platform.Widgets = &widgets;
        // Qualified because GoogleTest's Test class has a member of its own called Setup, which an
        // unqualified name would find inside the fixture.
        vantorel::Setup = nullptr;
    }
    void TearDown() override {
        // Application is reset before the pointer is cleared, so no later test can reach this
        // test's dialog through it. The base also replaces Platform, which drops the pointer to
        // widgets.
        SimFixture::TearDown();
        vantorel::Setup = nullptr;
    }

    // The dialog as the configure mode makes it: main form, shown (activated).
    TSetup& Open() {
        // CreateForm sets the global pointer, and showing the form activates it, which triggers
        // the load. Profile text set after this point is not picked up by that load.
        Application.CreateForm(vantorel::Setup);
        Application.ShowMainForm();
        return *vantorel::Setup;
    }
    // The meaning of value depends on the code: a position for Scroll, 0 or 1 for Toggle, and
    // nothing for Click.
    void User(const TWinControl& control, TNotifyCode code, std::int32_t value = 0) {
        Post(NotificationEvent(control, code, value));
    }
    // Queues the event and then runs the queue, so the handlers have finished on return. For the
    // Test button that includes the whole test run.
    void Post(const TEvent& e) {
        sim.PostForeign(e.Window, e.Msg, e.WParam, e.LParam);
        Application.ProcessMessages();
    }
    void Press(const TButton& button) { User(button, TNotifyCode::Click); }
    // Reads the store as it is now. The "(absent)" default tells a key that was never written from
    // one written with an empty value.
    std::string Saved(const std::string& key) {
        return TIniFile("CONTROL.INI").ReadString(kSettingsSection, key, "(absent)");
    }

    // What the controls hold.
    struct Controls {
        int time, size, steps, style;
        std::string timeText, sizeText, stepText, styleText;
        bool clock, title;
        TColor panel;
        // Compares every field at once, so a test can show that nothing in the dialog moved
        // between two snapshots.
        bool operator==(const Controls&) const = default;
    };
    Controls Read() const {
        // The list below fills Controls by position and must keep the order of its fields.
        const TSetup& s = *vantorel::Setup;
        return {s.TimeScrollBar->Position(), s.SizeScrollBar->Position(), s.TransitionScrollBar->Position(),
                s.TransitionComboBox->ItemIndex(), s.TimeEdit->Text(), s.SizeEdit->Text(),
                s.TransitionEdit->Text(), s.TransitionComboBox->Text(), s.TimeCheckBox->Checked(),
                s.TitleCheckBox->Checked(), s.BackPanel->Color()};
    }

    TRecordingWidgets widgets;
};

// The version of the project's CMakeLists.txt, as "project(... VERSION x.y.z".
std::string ProjectVersion() {
    // A file that cannot be opened yields empty text, which then fails to match and gives an empty
    // version.
    std::ifstream file(std::string(VANTOREL_SOURCE_DIR) + "/CMakeLists.txt");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::smatch match;
    // Group 1 is the run of digits and dots after VERSION, so "project(Demo VERSION 1.2.3" gives
    // "1.2.3". The match refers into text, which is why text is a named variable and the result is
    // copied out.
    return std::regex_search(text, match, std::regex(R"(project\(\w+ VERSION ([0-9.]+))")) ? match[1].str() : "";
}

TEST_F(SetupTest, TheAboutPageShowsTheProjectsVersion) {
    TSetup& setup = Open();
    const std::string version = ProjectVersion();
    // Stops here so that a missing version is reported as such and not as a wrong caption.
    ASSERT_FALSE(version.empty()) << "no project version in CMakeLists.txt";
    EXPECT_EQ(setup.Comments->Caption(), "Version " + version + ", Vantorel team");
    EXPECT_EQ(setup.ProductName->Caption(), "Vantorel");
    EXPECT_EQ(setup.Label3->Caption(), "Screen Saver 02");
}

TEST_F(SetupTest, FirstActivationWithoutAFileShowsTheDefaults) {
    TSetup& setup = Open();
    EXPECT_EQ(Read(), (Controls{50, 8, 55, 1, "50", "8", "55", "Random", true, true, 0x400000}));
    EXPECT_EQ(setup.PageControl1->ActivePage(), setup.Image);
    EXPECT_EQ(setup.ActiveControl(), setup.OKButton);
    EXPECT_EQ(setup.Caption(), "Vantorel Saver 02 Setup");
    // Centred on the simulated 1024 by 768 screen: (1024 - 328) / 2 = 348 and (768 - 252) / 2 =
    // 258.
    EXPECT_EQ(setup.BoundsRect(), (TRect{348, 258, 348 + 328, 258 + 252}));
    EXPECT_FALSE(setup.ColorLabel->Visible());
    ASSERT_EQ(setup.TransitionComboBox->Items().size(), kTransitionStyles.size());
    // An entry's place in the list must equal its style number, because the list index is what
    // TransitionSetup stores; the default 1 shows as "Random".
    for (const TTransitionStyle& style : kTransitionStyles)
        EXPECT_EQ(setup.TransitionComboBox->Items()[static_cast<std::size_t>(style.Number)], style.Name);
    EXPECT_FALSE(setup.FirstActivation);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(SetupTest, ValuesOutsideABarAreClampedShownAndSaved) {
    struct Case {
        const char* line;
        // Pointers to members let one loop read a different bar and edit box in each row.
        TScrollBar* TSetup::*bar;
        TEdit* TSetup::*edit;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {"TimeSetup=500", &TSetup::TimeScrollBar, &TSetup::TimeEdit, "TimeSetup", "200"},
        {"SizeSetup=0", &TSetup::SizeScrollBar, &TSetup::SizeEdit, "SizeSetup", "1"},
        {"StepSetup=5", &TSetup::TransitionScrollBar, &TSetup::TransitionEdit, "StepSetup", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Discards the dialog of the row before, so Open makes a new one whose first activation
        // loads this row's file.
        Application.Reset();
        SaverSettings = {};
        Profile(std::string(c.line) + "\n");
        TSetup& setup = Open();
        EXPECT_EQ(std::to_string((setup.*c.bar)->Position()), c.shown);
        EXPECT_EQ((setup.*c.edit)->Text(), c.shown);
        Press(*setup.OKButton);
        // Saving takes the bar's position, so a file value of 500 becomes 200 with OK even though
        // the user moved nothing.
        EXPECT_EQ(Saved(c.key), c.shown);
        EXPECT_TRUE(Application.Terminated());
    }
}

// Style 30 has no entry, so nothing is selected and the index is -1. OK stores that index, and the
// 30 is gone from the file.
TEST_F(SetupTest, StyleOutsideTheListShowsAnEmptyFieldAndSavesMinusOne) {
    Profile("TransitionSetup=30\n");
    TSetup& setup = Open();
    EXPECT_EQ(setup.TransitionComboBox->ItemIndex(), -1);
    EXPECT_EQ(setup.TransitionComboBox->Text(), "");
    Press(*setup.OKButton);
    EXPECT_EQ(Saved("TransitionSetup"), "-1");
}

TEST_F(SetupTest, OkSavesTheCanonicalColourTextAndTheFinalTicks) {
    Profile("BackSetup=clnavy\n");
    TSetup& setup = Open();
    // Sends 0, 1, 0, so the box ends unticked; the title box below goes 0, 1 and ends ticked. The
    // last state is what must be saved.
    for (int i = 0; i < 3; ++i) User(*setup.TimeCheckBox, TNotifyCode::Toggle, i % 2 == 0 ? 0 : 1);
    User(*setup.TitleCheckBox, TNotifyCode::Toggle, 0);
    User(*setup.TitleCheckBox, TNotifyCode::Toggle, 1);
    Press(*setup.OKButton);
    // The dialog converts the text to a colour and back, which turns "clnavy" into the table's
    // spelling.
    EXPECT_EQ(Saved("BackSetup"), "clNavy");
    EXPECT_EQ(Saved("ClckSetup"), "0");
    EXPECT_EQ(Saved("TitlSetup"), "1");
    EXPECT_EQ(Saved("TimeSetup"), "50");
}

TEST_F(SetupTest, ColourChooserStartsAtBlackThenAtTheLastConfirmedColour) {
    Profile("BackSetup=clRed\n");
    TSetup& setup = Open();
    // One answer is used for each press, in this order; nullopt stands for a cancelled chooser.
    widgets.ColorAnswers = {0xAB12CD, std::nullopt, clLime};
    Press(*setup.BackgroundButton);
    EXPECT_EQ(SaverSettings.BackSetup, "$00AB12CD");
    EXPECT_EQ(setup.ColorLabel->Caption(), "$00AB12CD");
    EXPECT_EQ(setup.BackPanel->Color(), 0xAB12CD);
    Press(*setup.BackgroundButton);  // cancelled: nothing changes
    EXPECT_EQ(SaverSettings.BackSetup, "$00AB12CD");
    Press(*setup.BackgroundButton);
    EXPECT_EQ(SaverSettings.BackSetup, "clLime");
    // The first start is black although the file says clRed. The cancelled second press leaves the
    // start colour alone, so the third press begins at 0xAB12CD again.
    EXPECT_EQ(widgets.ColorStarts, (std::vector<TColor>{clBlack, 0xAB12CD, 0xAB12CD}));
    EXPECT_EQ(store.Writes, 0);
}

TEST_F(SetupTest, CancelWritesNothing) {
    const std::string file = "; kept\n[Screen Saver.Vantorel Screen Saver 02]\nTimeSetup=70\n";
    store.Files["CONTROL.INI"] = file;
    TSetup& setup = Open();
    widgets.ColorAnswers = {clYellow};
    Press(*setup.BackgroundButton);
    // Together with the colour above, this gives Cancel both a chooser change and a bar change to
    // discard.
    User(*setup.TimeScrollBar, TNotifyCode::Scroll, 120);
    sim.KeyDown(setup.Id(), VK_ESCAPE);
    Application.ProcessMessages();
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(store.Files["CONTROL.INI"], file);
    EXPECT_EQ(store.Writes, 0);
}

TEST_F(SetupTest, EnterPressesOkUnlessTheFocusIsOnAnotherButton) {
    TSetup& setup = Open();
    setup.TestButton->SetFocus();
    // Return goes to the focused button, so its handler is replaced to keep the key press from
    // starting a saver run.
    setup.TestButton->OnClick = [] {};  // no test run here
    sim.KeyDown(setup.Id(), VK_RETURN);
    Application.ProcessMessages();
    EXPECT_FALSE(Application.Terminated());
    setup.PageControl1->SetActivePage(setup.Transition);
    // Focus is now on an edit box, not a button, so Return falls through to OK, which saves and
    // ends the program.
    setup.TransitionEdit->SetFocus();
    sim.KeyDown(setup.Id(), VK_RETURN);
    Application.ProcessMessages();
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(Saved("TimeSetup"), "50");
}

TEST_F(SetupTest, TestRunShowsTheSaverInTheChosenColourAndLeavesEverythingAsItWas) {
    Profile("TimeSetup=120\nTransitionSetup=7\n");
    TSetup& setup = Open();
    widgets.ColorAnswers = {clRed};
    Press(*setup.BackgroundButton);
    User(*setup.TimeCheckBox, TNotifyCode::Toggle, 0);
    const Controls before = Read();
    const std::string file = store.Files["CONTROL.INI"];

    bool covered = false, inert = false;
    TWindowId testWindow = 0;
    // Must be scheduled before the press, because Press returns only when the run has ended. The
    // callback fires in virtual time while the saver window is up.
    sim.After(1500, [&] {
        ASSERT_NE(Scrn, nullptr);
        // The id is kept outside because Scrn is null after the run, while the id can still be
        // looked up to show that the window is gone.
        testWindow = Scrn->Id();
        covered = sim.Window(testWindow)->Bounds == TRect{0, 0, 1024, 768} &&
                  sim.PixelAt(testWindow, 0, 0) == ColorToPixel(clRed) && !RunTime.TestColourPending && RunTime.TestRun;
        // The dialog takes no input meanwhile.
        User(*setup.OKButton, TNotifyCode::Click);
        // A click that got through would have saved and terminated; the dialog is disabled for the
        // length of the run.
        inert = !Application.Terminated() && !setup.Enabled();
        sim.KeyDown(testWindow, 'A');  // closes it, with no password check
    });
    Press(*setup.TestButton);
    sim.RunFor(0);
    EXPECT_TRUE(covered);
    EXPECT_TRUE(inert);
    EXPECT_EQ(Scrn, nullptr);
    EXPECT_EQ(sim.Window(testWindow), nullptr);
    EXPECT_FALSE(RunTime.TestRun);
    EXPECT_EQ(RunTime.ActiveBackColour, "clRed");
    EXPECT_EQ(SaverSettings.TimeSetup, 120);
    // The unsaved tick has reached SaverSettings, while the file compared below is unchanged.
    EXPECT_EQ(SaverSettings.ClckSetup, false);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(store.Files["CONTROL.INI"], file);
    EXPECT_EQ(Application.ActiveForm(), &setup);
    EXPECT_TRUE(setup.Enabled());
    EXPECT_FALSE(Application.Terminated());
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The bar holds the value and the edit box merely displays it. Typing 999 leaves the bar at 55,
// moving the bar to 56 overwrites the text, and the later 12 is ignored when OK saves 56.
TEST_F(SetupTest, TextTypedIntoTheStepsBoxChangesNothing) {
    TSetup& setup = Open();
    setup.PageControl1->SetActivePage(setup.Transition);
    Post(widgets.Type(*setup.TransitionEdit, "999"));
    EXPECT_EQ(setup.TransitionEdit->Text(), "999");
    EXPECT_EQ(setup.TransitionScrollBar->Position(), 55);
    User(*setup.TransitionScrollBar, TNotifyCode::Scroll, 56);
    EXPECT_EQ(setup.TransitionEdit->Text(), "56");
    Post(widgets.Type(*setup.TransitionEdit, "12"));
    Press(*setup.OKButton);
    EXPECT_EQ(Saved("StepSetup"), "56");
}

TEST_F(SetupTest, ARefusedWriteShowsTheErrorAndKeepsTheDialogOpen) {
    TSetup& setup = Open();
    User(*setup.TimeScrollBar, TNotifyCode::Scroll, 77);
    // TimeSetup and SizeSetup get through, StepSetup is refused, and BackSetup after it is never
    // tried.
    store.WritesAllowed = 2;
    Press(*setup.OKButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The box shows the exception's message with a full stop added.
    EXPECT_EQ(boxes.Boxes[0].Text, "Unable to write to CONTROL.INI.");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Stop);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_TRUE(setup.Visible());
    EXPECT_EQ(SaverSettings.TimeSetup, 77);
    EXPECT_EQ(Saved("TimeSetup"), "77");     // written before the refusal
    EXPECT_EQ(Saved("BackSetup"), "(absent)");
}

TEST_F(SetupTest, AColourTextThatDoesNotConvertIsReportedOnceAndTheRestLoads) {
    Profile("BackSetup=bogus\nTimeSetup=70\nClckSetup=0\n");
    TSetup& setup = Open();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "'bogus' is not a valid integer value.");
    // The panel keeps the default colour when the text does not convert, and OK then replaces
    // "bogus" in the file with that colour's text.
    EXPECT_EQ(setup.BackPanel->Color(), 0x400000);
    EXPECT_EQ(setup.TimeEdit->Text(), "70");
    EXPECT_FALSE(setup.TimeCheckBox->Checked());
    // A later activation reports nothing more.
    TForm* other = nullptr;
    // Showing a second form takes the activation away, so SetFocus below activates the dialog
    // again without a second load.
    Application.CreateForm(other);
    other->Show();
    setup.SetFocus();
    EXPECT_EQ(Application.ActiveForm(), &setup);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    Press(*setup.OKButton);
    EXPECT_EQ(Saved("BackSetup"), "$00400000");
}

TEST_F(SetupTest, PictureControlsLoadChooseClearAndSaveOnlyWithOk) {
    Profile("PictureFolder=/home/u/Old\nShuffleSetup=1\n");
    TSetup& setup = Open();
    EXPECT_EQ(setup.PictureEdit->Text(), "/home/u/Old");
    EXPECT_TRUE(setup.ShuffleCheckBox->Checked());

    // The chooser opens at the folder shown; a cancel changes nothing.
    widgets.FolderAnswers = {std::nullopt, std::string("/srv/photos")};
    Press(*setup.FolderButton);
    EXPECT_EQ(setup.PictureEdit->Text(), "/home/u/Old");
    Press(*setup.FolderButton);
    // Both presses start at the old folder, since the cancelled first one left it in place.
    EXPECT_EQ(widgets.FolderStarts, (std::vector<std::string>{"/home/u/Old", "/home/u/Old"}));
    EXPECT_EQ(setup.PictureEdit->Text(), "/srv/photos");
    User(*setup.ShuffleCheckBox, TNotifyCode::Toggle, 0);
    const std::string before = store.Files["CONTROL.INI"];

    // Test runs with them and writes nothing.
    std::string testFolder;
    // Starts as true, the opposite of what is expected, so the check fails if the callback never
    // ran.
    bool testShuffle = true;
    sim.After(100, [&] {
        testFolder = SaverSettings.PictureFolder;
        testShuffle = SaverSettings.ShuffleSetup;
        // The run has to be closed from inside the callback, as Press is still waiting for it to
        // end.
        sim.KeyDown(Scrn->Id(), 'A');
    });
    Press(*setup.TestButton);
    sim.RunFor(0);
    EXPECT_EQ(testFolder, "/srv/photos");
    EXPECT_FALSE(testShuffle);
    EXPECT_EQ(store.Files["CONTROL.INI"], before);

    Press(*setup.OKButton);
    EXPECT_EQ(Saved("PictureFolder"), "/srv/photos");
    EXPECT_EQ(Saved("ShuffleSetup"), "0");
}

TEST_F(SetupTest, BuiltInClearsTheFolderAndCancelKeepsTheFile) {
    Profile("PictureFolder=/home/u/Old\n");
    TSetup& setup = Open();
    Press(*setup.BuiltInButton);
    // Display text for an empty folder; it must not end up in the file as a path.
    EXPECT_EQ(setup.PictureEdit->Text(), "Built-in pictures");
    const std::string before = store.Files["CONTROL.INI"];
    Press(*setup.CancelButton);
    EXPECT_EQ(store.Files["CONTROL.INI"], before);
    EXPECT_EQ(Saved("PictureFolder"), "/home/u/Old");
}

// The key stays with an empty value and is not removed, so the result is "" and not "(absent)".
TEST_F(SetupTest, OkClearsAFolderThatWasChosenBefore) {
    Profile("PictureFolder=/home/u/Old\n");
    TSetup& setup = Open();
    Press(*setup.BuiltInButton);
    Press(*setup.OKButton);
    EXPECT_EQ(Saved("PictureFolder"), "");
}

TEST_F(SetupTest, PictureControlsFillTheFreeBandOfPageImageAndMoveNothing) {
    TSetup& setup = Open();
    EXPECT_EQ(setup.PictureEdit->Text(), "Built-in pictures");
    EXPECT_FALSE(setup.ShuffleCheckBox->Checked());
    const TWinControl* added[] = {setup.PicturesLabel, setup.PictureEdit, setup.ShuffleCheckBox, setup.FolderButton,
                                  setup.BuiltInButton};
    const TWinControl* design[] = {setup.Label2, setup.SizeScrollBar, setup.Label9, setup.Label6, setup.SizeEdit,
                                   setup.TitleCheckBox, setup.TimeCheckBox, setup.BackPanel, setup.ColorLabel};
    // Left, top, right and bottom of each control, in the same order as the design list, since the
    // loop pairs them by index.
    const TRect designBounds[] = {{88, 8, 111, 23},   {120, 8, 241, 29},  {120, 28, 163, 43},
                                  {208, 28, 244, 43}, {248, 8, 298, 31},  {8, 88, 105, 105},
                                  {8, 104, 105, 121}, {8, 128, 105, 161}, {112, 136, 173, 151}};
    auto bounds = [](const TWinControl* c) { return TRect{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}; };
    for (std::size_t i = 0; i < std::size(design); ++i) EXPECT_EQ(bounds(design[i]), designBounds[i]) << design[i]->Name;
    for (const TWinControl* c : added) {
        const TRect b = bounds(c);
        EXPECT_EQ(c->Parent(), setup.Image) << c->Name;
        // The labels end at 43 and the title box starts at 88, which leaves 44 to 88 free.
        EXPECT_GE(b.Top, 44) << c->Name;     // below the size bar's labels
        EXPECT_LE(b.Bottom, 88) << c->Name;  // above the check boxes
        EXPECT_LE(b.Right, 305) << c->Name;
        for (const TWinControl* other : added) {
            // A control always overlaps itself, so that pair is let through.
            EXPECT_TRUE(other == c || IntersectRect(b, bounds(other)).IsEmpty()) << c->Name << " meets " << other->Name;
        }
    }
}

}  // namespace
}  // namespace vantorel

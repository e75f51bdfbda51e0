// The slideshow with the user's picture folder, on the simulated backend:
// order and titles, shuffled rounds, the fitted picture on the background,
// the EXIF orientation on the stage, bad files skipped and reported once,
// and the built-in pictures whenever the folder gives none.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "slideshow/PictureShow.h"
#include "slideshow/Slides.h"
#include "tests/native_files.h"
#include "tests/picture_fixtures.h"
#include "tests/sim_fixture.h"

namespace vantorel {
namespace {

using namespace fixtures;

// A TColor reads $00BBGGRR while a TPixel has red in its high byte, so $00400000 becomes 0x000040:
// blue 0x40 in both.
constexpr TPixel kBackground = 0x000040;  // the default $00400000
constexpr TPixel kRed = 0xFF0000;

// One opaque colour all over lets a test tell picture from background at any pixel. The default
// argb 0xFFFF0000 is kRed with full alpha.
std::vector<std::uint8_t> SolidPng(std::int32_t w, std::int32_t h, std::uint32_t argb = 0xFFFF0000) {
    return MakePng(w, h, [=](std::int32_t, std::int32_t) { return argb; }, {PNG_COLOR_TYPE_RGB, 8, false, {}});
}

// Runs the saver on real files in a temporary folder. A test writes its pictures first, then calls
// Start, then NextSlide once per slide, and reads the result from Slideshow, Scrn and the pixels.
class PictureShowTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // Platform keeps a pointer to the member, which lives as long as the fixture object.
        Platform.Files = &files;
    }
    // The saver with the folder and a fixed wipe (whole picture at the last frame).
    void Start(const std::string& extra = "") {
        // The profile is written before StartSaver so that the settings are there when the saver
        // starts. The extra text is appended as it stands, so it needs its own line ends, as in
        // "ShuffleSetup=1\n".
        Profile("PictureFolder=" + folder.String() + "\nTransitionSetup=11\nStepSetup=10\n" + extra);
        StartSaver();
        Application.ProcessMessages();
        // The splash is ended by hand, flag and timer both, so the first slide need not wait for
        // it.
        Slideshow.SplashActive = false;
        Scrn->SplashTimer->SetEnabled(false);
    }
    // Starts the next slide and runs its transition; returns its title.
    std::string NextSlide() {
        Slideshow.NextRequested = true;
        Slideshow.Running = true;
        // ReadyForNext is still true from the slide before, so the step has to run once before the
        // flag is tested. The step that starts a slide clears it and the end of the transition
        // sets it again. If the picture were still loading, the loop would end after one step with
        // the old title, which is why the worker thread test has its own loop.
        do SlideshowStep();
        while (!Slideshow.ReadyForNext);
        return Scrn->TitleLabel->Caption();
    }
    // Coordinates count from the corner of the picture area, not of the window; FormPixel needs
    // PictureLeft and PictureTop added.
    TPixel Holding(std::int32_t x, std::int32_t y) { return Scrn->HoldingImage->Canvas().Pixel(x, y); }

    TNativeFileSystem files;
    TTempFolder folder;
};

TEST_F(PictureShowTest, PicturesFollowInNaturalOrderWithTheirTitlesAndWrapAround) {
    WriteFile(folder.Path() / "beach10.png", SolidPng(40, 30));
    WriteFile(folder.Path() / "beach9.jpg", MakeJpeg(40, 30, Quadrants(40, 30)));
    WriteFile(folder.Path() / "Autumn" / "leaf.png", SolidPng(30, 40));
    Start();
    std::vector<std::string> titles;
    // Two full rounds of three and one more slide show the wrap twice. Natural order compares
    // digits as numbers, so beach9 comes before beach10, and the title drops both subfolder and
    // extension.
    for (int i = 0; i < 7; ++i) titles.push_back(NextSlide());
    EXPECT_EQ(titles, (std::vector<std::string>{"leaf", "beach9", "beach10", "leaf", "beach9", "beach10", "leaf"}));
    EXPECT_EQ(Slideshow.SlideCount, 3);
    // Seven slides over three pictures leave the index at 7 mod 3 = 1, although leaf, the first in
    // the order, was shown last.
    EXPECT_EQ(Slideshow.SlideIndex, 1);
    ASSERT_TRUE(Scrn->Pictures);
    EXPECT_EQ(Scrn->Pictures->BadCount(), 0u);
}

TEST_F(PictureShowTest, APictureIsFittedCentredOnTheBackgroundAndTheWindowShowsIt) {
    // 899 x 674 picture area on 1024 x 768: a wide picture fills the width, a
    // tall one the height; an EXIF turn makes a wide JPEG tall.
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        TRect Fit;
    };
    // For 200 x 100 the width limits: 899 / 200 = 4.495, so the height is 449.5, rounded to 450,
    // and the top is (674 - 450) / 2 = 112. Turned upright, the picture is 337 wide and starts at
    // (899 - 337) / 2 = 281. Orientation 6 asks for a quarter turn, so the wide JPEG must land
    // where the tall PNG does.
    const Case cases[] = {
        {"wide PNG", SolidPng(200, 100), {0, 112, 899, 562}},
        {"tall PNG", SolidPng(100, 200), {281, 0, 618, 674}},
        {"small PNG grows", SolidPng(4, 3), {0, 0, 899, 674}},
        {"wide JPEG turned upright", MakeJpeg(200, 100, [](std::int32_t, std::int32_t) { return kRed; }, {100, false, ExifBlock(6)}),
         {281, 0, 618, 674}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder one;
        // PNG bytes go under the .jpg name too, so these cases also need the format to be found
        // from the content, not from the extension.
        WriteFile(one.Path() / "p.jpg", c.Bytes);
        // Each case starts a new saver within one test, so the application and the slideshow state
        // are both put back first.
        Application.Reset();
        Slideshow = {};
        Profile("PictureFolder=" + one.String() + "\nTransitionSetup=11\nStepSetup=10\n");
        StartSaver();
        Application.ProcessMessages();
        Slideshow.SplashActive = false;
        NextSlide();
        Application.ProcessMessages();
        const TRect f = c.Fit;
        // JPEG is lossy, so each channel may be off by up to 6: 0xF90000 still passes as red,
        // 0xF80000 does not.
        auto near = [](TPixel a, TPixel b) {
            for (int s : {0, 8, 16})
                if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 6) return false;
            return true;
        };
        // Right and Bottom lie just outside the picture, so its last pixel is one less on each
        // axis.
        for (auto [x, y] : {std::pair{f.Left, f.Top}, {f.Right - 1, f.Bottom - 1}, {(f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2}})
            EXPECT_TRUE(near(Holding(x, y), kRed)) << x << "," << y;
        // Each of these four checks counts only where there is a margin on that side. A picture
        // that touches the edge, such as the tall one with Top 0, has no background row to look
        // at.
        EXPECT_TRUE(!(f.Top > 0) || Holding(450, f.Top - 1) == kBackground);
        EXPECT_TRUE(!(f.Bottom < 674) || Holding(450, f.Bottom) == kBackground);
        EXPECT_TRUE(!(f.Left > 0) || Holding(f.Left - 1, 300) == kBackground);
        EXPECT_TRUE(!(f.Right < 899) || Holding(f.Right, 300) == kBackground);
        // The last wipe frame put the holding buffer on the window's picture area.
        EXPECT_TRUE(near(FormPixel(Slideshow.PictureLeft + (f.Left + f.Right) / 2, Slideshow.PictureTop + (f.Top + f.Bottom) / 2), kRed));
        EXPECT_TRUE(!(f.Top > 0) || FormPixel(Slideshow.PictureLeft + 450, Slideshow.PictureTop + f.Top - 1) == kBackground);
    }
}

TEST_F(PictureShowTest, ShuffledRoundsShowEveryPictureOnceAndNeverTwiceInARow) {
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names) WriteFile(folder.Path() / (n + ".png"), SolidPng(8, 6));
    Start("ShuffleSetup=1\n");
    std::set<std::vector<std::string>> rounds;
    std::string last;
    for (int round = 0; round < 8; ++round) {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < names.size(); ++i) shown.push_back(NextSlide());
        // Rounds are shuffled separately, so the seam between two of them is where a picture could
        // come twice running. In the first round last is empty and matches no title.
        EXPECT_NE(shown.front(), last);
        last = shown.back();
        // The round is stored before the sort below, because the set has to compare the orders;
        // the sorted copy then proves that each name came exactly once.
        rounds.insert(shown);
        std::sort(shown.begin(), shown.end());
        ASSERT_EQ(shown, names) << "round " << round;
    }
    // Five pictures have 120 orders, so eight rounds with three or fewer different ones would mean
    // that the shuffle hardly varies.
    EXPECT_GT(rounds.size(), 3u);
}

TEST_F(PictureShowTest, BadFilesAreSkippedAndReportedOnceEach) {
    WriteFile(folder.Path() / "1.png", SolidPng(8, 6));
    WriteText(folder.Path() / "2.jpg", "not a picture at all");
    // The header claims 30000 x 30000, which is 900 megapixels, over the limit of 100 named in the
    // message checked at the end.
    WriteFile(folder.Path() / "3.jpg", WithJpegSize(MakeJpeg(16, 16, Quadrants(16, 16)), 30000, 30000));
    WriteFile(folder.Path() / "4.png", std::vector<std::uint8_t>{});
    auto truncated = MakeJpeg(64, 64, Quadrants(64, 64));
    // Half of the file is gone but its start is intact, so the damage shows only while the picture
    // data is decoded.
    truncated.resize(truncated.size() / 2);
    WriteFile(folder.Path() / "5.jpg", truncated);
    WriteFile(folder.Path() / "6.png", SolidPng(6, 8));
    ::testing::internal::CaptureStderr();
    Start();
    std::vector<std::string> titles;
    // Six slides pass the bad files several times over, so a file that was tried again in a later
    // round would be reported again.
    for (int i = 0; i < 6; ++i) titles.push_back(NextSlide());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(titles, (std::vector<std::string>{"1", "6", "1", "6", "1", "6"}));
    ASSERT_TRUE(Scrn->Pictures);
    EXPECT_EQ(Scrn->Pictures->BadCount(), 4u);
    for (const char* name : {"2.jpg", "3.jpg", "4.png", "5.jpg"}) {
        const std::string path = (folder.Path() / name).string();
        const auto first = errors.find(path);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(errors.find(path, first + 1), std::string::npos) << name << " reported twice";
    }
    EXPECT_NE(errors.find("100 megapixels"), std::string::npos);
}

TEST_F(PictureShowTest, AFolderWithoutAUsablePictureShowsTheBuiltInSet) {
    struct Case {
        const char* Name;
        // The folder is made only when its case runs. The later cases write into the same
        // temporary folder, so made up front they would leave nothing empty for the "empty" case.
        std::function<std::string()> Folder;
    };
    const Case cases[] = {
        {"missing", [&] { return (folder.Path() / "gone").string(); }},
        {"empty", [&] { return folder.String(); }},
        {"a file, not a folder", [&] { WriteText(folder.Path() / "f.txt", "x"); return (folder.Path() / "f.txt").string(); }},
        {"only bad files", [&] {
             WriteText(folder.Path() / "bad" / "x.jpg", "x");
             WriteText(folder.Path() / "bad" / "y.png", "y");
             return (folder.Path() / "bad").string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Application.Reset();
        Slideshow = {};
        ::testing::internal::CaptureStderr();
        Profile("PictureFolder=" + c.Folder() + "\nTransitionSetup=11\nStepSetup=10\n");
        StartSaver();
        Application.ProcessMessages();
        Slideshow.SplashActive = false;
        EXPECT_EQ(NextSlide(), "Fractal 7");
        EXPECT_EQ(NextSlide(), "Rending");
        ::testing::internal::GetCapturedStderr();
        // The folder show is gone altogether, also after a folder whose files all turned out bad,
        // and the built-in count and titles are in force.
        EXPECT_FALSE(Scrn->Pictures);
        EXPECT_EQ(Slideshow.SlideCount, kSlideCount);
        EXPECT_FALSE(Scrn->FolderImage->Visible());
    }
}

TEST_F(PictureShowTest, NoTransitionShowsTheFittedPictureInItsOwnControl) {
    WriteFile(folder.Path() / "only.png", SolidPng(200, 100));
    Profile("PictureFolder=" + folder.String() + "\nTransitionSetup=0\nStepSetup=10\n");
    StartSaver();
    Application.ProcessMessages();
    Slideshow.SplashActive = false;
    NextSlide();
    Application.ProcessMessages();
    EXPECT_TRUE(Scrn->FolderImage->Visible());
    for (const TImage* image : Scrn->Images) EXPECT_FALSE(image->Visible());
    // The 899 x 674 area is centred on 1024 x 768: (1024 - 899) / 2 gives 62 and (768 - 674) / 2
    // gives 47.
    EXPECT_EQ(Scrn->FolderImage->BoundsRect(), (TRect{62, 47, 961, 721}));
    EXPECT_EQ(FormPixel(62 + 450, 47 + 300), kRed);
    // The fitted picture starts at row 112 of the area, so row 111 is the last one of background
    // above it.
    EXPECT_EQ(FormPixel(62 + 450, 47 + 111), kBackground);
}

TEST_F(PictureShowTest, OnAWorkerThreadTheSlideStartWaitsForThePictureWithoutBlocking) {
    Platform.WorkerThreads = true;
    WriteFile(folder.Path() / "big.jpg", MakeJpeg(1600, 1200, Quadrants(1600, 1200)));
    WriteFile(folder.Path() / "next.png", SolidPng(40, 30));
    Start();
    // Until the picture is there the step asks for nothing and the picture timer looks again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> titles;
    while (titles.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        Slideshow.NextRequested = true;
        Slideshow.Running = true;
        SlideshowStep();
        if (Slideshow.ReadyForNext) {  // not started: waiting for the picture
            EXPECT_TRUE(Scrn->PictureTimer->Enabled());
            // The worker may finish between the step and this look; a step is
            // wanted only once it has, and the state never goes back to Pending.
            if (SlideshowStepWanted()) {
                EXPECT_NE(Scrn->Pictures->State(), TPictureShow::TState::Pending);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        while (!Slideshow.ReadyForNext) SlideshowStep();
        titles.push_back(Scrn->TitleLabel->Caption());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"big", "next", "big"}));
}

TEST(PictureFitTest, FitRectKeepsProportionsAndCentres) {
    struct Case {
        std::int32_t W, H, AreaW, AreaH;
        TRect Expected;
    };
    // 6000 x 4000 is limited by the height: 1080 * 1.5 = 1620 wide, with (1920 - 1620) / 2 = 150
    // on each side. 10000 x 1 would come out 0.04 pixels high and is held at one row, so that
    // something remains to draw.
    const Case cases[] = {
        {200, 100, 899, 674, {0, 112, 899, 562}},  {100, 200, 899, 674, {281, 0, 618, 674}},
        {6000, 4000, 1920, 1080, {150, 0, 1770, 1080}}, {1, 1, 400, 300, {50, 0, 350, 300}},
        {10000, 1, 400, 300, {0, 150, 400, 151}},  {4, 3, 400, 300, {0, 0, 400, 300}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitRect(c.W, c.H, c.AreaW, c.AreaH), c.Expected) << c.W << "x" << c.H;
}

}  // namespace
}  // namespace vantorel

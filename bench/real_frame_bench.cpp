// What a transition frame costs up to the screen: the saver window on the
// Qt/XCB backend of the display given by $DISPLAY (Xvfb 1920 x 1080 for the
// published figures; skipped without a display), one full frame of each
// family, 16 frames back to back, each DrawTransitionFrame, the repaint and
// the present straight from the form's pixels, and after the last one the
// round trip after which the X server has copied every frame to the screen;
// against memcpy of the same bytes as often in the same loop (from buffers
// that do not stay in the cache), timed only after that round trip, so the
// server's copies never overlap the baseline. The server copies a frame
// while the next is drawn (into the window's second memory). Counters:
// FrameOverMemcpy (frames up to the screen), StepOverMemcpy (the part the
// message loop is held for); and for the paced loop, Fps and the gaps between
// frames (GapP99Ms, GapMaxMs).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Platform.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtSession.h"
#include "platform/sim/SimServices.h"
#include "saver/Scrn.h"
#include "settings/Globals.h"
#include "slideshow/Slideshow.h"

namespace vantorel {
namespace {

using Clock = std::chrono::steady_clock;

// One Qt session and backend for the whole program (Qt allows one application).
struct Desktop {
    qt::QtSession session{"real_frame_bench"};
    std::unique_ptr<qt::QtBackend> backend;
    posix::FreeTypeFonts fonts;
    sim::SimProfileStore store;
};

Desktop& TheDesktop() {
    static Desktop* desktop = [] {
        auto* made = new Desktop;
        made->backend = std::make_unique<qt::QtBackend>(made->session);
        return made;
    }();
    return *desktop;
}

// The saver window over the whole screen, its first slide under way in `style`.
void StartSaver(std::int32_t style) {
    Desktop& desktop = TheDesktop();
    Application.Reset();
    Platform.Backend = desktop.backend.get();
    Platform.Fonts = &desktop.fonts;
    Platform.ProfileStore = &desktop.store;
    Platform.WorkerThreads = true;  // as in the program itself
    desktop.store.Files["CONTROL.INI"] =
        "[Screen Saver.Vantorel Screen Saver 02]\nSizeSetup=10\nTransitionSetup=" + std::to_string(style) + "\n";
    SaverSettings = {};
    Slideshow = {};
    Application.CreateForm(Scrn);
    Application.ShowMainForm();
    Application.ProcessMessages();
    Slideshow.SplashActive = false;
    Slideshow.NextRequested = Slideshow.Running = true;
    SlideshowStep();  // the first slide into the holding buffer, its transition set up
    Application.ProcessMessages();
}

void StopSaver() {
    Application.Reset();
    Scrn = nullptr;
}

// Memory for the memcpy baseline: sources that together exceed any cache.
struct Baseline {
    explicit Baseline(std::size_t bytes) : Bytes(bytes), Dest(bytes) {
        for (auto& source : Sources) source.assign(bytes, 0x5A);
    }
    void Copy() {
        std::memcpy(Dest.data(), Sources[next].data(), Bytes);
        next = (next + 1) % Sources.size();
    }
    std::size_t Bytes;
    std::vector<std::vector<unsigned char>> Sources = std::vector<std::vector<unsigned char>>(6);
    std::vector<unsigned char> Dest;
    std::size_t next = 0;
};

constexpr int kRun = 16;  // frames back to back in one measured run

void BM_RealFrame(benchmark::State& state) {
    const auto style = static_cast<std::int32_t>(state.range(0));
    StartSaver(style);
    Slideshow.FrameCounter = Slideshow.FrameTotal;  // the last frame covers the whole picture area
    Slideshow.Running = false;                      // no step of the loop's own in between
    const std::size_t bytes = static_cast<std::size_t>(Scrn->Width()) * static_cast<std::size_t>(Scrn->Height()) * 4;
    Baseline baseline(bytes);
    xcb_connection_t* x11 = TheDesktop().session.App().nativeInterface<QNativeInterface::QX11Application>()->connection();
    double frameTime = 0, stepTime = 0, memcpyTime = 0;
    for (auto _ : state) {
        // kRun frames back to back, then the round trip after which the
        // server has copied the last of them: every frame is on the screen.
        const auto t0 = Clock::now();
        for (int i = 0; i < kRun; ++i) {
            const auto s0 = Clock::now();
            DrawTransitionFrame();
            Application.ProcessMessages();  // repaint what is due, present
            stepTime += std::chrono::duration<double>(Clock::now() - s0).count();
        }
        std::free(xcb_get_input_focus_reply(x11, xcb_get_input_focus(x11), nullptr));
        const auto t1 = Clock::now();
        for (int i = 0; i < kRun; ++i) baseline.Copy();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        frameTime += std::chrono::duration<double>(t1 - t0).count();
        memcpyTime += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations()) * kRun;
    state.counters["FrameOverMemcpy"] = frameTime / memcpyTime;
    state.counters["StepOverMemcpy"] = stepTime / memcpyTime;
    state.counters["FrameMs"] = frameTime * 1e3 / frames;
    state.counters["MemcpyMs"] = memcpyTime * 1e3 / frames;
    state.counters["Width"] = Scrn->Width();
    state.counters["Height"] = Scrn->Height();
    StopSaver();
}
// Stretch from Upper Left, Wipe from Upper Left, Pull from Upper Left.
BENCHMARK(BM_RealFrame)->Arg(3)->Arg(11)->Arg(19)->Unit(benchmark::kMillisecond);

// Transitions one after another through the real, paced message loop for
// four seconds: frames a second and the gaps between frames.
void BM_TransitionPace(benchmark::State& state) {
    const auto style = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        StartSaver(style);
        std::vector<Clock::time_point> frames;
        std::int32_t lastCounter = Slideshow.FrameCounter;
        const auto end = Clock::now() + std::chrono::seconds(4);
        while (Clock::now() < end) {
            Application.HandleMessage();
            // A frame was drawn whenever the counter moved; the last frame of a
            // transition sets it back to 0 in the step that draws it.
            if (Slideshow.FrameCounter != lastCounter) frames.push_back(Clock::now());
            lastCounter = Slideshow.FrameCounter;
            if (Slideshow.ReadyForNext && !Slideshow.Running) {
                // The next slide at once: no hold between transitions.
                Scrn->ShowImageTimer->SetEnabled(false);
                Slideshow.NextRequested = Slideshow.Running = true;
            }
        }
        std::vector<double> gaps;
        for (std::size_t i = 1; i < frames.size(); ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(frames[i] - frames[i - 1]).count());
        std::sort(gaps.begin(), gaps.end());
        const double span =
            frames.size() > 1 ? std::chrono::duration<double>(frames.back() - frames.front()).count() : 1;
        state.counters["Fps"] = frames.size() > 1 ? static_cast<double>(frames.size() - 1) / span : 0;
        state.counters["GapP99Ms"] = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
        state.counters["GapMaxMs"] = gaps.empty() ? 0 : gaps.back();
        state.counters["Frames"] = static_cast<double>(frames.size());
        StopSaver();
    }
}
BENCHMARK(BM_TransitionPace)->Arg(3)->Arg(11)->Arg(19)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::puts("real_frame_bench: skipped, no X display (set DISPLAY, e.g. to an Xvfb of 1920x1080x24)");
        return 0;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Cost of DrawTransitionFrame alone for one frame of each family over a
// 1920 x 1080 picture area, on the saver window of the simulated backend (no
// display, no X server), against memcpy of the same bytes in the same run, and
// of a frame with its repaint, with and without the title over it. The counter
// FrameOverMemcpy is the frame's time over memcpy's. What a frame costs up to
// the screen is real_frame_bench's figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimFont.h"
#include "platform/sim/SimServices.h"
#include "saver/Scrn.h"
#include "settings/Globals.h"
#include "slideshow/Slideshow.h"

namespace vantorel {
namespace {

constexpr std::int32_t kW = 1920, kH = 1080;

// The saver window over the whole 1920 x 1080 screen, its first slide started.
class Stage {
public:
    Stage() : sim({kW, kH}) {
        Platform.Backend = &sim;
        Platform.Fonts = &font;
        Platform.ProfileStore = &store;
        store.Files["CONTROL.INI"] = "[Screen Saver.Vantorel Screen Saver 02]\nSizeSetup=10\nTransitionSetup=11\n";
        Application.Reset();
        SaverSettings = {};
        Slideshow = {};
        Application.CreateForm(Scrn);
        Application.ShowMainForm();
        Application.ProcessMessages();
        Slideshow.SplashActive = false;
        Slideshow.NextRequested = Slideshow.Running = true;
        SlideshowStep();  // fills the holding buffer and decodes the slide
    }
    ~Stage() {
        Application.Reset();
        Scrn = nullptr;
        Platform = TPlatform{};
    }

private:
    sim::SimBackend sim;
    TSimFont font;
    sim::SimProfileStore store;
};

// The last frame of `style` (it covers the whole area) made ready to draw.
void PrepareLastFrame(std::int32_t style) {
    Slideshow.TransitionStyle = style;
    Slideshow.FrameTotal = FramesFor(style, Slideshow.StepCount, Slideshow.WipeFactor);
    Slideshow.StepX = static_cast<float>(static_cast<double>(Slideshow.PictureWidth) / Slideshow.FrameTotal);
    Slideshow.StepY = static_cast<float>(static_cast<double>(Slideshow.PictureHeight) / Slideshow.FrameTotal);
    Slideshow.FrameCounter = Slideshow.FrameTotal;
}

// Times `frame` against memcpy of the area's bytes, turn by turn.
template <class Frame>
void TimeAgainstMemcpy(benchmark::State& state, Frame frame) {
    const std::size_t bytes = std::size_t{kW} * kH * sizeof(TPixel);
    std::vector<TPixel> from(bytes / sizeof(TPixel), 0x123456), to(bytes / sizeof(TPixel));
    double frameTime = 0, memcpyTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        frameTime += std::chrono::duration<double>(t1 - t0).count();
        memcpyTime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["FrameOverMemcpy"] = frameTime / memcpyTime;
    state.counters["FrameMs"] = frameTime * 1e3 / static_cast<double>(state.iterations());
}

void BM_DrawTransitionFrameOnly(benchmark::State& state) {
    Stage stage;
    PrepareLastFrame(static_cast<std::int32_t>(state.range(0)));
    TimeAgainstMemcpy(state, [] { DrawTransitionFrame(); });
}
// Stretch from Upper Left, Wipe from Upper Left, Pull from Upper Left.
BENCHMARK(BM_DrawTransitionFrameOnly)->Arg(3)->Arg(11)->Arg(19)->Unit(benchmark::kMillisecond);

// A whole Wipe frame up to its presentation, with the title over the picture
// area (drawn again on top of the frame) or hidden: the title's share of a frame.
void BM_PresentedFrameWithTitle(benchmark::State& state) {
    Stage stage;
    Scrn->TitleLabel->SetVisible(state.range(0) != 0);
    Scrn->ServePaint();
    PrepareLastFrame(11);
    TimeAgainstMemcpy(state, [] {
        DrawTransitionFrame();
        Scrn->ServePaint();
    });
}
BENCHMARK(BM_PresentedFrameWithTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantorel

BENCHMARK_MAIN();

// The user's photos: a 6000 x 4000 JPEG read, decoded and fitted to a
// 1920 x 1080 picture area (our whole path) against libjpeg-turbo's scaled
// decode alone at the same DCT scale; and the longest pause of a loop that
// draws full-area frames while the worker thread makes that photo ready,
// against the same loop with nothing beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/Graphics.h"
#include "platform/PictureFile.h"
#include "slideshow/PictureShow.h"
#include "tests/native_files.h"
#include "tests/picture_fixtures.h"

namespace vantorel {
namespace {

using namespace fixtures;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kAreaW = 1920, kAreaH = 1080;

// A photo-like 6000 x 4000 picture: smooth gradients with fine texture, so
// that the coded size is that of a camera's (several MB).
const std::vector<std::uint8_t>& Photo() {
    static const std::vector<std::uint8_t> photo = MakeJpeg(6000, 4000, [](std::int32_t x, std::int32_t y) {
        const std::uint32_t noise = (static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u) >> 27;
        const std::uint32_t r = (x * 255 / 6000 + noise) & 0xFF, g = (y * 255 / 4000 + noise) & 0xFF, b = ((x + y) / 40 + noise) & 0xFF;
        return r << 16 | g << 8 | b;
    }, {90, false, {}});
    return photo;
}

// libjpeg-turbo alone: the decode at scale 3/8 (2250 x 1500) that our path uses for this fit.
void ScaledDecodeOnly(const std::vector<std::uint8_t>& bytes, std::vector<TPixel>& out) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    info.scale_num = 3;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    out.resize(static_cast<std::size_t>(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row[1] = {reinterpret_cast<JSAMPROW>(out.data() + std::size_t{info.output_scanline} * info.output_width)};
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// The counter FitOverScaledDecode is our decode + fit over libjpeg-turbo's scaled decode, same run.
void BM_FitPhoto6000x4000To1920x1080(benchmark::State& state) {
    const auto& photo = Photo();
    std::vector<TPixel> scratch;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const TPictureInfo info = ReadPictureInfo(photo);
        const TRect fit = FitRect(info.Width(), info.Height(), kAreaW, kAreaH);
        auto pixels = DecodePicture(photo, info, fit.Width(), fit.Height(), 0);
        benchmark::DoNotOptimize(pixels.data());
        const auto t1 = Clock::now();
        ScaledDecodeOnly(photo, scratch);
        benchmark::DoNotOptimize(scratch.data());
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["FitOverScaledDecode"] = ours / theirs;
    state.counters["FitMs"] = ours * 1e3 / static_cast<double>(state.iterations());
    state.counters["ScaledDecodeMs"] = theirs * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FitPhoto6000x4000To1920x1080)->Unit(benchmark::kMillisecond)->Iterations(5);

// A loop drawing full-area frames (one block copy each, as a wipe's last
// frames) for as long as `until` says; the longest time between two frames.
template <class Until>
double LongestFrameGap(TBitmap& screen, const TBitmap& holding, Until until) {
    const TRect all{0, 0, kAreaW, kAreaH};
    double longest = 0;
    auto last = Clock::now();
    while (!until()) {
        screen.Canvas().CopyRect(all, holding.Canvas(), all);
        benchmark::ClobberMemory();
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    return longest;
}

// The photo made ready on the worker thread while the loop draws, then taken
// at a slide start (the loop's own share: the picture into a bitmap and the
// holding buffer). Counters in milliseconds: the longest frame gap meanwhile,
// the same loop's longest gap with nothing beside it, and the slide start.
void BM_LoopStallWhilePhotoIsMadeReady(benchmark::State& state) {
    TTempFolder folder;
    WriteFile(folder.Path() / "photo.jpg", Photo());
    TNativeFileSystem files;
    TBitmap screen(kAreaW, kAreaH), holding(kAreaW, kAreaH);
    double stall = 0, baseline = 0, slideStart = 0;
    for (auto _ : state) {
        TPictureShowOptions options;
        options.Folder = folder.String();
        options.Width = kAreaW;
        options.Height = kAreaH;
        options.Threaded = true;
        const auto start = Clock::now();
        TPictureShow show(files, options);
        stall = std::max(stall, LongestFrameGap(screen, holding, [&] { return show.State() != TPictureShow::TState::Pending; }));
        const double busy = std::chrono::duration<double>(Clock::now() - start).count();
        const auto t0 = Clock::now();
        auto picture = show.Take();
        TBitmap slide;
        slide.TakePixels(std::move(picture->Pixels), kAreaW, kAreaH);
        holding.Canvas().StretchDraw({0, 0, kAreaW, kAreaH}, slide);
        slideStart = std::max(slideStart, std::chrono::duration<double>(Clock::now() - t0).count());
        const auto quietEnd = Clock::now() + std::chrono::duration<double>(busy);
        baseline = std::max(baseline, LongestFrameGap(screen, holding, [&] { return Clock::now() >= quietEnd; }));
    }
    state.counters["LongestStallMs"] = stall * 1e3;
    state.counters["QuietLongestGapMs"] = baseline * 1e3;
    state.counters["SlideStartMs"] = slideStart * 1e3;
}
BENCHMARK(BM_LoopStallWhilePhotoIsMadeReady)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vantorel

BENCHMARK_MAIN();

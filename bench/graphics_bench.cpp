// Speed of the drawing core: a full-screen block copy against memcpy of the
// same bytes, a 640 x 480 -> 1920 x 1080 scaled draw against pixman and a
// memset, and the decoding of every built-in picture against tjDecompress2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include <pixman.h>
#include <turbojpeg.h>

#include "platform/Graphics.h"
#include "platform/Icon.h"
#include "platform/Jpeg.h"
#include "platform/Resources.h"

namespace vantorel {
namespace {

constexpr std::int32_t kScreenW = 1920, kScreenH = 1080;

void Pattern(TBitmap& b) {
    const TSurface s = b.Surface();
    for (std::int32_t y = 0; y < s.Height; ++y)
        for (std::int32_t x = 0; x < s.Width; ++x) s.Row(y)[x] = static_cast<TPixel>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFFu;
}

// CopyRect and memcpy alternate on the same bytes in the same run; the
// counter CopyRectOverMemcpy is CopyRect's time over memcpy's.
void BM_CopyRect1920x1080(benchmark::State& state) {
    TBitmap source(kScreenW, kScreenH), dest(kScreenW, kScreenH);
    Pattern(source);
    const TRect all{0, 0, kScreenW, kScreenH};
    const std::size_t bytes = std::size_t{kScreenW} * kScreenH * sizeof(TPixel);
    double copyTime = 0, memcpyTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        dest.Canvas().CopyRect(all, source.Canvas(), all);
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(dest.Surface().Pixels, source.Pixels().Pixels, bytes);
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        copyTime += std::chrono::duration<double>(t1 - t0).count();
        memcpyTime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["CopyRectOverMemcpy"] = copyTime / memcpyTime;
    state.counters["CopyRectGBps"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / copyTime / 1e9;
    state.counters["MemcpyGBps"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / memcpyTime / 1e9;
}
BENCHMARK(BM_CopyRect1920x1080)->Unit(benchmark::kMillisecond);

// The scaled draw of a 640 x 480 picture over a 1920 x 1080 screen, into
// destinations that take turns (more bytes than any cache holds, as a saver
// frame meets them), against pixman's nearest filter and a memset of the same
// output in the same loop. Counters: SpeedOfMemset (memset's time over the
// draw's: 1 is as fast as filling the output), SpeedOfPixman (pixman's time
// over the draw's: above 1 is ahead of pixman).
void BM_StretchDraw640x480To1920x1080(benchmark::State& state) {
    TBitmap picture(640, 480);
    Pattern(picture);
    constexpr int kTurns = 6;
    std::vector<std::unique_ptr<TBitmap>> dests;
    for (int i = 0; i < kTurns; ++i) dests.push_back(std::make_unique<TBitmap>(kScreenW, kScreenH));
    const TGraphicPixels source = picture.Pixels();
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, source.Width, source.Height,
                                                    const_cast<std::uint32_t*>(source.Pixels),
                                                    static_cast<int>(source.Stride * 4));
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(640.0 / kScreenW), pixman_double_to_fixed(480.0 / kScreenH));
    pixman_image_set_transform(from, &scale);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    std::vector<pixman_image_t*> to;
    for (auto& dest : dests)
        to.push_back(pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH, dest->Surface().Pixels, kScreenW * 4));
    const std::size_t bytes = std::size_t{kScreenW} * kScreenH * sizeof(TPixel);
    double drawTime = 0, pixmanTime = 0, memsetTime = 0;
    int turn = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        dests[turn]->Canvas().StretchDraw({0, 0, kScreenW, kScreenH}, picture);
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to[(turn + 2) % kTurns], 0, 0, 0, 0, 0, 0, kScreenW,
                                 kScreenH);
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        std::memset(dests[(turn + 4) % kTurns]->Surface().Pixels, 0x3C, bytes);
        benchmark::ClobberMemory();
        const auto t3 = std::chrono::steady_clock::now();
        drawTime += std::chrono::duration<double>(t1 - t0).count();
        pixmanTime += std::chrono::duration<double>(t2 - t1).count();
        memsetTime += std::chrono::duration<double>(t3 - t2).count();
        turn = (turn + 1) % kTurns;
    }
    for (pixman_image_t* image : to) pixman_image_unref(image);
    pixman_image_unref(from);
    const double pixels = static_cast<double>(kScreenW) * kScreenH * static_cast<double>(state.iterations());
    state.counters["SpeedOfMemset"] = memsetTime / drawTime;
    state.counters["SpeedOfPixman"] = pixmanTime / drawTime;
    state.counters["DrawMpx/s"] = pixels / drawTime / 1e6;
    state.counters["PixmanMpx/s"] = pixels / pixmanTime / 1e6;
    state.counters["MemsetMpx/s"] = pixels / memsetTime / 1e6;
}
BENCHMARK(BM_StretchDraw640x480To1920x1080)->Unit(benchmark::kMillisecond);

// A scaled draw that shrinks (every output row its own source row).
void BM_StretchDraw1920x1080To899x674(benchmark::State& state) {
    TBitmap picture(kScreenW, kScreenH), dest(899, 674);
    Pattern(picture);
    for (auto _ : state) {
        dest.Canvas().StretchDraw({0, 0, 899, 674}, picture);
        benchmark::ClobberMemory();
    }
    state.counters["OutputPixels/s"] = benchmark::Counter(899.0 * 674.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StretchDraw1920x1080To899x674)->Unit(benchmark::kMillisecond);

// Decoding of one built-in JPEG picture (a fresh picture object each time,
// its header read as a load does), against libjpeg-turbo's own tjDecompress2
// of the same bytes to BGRX in the same loop, which must give the same pixels.
// Counter DecodeOverTurbo.
void BM_DecodeBuiltIn(benchmark::State& state, const TResourceEntry* entry) {
    const std::span<const std::uint8_t> bytes(entry->Data, entry->Size);
    tjhandle turbo = tjInitDecompress();
    const TJPEGImage probe(bytes);
    std::vector<unsigned char> out(static_cast<std::size_t>(probe.Width()) * probe.Height() * 4);
    double ownTime = 0, turboTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            TJPEGImage jpeg(bytes);
            benchmark::DoNotOptimize(jpeg.Pixels().Pixels);
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (tjDecompress2(turbo, entry->Data, static_cast<unsigned long>(entry->Size), out.data(), probe.Width(), 0,
                          probe.Height(), TJPF_BGRX, 0) != 0)
            state.SkipWithError("tjDecompress2 failed");
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        ownTime += std::chrono::duration<double>(t1 - t0).count();
        turboTime += std::chrono::duration<double>(t2 - t1).count();
    }
    tjDestroy(turbo);
    // The same work: the same pixels (ours with the X byte 0, tj's with 0xFF).
    const TJPEGImage check(bytes);
    const TPixel* own = check.Pixels().Pixels;
    for (std::size_t i = 0; i < out.size() / 4; ++i) {
        TPixel theirs;
        std::memcpy(&theirs, &out[i * 4], sizeof theirs);
        if (own[i] != (theirs & 0x00FFFFFFu)) {
            state.SkipWithError("tjDecompress2 gives other pixels");
            break;
        }
    }
    state.counters["DecodeOverTurbo"] = ownTime / turboTime;
    state.counters["Pixels"] = static_cast<double>(probe.Width()) * probe.Height();
    state.counters["Progressive"] = probe.Progressive() ? 1 : 0;
}

void BM_DecodeIcon(benchmark::State& state, const TResourceEntry* entry) {
    const std::span<const std::uint8_t> bytes(entry->Data, entry->Size);
    for (auto _ : state) {
        TIcon icon(bytes);
        benchmark::DoNotOptimize(icon.Pixels().Pixels);
    }
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
    for (const vantorel::TResourceEntry* entry : vantorel::BuiltInResources()) {
        const std::string name(entry->Name);
        if (entry->Size > 2 && entry->Data[0] == 0xFF && entry->Data[1] == 0xD8)
            benchmark::RegisterBenchmark(("BM_Decode/" + name).c_str(), vantorel::BM_DecodeBuiltIn, entry)
                ->Unit(benchmark::kMillisecond);
        else if (name == "MAINICON")
            benchmark::RegisterBenchmark(("BM_Decode/" + name).c_str(), vantorel::BM_DecodeIcon, entry)
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

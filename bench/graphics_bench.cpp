// Speed of the drawing core: a full-screen block copy against memcpy of the
// same bytes, a 640 x 480 -> 1920 x 1080 scaled draw against a plain nearest
// loop, and the decoding of every built-in picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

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

// Plain nearest scaling: one division per pixel, the baseline.
void ReferenceStretch(const TGraphicPixels& src, const TSurface& dst) {
    for (std::int32_t j = 0; j < dst.Height; ++j) {
        const std::int64_t sy = (2 * std::int64_t{j} + 1) * src.Height / (2 * std::int64_t{dst.Height});
        const TPixel* from = src.Pixels + sy * src.Stride;
        TPixel* to = dst.Row(j);
        for (std::int32_t i = 0; i < dst.Width; ++i)
            to[i] = from[(2 * std::int64_t{i} + 1) * src.Width / (2 * std::int64_t{dst.Width})];
    }
}

void BM_StretchDraw640x480To1920x1080(benchmark::State& state) {
    TBitmap picture(640, 480), dest(kScreenW, kScreenH);
    Pattern(picture);
    for (auto _ : state) {
        dest.Canvas().StretchDraw({0, 0, kScreenW, kScreenH}, picture);
        benchmark::ClobberMemory();
    }
    state.counters["OutputPixels/s"] = benchmark::Counter(static_cast<double>(kScreenW) * kScreenH * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StretchDraw640x480To1920x1080)->Unit(benchmark::kMillisecond);

void BM_ReferenceStretch640x480To1920x1080(benchmark::State& state) {
    TBitmap picture(640, 480), dest(kScreenW, kScreenH);
    Pattern(picture);
    for (auto _ : state) {
        ReferenceStretch(picture.Pixels(), dest.Surface());
        benchmark::ClobberMemory();
    }
    state.counters["OutputPixels/s"] = benchmark::Counter(static_cast<double>(kScreenW) * kScreenH * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceStretch640x480To1920x1080)->Unit(benchmark::kMillisecond);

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

// Decoding of one built-in JPEG picture (a fresh picture object each time).
void BM_DecodeBuiltIn(benchmark::State& state, const TResourceEntry* entry) {
    const std::span<const std::uint8_t> bytes(entry->Data, entry->Size);
    for (auto _ : state) {
        TJPEGImage jpeg(bytes);
        benchmark::DoNotOptimize(jpeg.Pixels().Pixels);
    }
    const TJPEGImage jpeg(bytes);
    state.counters["Pixels"] = static_cast<double>(jpeg.Width()) * jpeg.Height();
    state.counters["Progressive"] = jpeg.Progressive() ? 1 : 0;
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

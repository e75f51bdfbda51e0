// Speed of the small-window view of the hack mode: one whole 1920 x 1080
// frame reduced by area averaging to a 400 x 225 thumbnail, against memcpy of
// the same source bytes. The frames rotate over buffers larger than the
// caches, so each reduction reads its frame from memory as a new frame would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Downscale.h"

namespace vantorel {
namespace {

constexpr std::int32_t kScreenW = 1920, kScreenH = 1080, kThumbW = 400, kThumbH = 225;
constexpr int kFrames = 8;  // 8 x 8 MB

std::vector<std::vector<std::uint32_t>> Frames() {
    std::vector<std::vector<std::uint32_t>> frames(kFrames);
    std::uint32_t seed = 1;
    for (auto& frame : frames) {
        frame.resize(std::size_t{kScreenW} * kScreenH);
        for (auto& p : frame) p = (seed = seed * 1664525u + 1013904223u) >> 8;
    }
    return frames;
}

// The counter ReduceOverMemcpy is the reduction's time over memcpy's of the
// source frame, both on frames not in cache, alternating in the same run.
void BM_Reduce1920x1080To400x225(benchmark::State& state) {
    const auto frames = Frames();
    std::vector<std::uint32_t> thumb(std::size_t{kThumbW} * kThumbH), copy(frames[0].size());
    const TDownscaler down(kScreenW, kScreenH, kThumbW, kThumbH);
    double reduceTime = 0, memcpyTime = 0;
    int next = 0;
    for (auto _ : state) {
        const auto& a = frames[static_cast<std::size_t>(next)];
        const auto& b = frames[static_cast<std::size_t>((next + kFrames / 2) % kFrames)];
        next = (next + 1) % kFrames;
        auto t0 = std::chrono::steady_clock::now();
        down.Reduce(a.data(), kScreenW, TRect{0, 0, kThumbW, kThumbH}, thumb.data(), kThumbW);
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), b.data(), b.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        reduceTime += std::chrono::duration<double>(t1 - t0).count();
        memcpyTime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ReduceOverMemcpy"] = reduceTime / memcpyTime;
    state.counters["ReduceMs"] = 1000 * reduceTime / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Reduce1920x1080To400x225)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantorel

BENCHMARK_MAIN();

// Speed of the settings and registry files up to their size bounds: the
// REGEDIT4 reader on deep and on flat key paths of 256 KiB and 1 MiB, per
// byte against 1 MiB of flat keys, and a settings load from a CONTROL.INI of
// 16 MiB against one plain read of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Platform.h"
#include "platform/posix/ProfileStore.h"
#include "platform/posix/RegistryFile.h"
#include "settings/Globals.h"

namespace vantorel {
namespace {

// A registry file of about `size` bytes: one key `levels` deep per line of
// key, with a value under each.
std::string RegistryText(std::size_t size, bool deep) {
    std::string text = "REGEDIT4\n";
    std::string path = "HKEY_CURRENT_USER\\Control Panel\\Desktop";
    for (int i = 0;; ++i) {
        std::string line;
        if (deep) {
            path += "\\k" + std::to_string(i % 10);
            if (i % 500 != 0) continue;
            line = "[" + path + "]\n\"v\"=dword:1\n";
        } else {
            line = "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\k" + std::to_string(i) + "]\n\"v\"=dword:1\n";
        }
        if (text.size() + line.size() > size) return text;
        text += line;
    }
}

double ParseSeconds(const std::string& text, benchmark::State& state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto contents = posix::ParseRegistryFile(text);
    if (!contents.Valid) state.SkipWithError("the text is no registry file");
    benchmark::DoNotOptimize(contents);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Arguments: deep (1) or flat (0) keys, and the file's size. The counter
// PerByteOverFlat1MiB is the parse time per byte over that of 1 MiB of flat
// keys, measured first in the same run: near 1 everywhere for a parse in
// proportion to the file.
void BM_RegistryParse(benchmark::State& state) {
    const std::string text = RegistryText(static_cast<std::size_t>(state.range(1)), state.range(0) != 0);
    const std::string baseline = RegistryText(posix::kMaxRegistryFileSize, false);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) best = std::min(best, ParseSeconds(baseline, state));
    double total = 0;
    for (auto _ : state) total += ParseSeconds(text, state);
    const double perByte = total / static_cast<double>(state.iterations()) / static_cast<double>(text.size());
    state.counters["PerByteOverFlat1MiB"] = perByte / (best / static_cast<double>(baseline.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegistryParse)
    ->ArgNames({"deep", "size"})
    ->Args({0, 256 << 10})
    ->Args({0, 1 << 20})
    ->Args({1, 256 << 10})
    ->Args({1, 1 << 20})
    ->Unit(benchmark::kMillisecond);

// LoadSettings from a CONTROL.INI at the size bound, the seven keys at its
// end; the counter LoadOverOneRead is its time over one read of the file.
void BM_LoadSettingsFrom16MiB(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "vantorel-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = folder + "/CONTROL.INI";
    {
        std::ofstream out(file, std::ios::binary);
        const std::string filler = "; a line of another program's settings, kept as it is\r\n";
        std::size_t written = 0;
        while (written + filler.size() < posix::kMaxProfileFileSize - 400) {
            out << filler;
            written += filler.size();
        }
        out << "[Screen Saver.Vantorel Screen Saver 02]\r\nTimeSetup=20\r\nSizeSetup=9\r\n";
    }
    posix::PosixProfileStore store(folder);
    Platform.ProfileStore = &store;
    std::string buffer(posix::kMaxProfileFileSize, '\0');
    double loadTime = 0, readTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        LoadSettings();
        const auto t1 = std::chrono::steady_clock::now();
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
        const auto t2 = std::chrono::steady_clock::now();
        loadTime += std::chrono::duration<double>(t1 - t0).count();
        readTime += std::chrono::duration<double>(t2 - t1).count();
    }
    if (SaverSettings.TimeSetup != 20) state.SkipWithError("the settings were not read");
    state.counters["LoadOverOneRead"] = loadTime / readTime;
    Platform = TPlatform{};
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadSettingsFrom16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantorel

BENCHMARK_MAIN();

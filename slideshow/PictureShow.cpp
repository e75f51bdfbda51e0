// The picture folder's work: scan, order, read, decode and fit, on a worker
// thread or at once.
#include "slideshow/PictureShow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/Exceptions.h"
#include "platform/PictureFile.h"
#include "slideshow/Rounding.h"

namespace vantorel {

namespace {

// A shuffled show waits this long for the scan before its first pick, so that
// the first round's order covers the whole of a usual folder.
constexpr auto kShuffleScanWait = std::chrono::milliseconds(1000);

// The decoder was stopped halfway (the show ends).
struct TCancelled {};

}  // namespace

// The smaller of the two ratios decides, so neither side leaves the area. A 4000 x 3000 picture in
// 1160 x 690 has ratios 0.29 and 0.23, which gives 920 x 690 at left 120, top 0.
TRect FitRect(std::int32_t width, std::int32_t height, std::int32_t areaWidth, std::int32_t areaHeight) {
    const double scale = std::min(static_cast<double>(areaWidth) / std::max(1, width),
                                  static_cast<double>(areaHeight) / std::max(1, height));
    const std::int32_t w = std::clamp(rnd(width * scale), 1, std::max(1, areaWidth));
    const std::int32_t h = std::clamp(rnd(height * scale), 1, std::max(1, areaHeight));
    const std::int32_t left = rnd((areaWidth - w) / 2.0), top = rnd((areaHeight - h) / 2.0);
    return {left, top, left + w, top + h};
}

// The threaded form ignores options_.Draw, so the caller's generator is not used from the worker.
// The default draw uses random_, which is declared before order_. The thread starts in the body,
// when every member it uses is built.
TPictureShow::TPictureShow(IFileSystem& files, TPictureShowOptions options)
    : files_(files),
      options_(std::move(options)),
      random_(options_.Seed),
      order_(options_.Shuffle, options_.Threaded || !options_.Draw
                                   ? TPictureOrder::TDraw([this](std::size_t n) {
                                         return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
                                     })
                                   : options_.Draw) {
    if (options_.Threaded) thread_ = std::thread([this] { Work(); });
}

TPictureShow::~TPictureShow() {
    {
        // Set under the mutex so that the worker cannot miss the wake-up between testing stop_ and
        // starting to wait. The decoder gets stop_ without the lock, which is why it is atomic.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

TPictureShow::TState TPictureShow::State() {
    // Work locks mutex_ itself, so it has to run before the lock below; the mutex is not
    // recursive.
    if (!options_.Threaded) Work();
    std::lock_guard lock(mutex_);
    if (ready_) return TState::Ready;
    return unusable_ ? TState::Unusable : TState::Pending;
}

std::optional<TPreparedPicture> TPictureShow::Take() {
    std::lock_guard lock(mutex_);
    std::optional<TPreparedPicture> picture = std::move(ready_);
    // A moved-from optional still holds a value; without the reset, Work would see a picture
    // waiting and make no other.
    ready_.reset();
    return picture;
}

// Work clears wanted_ with each finished picture, so nothing more is decoded until this call.
// Inline nobody waits on wake_, and the next State does the work.
void TPictureShow::PrepareNext() {
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    wake_.notify_all();
}

std::size_t TPictureShow::Found() {
    std::lock_guard lock(mutex_);
    return found_.size();
}

bool TPictureShow::ScanDone() {
    std::lock_guard lock(mutex_);
    return scanDone_;
}

std::size_t TPictureShow::BadCount() {
    std::lock_guard lock(mutex_);
    return reports_.size();
}

std::vector<std::string> TPictureShow::Reports() {
    std::lock_guard lock(mutex_);
    return reports_;
}

// Runs without mutex_, so it must not touch the members that the mutex guards. What it throws for
// a bad file becomes Work's report line.
TPreparedPicture TPictureShow::Prepare(const TFolderPicture& picture) {
    std::vector<std::uint8_t> bytes;
    switch (files_.ReadFile(picture.Path, kMaxPictureFileBytes, bytes)) {
        case TReadStatus::Ok: break;
        case TReadStatus::Unreadable: throw EInvalidGraphic("The file cannot be read");
        case TReadStatus::TooLarge: throw EInvalidGraphic("The file is larger than 256 MiB");
    }
    const TPictureInfo info = ReadPictureInfo(bytes);
    TPreparedPicture prepared;
    prepared.FitRect = FitRect(info.Width(), info.Height(), options_.Width, options_.Height);
    const TRect& fit = prepared.FitRect;
    std::vector<TPixel> pixels =
        DecodePicture(bytes, info, fit.Width(), fit.Height(), options_.Background, &stop_);
    // The fitted size is at least 1 x 1, so an empty result is taken as a stopped decode and not
    // as a bad picture.
    if (pixels.empty()) throw TCancelled{};
    prepared.Pixels.assign(static_cast<std::size_t>(options_.Width) * options_.Height, options_.Background);
    // Row y goes to (Top + y) * Width + Left: with an area 1160 wide, Top 0 and Left 120, row 2
    // starts at pixel 2440. Pixels outside the fit keep the background.
    for (std::int32_t y = 0; y < fit.Height(); ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * fit.Width(), fit.Width(),
                    prepared.Pixels.begin() + static_cast<std::ptrdiff_t>(fit.Top + y) * options_.Width + fit.Left);
    }
    prepared.Title = picture.Title;
    prepared.Path = picture.Path;
    return prepared;
}

// Each pass does one thing under the lock, a picture or one scan step, then tests everything
// again. A wanted picture comes before the scan; the lock is dropped for file reading and
// decoding, so the caller's queries stay short.
void TPictureShow::Work() {
    const auto started = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // Inline, Work runs on every State call, but only the first one creates the scan. Its
    // constructor already lists the folder, hence the unlock.
    if (!scan_) {
        lock.unlock();
        auto scan = std::make_unique<TPictureScan>(files_, options_.Folder);
        lock.lock();
        scan_ = std::move(scan);
        scanDone_ = scan_->Done();
    }
    while (!stop_) {
        // A shuffled show lets the scan run first for a while (inline: to its end).
        const bool pickNow = !options_.Shuffle || scanDone_ ||
                             (options_.Threaded && std::chrono::steady_clock::now() - started >= kShuffleScanWait);
        if (wanted_ && !ready_ && !unusable_ && pickNow) {
            // Nothing picked while the scan still runs means that more pictures may join, so the
            // pass falls through to a scan step.
            const std::optional<std::size_t> pick = order_.Next(found_.size(), scanDone_);
            if (pick) {
                const TFolderPicture picture = found_[*pick];
                lock.unlock();
                std::optional<TPreparedPicture> prepared;
                std::string failure;
                try {
                    prepared = Prepare(picture);
                    prepared->Index = *pick;
                } catch (const TCancelled&) {
                    return;
                } catch (const std::exception& error) {
                    failure = error.what();
                }
                lock.lock();
                if (prepared) {
                    ready_ = std::move(prepared);
                    wanted_ = false;
                } else {
                    // wanted_ stays true, so the next pass picks another picture; the mark keeps
                    // this one from being picked again.
                    order_.MarkBad(*pick);
                    reports_.push_back(options_.ReportPrefix + ": skipped the picture " + picture.Path + ": " + failure);
                    std::fprintf(stderr, "%s\n", reports_.back().c_str());
                }
                continue;
            }
            if (scanDone_) {
                // Final: nothing sets it back, and the test above then makes no further pick.
                unusable_ = true;  // nothing found, or every picture bad
                continue;
            }
        }
        if (!scanDone_) {
            lock.unlock();
            std::vector<TFolderPicture> more;
            // Step may read from the disk, so it fills a local list unlocked; found_ changes only
            // under the lock.
            const bool going = scan_->Step(more);
            lock.lock();
            found_.insert(found_.end(), more.begin(), more.end());
            if (!going) scanDone_ = true;
            continue;
        }
        // Reached only with the scan over, so the first inline State call walks the whole folder,
        // even if a picture was ready early.
        if (!options_.Threaded) return;
        // Needs no condition of its own: after any wake-up, even a spurious one, the loop tests
        // stop_ and wanted_ again.
        wake_.wait(lock);
    }
}

}  // namespace vantorel

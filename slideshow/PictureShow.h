// The pictures of the user's folder, made ready for the stage: the folder is
// scanned (slideshow/PictureScan), the order chosen (slideshow/PictureOrder),
// and the next picture read, decoded, turned upright and fitted to the
// picture area on the background colour ahead of its slide start. With
// worker threads allowed (the desktop backends) all of that runs on a thread
// of its own, so the loop only ever takes a finished picture; without (the
// simulated backend) it runs on the caller's thread when State is asked, in
// a fixed order. At most two pictures are decoded at a time: the one taken last and
// the one made ready after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Colors.h"
#include "platform/FileSystem.h"
#include "platform/Types.h"
#include "slideshow/PictureOrder.h"
#include "slideshow/PictureScan.h"

namespace vantorel {

// The largest picture file read (a bigger one is skipped unread).
inline constexpr std::size_t kMaxPictureFileBytes = 256u << 20;

struct TPreparedPicture {
    std::vector<TPixel> Pixels;  // the whole picture area, row by row
    TRect FitRect;               // where the picture lies in it
    std::string Title;
    std::string Path;
    std::size_t Index = 0;  // in the scan's natural order, from 0
};

struct TPictureShowOptions {
    std::string Folder;
    bool Shuffle = false;
    std::int32_t Width = 0, Height = 0;  // the picture area
    TPixel Background = 0;
    // Inline: the shuffle's draws (the engine's generator, so that a seeded
    // run repeats); threaded: the seed of the worker's own generator.
    TPictureOrder::TDraw Draw;
    std::uint64_t Seed = 0;
    bool Threaded = false;
    std::string ReportPrefix = "vantorel02";  // of the lines on standard error
};

class TPictureShow {
public:
    TPictureShow(IFileSystem& files, TPictureShowOptions options);
    ~TPictureShow();  // stops the work and waits for it (at most one row of decoding)
    TPictureShow(const TPictureShow&) = delete;
    TPictureShow& operator=(const TPictureShow&) = delete;

    enum class TState : std::uint8_t { Pending, Ready, Unusable };
    // Ready: a picture waits; Unusable: the folder gives no picture (none
    // found, or every one bad); Pending: still looking.
    TState State();
    // The waiting picture, or nothing when none waits. The next one is made
    // only after PrepareNext, so that the caller can let the old one go first.
    std::optional<TPreparedPicture> Take();
    void PrepareNext();

    // Pictures found so far, and whether the scan is over.
    std::size_t Found();
    bool ScanDone();
    // Files skipped as bad so far, and the lines reported for them.
    std::size_t BadCount();
    std::vector<std::string> Reports();

private:
    // Does what can be done now; in the threaded form it waits for more work
    // until stopped, inline it returns when nothing is left to do now.
    void Work();
    TPreparedPicture Prepare(const TFolderPicture& picture);

    IFileSystem& files_;
    const TPictureShowOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    // Under mutex_:
    std::vector<TFolderPicture> found_;
    bool scanDone_ = false;
    bool wanted_ = true;  // a picture is to be made ready
    std::optional<TPreparedPicture> ready_;
    bool unusable_ = false;
    std::vector<std::string> reports_;
    std::unique_ptr<TPictureScan> scan_;  // the worker's own
    std::mt19937_64 random_;              // the threaded form's draws
    TPictureOrder order_;                 // the worker's own
    std::thread thread_;
};

// Where a picture of width x height lies when fitted into an area of
// areaWidth x areaHeight, keeping its proportions and centred (rnd on every
// side); at least 1 x 1.
TRect FitRect(std::int32_t width, std::int32_t height, std::int32_t areaWidth, std::int32_t areaHeight);

}  // namespace vantorel

// Decoding the next built-in picture ahead of its slide, on a thread of its
// own, so that the first frame of a transition does not wait for the decode.
// The picture keeps its pixels once decoded, so the slide start then finds
// them ready; what the show draws is the same either way.
#pragma once

#include <thread>

#include "platform/Graphics.h"

namespace vantorel {

class TPicturePrefetch {
public:
    TPicturePrefetch() = default;
    ~TPicturePrefetch() { Await(); }
    TPicturePrefetch(const TPicturePrefetch&) = delete;
    TPicturePrefetch& operator=(const TPicturePrefetch&) = delete;

    // Starts decoding `picture` after the decode started before has ended.
    // Until Await returns, nothing else may use the picture, and it must
    // outlive the decode. A picture that fails stays as it was: its own
    // first use reports the error.
    void Start(const TGraphic& picture);
    // Waits for the decode started last; at once when none runs.
    void Await();
    // A decode was started and not yet waited for.
    bool Pending() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

}  // namespace vantorel

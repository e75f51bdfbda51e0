// The decode of a picture ahead of its use, on a thread of its own.
#include "slideshow/PicturePrefetch.h"

#include <system_error>

namespace vantorel {

void TPicturePrefetch::Start(const TGraphic& picture) {
    Await();
    try {
        thread_ = std::thread([&picture] {
            try {
                (void)picture.Pixels();
            } catch (...) {
                // Left undecoded: the slide's own draw decodes it again and reports what fails.
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the slide's own draw decodes the picture, as without a prefetch.
    }
}

void TPicturePrefetch::Await() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace vantorel

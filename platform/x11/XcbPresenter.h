// Putting our pixels (0x00RRGGBB) into an X window. Where the server offers
// MIT-SHM and the window's format is the pixels' own (32 bits, 0x00RRGGBB in
// this machine's byte order), the pixels go from a segment of shared memory
// that the form draws into: the server copies each changed pixel once, we copy
// nothing. Elsewhere (a remote display, another format) they go in
// xcb_put_image requests, converted where the format differs.
#pragma once

#include <xcb/xcb.h>
#include <xcb/shm.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace vantorel::x11 {

// One segment of memory shared with the X server, `Width` x `Height` pixels
// with rows of `Width` pixels. Its content starts as zeros.
class XcbSharedMemory {
public:
    // nullptr when the server has no MIT-SHM or cannot attach the segment
    // (as a server on another machine cannot).
    static std::unique_ptr<XcbSharedMemory> Make(xcb_connection_t* connection, std::int32_t width,
                                                 std::int32_t height);
    ~XcbSharedMemory();
    XcbSharedMemory(const XcbSharedMemory&) = delete;
    XcbSharedMemory& operator=(const XcbSharedMemory&) = delete;

    std::uint32_t* Bits() const { return bits_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    xcb_shm_seg_t Segment() const { return segment_; }

private:
    XcbSharedMemory(xcb_connection_t* connection, xcb_shm_seg_t segment, std::uint32_t* bits, std::int32_t width,
                    std::int32_t height)
        : connection_(connection), segment_(segment), bits_(bits), width_(width), height_(height) {}

    xcb_connection_t* connection_;
    xcb_shm_seg_t segment_;
    std::uint32_t* bits_;
    std::int32_t width_, height_;
};

// The pixels to put: `Bits` with `Stride` pixels a row, `Width` x `Height`.
struct TXcbPixels {
    const std::uint32_t* Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

class XcbPresenter {
public:
    // The connection must outlive the presenter.
    XcbPresenter(xcb_connection_t* connection, xcb_window_t window);
    ~XcbPresenter();
    XcbPresenter(const XcbPresenter&) = delete;
    XcbPresenter& operator=(const XcbPresenter&) = delete;

    xcb_window_t Window() const { return window_; }
    // Whether pixels can go straight from shared memory into this window
    // (its format is the pixels' own). False for a window that has gone.
    bool TakesSharedMemory();
    // Puts `area` of the pixels into the window with its top left at
    // (toX, toY); from `shared` when given (the pixels must be its memory),
    // else in plain requests. Drawn through child windows too. Raises
    // Exception for a window whose colour format is neither true nor direct
    // colour of 15 to 32 bits; a window that has gone gets nothing.
    void Put(const TXcbPixels& pixels, const XcbSharedMemory* shared, const TRect& area, std::int32_t toX,
             std::int32_t toY);
    // Sends the pixels put so far, followed by a request whose reply marks
    // that the server has taken them; returns at once, so that the server's
    // copy runs beside our next work. Until AwaitTaken returns for a shared
    // memory put from, the server may still read it: nothing may be drawn
    // into it.
    void Flush();
    // Waits until the server has taken every pixel put from `shared` (every
    // pixel put at all when nullptr), flushing first where needed; at once
    // when nothing is due, and when the connection has broken. Afterwards
    // that memory may be drawn into again, also when the window has gone in
    // the meantime. Replies come in order: a later put may still be read.
    void AwaitTaken(const XcbSharedMemory* shared = nullptr);
    // Puts whose copy has not yet been waited for.
    bool Taking() const { return !markers_.empty() || !putSince_.empty(); }
    // One round trip: Flush, then AwaitTaken for everything.
    void Sync();

private:
    struct TFormat {
        int BitsPerPixel = 0;
        int ScanlinePad = 32;
        bool MsbFirst = false;
        std::uint32_t Masks[3] = {};  // red, green, blue
        std::uint32_t Extra = 0;      // bits of the depth outside the colour masks (alpha): set
        std::uint8_t Depth = 0;
    };
    bool Prepare();
    std::uint32_t Convert(std::uint32_t pixel) const;
    void PutPlain(const TXcbPixels& pixels, const TRect& area, std::int32_t toX, std::int32_t toY);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_gcontext_t gc_ = 0;
    bool prepared_ = false;
    TFormat format_;
    bool plainFormat_ = false;  // 32-bit 0x00RRGGBB in this machine's byte order, nothing extra
    std::vector<std::uint8_t> staging_;
    // The requests sent by Flush whose replies are still to come, in order,
    // each with its number; for each shared memory put from, the number of
    // the reply after its last put; the memories put from since the last Flush.
    std::deque<std::pair<std::uint64_t, xcb_get_input_focus_cookie_t>> markers_;
    std::uint64_t nextMarker_ = 1;
    std::vector<std::pair<const XcbSharedMemory*, std::uint64_t>> needs_;
    std::vector<const XcbSharedMemory*> putSince_;
};

}  // namespace vantorel::x11

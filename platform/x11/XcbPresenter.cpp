// Pixels into an X window: from shared memory, or in plain requests.
#include "platform/x11/XcbPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/x11/XcbReply.h"

namespace vantorel::x11 {

namespace {

// An 8-bit channel value placed into a colour mask.
std::uint32_t Place(std::uint32_t value8, std::uint32_t mask) {
    // An absent channel has no position: countr_zero(0) is 32, and shifting a 32-bit value by that
    // much is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Narrow channels keep the upper bits, wide ones are scaled up: 0xFF becomes 31 for a 5-bit
    // mask and 1020 for a 10-bit one.
    const std::uint32_t scaled = bits <= 8 ? value8 >> (8 - bits) : value8 << (bits - 8);
    return (scaled << shift) & mask;
}

}  // namespace

// ---- shared memory ----------------------------------------------------------

std::unique_ptr<XcbSharedMemory> XcbSharedMemory::Make(xcb_connection_t* connection, std::int32_t width,
                                                       std::int32_t height) {
    if (width <= 0 || height <= 0 || xcb_connection_has_error(connection)) return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    // Sending a request of an extension the server lacks would make libxcb shut the whole
    // connection down, so this comes before the attach.
    if (!extension || !extension->present) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // Read-only for the server; the answer tells whether it could attach (not from another machine).
    Reply<xcb_generic_error_t> error =
        Own(xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<std::uint32_t>(id), 1)));
    // Attached (or not): the segment goes once both sides have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    // A refusal arrives as an error, a broken connection may not, hence both tests. No object
    // exists yet whose destructor would unmap the memory.
    if (error || xcb_connection_has_error(connection)) {
        shmdt(address);
        return nullptr;
    }
    return std::unique_ptr<XcbSharedMemory>(
        new XcbSharedMemory(connection, segment, static_cast<std::uint32_t*>(address), width, height));
}

// The detach needs no reply: Make already marked the segment for removal, so the system frees it
// once the server and this process have both let go.
XcbSharedMemory::~XcbSharedMemory() {
    if (!xcb_connection_has_error(connection_)) {
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
    }
    shmdt(bits_);
}

// ---- the presenter ----------------------------------------------------------

XcbPresenter::XcbPresenter(xcb_connection_t* connection, xcb_window_t window)
    : connection_(connection), window_(window) {}

XcbPresenter::~XcbPresenter() {
    // Replies nobody will fetch would otherwise pile up inside libxcb, as the connection outlives
    // the presenter.
    for (const auto& marker : markers_) xcb_discard_reply(connection_, marker.second.sequence);
    if (gc_ && !xcb_connection_has_error(connection_)) {
        xcb_free_gc(connection_, gc_);
        xcb_flush(connection_);
    }
}

// Looks up the window's format and makes the graphics context on first use, then answers from
// prepared_. A window that could not be queried is not remembered as such, so the next call asks
// again.
bool XcbPresenter::Prepare() {
    if (prepared_) return true;
    xcb_connection_t* c = connection_;
    auto attributes = Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr));
    auto geometry = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
    if (!attributes || !geometry) return false;  // gone

    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* visual = nullptr;
    // The window's attributes only name its visual; the colour masks are in the setup data, under
    // some screen and depth. The break leaves the innermost loop, and the `!visual` conditions end
    // the other two.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem && !visual; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem && !visual;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == attributes->visual) {
                    visual = visuals.data;
                    break;
                }
            }
        }
    }
    TFormat format;
    format.Depth = geometry->depth;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == geometry->depth) {
            format.BitsPerPixel = formats.data->bits_per_pixel;
            format.ScanlinePad = formats.data->scanline_pad;
        }
    }
    const bool colourClass = visual && (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                        visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
    // A depth without a pixmap format leaves BitsPerPixel at 0 and is refused here too; PutPlain
    // would otherwise divide by a row size of 0.
    if (!colourClass || geometry->depth < 15 ||
        (format.BitsPerPixel != 16 && format.BitsPerPixel != 24 && format.BitsPerPixel != 32)) {
        throw Exception("The window's colour format is not supported");
    }
    format.MsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    format.Masks[0] = visual->red_mask;
    format.Masks[1] = visual->green_mask;
    format.Masks[2] = visual->blue_mask;
    // Depth 24 with three 8-bit masks leaves Extra at 0; depth 32 with the same masks gives
    // 0xFF000000, so alpha is set to opaque. Depth 32 is a case of its own because shifting a
    // 32-bit 1 by 32 is undefined.
    const std::uint32_t depthBits = format.Depth >= 32 ? 0xFFFFFFFFu : (1u << format.Depth) - 1;
    format.Extra = depthBits & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    format_ = format;
    // Equal masks are not enough: if the server's byte order differs from this machine's, rows
    // copied as they are would arrive with the bytes of each pixel reversed.
    plainFormat_ = format.BitsPerPixel == 32 && format.Masks[0] == 0xFF0000 && format.Masks[1] == 0xFF00 &&
                   format.Masks[2] == 0xFF && format.MsbFirst == (std::endian::native == std::endian::big);

    gc_ = xcb_generate_id(c);
    // Through child windows, and no GraphicsExpose / NoExpose events.
    const std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    // The values must stand in the order of their mask bits, subwindow mode before graphics
    // exposures.
    xcb_create_gc(c, gc_, window_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    prepared_ = true;
    return true;
}

// May block and raise Exception through Prepare on first use. Extra must be 0 because the server
// copies shared memory as it stands, leaving no step in which those bits could be set.
bool XcbPresenter::TakesSharedMemory() {
    return !xcb_connection_has_error(connection_) && Prepare() && plainFormat_ && format_.Extra == 0;
}

// With masks 0xF800, 0x07E0 and 0x001F, 0x00FF8000 gives red 31, green 32 and blue 0, which
// together make 0xFC00.
std::uint32_t XcbPresenter::Convert(std::uint32_t pixel) const {
    return Place((pixel >> 16) & 0xFF, format_.Masks[0]) | Place((pixel >> 8) & 0xFF, format_.Masks[1]) |
           Place(pixel & 0xFF, format_.Masks[2]) | format_.Extra;
}

// Cuts the area to the pixels and chooses the way they are sent. (toX, toY) is where pixel (0, 0)
// of the source lands, not the corner of the area: an area starting at x 10 with toX 100 is drawn
// from x 110.
void XcbPresenter::Put(const TXcbPixels& pixels, const XcbSharedMemory* shared, const TRect& area, std::int32_t toX,
                       std::int32_t toY) {
    const TRect r{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, pixels.Width),
                  std::min(area.Bottom, pixels.Height)};
    if (r.IsEmpty() || xcb_connection_has_error(connection_) || !Prepare()) return;
    // The shared request describes the segment by its own width and height and picks the area out
    // of it, so the pixels must start at its first pixel and have its row length. Otherwise they
    // go in plain requests, even when `shared` was given.
    const bool fromShared = shared && pixels.Bits == shared->Bits() && pixels.Stride == shared->Width() &&
                            plainFormat_ && format_.Extra == 0;
    if (!fromShared) {
        PutPlain(pixels, r, toX, toY);
        return;
    }
    xcb_shm_put_image(connection_, window_, gc_, static_cast<std::uint16_t>(shared->Width()),
                      static_cast<std::uint16_t>(shared->Height()), static_cast<std::uint16_t>(r.Left),
                      static_cast<std::uint16_t>(r.Top), static_cast<std::uint16_t>(r.Width()),
                      static_cast<std::uint16_t>(r.Height()), static_cast<std::int16_t>(toX + r.Left),
                      static_cast<std::int16_t>(toY + r.Top), format_.Depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      shared->Segment(), 0);
    // Noted once, however many areas are put, so that the next Flush can tie this memory to a
    // marker.
    if (std::find(putSince_.begin(), putSince_.end(), shared) == putSince_.end()) putSince_.push_back(shared);
}

// Brings the rows into the server's format in the staging buffer and sends them in horizontal
// bands. The buffer can be refilled for the next band because libxcb has copied or written the
// data by the time xcb_put_image returns.
void XcbPresenter::PutPlain(const TXcbPixels& pixels, const TRect& r, std::int32_t toX, std::int32_t toY) {
    xcb_connection_t* c = connection_;
    const std::int32_t width = r.Width(), height = r.Height();
    const int bytesPerPixel = format_.BitsPerPixel / 8;
    const std::size_t padBits = static_cast<std::size_t>(std::max(format_.ScanlinePad, 8));
    // Rows are rounded up to whole pad units: 5 pixels of 24 bits are 120 bits, which with a pad
    // of 32 take 4 units, or 16 bytes.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * format_.BitsPerPixel + padBits - 1) / padBits * (padBits / 8);
    // The request length counts 4-byte units and includes the 24-byte header;
    // requests stay at most 4 MiB so that the staging buffer stays small.
    const std::size_t maxBytes = std::min<std::size_t>(
        static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4, std::size_t{4} << 20);
    // At a limit of 4 MiB, rows of 1920 pixels with 4 bytes each take 7680 bytes, so 546 fit and
    // 1080 rows go as 546 and 534.
    const std::int32_t rowsPerRequest =
        static_cast<std::int32_t>(std::max<std::size_t>(1, (maxBytes - 32) / rowBytes));
    staging_.resize(rowBytes * static_cast<std::size_t>(std::min(rowsPerRequest, height)));

    for (std::int32_t top = 0; top < height; top += rowsPerRequest) {
        const std::int32_t rows = std::min(rowsPerRequest, height - top);
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::uint32_t* source =
                pixels.Bits + static_cast<std::ptrdiff_t>(r.Top + top + row) * pixels.Stride + r.Left;
            std::uint8_t* dest = staging_.data() + static_cast<std::size_t>(row) * rowBytes;
            if (plainFormat_ && format_.Extra == 0) {
                std::memcpy(dest, source, static_cast<std::size_t>(width) * 4);
                continue;
            }
            // Only the bits outside the colour masks are missing here, so they are added without
            // moving any channel.
            if (plainFormat_) {
                for (std::int32_t i = 0; i < width; ++i) {
                    const std::uint32_t value = source[i] | format_.Extra;
                    std::memcpy(dest + 4 * i, &value, 4);
                }
                continue;
            }
            for (std::int32_t i = 0; i < width; ++i) {
                const std::uint32_t value = Convert(source[i]);
                // Written byte by byte in the server's order, whatever this machine's is: 0xF81F
                // goes out as F8 1F when MsbFirst is set, else as 1F F8.
                for (int b = 0; b < bytesPerPixel; ++b) {
                    const int shift = format_.MsbFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
                    dest[i * bytesPerPixel + b] = static_cast<std::uint8_t>(value >> shift);
                }
            }
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(toX + r.Left),
                      static_cast<std::int16_t>(toY + r.Top + top), 0, format_.Depth,
                      static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(rows)), staging_.data());
    }
}

void XcbPresenter::Flush() {
    // A broken connection gives no replies to wait for, so the puts are forgotten instead of being
    // tied to a marker.
    if (xcb_connection_has_error(connection_)) {
        putSince_.clear();
        return;
    }
    // Requests are taken in order: the reply to this one comes once the puts before it are done.
    const std::uint64_t number = nextMarker_++;
    // The focus itself is of no interest: this is a small request that changes nothing and has a
    // reply.
    markers_.emplace_back(number, xcb_get_input_focus(connection_));
    for (const XcbSharedMemory* shared : putSince_) {
        auto need = std::find_if(needs_.begin(), needs_.end(), [shared](const auto& n) { return n.first == shared; });
        if (need == needs_.end()) {
            needs_.emplace_back(shared, number);
        } else {
            // Only the last put counts: a memory put from before marker 3 and again before marker
            // 5 is free once 5 is answered.
            need->second = number;
        }
    }
    putSince_.clear();
    // Without this the requests could stay in libxcb's buffer and the server's copy would not
    // start.
    xcb_flush(connection_);
}

void XcbPresenter::AwaitTaken(const XcbSharedMemory* shared) {
    const bool unsent = shared ? std::find(putSince_.begin(), putSince_.end(), shared) != putSince_.end()
                               : !putSince_.empty();
    if (unsent) Flush();
    // Markers count from 1, so 0 means that nothing is due and the loop below ends at once.
    std::uint64_t wanted = 0;
    if (!shared) {
        if (!markers_.empty()) wanted = markers_.back().first;
    } else if (auto need = std::find_if(needs_.begin(), needs_.end(), [shared](const auto& n) { return n.first == shared; });
               need != needs_.end()) {
        wanted = need->second;
    }
    // Older replies are collected on the way, since each marker up to `wanted` is answered before
    // it.
    while (!markers_.empty() && markers_.front().first <= wanted) {
        const xcb_get_input_focus_cookie_t cookie = markers_.front().second;
        markers_.pop_front();
        // Null when the connection broke: then the server reads nothing of ours any more either.
        std::free(xcb_get_input_focus_reply(connection_, cookie, nullptr));
    }
    // Memories whose last put has been taken need nothing more.
    const std::uint64_t taken = markers_.empty() ? nextMarker_ : markers_.front().first;
    // With marker 4 the oldest still out, memories due at 1 to 3 are dropped. With none out,
    // `taken` is above every number given so far and the list empties.
    std::erase_if(needs_, [taken](const auto& n) { return n.second < taken; });
}

void XcbPresenter::Sync() {
    // Flush adds a marker even when nothing was put, so on a working connection this waits for the
    // server in any case.
    Flush();
    AwaitTaken();
}

}  // namespace vantorel::x11

// A foreign X window through XCB: queries, events and pixel upload.
#include "platform/x11/HostWindow.h"

#include <poll.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Exceptions.h"

namespace vantorel::x11 {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply) {
    return Reply<T>(reply, &std::free);
}

constexpr std::uint8_t kBadWindow = 3, kBadDrawable = 9;

// An 8-bit channel value placed into a colour mask.
std::uint32_t Place(std::uint32_t value8, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t scaled = bits <= 8 ? value8 >> (8 - bits) : value8 << (bits - 8);
    return (scaled << shift) & mask;
}

}  // namespace

XcbConnection::XcbConnection() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw Exception("Cannot open the X display");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem) {
        root_ = screens.data->root;
        screenWidth_ = screens.data->width_in_pixels;
        screenHeight_ = screens.data->height_in_pixels;
    }
}

XcbConnection::~XcbConnection() {
    if (connection_) xcb_disconnect(connection_);
}

HostWindow::HostWindow(XcbConnection& connection, xcb_window_t window) : connection_(connection), window_(window) {}

HostWindow::~HostWindow() {
    if (gc_ && !connection_.Broken()) {
        xcb_free_gc(connection_.Get(), gc_);
        xcb_flush(connection_.Get());
    }
}

bool HostWindow::Watch() {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection_.Get(), window_, XCB_CW_EVENT_MASK, &mask);
    Reply<xcb_generic_error_t> error = Own(xcb_request_check(connection_.Get(), cookie));
    return !error && !connection_.Broken();
}

THostState HostWindow::QueryState() {
    auto reply = Own(xcb_get_window_attributes_reply(
        connection_.Get(), xcb_get_window_attributes(connection_.Get(), window_), nullptr));
    if (!reply) return THostState::Gone;
    return reply->map_state == XCB_MAP_STATE_VIEWABLE ? THostState::Viewable : THostState::Hidden;
}

std::optional<THostGeometry> HostWindow::QueryGeometry() {
    auto reply = Own(xcb_get_geometry_reply(connection_.Get(), xcb_get_geometry(connection_.Get(), window_), nullptr));
    if (!reply) return std::nullopt;
    return THostGeometry{reply->width, reply->height, reply->border_width};
}

bool HostWindow::PrepareDrawing() {
    if (prepared_) return true;
    xcb_connection_t* c = connection_.Get();
    auto attributes = Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr));
    auto geometry = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
    if (!attributes || !geometry) return false;  // gone

    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* visual = nullptr;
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
    if (!colourClass || geometry->depth < 15 ||
        (format.BitsPerPixel != 16 && format.BitsPerPixel != 24 && format.BitsPerPixel != 32)) {
        throw Exception("The window's colour format is not supported");
    }
    format.MsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    format.Masks[0] = visual->red_mask;
    format.Masks[1] = visual->green_mask;
    format.Masks[2] = visual->blue_mask;
    const std::uint32_t depthBits = format.Depth >= 32 ? 0xFFFFFFFFu : (1u << format.Depth) - 1;
    format.Extra = depthBits & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    format_ = format;
    plainFormat_ = format.BitsPerPixel == 32 && format.Masks[0] == 0xFF0000 && format.Masks[1] == 0xFF00 &&
                   format.Masks[2] == 0xFF && format.MsbFirst == (std::endian::native == std::endian::big);

    gc_ = xcb_generate_id(c);
    // Through child windows, and no GraphicsExpose / NoExpose events.
    const std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    xcb_create_gc(c, gc_, window_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    prepared_ = true;
    return true;
}

std::uint32_t HostWindow::Convert(std::uint32_t pixel) const {
    return Place((pixel >> 16) & 0xFF, format_.Masks[0]) | Place((pixel >> 8) & 0xFF, format_.Masks[1]) |
           Place(pixel & 0xFF, format_.Masks[2]) | format_.Extra;
}

void HostWindow::Put(const std::uint32_t* bits, std::ptrdiff_t stride, std::int32_t x, std::int32_t y,
                     std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || connection_.Broken() || !PrepareDrawing()) return;
    xcb_connection_t* c = connection_.Get();
    const int bytesPerPixel = format_.BitsPerPixel / 8;
    const std::size_t padBits = static_cast<std::size_t>(std::max(format_.ScanlinePad, 8));
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * format_.BitsPerPixel + padBits - 1) / padBits * (padBits / 8);
    // The request length counts 4-byte units and includes the 24-byte header;
    // requests stay at most 4 MiB so that the staging buffer stays small.
    const std::size_t maxBytes = std::min<std::size_t>(
        static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4, std::size_t{4} << 20);
    const std::int32_t rowsPerRequest =
        static_cast<std::int32_t>(std::max<std::size_t>(1, (maxBytes - 32) / rowBytes));
    staging_.resize(rowBytes * static_cast<std::size_t>(std::min(rowsPerRequest, height)));

    for (std::int32_t top = 0; top < height; top += rowsPerRequest) {
        const std::int32_t rows = std::min(rowsPerRequest, height - top);
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::uint32_t* source = bits + static_cast<std::ptrdiff_t>(top + row) * stride;
            std::uint8_t* dest = staging_.data() + static_cast<std::size_t>(row) * rowBytes;
            if (plainFormat_) {
                for (std::int32_t i = 0; i < width; ++i) {
                    const std::uint32_t value = source[i] | format_.Extra;
                    std::memcpy(dest + 4 * i, &value, 4);
                }
                continue;
            }
            for (std::int32_t i = 0; i < width; ++i) {
                const std::uint32_t value = Convert(source[i]);
                for (int b = 0; b < bytesPerPixel; ++b) {
                    const int shift = format_.MsbFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
                    dest[i * bytesPerPixel + b] = static_cast<std::uint8_t>(value >> shift);
                }
            }
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y + top), 0, format_.Depth,
                      static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(rows)), staging_.data());
    }
}

void HostWindow::Take(xcb_generic_event_t* event, THostEvents& events) {
    switch (event->response_type & 0x7F) {
        case 0: {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            if ((error->error_code == kBadWindow || error->error_code == kBadDrawable) &&
                error->resource_id == window_)
                events.Destroyed = true;
            break;
        }
        case XCB_EXPOSE: {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (expose->window == window_)
                events.Exposures.push_back(TRect{expose->x, expose->y, expose->x + expose->width,
                                                 expose->y + expose->height});
            break;
        }
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_) events.Mapped = true;
            break;
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_) events.Unmapped = true;
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) events.Destroyed = true;
            break;
        default: break;  // a new size is not followed; other events do not concern us
    }
}

void HostWindow::Drain(THostEvents& events) {
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_.Get())) {
        auto event = Own(raw);
        Take(event.get(), events);
    }
    if (connection_.Broken()) events.Destroyed = true;
}

void HostWindow::Wait(int timeoutMs, THostEvents& events, int wakeFd) {
    Flush();
    Drain(events);
    if (events.Any()) return;
    pollfd fds[2] = {{connection_.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    if (ready > 0 && wakeFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) events.Woken = true;
    Drain(events);
}

}  // namespace vantorel::x11

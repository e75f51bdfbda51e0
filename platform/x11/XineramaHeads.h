// The heads of the X screen as the Xinerama extension reports them. An X
// server that runs several screens as one (Xinerama, as Xephyr's +xinerama)
// may tell only the first through RandR, where Qt looks: the saver asks both.
#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "platform/Types.h"

namespace vantorel::x11 {

// The heads in the root window's coordinates; none when the extension is
// missing or not active.
std::vector<TRect> XineramaHeads(xcb_connection_t* connection);

}  // namespace vantorel::x11

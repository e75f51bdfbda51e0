// The covers of the monitors beside the saver window's: on every monitor that
// the saver window does not cover wholly, a borderless topmost form in the
// saver's background colour. A cover is a part of the saver window for input:
// its keys, buttons and pointer moves go to the saver window's own events,
// with the positions in the saver window's coordinates, so that one anchor
// measures pointer movement across every monitor.
#pragma once

#include <memory>
#include <vector>

#include "platform/Forms.h"

namespace vantorel {

// The monitors that get a cover when a window with `covered` bounds shows:
// each one not wholly inside those bounds (a mirror of the primary monitor
// gets none), in the monitors' order, each once.
std::vector<TRect> MonitorsToCover(const std::vector<TMonitor>& monitors, const TRect& covered);

class TMonitorCovers {
public:
    explicit TMonitorCovers(TForm& owner) : owner_(owner) {}
    TMonitorCovers(const TMonitorCovers&) = delete;
    TMonitorCovers& operator=(const TMonitorCovers&) = delete;

    // Covers the monitors as they are now (each cover shown and topmost, in
    // the owner's colour); from then on Follow keeps the covers up to date.
    void Cover();
    // After a change of the monitors: covers for the monitors that need one
    // now, none for those gone. True when a cover was made (the owner then
    // places itself above them again). Does nothing before Cover.
    bool Follow();
    // Hides every cover and stops following; the covers' windows go with
    // this object (that is, with the owner). Safe from a cover's own handler.
    void Uncover();
    // The colour of the covers, now and of those made later.
    void SetColor(TColor color);

    bool Active() const { return active_; }
    // The covers in force (shown while Active).
    std::vector<const TForm*> Forms() const;

private:
    void Make(const TRect& bounds);

    TForm& owner_;
    bool active_ = false;
    std::vector<std::unique_ptr<TForm>> covers_;
};

}  // namespace vantorel

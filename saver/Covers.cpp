// Which monitors get a cover, the cover forms and how their input reaches the
// saver window.
#include "saver/Covers.h"

#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// Lays a borderless form over each distinct monitor area that the owner form does not fully
// contain, and hands the covers' input to the owner's handlers. MonitorsToCover picks the areas;
// Cover builds the set afresh, Follow adapts it to the current monitors and owner bounds, and
// Uncover hides it. Follow acts only between Cover and Uncover. The handlers refer to the owner
// and their cover, so both must exist while input can arrive.
bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// A cover's position in its owner's coordinates, cut to 32 bits.
std::int32_t Translate(std::int32_t value, std::int32_t from, std::int32_t to) {
    // Added in 64 bits so that the sum cannot overflow: x 10 on a cover at 1920 is 1930 for an
    // owner at 0.
    const std::int64_t moved = std::int64_t{value} + from - to;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::vector<TRect> MonitorsToCover(const std::vector<TMonitor>& monitors, const TRect& covered) {
    std::vector<TRect> wanted;
    for (const TMonitor& monitor : monitors) {
        const TRect& bounds = monitor.BoundsRect;
        if (bounds.IsEmpty() || Inside(bounds, covered)) continue;
        // Mirrored monitors report equal bounds and share one cover.
        if (std::find(wanted.begin(), wanted.end(), bounds) == wanted.end()) wanted.push_back(bounds);
    }
    return wanted;
}

void TMonitorCovers::Make(const TRect& bounds) {
    auto made = std::make_unique<TForm>();
    TForm& cover = *made;
    TForm& owner = owner_;
    cover.SetBorderStyle(bsNone);
    cover.SetPopupParent(&owner);
    cover.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    cover.SetColor(owner.Color());
    // The owner's handler is looked up at each event, so one set after Make is used too.
    cover.OnKeyDown = [&owner](std::uint16_t key, TShiftState shift) {
        if (owner.OnKeyDown) owner.OnKeyDown(key, shift);
    };
    cover.OnMouseDown = [&owner, &cover](TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
        if (owner.OnMouseDown)
            owner.OnMouseDown(button, shift, Translate(x, cover.Left(), owner.Left()),
                              Translate(y, cover.Top(), owner.Top()));
    };
    cover.OnMouseMove = [&owner, &cover](TShiftState shift, std::int32_t x, std::int32_t y) {
        if (owner.OnMouseMove)
            owner.OnMouseMove(shift, Translate(x, cover.Left(), owner.Left()), Translate(y, cover.Top(), owner.Top()));
    };
    // Moving the pointer leaves the form in place, so the references captured above stay valid.
    covers_.push_back(std::move(made));
    cover.Show();
    SetTopmost(cover);
}

void TMonitorCovers::Cover() {
    active_ = true;
    // Covers hidden by an earlier Uncover are not shown again: they go.
    covers_.clear();
    for (const TRect& bounds : MonitorsToCover(Screen.Monitors(), owner_.BoundsRect())) Make(bounds);
}

bool TMonitorCovers::Follow() {
    if (!active_) return false;
    const std::vector<TRect> wanted = MonitorsToCover(Screen.Monitors(), owner_.BoundsRect());
    // A monitor that changed size loses its cover here and gets a new one below.
    std::erase_if(covers_, [&](const std::unique_ptr<TForm>& cover) {
        return std::find(wanted.begin(), wanted.end(), cover->BoundsRect()) == wanted.end();
    });
    bool made = false;
    for (const TRect& bounds : wanted) {
        const bool held = std::any_of(covers_.begin(), covers_.end(),
                                      [&](const std::unique_ptr<TForm>& cover) { return cover->BoundsRect() == bounds; });
        if (held) continue;
        Make(bounds);
        made = true;
    }
    // True only for new covers; removing some is not reported.
    return made;
}

void TMonitorCovers::Uncover() {
    active_ = false;
    // The hidden forms stay in the list, so Forms still returns them.
    for (auto& cover : covers_) cover->Hide();
}

void TMonitorCovers::SetColor(TColor color) {
    for (auto& cover : covers_) cover->SetColor(color);
}

std::vector<const TForm*> TMonitorCovers::Forms() const {
    std::vector<const TForm*> forms;
    for (const auto& cover : covers_) forms.push_back(cover.get());
    return forms;
}

}  // namespace vantorel
